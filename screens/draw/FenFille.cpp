/*
 * Lets child windows appear through their parent's back buffer while they still receive the mouse
 * as real windows. `Invalider` passes the window's place to the parent, through `CInvalidable`
 * when the parent implements it, and `Dessiner` then puts the frame and picture into the buffer.
 * `m_pParent` is set only once creation succeeds; until then `Invalider` does nothing.
 */
#include "screens/draw/FenFille.h"

#include "screens/draw/DibDC.h"

bool CFenFille::Dessiner(gfx::Canvas* dc, int ox, int oy, const gfx::Rect* clip, const gfx::Img* image) {
  auto* dib = dynamic_cast<CDibDC*>(dc);
  if (!dib) return true;
  gfx::Rect r = GetRectInParent();
  gfx::Rect rb = m_bBordure ? r.Inflate(2, 2, 1, 1) : r;
  if (clip && !rb.Intersects(*clip)) return false;
  if (m_bBordure) {
    // The frame is redrawn only if the clip reaches beyond `r`. For r {10, 10, 50, 30}, clip {20,
    // 15, 30, 25} adds nothing to the union, while a clip starting at x = 5 widens it.
    bool cadre = !clip || rb.Intersect(*clip).Union(r) != r;
    if (cadre) dib->DessinerCadre3D(r.Offset(ox, oy));
  }
  if (image) {
    gfx::Rect part = clip ? r.Intersect(*clip) : r;
    // `part` is in parent coordinates and also serves as the source, so `image` must be laid out
    // like the parent's client area.
    if (!part.IsEmpty()) dib->GetImage().CopyBits(part.left + ox, part.top + oy, *image, part);
  }
  return true;
}

bool CFenFille::Creer(const gfx::Rect& r, ui::Window* parent, ui::UINT id) {
  ClearClassCursor();  // the cursor set decides
  if (!Create(parent, r, id, "FenFille", true)) return false;
  m_pParent = parent;
  return true;
}

bool CFenFille::AttacherControle(ui::UINT id, ui::Window* dialog) {
  if (!dialog) return false;
  ui::Window* controle = dialog->GetDlgItem(id);
  if (!controle || controle == this) return false;
  // Place and text are read before the control is destroyed, which also frees its id.
  gfx::Rect r = controle->GetRectInParent();
  std::string texte = controle->GetWindowText();
  controle->DestroyWindow();
  ClearClassCursor();
  if (!Create(dialog, r, id, texte, true)) return false;
  m_pParent = dialog;
  return true;
}

gfx::Rect CFenFille::ZoneInvalide() const {
  gfx::Rect r = GetRectInParent();
  return m_bBordure ? r.Inflate(2, 2) : r;
}

void CFenFille::Invalider() {
  if (!m_pParent || !IsCreated()) return;
  gfx::Rect r = ZoneInvalide();
  if (auto* ecran = dynamic_cast<CInvalidable*>(m_pParent)) ecran->Invalider(r);
  else m_pParent->InvalidateRect(&r, true);
}

void CFenFille::DeplacerRect(int gauche, int haut, int droite, int bas) {
  // Invalidated before and after the move, so that both the old and the new place are repainted.
  Invalider();
  MoveWindow(gauche, haut, droite - gauche, bas - haut, false);
  Invalider();
}

void CFenFille::Deplacer(int x, int y, int largeur, int hauteur) { DeplacerRect(x, y, x + largeur, y + hauteur); }

// The paint context marks the window as painted; without it WM_PAINT would keep coming.
void CFenFille::OnPaint() { ui::PaintDC dc(this); }

void CFenFille::OnLButtonDblClk(ui::UINT flags, gfx::Point p) {
  if (!m_pParent || !m_pParent->IsCreated()) return;
  gfx::Point q = m_pParent->ScreenToClient(ClientToScreen(p));
  m_pParent->SendMessage(ui::WM_LBUTTONDBLCLK, flags, ui::MAKELPARAM(q.x, q.y));
}

bool CCercle::Creer(ui::UINT id, ui::Window* parent) { return Create(parent, {0, 0, 10, 10}, id, "Cercle", true); }

void CCercle::CentrerSur(int x, int y) {
  m_rect = {x - 20, y - 20, x + 20, y + 20};
  m_bAffiche = 1;
  MoveWindow(x - 20, y - 20, 40, 40, false);
}

void CCercle::OnPaint() {
  ui::PaintDC dc(this);
  if (!m_bAffiche) return;
  gfx::Pen old = dc->SelectPen({gfx::PS_SOLID, 2, gfx::PALETTERGB(255, 0, 0)});
  // Equal start and end points give the full circle.
  dc->Arc({2, 2, 38, 38}, {38, 20}, {38, 20});
  dc->SelectPen(old);
}
