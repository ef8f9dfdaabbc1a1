/*
 * Shows modal dialogs built from registered templates, drawing caption, border and texture itself
 * inside the client area. A template must be registered before the dialog is constructed, since
 * the constructor looks it up and DoModal answers -1 without one. DoModal sizes and centres the
 * window, OnInitDialog makes the child controls, and OnPaint lays down texture, frame and content
 * in that order. The activation state and the palette flag are shared by painting and the window
 * messages, and decide when the dialog repaints itself.
 */
#include "screens/dialogs/Dialogue256.h"

#include <algorithm>

#include "coursedata/base/BaseConfig.h"
#include "platform/base/CodePage.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Desktop.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Teintes.h"
#include "screens/draw/Textures.h"
#include "screens/fonts/Police.h"

namespace {
// Built at the first call, so a model can be registered during static initialisation of another
// source file. Map elements do not move, so the pointer a dialog keeps to its model stays good
// while others are added.
std::map<ui::UINT, ModeleDialogue>& ParNumero() {
  static std::map<ui::UINT, ModeleDialogue> m;
  return m;
}
std::map<std::string, ModeleDialogue>& ParNom() {
  static std::map<std::string, ModeleDialogue> m;
  return m;
}

void RealiserPalette() {
  auto& g = TablePalettes::Instance().globale;
  if (ui::Desktop* d = ui::Desktop::Current(); d && g) d->RealizePalette(*g);
}

// A template control: a place, a text and an id. Visible ones are static texts drawn over the
// dialog texture (transparent background).
class CControle : public ui::Window {
 public:
  explicit CControle(const CDialogue256* d) : dialogue_(d) {}

 protected:
  void OnPaint() override {
    ui::PaintDC dc(this);
    gfx::Rect r = GetRectInParent();
    // Shifts the origin so that dialog coordinates can be used for the fill: for a control at (40,
    // 30), the dialog's pixel (40, 30) falls on the control's own (0, 0), and the texture runs on
    // without a seam.
    gfx::Point o = dc->SetOrigin(dc->GetOrigin() - gfx::Point{r.left, r.top});
    dialogue_->RemplirTexture(dc.Canvas(), &r);
    dc->SetOrigin(o);
    const CPolice p = PoliceCorpsDialogue();
    if (p.IsValide()) p.Dessiner(dc.Canvas(), 0, 0, GetWindowText(), 0, teinte::kTexte);
  }
  bool OnEraseBkgnd(gfx::Canvas&) override { return true; }

 private:
  const CDialogue256* dialogue_;
};

void FermerSplash() {
  if (AppBase* a = GetAppBase()) a->FermerSplash();
}
}  // namespace

void EnregistrerModele(ui::UINT id, ModeleDialogue modele) { ParNumero()[id] = std::move(modele); }
void EnregistrerModele(const std::string& nom, ModeleDialogue modele) { ParNom()[nom] = std::move(modele); }

namespace {
// The display set's width: the configuration's, else the desktop's.
int LargeurEcran() {
  if (BaseConfig* c = ConfigEcran()) return c->GetLargeurEcran();
  if (ui::Desktop* d = ui::Desktop::Current()) return d->LogicalSize().cx;
  return 640;
}
}  // namespace

// Multiplies before dividing to keep the fraction: at a width of 1024, 8 gives 8192 / 640 = 12.
// Widths under 640 count as 640, so nothing shrinks.
int EchelleDialogue(int pixels) { return pixels * std::max(LargeurEcran(), 640) / 640; }

// Turns dialog units into pixels, with 4 units to 6 pixels across and 8 to 13 down, before
// scaling. The far edges are converted from x + cx and y + cy, so neighbours meet despite
// rounding: at 640, x = 5 and cx = 5 give 7 to 15, and a control at x = 10 starts at 15.
gfx::Rect UnitesEnPixels(int x, int y, int cx, int cy) {
  return {EchelleDialogue(x * 6 / 4), EchelleDialogue(y * 13 / 8), EchelleDialogue((x + cx) * 6 / 4),
          EchelleDialogue((y + cy) * 13 / 8)};
}

// 16 pixels at 1024 x 768, 5/8 of it but not under 11 at 640 x 480.
CPolice PoliceCorpsDialogue() {
  CPolice p(TheTablePolices()[0]);
  const int pixels = std::max(11, 16 * LargeurEcran() / 1024);
  // Pixels to points at 96 dots per inch: 16 gives 12 and 11 gives 8.
  p.SetTaille(pixels * 72 / 96, false);
  return p;
}

CDialogue256::CDialogue256() : m_pTexture(GetTexture(0)) { FermerSplash(); }

CDialogue256::CDialogue256(ui::UINT idModele, ui::Window* parent) : m_pTexture(GetTexture(0)) {
  auto it = ParNumero().find(idModele);
  m_pModele = it == ParNumero().end() ? nullptr : &it->second;
  if (parent) SetOwner(parent);
  FermerSplash();
}

CDialogue256::CDialogue256(const std::string& nomModele, ui::Window* parent) : m_pTexture(GetTexture(0)) {
  auto it = ParNom().find(nomModele);
  m_pModele = it == ParNom().end() ? nullptr : &it->second;
  if (parent) SetOwner(parent);
}

CDialogue256::~CDialogue256() {
  if (AppBase* a = GetAppBase()) a->AfficherSplash(false);
}

int CDialogue256::DoModal(ui::Window* owner) {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d || !m_pModele) return -1;
  gfx::Rect c = UnitesEnPixels(0, 0, m_pModele->cx, m_pModele->cy);
  // Adds just what GetZoneClient takes off, a border at the left, right and bottom and the caption
  // at the top, so the client zone keeps the template's size.
  int w = c.Width() + 2 * kBord, h = c.Height() + HauteurLegende() + kBord;
  gfx::Size s = d->LogicalSize();
  SetPlacement({(s.cx - w) / 2, (s.cy - h) / 2, (s.cx - w) / 2 + w, (s.cy - h) / 2 + h});
  // A title set before the call wins over the template's.
  if (GetWindowText().empty()) SetWindowText(m_pModele->titre);
  return Dialog::DoModal(owner ? owner : GetOwner());
}

gfx::Rect CDialogue256::GetZoneClient() const {
  gfx::Rect r = GetClientRect();
  return {kBord, HauteurLegende(), r.right - kBord, r.bottom - kBord};
}

gfx::Rect CDialogue256::GetBandeLegende() const { return {0, 0, GetClientRect().right, HauteurLegende()}; }

// Searches the top-level windows from the last to the first: the first visible one found decides.
// Without a desktop or a visible window the dialog counts as active.
bool CDialogue256::IsActive() const {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return true;
  const auto& tops = d->Root().Children();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if ((*it)->IsWindowVisible()) return *it == this;
  return true;
}

// A null `r` means the whole client zone. The dialog and its controls pass the same {0, 0} origin,
// which keeps their pieces of texture aligned.
void CDialogue256::RemplirTexture(gfx::Canvas& dc, const gfx::Rect* r) const {
  RealiserPalette();
  gfx::Rect zone = r ? *r : GetZoneClient();
  if (m_pTexture) m_pTexture->DessinerFond(dc, zone, {0, 0});
  else dc.FillSolidRect(zone, teinte::Palette(teinte::kBlanc));
}

void CDialogue256::DessinerLegende(gfx::Canvas& dc, const gfx::Rect& r, bool actif) const {
  RealiserPalette();
  dc.FillSolidRect(r, teinte::Palette(actif ? teinte::kEncre : teinte::kBrume));
  // The sans interface face in bold, half the caption's height in points.
  CPolice police(TheTablePolices()[6]);
  police.CalculerMetriques();
  police.SetTaille(EchelleDialogue(SM_CYCAPTION) / 2, false);
  if (!police.IsValide()) return;
  std::string t = GetWindowText();
  // A title wider than its band (a file's path) keeps its end, where the file's name is.
  const int place = r.Width() - 2 * EchelleDialogue(8);
  if (police.Largeur(t) > place) {
    const unsigned page = CodePageDuCharset(police.GetCharset());
    // Drops one character at a time from the front, stepping by the charset's code page so that a
    // double-byte character is not cut in half. The first tail that fits is the longest; if none
    // fits, the title stays whole and the clip below cuts it.
    for (size_t i = base::NextCharPos(page, t, 0); i < t.size(); i = base::NextCharPos(page, t, i))
      if (police.Largeur("..." + t.substr(i)) <= place) {
        t = "..." + t.substr(i);
        break;
      }
  }
  gfx::Canvas clip(dc);
  clip.IntersectClip(r);
  int x = r.left + (r.Width() - police.Largeur(t)) / 2;
  int y = r.top + (r.Height() - police.GetHauteur()) / 2;
  police.Dessiner(clip, x, y, t, 0, teinte::Palette(actif ? teinte::kBlanc : teinte::kEncre));
}

void CDialogue256::DessinerCadre(gfx::Canvas& dc) const {
  const gfx::Rect w = GetClientRect();
  const gfx::Rect legende = GetBandeLegende();
  const int trait = EchelleDialogue(2);
  const bool actif = m_nActivation == 1 && IsActive();
  // The band reaches the border; the sky line lies under it, the ink border round the whole.
  DessinerLegende(dc, {legende.left, legende.top, legende.right, legende.bottom - trait}, actif);
  dc.FillSolidRect({legende.left, legende.bottom - trait, legende.right, legende.bottom}, teinte::Palette(teinte::kCiel));
  const gfx::Color bord = teinte::Palette(teinte::kEncre);
  // Drawn after the caption band and the sky line, because both run the full width and would cover
  // the border.
  dc.FillSolidRect({w.left, w.top, w.right, w.top + 2}, bord);
  dc.FillSolidRect({w.left, w.bottom - 2, w.right, w.bottom}, bord);
  dc.FillSolidRect({w.left, w.top, w.left + 2, w.bottom}, bord);
  dc.FillSolidRect({w.right - 2, w.top, w.right, w.bottom}, bord);
  // Between the border and the client area, the body's white.
  const gfx::Color fond = teinte::Palette(teinte::kBlanc);
  dc.FillSolidRect({w.left + 2, legende.bottom, w.left + kBord, w.bottom - 2}, fond);
  dc.FillSolidRect({w.right - kBord, legende.bottom, w.right - 2, w.bottom - 2}, fond);
  dc.FillSolidRect({w.left + 2, w.bottom - kBord, w.right - 2, w.bottom - 2}, fond);
  CurseurGlobal().SurSetCursor();
}

void CDialogue256::OnPaint() {
  ui::PaintDC dc(this);
  // While inactive, a paint swaps 0 and 2; the active state 1 is left alone. State 2 makes the
  // next palette change force a repaint, and that repaint brings the state back to 0, so the
  // following change is not forced as well.
  if (m_nActivation == 0) m_nActivation = 2;
  else if (m_nActivation == 2) m_nActivation = 0;
  RemplirTexture(dc.Canvas(), nullptr);
  DessinerCadre(dc.Canvas());
  DessinerContenu(dc.Canvas());
}

bool CDialogue256::OnInitDialog() {
  ClearClassCursor();
  if (m_pModele) {
    gfx::Rect z = GetZoneClient();
    for (const ControleModele& m : m_pModele->controles) {
      auto c = std::make_unique<CControle>(this);
      // Template positions are relative to the client zone, not to the window with its caption and
      // border.
      gfx::Rect r = UnitesEnPixels(m.x, m.y, m.cx, m.cy).Offset(z.left, z.top);
      if (!c->Create(this, r, m.id, m.texte, m.visible)) continue;
      if (!m.actif) c->EnableWindow(false);
      m_controles.push_back(std::move(c));
    }
  }
  m_nActivation = 1;
  CurseurGlobal().SetType(0);
  return true;
}

ui::LRESULT CDialogue256::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  auto& g = TablePalettes::Instance().globale;
  if (msg == ui::WM_QUERYNEWPALETTE) {
    // The flag is set when another window has changed the palette; without such a change there is
    // nothing to realize again.
    if (m_bPalette && g) {
      m_bPalette = 0;
      if (ui::Desktop* d = ui::Desktop::Current(); d && d->RealizePalette(*g) > 0) {
        Invalidate(true);
        UpdateWindow();
      }
    }
    return 1;
  }
  if (msg == ui::WM_PALETTECHANGED) {
    // `w` names the window that changed the palette. Reacting to its own change would make the
    // dialog realize and repaint in a loop.
    if (!g || ui::Hwnd(w) == GetSafeHwnd()) return 0;
    bool force = false;
    if (m_nActivation == 2) {
      m_bPalette = 0;
      force = true;
    }
    // Once a change has been handled, later ones are ignored until WM_QUERYNEWPALETTE clears the
    // flag, except in state 2, which has just cleared it.
    if (m_bPalette) return 0;
    m_bPalette = 1;
    ui::Desktop* d = ui::Desktop::Current();
    if ((d && d->RealizePalette(*g) > 0) || force) {
      Invalidate(true);
      UpdateWindow();
    }
    return 0;
  }
  if (msg == ui::WM_SETFOCUS) return 0;
  if (msg == ui::WM_NCACTIVATE) {
    // A dialog left beneath another shows its caption inactive, and the next palette change
    // repaints it (the state reaches 2 at its next erasing).
    m_nActivation = w ? 1 : 0;
    if (IsCreated() && IsWindowVisible()) {
      const gfx::Rect legende = GetBandeLegende();
      InvalidateRect(&legende, false);
    }
    CurseurGlobal().SurSetCursor();
    return 1;
  }
  return Dialog::WindowProc(msg, w, l);
}

bool CDialogue256::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  if (ui::LOWORD(w) == int(SC_CLOSE & 0xFFFF)) {
    OnCancel();
    return true;
  }
  if (ui::LOWORD(w) == int(SC_MOVE & 0xFFFF)) {
    // Starts a drag from the cursor's present place with no button held; the next button release
    // ends it.
    m_bDeplacement = true;
    m_ptPrise = ScreenToClient(ui::Desktop::Current() ? ui::Desktop::Current()->GetCursorPos() : gfx::Point{});
    SetCapture();
    return true;
  }
  return Dialog::OnCommand(w, l);
}

// Dragging the caption moves the dialog; the cursor set stays in force over the frame.
void CDialogue256::OnLButtonDown(ui::UINT, gfx::Point p) {
  CurseurGlobal().SurSetCursor();
  if (GetBandeLegende().Contains(p)) {
    m_bDeplacement = true;
    m_ptPrise = p;
    // The capture keeps moves and the release coming when the pointer runs ahead of the dialog.
    SetCapture();
  }
}

void CDialogue256::OnLButtonUp(ui::UINT, gfx::Point) {
  if (m_bDeplacement) {
    m_bDeplacement = false;
    ReleaseCapture();
  }
}

void CDialogue256::OnMouseMove(ui::UINT, gfx::Point p) {
  CurseurGlobal().SurSetCursor();
  if (!m_bDeplacement) return;
  gfx::Rect r = GetRectInParent();
  // The grip point is in client coordinates and stays fixed during the drag. With a grip at (30,
  // 5), a pointer at (42, 9) and the dialog at (100, 80), it moves to (112, 84), which puts the
  // grip back under the pointer.
  MoveWindow(r.left + p.x - m_ptPrise.x, r.top + p.y - m_ptPrise.y, r.Width(), r.Height(), true);
}

bool CDialogue256::OnSetCursor(ui::Window*, ui::UINT, ui::UINT) { return CurseurGlobal().SurSetCursor(); }
