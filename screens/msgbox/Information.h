#pragma once
// The program's message boxes: `CInformation`, a themed modal box (palette dialog, icon from the
// style, text laid out in the box, bitmap buttons), and the family of free functions through which
// every message reaches the learner. Each returns the button pressed: 1 (OK), 2 (Cancel), or -1
// when the box cannot be shown (no display).
//
// Test responder: when VLS_MSGBOX_REPONSES is set ("1,2,1": the answers in order, the last one
// repeated) or a responder is installed with `SetRepondeurMessages`, no box is shown: each message
// is written (number, style, title, text; tab-separated, one line) to the file named by
// VLS_MESSAGE_LOG, or to standard error, and the scripted answer is returned. So no test blocks.
#include <functional>
#include <string>
#include <vector>

#include "coursedata/base/MessageSink.h"
#include "screens/buttons/DibButton.h"
#include "screens/dialogs/Dialogue256.h"
#include "screens/fonts/Texte.h"

// --- pure rules of the box

// Buttons shown for a style: 2 (OK, Cancel) for MB_OKCANCEL, else 1 (OK).
int NombreBoutons(unsigned style);
// The icon bits in effect: the style's, else 0x30 for MB_OK / MB_OKCANCEL, 0x20 for MB_YESNOCANCEL
// / MB_YESNO, 0 for the others.
unsigned IconeEffective(unsigned style);
// Index in the shared icon list (0 information, 1 exclamation, 2 stop, 3 question), -1 for none.
int IndexIcone(unsigned style);
// The MessageBeep sound of a box: its icon bits when it shows an icon, else none (-1).
int SonMessage(unsigned style);
// The application title, then " - " and `titre` when that is not empty.
std::string ComposerTitre(const std::string& application, const std::string& titre);
// Left edges of buttons of the given widths in a client area `largeurZone` wide.
std::vector<int> PlacerBoutons(int largeurZone, const std::vector<int>& largeurs);

// MessageBeep stand-in: the handler hears every sound a box asks for (tests record them).
void SetBeepHandler(std::function<void(unsigned)> h);
void MessageBeep(unsigned type);

// What a responder is told of a box.
struct MessageMontre {
  unsigned numero = 0;  // text number, 0 for a given text
  unsigned style = 0;
  std::string titre;
  std::string texte;
};
using RepondeurMessages = std::function<int(const MessageMontre&)>;
void SetRepondeurMessages(RepondeurMessages r);  // empty: environment, else the real boxes

// Dialog template 128 and its control ids.
constexpr ui::UINT IDD_INFORMATION = 128;
constexpr ui::UINT IDC_ICONE = 1447;
constexpr ui::UINT IDC_BANDE = 10581;
constexpr ui::UINT IDC_TEXTE = 1450;
constexpr ui::UINT IDC_AIDE = 57670;
void EnregistrerModeleInformation();

class CInformation : public CDialogue256 {
 public:
  CInformation(const std::string& titre, const std::string& texte, unsigned style, int aide);

  int GetIndexIcone() const { return m_nIcone; }
  const gfx::Rect& GetRectIcone() const { return m_rectIcone; }
  DibButton& BoutonOK() { return m_btnOK; }
  DibButton& BoutonAnnuler() { return m_btnAnnuler; }

 protected:
  bool OnInitDialog() override;
  void DessinerContenu(gfx::Canvas& dc) override;
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;

 private:
  DibButton m_btnOK, m_btnAnnuler, m_btnAide;
  std::string m_strTitre, m_strTexte;
  unsigned m_nStyle;
  int m_nAide;
  gfx::Rect m_rectIcone;
  int m_nIcone = -1;
  CTexte m_texte;
  gfx::Rect m_rectTexte;
};

int MessageInfo(unsigned idTexte, unsigned style = msgbox::MB_OK, int aide = 0);
int MessageInfoTexte(const std::string& texte, unsigned style = msgbox::MB_OK, int palette = 0, int aide = 0);
int MessageInfoComplement(unsigned idTexte, const std::string& complement, unsigned style = msgbox::MB_OK, int aide = 0);
int MessageErreur(int numero, unsigned style = msgbox::MB_OK);
int MessageErreurCode(int code, unsigned style = msgbox::MB_OK);
int MessageTitre(const std::string& titre, const std::string& texte, unsigned style = msgbox::MB_OK, int aide = 0);
int MessageTitreIdTexte(const std::string& titre, unsigned idTexte, unsigned style = msgbox::MB_OK, int aide = 0);
int MessageIdTitreIdTexte(unsigned idTitre, unsigned idTexte, unsigned style = msgbox::MB_OK, int aide = 0);
int MessageIdTitre(unsigned idTitre, const std::string& texte, unsigned style = msgbox::MB_OK, int aide = 0);
int MessageErreurFichier(const std::string& nom, int aide = 0);
// The same for what a file exception names (shown with the system's separators); nothing for an
// exception that names no file.
void MessageErreurFichier(const std::exception& e);

// The course data's messages shown in these boxes; the shell calls it at start-up.
void InstallerBoitesMessages();
