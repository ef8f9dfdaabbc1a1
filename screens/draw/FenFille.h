#pragma once
// Child windows that paint into their screen's back buffer.
//
// `CFenFille` is a real child window (for the mouse) that never paints on WM_PAINT: the screen
// draws it while composing its buffer (`Dessiner`), and it asks the screen, not the system, to
// repaint its place. A screen that composes through a back buffer implements `CInvalidable`.
// `CCercle` is a small marker window: a red circle around a point.
#include <cstdint>

#include "platform/ui/Window.h"

class CDibDC;

// What a back-buffered screen offers its child windows: repaint of a client rectangle.
class CInvalidable {
 public:
  virtual ~CInvalidable() = default;
  virtual void Invalider(const gfx::Rect& r) = 0;
};

class CFenFille : public ui::Window {
 public:
  CFenFille() = default;

  // Draws the window's part of the buffer; false when the clip misses it (and its border).
  virtual bool Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image);
  // A visible child of `parent` named "FenFille"; false when creation fails.
  virtual bool Creer(const gfx::Rect& r, ui::Window* parent, ui::UINT id);
  // Takes the place of the control `id` of `dialog` (which is destroyed), shown, with that id.
  virtual bool AttacherControle(ui::UINT id, ui::Window* dialog);
  virtual void Invalider();
  virtual void Deplacer(int x, int y, int largeur, int hauteur);
  virtual void DeplacerRect(int gauche, int haut, int droite, int bas);

  ui::Window* GetParentEcran() const { return m_pParent; }
  void SetBordure(bool b) { m_bBordure = b ? 1 : 0; }
  bool HasBordure() const { return m_bBordure != 0; }

 protected:
  void OnPaint() override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;
  // The place to invalidate, in the parent's client coordinates.
  gfx::Rect ZoneInvalide() const;

  ui::Window* m_pParent = nullptr;
  uint8_t m_bBordure = 0;
};

class CCercle : public ui::Window {
 public:
  bool Creer(ui::UINT id, ui::Window* parent);
  void CentrerSur(int x, int y);
  bool IsAffiche() const { return m_bAffiche != 0; }
  gfx::Rect GetCarre() const { return m_rect; }

 protected:
  void OnPaint() override;

 private:
  int m_bAffiche = 0;
  gfx::Rect m_rect;
};
