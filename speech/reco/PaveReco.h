#pragma once
// CPaveReco: the recording-state panel lent to the recognising screen that shows it (idle, ready,
// listening, recording, processing, message). Its look is the skin file "Pave" of the display
// set: a background, the step marker (sprite 2031) and the message marker (sprite 2030) drawn at
// the places 2020, 2021 and 2022, the blinking light 2032 inside 2021, and the three text windows
// 2010, 2011, 2012 made in the screen at every attach. The screen paints the panel into its back
// buffer from its zone drawing (`Afficher`).
//
// The blink of the recording state, the return to listening after a message and the recolouring
// of the message run as timers of the window kit on the user-interface thread, never on workers,
// so they cannot draw while the screen paints, nothing blocks the interface thread, and they die
// with the attachment.
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Img.h"
#include "platform/ui/Window.h"
#include "screens/textwin/FenTexte.h"

class CBufferView;
class CDibDC;

class CPaveReco : public ui::Window {
 public:
  enum Etat { kInactif = 0, kPret = 1, kEcoute = 2, kEnregistrement = 3, kTraitement = 4, kMessage = 5 };
  static constexpr ui::UINT kTimerClignotement = 1, kTimerRestauration = 2, kTimerRetour = 3;
  static constexpr int kPeriodeClignotement = 300, kDelaiRestauration = 2000, kDelaiRetour = 500;
  static constexpr unsigned kTexteRejet = 4722, kTextePret = 5100, kTexteEcoute = 5101, kTexteTraitement = 5102;
  static constexpr const char* kNom = "Pave";
  // Elements of the skin file.
  static constexpr int kFenPret = 2010, kFenEcoute = 2011, kFenMessage = 2012;
  static constexpr int kPlacePret = 2020, kPlaceEcoute = 2021, kPlaceMessage = 2022;
  static constexpr int kSpriteMessage = 2030, kSpriteMarque = 2031, kZoneClignotement = 2032;
  static constexpr int kPolice = 6;  // the interface's caption face
  static constexpr gfx::Color kNoir = gfx::PALETTERGB(0, 0, 0);
  static constexpr gfx::Color kGris = gfx::PALETTERGB(160, 160, 160);
  static constexpr gfx::Color kBlanc = gfx::PALETTERGB(255, 255, 255);
  static constexpr gfx::Color kRouge = gfx::PALETTERGB(209, 73, 91);
  static constexpr gfx::Color kSansFond = 0xFF000000u;

  CPaveReco();
  ~CPaveReco() override;

  // Attaches to `vue` at `rect` (its client coordinates), drawing into `dc` (null: the view's own
  // back buffer); mode 1 goes back to listening after a message. The pictures are read again only
  // when the display set's file changed. A missing or damaged skin file raises the file's
  // exception and leaves the panel detached.
  void Charger(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode);
  void Detacher();
  // Nothing happens without a live view window.
  void SetEtat(int etat);
  // The message line shows `texte` with the message light, red and then black; in mode 1 the
  // panel goes back to listening unless `retour` is false (the screen does not listen again), and
  // the message stays, in the same style, beside the step it shows.
  void AfficherMessage(const std::string& texte, bool retour = true);
  void AfficherRejet();
  // The message line shows `texte`, dark, in the idle panel: a note that holds while nothing else
  // goes on.
  void AfficherNote(const std::string& texte);
  // A message's pending return to listening is dropped: the screen does not listen again.
  void AnnulerRetour();
  // Paints the panel (its part inside `clip`, view coordinates) into the back buffer.
  void Afficher(const gfx::Rect* clip = nullptr);

  int GetEtat() const { return m_nEtat; }
  bool IsRetour() const { return m_bRetour; }
  // The text of the third line (the processing text or the message).
  const std::string& GetTexteMessage() const { return m_strMessage; }
  bool IsMessageColore() const { return m_couleurs[2] == kRouge; }
  // A message stands on the third line, with its light, whatever step the panel shows meanwhile,
  // until a new take is recorded or a note takes the line.
  bool IsMessageMontre() const { return m_bMessage; }
  // Whether the step light is lit (it goes dark and lit in turn while recording).
  bool IsMarqueVisible() const { return m_bMarque; }
  // The text colour of window 2010, 2011 or 2012.
  gfx::Color GetCouleur(int fenetre) const;
  CFenTexte* GetFenetre(int fenetre) const;
  CBufferView* GetVue() const { return m_pVue; }
  const gfx::Rect& GetRect() const { return m_rect; }
  const std::string& GetFichierCharge() const { return m_strFichier; }
  // The place of marker `place` (2020, 2021, 2022) or of the blinking light (2032) in view
  // coordinates.
  gfx::Rect GetPlace(int place) const;

 protected:
  void OnTimer(ui::UINT id) override;

 private:
  bool VueVivante() const;
  void Invalider(const gfx::Rect& r, bool maintenant);
  bool Minuteur();
  void ArreterMinuteurs();
  void EcrireMessage(const std::string& texte);
  void ChargerImages(const std::string& fichier);
  void CreerFenetres();
  void Colorer(int index, gfx::Color c);
  CDibDC* Buffer() const;

  int m_nEtat = kInactif;
  bool m_bRetour = false;
  CBufferView* m_pVue = nullptr;
  ui::Hwnd m_hVue = 0;
  CDibDC* m_pDC = nullptr;
  gfx::Rect m_rect;
  std::unique_ptr<gfx::Img> m_pFond, m_pMarque, m_pMessage;
  gfx::Rect m_places[3];     // 2020, 2021, 2022, relative to the panel
  gfx::Rect m_clignotement;  // 2032, relative to 2021
  gfx::Rect m_textes[3];     // 2010, 2011, 2012, relative to the panel
  std::string m_strFichier;  // the file whose pictures are loaded
  CListeFenTexte m_fenetres;
  gfx::Color m_couleurs[3] = {kNoir, kNoir, kNoir};
  std::string m_strMessage;
  bool m_bMarque = false;
  bool m_bRetourMessage = true;  // the next message goes back to listening (mode 1)
  bool m_bMessage = false;       // the third line holds a message
  bool m_bMessageRouge = false;  // ... still in its colour (the first 2 s)
};
