/*
 * Loads the introduction picture, makes a window of its size and paints the two text lines over
 * it. Creer settles the picture, palette and size first, because OnCreate relies on them for
 * centring the window and realizing the palette. OnCreate then prepares the fonts, texts and
 * rectangles that OnPaint reads. A status message changes only the text and marks its rectangle
 * for repainting.
 */
#include "shell/splash/SplashWnd.h"

#include "coursedata/config/Configuration.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/FileException.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"

namespace {

gfx::Rect EnRect(const RectConfig& r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr int kTailleIntroMin = 7;
constexpr int kCurseurSablier = 7;  // resource cursor 372 in the cursor set

}  // namespace

void DessinerLigneCentree(gfx::Canvas& dc, const CPolice* police, const std::string& texte, const gfx::Rect& r) {
  if (!police || !police->IsValide() || texte.empty() || r.IsEmpty()) return;
  gfx::Canvas c = dc;
  c.IntersectClip(r);
  // For a place starting at 10 and 200 wide, a text 150 wide starts at 10 + 50 / 2 = 35. A wider
  // text starts left of the place, and the clip cuts both its ends.
  const int x = r.left + (r.Width() - police->Largeur(texte)) / 2;
  const int y = r.top + (r.Height() - police->GetHauteur()) / 2;
  police->Dessiner(c, x, y, texte, 0, gfx::RGB(0, 0, 0));
}

SplashWnd::SplashWnd(CConfiguration* config) : m_pConfig(config) {}

SplashWnd::~SplashWnd() {
  DestroyWindow();
  m_pPoliceIntro.reset();
  m_pPoliceStatut.reset();
  m_image.Clear();
  if (m_palettePropre) {
    // The desktop was handed this palette in RealiserPalette, so it must forget it before the
    // object is freed.
    if (ui::Desktop* d = ui::Desktop::Current()) d->ForgetPalette(*m_palettePropre);
    m_palettePropre.reset();
  }
  m_pPalette = nullptr;
  m_proprietaire.DestroyWindow();
}

CConfiguration& SplashWnd::Config() const { return m_pConfig ? *m_pConfig : TheConfiguration(); }

bool SplashWnd::Creer() {
  try {
    gfx::AnyDecoder::Read(m_image, Config().GetDossierProgramme() + Config().GetIntroPicture());
  } catch (const gfx::ImgException&) {
    // An unreadable or undecodable picture becomes an empty image, which the checks below turn
    // into a false result instead of an exception.
    m_image.Clear();
  } catch (const base::FileException&) {
    m_image.Clear();
  }
  if (!m_image.IsEmpty()) {
    if (const auto& globale = TablePalettes::Instance().globale) {
      // The global palette is only borrowed: m_palettePropre stays null, so the destructor leaves
      // it alone.
      m_pPalette = globale.get();
    } else {
      m_palettePropre = std::make_unique<gfx::Palette>(m_image.CreatePalette());
      m_pPalette = m_palettePropre.get();
    }
    // The size must be known before Create, as both the window rectangle and OnCreate use it.
    m_nLargeur = m_image.GetWidth();
    m_nHauteur = m_image.GetHeight();
  }
  if (!m_proprietaire.IsCreated() && !m_proprietaire.Create(nullptr, gfx::Rect{}, 0, {}, false)) return false;
  if (m_image.IsEmpty()) return false;
  if (const ui::Cursor* sablier = CurseurGlobal().Handle(kCurseurSablier)) SetClassCursor(sablier);
  SetOwner(&m_proprietaire);
  return Create(nullptr, gfx::Rect{0, 0, m_nLargeur, m_nHauteur}, 0, {}, true);
}

int SplashWnd::OnCreate() {
  m_creation.Signaler();
  m_pPoliceIntro = std::make_unique<CPolice>(TheTablePolices()[kPoliceSplash]);
  // The shrinking loop below starts from this configured size and stops at 7, so a size of 7 or
  // less is used as it stands.
  m_pPoliceIntro->SetTaille(Config().GetSizeIntroText(), false);
  m_pPoliceStatut = std::make_unique<CPolice>(TheTablePolices()[kPoliceSplash]);
  m_pPoliceStatut->SetTaille(kTailleStatut, false);
  m_strIntro = Config().GetIntroText();
  m_rectIntro = EnRect(Config().GetRectIntroText());
  // A line wider than its place would lose both its ends: it steps down to 7 points at most
  // (smaller is not read); what is still too wide is clipped.
  for (int t = Config().GetSizeIntroText(); t > kTailleIntroMin && m_pPoliceIntro->IsValide() &&
                                            m_pPoliceIntro->Largeur(m_strIntro) > m_rectIntro.Width();)
    m_pPoliceIntro->SetTaille(--t, false);
  m_rectStatut = EnRect(Config().GetRectIntroMsg());
  m_strStatut.clear();
  if (ui::Desktop* d = ui::Desktop::Current()) {
    const gfx::Size ecran = d->LogicalSize();
    // A picture 500 wide on a screen 800 wide is placed at x = 150.
    MoveWindow((ecran.cx - m_nLargeur) / 2, (ecran.cy - m_nHauteur) / 2, m_nLargeur, m_nHauteur, false);
  }
  BringWindowToTop();
  RealiserPalette();
  return 0;
}

void SplashWnd::RealiserPalette() {
  ui::Desktop* d = ui::Desktop::Current();
  // Only a positive result causes a repaint; 0 leaves the window as it is.
  if (d && m_pPalette && d->RealizePalette(*m_pPalette) > 0) Invalidate(true);
}

void SplashWnd::OnPaint() {
  ui::PaintDC dc(this);
  // The picture goes first, since it covers the whole window and would hide the texts.
  dc->BitBlt(0, 0, m_nLargeur, m_nHauteur, m_image, 0, 0, gfx::SRCCOPY);
  DessinerLigneCentree(dc.Canvas(), m_pPoliceStatut.get(), m_strStatut, m_rectStatut);
  DessinerLigneCentree(dc.Canvas(), m_pPoliceIntro.get(), m_strIntro, m_rectIntro);
}

void SplashWnd::OnClose() {
  if (m_bFermeture) DestroyWindow();
}

ui::LRESULT SplashWnd::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_SPLASH_STATUT) {
    m_strStatut = w ? ChargerChaine(unsigned(w)) : std::string();
    // This only marks the status area. When the text comes through SplashThread::SetStatut, the
    // UpdateWindows call that follows does the painting.
    InvalidateRect(&m_rectStatut, true);
    return 0;
  }
  return Window::WindowProc(msg, w, l);
}
