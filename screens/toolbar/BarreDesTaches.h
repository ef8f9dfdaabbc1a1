#pragma once
// The tool bar along the bottom of the main window: skin-described buttons (`CBouton256`) read
// from the "Barre" skin file of the current display set, plus the buttons of the interface
// language's sub-storage (two image sets each, appended after the others), a tooltip for the
// button under the cursor and a help hit test.
//
// The kit has no dialog bar: the bar is a plain child window of the frame that the frame places
// itself with `Placer`. It reloads its buttons only when the skin file's name changes (a new
// display set); otherwise `Placer` only moves it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coursedata/storage/CStorage.h"
#include "platform/ui/Window.h"
#include "screens/buttons/Bouton256.h"
#include "screens/widgets/ToolTip.h"

class CDibDC;

// Help hit test: lParam = a point in the window's client coordinates; answers a help id.
constexpr ui::UINT WM_HELPHITTEST = 0x0366;

class CBarreDesTaches : public ui::Window {
 public:
  // The frame's creation values.
  static constexpr ui::UINT kModele = 127;
  static constexpr ui::UINT kStyle = 0x8210;  // aligned at the bottom, top border, tooltips
  static constexpr ui::UINT kId = 0xE820;

  struct RectAide {
    int32_t gauche, haut, droite, bas;  // client coordinates of the bar
    int32_t aide;
  };

  CBarreDesTaches();
  ~CBarreDesTaches() override;

  // The bar (hidden until the frame shows it), its tooltip window and the bar as the tooltip's
  // one tool, asked for its text. The template and style have no counterpart in the kit.
  bool Create(ui::Window* parent, ui::UINT idModele = kModele, ui::UINT style = kStyle, ui::UINT id = kId);
  // Places the bar at the bottom of the zone and answers the zone without it. The skin file is
  // read when its name changed since the last call; an unopenable or damaged file raises
  // base::FileException naming it (the bar is then left without buttons). The DC and the
  // origin are not used.
  virtual gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY);
  // The last button's on look: its second image set, or with only one its normal and pressed
  // pictures exchanged. `EteindreDernierBouton` gives the first set back. The caller repaints.
  void AllumerDernierBouton();
  void EteindreDernierBouton();
  gfx::Size GetTaille() const { return {m_nLargeur, m_nHauteur}; }

  // The help id of a point of the bar (client coordinates): a button's control help, else the
  // first help rectangle holding it, else the help of control 0, else 0.
  int HitTestAide(gfx::Point client) const;

  size_t GetNombreBoutons() const { return m_boutons.size(); }
  CBouton256* GetBouton(size_t i) const { return i < m_boutons.size() ? m_boutons[i].get() : nullptr; }
  const std::string& GetCheminSkin() const { return m_strCheminSkin; }
  // How many times a skin file was read (once per change of display set).
  int GetNombreLectures() const { return m_nLectures; }
  ToolTip& GetToolTip() { return *m_pToolTip; }
  const std::map<uint32_t, int>& GetAideControles() const { return m_aideControles; }
  const std::vector<RectAide>& GetRectsAide() const { return m_rectsAide; }

 protected:
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;
  bool PreTranslateMessage(ui::MSG* msg) override;
  void OnPaint() override;

 private:
  void Charger(const std::string& chemin);
  void ChargerAide(const CStorage& stockage);
  void ChargerBoutons(const CStorage& stockage, bool deuxJeux);
  void SupprimerBoutons();
  // The text of the button under the cursor into `texte`; false on no button.
  bool TexteBulle(std::string& texte) const;

  std::vector<std::unique_ptr<CBouton256>> m_boutons;
  int m_nLargeur = 0;
  int m_nHauteur = 0;
  std::unique_ptr<ToolTip> m_pToolTip;
  std::string m_strCheminSkin;
  std::map<uint32_t, int> m_aideControles;
  std::vector<RectAide> m_rectsAide;
  int m_nLectures = 0;
};
