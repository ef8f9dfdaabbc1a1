#pragma once
// Bitmap buttons of the dialogs and exercise pages: one picture holding the four state pictures
// side by side (0 normal, 1 pressed, 2 hovered, 3 disabled). The button follows the mouse itself,
// shows the program's cursor set while hovered and sends WM_COMMAND (its id) to its parent.
//
// Pictures are the program's bitmap resources: "<name>.bmp" in the resource folder (the program
// folder unless `SetDossierRessources` says otherwise).
#include <cstdint>
#include <string>

#include "platform/gfx/Img.h"
#include "platform/ui/Window.h"

void SetDossierRessources(const std::string& dossier);  // ends in '/'; empty: the program folder
std::string DossierRessources();
// Decodes bitmap resource `nom`; throws base::FileException (missing) or gfx::ImgException.
gfx::Img ChargerRessourceBitmap(const std::string& nom);

class DibButton : public ui::Window {
 public:
  static constexpr uint8_t kPresse = 0x02;        // holds the capture after a button-down on it
  static constexpr uint8_t kEnvoiAppui = 0x08;    // sends its command on button-down
  static constexpr ui::UINT kTimerSurvol = 1;     // 100 ms
  static constexpr ui::UINT kTimerAppui = 2;      // 250 ms

  DibButton();
  ~DibButton() override;

  // Loads the state pictures; state width = picture width / 4. Throws on a damaged or missing
  // resource (the image library's exception).
  virtual bool ChargerBitmap(const std::string& nom, bool flag);
  virtual bool IsActif() const { return m_nEtat != 3; }

  // A visible child window of `parent`; the cursor set decides its cursor.
  bool Create(ui::Window* parent, const std::string& nom, const gfx::Rect& r, ui::UINT id);
  // Takes the place of dialog control `id` (hidden), named by the control's text; false when the
  // control does not exist or its bitmap cannot be loaded.
  bool RemplacerControle(ui::UINT id, ui::Window* dialogue);
  void AjusterTaille();
  void MontrerAppui();
  // The hovered look and cursor kind 3 for 250 ms.
  void CommencerSurvol();

  int GetEtat() const { return m_nEtat; }
  uint8_t GetFlags() const { return m_nFlags; }
  gfx::Size GetTailleEtat() const { return {m_nLargeur, m_nHauteur}; }
  const gfx::Img& GetImage() const { return m_img; }
  bool TimerActif(ui::UINT id) const { return id == kTimerSurvol ? m_nTimerSurvol != 0 : m_nTimerAppui != 0; }

 protected:
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;
  void OnPaint() override;
  bool OnEraseBkgnd(gfx::Canvas&) override { return true; }
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  // A quick second click is a click: the button takes no double clicks.
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override { OnLButtonDown(flags, p); }
  void OnTimer(ui::UINT id) override;
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  void Envoyer();
  void SetEtat(int etat);

  gfx::Img m_img;
  int m_nLargeur = 0;
  int m_nHauteur = 0;
  uint8_t m_nFlags = 0;
  ui::UINT m_nTimerSurvol = 0;
  ui::UINT m_nTimerAppui = 0;
  int m_nEtat = 0;
};

// A blank button of width class 0, 1 or 2 (31, 62 or 93 pixels) with a caption drawn on it.
class CBoutonTexte : public DibButton {
 public:
  CBoutonTexte(const std::string& legende, ui::Window* parent, gfx::Point coin, ui::UINT id, int classe);
  bool ChargerBitmap(const std::string& nom, bool flag) override;
  bool IsActif() const override { return m_bActif && m_nEtat != 3; }
  const std::string& GetLegende() const { return m_strLegende; }

 private:
  std::string m_strLegende;
  int m_nClasse = 0;
  uint8_t m_bActif = 1;
};

// One key of the on-screen keyboard: a letter on the key bitmap; sends its command on button-down.
class CBoutonLettre : public DibButton {
 public:
  CBoutonLettre(const std::string& lettre, ui::Window* ecran, const gfx::Rect& r, ui::UINT id);
  bool ChargerBitmap(const std::string& nom, bool flag) override;
  bool IsActif() const override { return m_bActif && m_nEtat != 3; }
  void Desactiver() { m_bActif = 0; }
  void Activer() { m_bActif = 1; }
  const std::string& GetLettre() const { return m_strLettre; }

 private:
  std::string m_strLettre;
  uint8_t m_bActif = 1;
};

// The key bitmap's name for the configured screen: "TOUCHE_CLAVIER" at 640 pixels wide, else
// "TOUCHE_CLAVIER10"; "_L" appended at 8 bits per pixel or fewer.
std::string NomToucheClavier();
// The size of one key state (bitmap width / 4 by its height); 0 x 0 when it cannot be read.
void GetTailleToucheClavier(gfx::Size& taille);
