/*
 * Builds a picture button from a stored description and turns mouse input into its look and its
 * command. Creer fills the image sets and the window, while the mouse handlers change the hover
 * bit in m_nFlags and the pushed state, then invalidate. OnPaint packs those states into a draw
 * structure and DrawItem picks the picture through ChoisirImage. Hover and press share one mouse
 * capture, so OnCaptureChanged ends both when another window takes it.
 */
#include "screens/buttons/Bouton256.h"

#include "coursedata/lang/ResourceStrings.h"
#include "platform/ui/Desktop.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/skin/BtnEcr.h"

CBouton256::CBouton256() = default;
CBouton256::~CBouton256() = default;

bool CBouton256::Creer(ui::Window* parent, const CStorage& stockage, bool deuxJeux) {
  m_nFlags = deuxJeux ? uint8_t(m_nFlags | kDeuxJeux) : uint8_t(m_nFlags & ~kDeuxJeux);
  BtnEcr description;
  description.Lire(stockage);
  m_nIdTexte = description.GetIdTexte();
  for (int jeu = 0; jeu < (deuxJeux ? 2 : 1); ++jeu) {
    description.SetJeu(jeu);
    for (int etat = 0; etat < 4; ++etat) description.GetImage(etat, m_jeux[size_t(jeu)][size_t(etat)]);
  }
  // The shown pictures are borrowed from m_jeux, not copied, and start with set 0 even when two
  // sets were read.
  for (int etat = 0; etat < 4; ++etat) m_pImages[size_t(etat)] = &m_jeux[0][size_t(etat)];
  const gfx::Img& premiere = m_jeux[0][0];
  // The pictures must be read before this point, because the first one gives the size: 40 x 30 at
  // (100, 5) makes the rectangle 100, 5, 140, 35.
  gfx::Rect r{description.GetX(), description.GetY(), description.GetX() + premiere.GetWidth(),
              description.GetY() + premiere.GetHeight()};
  return CreerFenetre(parent, r, ui::UINT(description.GetId())) && IsCreated();
}

bool CBouton256::CreerFenetre(ui::Window* parent, const gfx::Rect& r, ui::UINT id) {
  if (!Create(parent, r, id, std::to_string(int(id)), true)) return false;
  ClearClassCursor();  // the cursor set shows the cursor
  return true;
}

std::string CBouton256::GetTexteBulle() const {
  return m_nIdTexte == 0 ? std::string() : ChargerChaine(unsigned(m_nIdTexte));
}

// Pressed wins over focused, focused over disabled, and each of them over hover. Flags 0x11 with
// no item state give 2, and adding ODS_SELECTED gives 1. Without kReagitSouris the result is 0,
// even for a disabled button.
int CBouton256::ChoisirImage(uint8_t flags, ui::UINT etatItem) {
  int image = (flags & kReagitSouris) && (flags & kSurvole) ? 2 : 0;
  if (flags & kReagitSouris) {
    if (etatItem & ui::ODS_SELECTED) image = 1;
    else if (etatItem & kOdsFocus) image = 2;
    else if (etatItem & ui::ODS_DISABLED) image = 3;
  }
  return image;
}

void CBouton256::DrawItem(ui::DRAWITEMSTRUCT* d) {
  int n = ChoisirImage(m_nFlags, d->itemState);
  // The same test that makes ChoisirImage return 3: a button drawn disabled ends the temporary
  // cursor, even if it then has no picture to draw.
  if ((m_nFlags & kReagitSouris) && !(d->itemState & (ui::ODS_SELECTED | kOdsFocus)) &&
      (d->itemState & ui::ODS_DISABLED))
    CurseurGlobal().FinTemporaire();
  const gfx::Img* image = m_pImages[size_t(n)];
  if (!image || image->IsEmpty() || !d->hDC) return;
  // The program's palette in front, so the picture's indices show the right colours.
  auto& globale = TablePalettes::Instance().globale;
  if (ui::Desktop* desk = ui::Desktop::Current(); desk && globale) desk->RealizePalette(*globale);
  d->hDC->BitBlt(d->rcItem.left, d->rcItem.top, image->GetWidth(), image->GetHeight(), *image, 0, 0, gfx::SRCCOPY);
}

void CBouton256::OnPaint() {
  ui::PaintDC dc(this);
  ui::DRAWITEMSTRUCT d;
  d.CtlType = ui::ODT_BUTTON;
  d.CtlID = GetDlgCtrlID();
  d.itemAction = ui::ODA_DRAWENTIRE;
  d.itemState = (m_bEnfonce ? ui::ODS_SELECTED : 0) | (GetFocus() == this ? kOdsFocus : 0) |
                (IsWindowEnabled() ? 0 : ui::ODS_DISABLED);
  d.hwndItem = this;
  d.hDC = &dc.Canvas();
  d.rcItem = GetClientRect();
  DrawItem(&d);
}

// Climbs until the parent of w has no parent itself, so w ends as the direct child of the root. A
// button without a parent gives false.
bool CBouton256::CadreActif() const {
  // The kit's one active frame is the top-level window holding the button; a modal dialog
  // disables it.
  const ui::Window* w = this;
  while (w->GetParent() && w->GetParent()->GetParent()) w = w->GetParent();
  return w->GetParent() && w->IsWindowEnabled() && w->IsWindowVisible();
}

void CBouton256::FinSurvol() {
  m_nFlags &= uint8_t(~kSurvole);
  if (GetCapture() == this) ReleaseCapture();
}

void CBouton256::FinAppui() {
  m_bSuivi = false;
  if (m_bEnfonce) {
    m_bEnfonce = false;
    Invalidate(false);
  }
}

void CBouton256::OnMouseMove(ui::UINT flags, gfx::Point p) {
  // Equality, not a bit test: with the left button down and no other flag set, hover neither
  // starts nor ends, so a drag across the button leaves it alone.
  const bool gaucheSeule = flags == ui::MK_LBUTTON;
  if ((m_nFlags & kReagitSouris) && (m_nFlags & kSuiviSurvol) && IsWindowEnabled()) {
    const bool dedans = GetWindowRect().Contains(ClientToScreen(p));
    if (m_nFlags & kSurvole) {
      if (!dedans && !gaucheSeule) {
        // Cleared before the capture is released, so OnCaptureChanged finds no hover left to end.
        m_nFlags &= uint8_t(~kSurvole);
        CurseurGlobal().FinTemporaire();
        if (GetCapture() == this) ReleaseCapture();
        Invalidate(false);
      }
    } else if (dedans && CadreActif() && !gaucheSeule) {
      m_nFlags |= kSurvole;
      CurseurGlobal().SetTemporaire(3);
      SetCapture();
      Invalidate(false);
    }
  }
  // The control's own handling: while held, it looks pressed only with the mouse inside.
  if (m_bSuivi) {
    bool enfonce = GetClientRect().Contains(p);
    if (enfonce != m_bEnfonce) {
      m_bEnfonce = enfonce;
      Invalidate(false);
    }
  }
}

void CBouton256::OnLButtonDown(ui::UINT, gfx::Point p) {
  if (!(m_nFlags & kReagitSouris) || !IsWindowEnabled()) return;
  m_bAppui = 1;
  // The control's own handling: it holds the mouse and shows itself pressed.
  SetCapture();
  m_bSuivi = true;
  m_bEnfonce = GetClientRect().Contains(p);
  Invalidate(false);
}

void CBouton256::OnLButtonUp(ui::UINT, gfx::Point p) {
  if (!(m_nFlags & kReagitSouris) || !IsWindowEnabled()) return;
  if ((m_nFlags & kSurvole) && (m_nFlags & kSuiviSurvol)) {
    FinSurvol();
    Invalidate(false);
  }
  // The pushed state ends with the release whoever held the mouse.
  FinAppui();
  if (GetCapture() == this) ReleaseCapture();
  // m_bAppui decides here because FinAppui has already cleared m_bSuivi and m_bEnfonce. The
  // command is posted, not sent, so the parent handles it after this method is done.
  if (m_bAppui && GetClientRect().Contains(p) && IsWindowEnabled() && GetParent())
    GetParent()->PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(int(GetDlgCtrlID()), ui::BN_CLICKED), 0);
  m_bAppui = 0;
}

void CBouton256::OnCaptureChanged(ui::Window* suivante) {
  // Pressing a hovered button captures the mouse a second time; that is no loss, and the hover
  // must survive it.
  if (suivante == this) return;
  if (m_nFlags & kSurvole) {
    m_nFlags &= uint8_t(~kSurvole);
    Invalidate(false);
  }
  // Without the mouse no release comes to end the pushed look.
  FinAppui();
}

void CBouton256::SetSuiviSurvol(bool actif) {
  m_nFlags = actif ? uint8_t(m_nFlags | kSuiviSurvol) : uint8_t(m_nFlags & ~kSuiviSurvol);
}

void CBouton256::SetReagitSouris(bool actif) {
  if (actif) {
    m_nFlags |= kReagitSouris;
    return;
  }
  // Without this flag ChoisirImage falls back to picture 0, so the redraw at the end shows the
  // normal look.
  m_nFlags &= uint8_t(~kReagitSouris);
  if (GetCapture() == this) ReleaseCapture();
  m_nFlags &= uint8_t(~kSurvole);
  if (IsCreated()) Invalidate(false);
}

void CBouton256::AjusterTaille() {
  if (!IsCreated()) return;
  const gfx::Img& premiere = m_jeux[0][0];
  gfx::Rect r = GetRectInParent();
  MoveWindow(r.left, r.top, premiere.GetWidth(), premiere.GetHeight(), true);
}
