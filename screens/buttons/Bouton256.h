#pragma once
// The tool bar's buttons: a real child window drawn by its owner from a button description of a
// skin file (four state pictures per image set, one or two sets kept). The button follows the
// mouse itself: it captures the mouse while hovered (and shows cursor kind 3), looks pressed while
// held, and posts WM_COMMAND with its control id to its parent when pressed and released inside.
#include <array>
#include <cstdint>
#include <string>

#include "coursedata/storage/CStorage.h"
#include "platform/gfx/Img.h"
#include "platform/ui/Window.h"

class CBouton256 : public ui::Window {
 public:
  // Flags byte.
  static constexpr uint8_t kSurvole = 0x01;      // hovered: the mouse is captured while over it
  static constexpr uint8_t kSuiviSurvol = 0x08;  // hover tracking on
  static constexpr uint8_t kReagitSouris = 0x10; // reacts to the mouse
  static constexpr uint8_t kDeuxJeux = 0x20;     // the description gave a second image set
  // Item state of a focused control (the kit's DRAWITEMSTRUCT knows no other use for it).
  static constexpr ui::UINT kOdsFocus = 0x0010;

  CBouton256();
  ~CBouton256() override;

  // Reads the description in `stockage` and creates the button at its place in `parent`, sized to
  // the first picture. File exceptions of the reading pass to the caller.
  bool Creer(ui::Window* parent, const CStorage& stockage, bool deuxJeux);
  // The localized text of the tooltip text id, "" for id 0.
  std::string GetTexteBulle() const;
  virtual void DrawItem(ui::DRAWITEMSTRUCT* d);
  // The picture (0 to 3 of those in use) that `flags` and an item state show.
  static int ChoisirImage(uint8_t flags, ui::UINT etatItem);

  // The four pictures in use point into one of the sets; the tool bar switches them.
  const gfx::Img& GetImageJeu(int jeu, int etat) const { return m_jeux[size_t(jeu & 1)][size_t(etat & 3)]; }
  void SetImage(int etat, const gfx::Img* image) { m_pImages[size_t(etat & 3)] = image; }
  const gfx::Img* GetImage(int etat) const { return m_pImages[size_t(etat & 3)]; }
  uint8_t GetFlags() const { return m_nFlags; }
  int GetIdTexte() const { return m_nIdTexte; }
  bool IsEnfonce() const { return m_bEnfonce; }

  // Not called by the program.
  void SetSuiviSurvol(bool actif);
  void SetReagitSouris(bool actif);
  void AjusterTaille();
  bool CreerFenetre(ui::Window* parent, const gfx::Rect& r, ui::UINT id);

 protected:
  void OnPaint() override;
  bool OnEraseBkgnd(gfx::Canvas&) override { return true; }
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override { OnLButtonDown(flags, p); }
  void OnCaptureChanged(ui::Window* suivante) override;

 private:
  bool CadreActif() const;
  void FinSurvol();
  void FinAppui();

  // Two sets of six pictures; the first four (normal, pressed, hovered, disabled) are filled.
  std::array<std::array<gfx::Img, 6>, 2> m_jeux;
  std::array<const gfx::Img*, 4> m_pImages{};
  uint8_t m_nFlags = kSuiviSurvol | kReagitSouris;
  uint8_t m_bAppui = 0;  // a button-down happened inside
  int m_nIdTexte = 0;
  // The control's own pushed state: held after a button-down, shown while the mouse is inside.
  bool m_bSuivi = false;
  bool m_bEnfonce = false;
};
