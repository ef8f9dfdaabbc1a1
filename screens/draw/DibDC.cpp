/*
 * Turns palette pictures into tables of 256 colours and gives the screens a buffer picture to draw
 * in. `CreerPalette` fills the process-wide `TablePalettes`, and `AppliquerPalette` has no effect
 * until it has run. A palette switch goes through `AppliquerEntrees`, which animates the global
 * palette, if there is one, then recolours the buffer picture. `Noircir` and `Restaurer` animate
 * the global palette alone. The static drawing methods take their canvas as a parameter, so the
 * same code serves the buffer and a window.
 */
#include "screens/draw/DibDC.h"

#include <algorithm>

#include "platform/ui/Desktop.h"
#include "screens/draw/ConfigEcran.h"

namespace {
constexpr gfx::Color kGris = gfx::PALETTERGB(128, 128, 128);
constexpr gfx::Color kNoir = gfx::PALETTERGB(0, 0, 0);
constexpr gfx::Color kBlanc = gfx::PALETTERGB(255, 255, 255);

// Joins the points in order with a one-pixel pen and puts the caller's pen back. `pts` must hold
// at least one point, since the first is read at once.
void Trait(gfx::Canvas& dc, gfx::Color c, std::initializer_list<gfx::Point> pts) {
  gfx::Pen old = dc.SelectPen({gfx::PS_SOLID, 1, c});
  auto it = pts.begin();
  dc.MoveTo(it->x, it->y);
  for (++it; it != pts.end(); ++it) dc.LineTo(it->x, it->y);
  dc.SelectPen(old);
}

bool ToucheClip(const gfx::Canvas& dc, const gfx::Rect& zone) { return !dc.ClipIsEmpty() && dc.RectVisible(zone); }

// Entries 10 to 149 of `t`, marked for animation.
std::vector<gfx::PaletteEntry> Animees(const gfx::PaletteEntry* t) {
  std::vector<gfx::PaletteEntry> e(t + kPremiereEntreeAnimee, t + kPremiereEntreeAnimee + kNombreEntreesAnimees);
  for (auto& x : e) x.flags = gfx::PC_RESERVED;
  return e;
}
}  // namespace

TablePalettes& TablePalettes::Instance() {
  static TablePalettes t;
  return t;
}

const TablePalette* TablePalettes::Table(int n) const {
  return n >= 0 && n < int(tables.size()) ? &tables[size_t(n)] : nullptr;
}

void TablePalettes::SupprimerGlobale() {
  // The desktop has to forget the palette while the object still exists, so this comes before the
  // reset.
  if (globale && ui::Desktop::Current()) ui::Desktop::Current()->ForgetPalette(*globale);
  globale.reset();
}

bool CreerPalette(const gfx::Img* images, int n) {
  TablePalettes& tp = TablePalettes::Instance();
  tp.tables.assign(size_t(std::max(n, 0)), TablePalette{});
  if (n <= 0) return false;
  auto colours = [](const gfx::Img& img, int i) {
    // A picture with fewer than 256 colours leaves default entries for the rest.
    return i < img.GetNumOfColors() ? gfx::PaletteEntry::From(img.GetPalette()[size_t(i)]) : gfx::PaletteEntry{};
  };
  for (int i = 0; i < 256; ++i) tp.tables[0][size_t(i)] = colours(images[0], i);
  for (int k = 1; k < n; ++k) {
    tp.tables[size_t(k)] = tp.tables[0];
    for (int i = kPremiereEntreeAnimee; i < kPremiereEntreeAnimee + kNombreEntreesAnimees; ++i)
      tp.tables[size_t(k)][size_t(i)] = colours(images[k], i);
  }
  ui::Desktop* d = ui::Desktop::Current();
  if (d && d->IsPaletteDisplay()) {
    std::vector<gfx::PaletteEntry> e(tp.tables[0].begin(), tp.tables[0].end());
    // With two pictures or more, the animated band starts out with the colours of table 1.
    const TablePalette& anim = n > 1 ? tp.tables[1] : tp.tables[0];
    for (int i = kPremiereEntreeAnimee; i < kPremiereEntreeAnimee + kNombreEntreesAnimees; ++i) {
      e[size_t(i)] = anim[size_t(i)];
      e[size_t(i)].flags = gfx::PC_RESERVED;
    }
    tp.SupprimerGlobale();
    tp.globale = std::make_unique<gfx::Palette>(e);
    d->ResetSystemPalette();
    d->RealizePalette(*tp.globale);
    const auto& sys = d->SystemPalette().Entries();
    // Table 0 takes the colours the system palette holds after realisation, which may differ from
    // those asked for; this has to follow `RealizePalette`.
    for (int i = 0; i < 256; ++i) tp.tables[0][size_t(i)] = {sys[size_t(i)].red, sys[size_t(i)].green, sys[size_t(i)].blue, 0};
    // The other tables keep agreeing with table 0 outside the animated entries.
    for (int k = 1; k < n; ++k)
      for (int i = 0; i < 256; ++i)
        if (i < kPremiereEntreeAnimee || i >= kPremiereEntreeAnimee + kNombreEntreesAnimees)
          tp.tables[size_t(k)][size_t(i)] = tp.tables[0][size_t(i)];
  }
  tp.courante = tp.tables[0];
  return true;
}

void Noircir(gfx::PaletteEntry* sauvegarde) {
  TablePalettes& tp = TablePalettes::Instance();
  ui::Desktop* d = ui::Desktop::Current();
  if (!tp.globale || !d) return;
  // Saved before the animation below replaces these entries. Without a global palette the buffer
  // is left unwritten.
  if (sauvegarde)
    std::copy_n(tp.globale->Entries().begin() + kPremiereEntreeAnimee, kNombreEntreesAnimees, sauvegarde);
  std::vector<gfx::PaletteEntry> noir(kNombreEntreesAnimees, {0, 0, 0, gfx::PC_RESERVED});
  d->AnimatePalette(*tp.globale, kPremiereEntreeAnimee, kNombreEntreesAnimees, noir.data());
  d->RealizePalette(*tp.globale);
}

// `entrees[0]` is palette entry 10, the layout `Noircir` saves; `AppliquerEntrees` instead takes a
// whole table and skips to entry 10 itself.
void Restaurer(const gfx::PaletteEntry* entrees) {
  TablePalettes& tp = TablePalettes::Instance();
  ui::Desktop* d = ui::Desktop::Current();
  if (!tp.globale || !d || !entrees) return;
  std::vector<gfx::PaletteEntry> e(entrees, entrees + kNombreEntreesAnimees);
  for (auto& x : e) x.flags = gfx::PC_RESERVED;
  d->AnimatePalette(*tp.globale, kPremiereEntreeAnimee, kNombreEntreesAnimees, e.data());
  d->RealizePalette(*tp.globale);
}

// `DibPixels` is the first base, so `m_img` is already built when the canvas binds to it.
CDibDC::CDibDC() : detail::DibPixels(), gfx::Canvas(m_img) {}

CDibDC::~CDibDC() {
  TablePalettes::Instance().SupprimerGlobale();
  Liberer();
}

bool CDibDC::Creer(int largeur, int hauteur, int bitsParPixel) {
  SetOrigin({0, 0});
  m_img.Create(largeur, hauteur, bitsParPixel);
  // The picture has just been made anew, so the canvas is bound to it again before anything draws.
  Retarget(m_img);
  TablePalettes& tp = TablePalettes::Instance();
  if (!tp.motifCree) {
    tp.motif = gfx::Brush::Checker();
    tp.motifCree = true;
  }
  return true;
}

// Also ends the process-wide palette: `Noircir` and `Restaurer` then do nothing until
// `CreerPalette` builds another. The picture itself keeps its pixels.
void CDibDC::Liberer() {
  TablePalettes::Instance().SupprimerGlobale();
  SetOrigin({0, 0});
  ResetClip();
}

void CDibDC::SetPaletteImage(const gfx::Palette* palette) {
  if (palette) {
    m_img.SetPalette(*palette);
    return;
  }
  const TablePalette& c = TablePalettes::Instance().courante;
  std::vector<gfx::RgbQuad> q;
  for (auto& e : c) q.push_back(e.ToQuad());
  m_img.SetPalette(q);
}

void CDibDC::AppliquerEntrees(const gfx::PaletteEntry* t) {
  TablePalettes& tp = TablePalettes::Instance();
  ui::Desktop* d = ui::Desktop::Current();
  if (tp.globale && d) {
    auto e = Animees(t);
    d->AnimatePalette(*tp.globale, kPremiereEntreeAnimee, kNombreEntreesAnimees, e.data());
    d->RealizePalette(*tp.globale);
  }
  // Only the colour table of the picture changes; its pixels keep their indices and take the new
  // colours.
  std::vector<gfx::RgbQuad> q;
  for (int i = 0; i < kNombreEntreesAnimees; ++i) q.push_back(t[kPremiereEntreeAnimee + i].ToQuad());
  m_img.SetPalette(q.data(), kNombreEntreesAnimees, kPremiereEntreeAnimee);
}

void CDibDC::AppliquerPalette(int n, ui::Window*) {
  // A table that was never built changes nothing (rather than reading past the list).
  const TablePalette* t = TablePalettes::Instance().Table(n);
  if (t) AppliquerEntrees(t->data());
}

void CDibDC::AppliquerPaletteImage(ui::Window*, const gfx::Img& image) {
  // Starts from default entries because the image may be short: one of 16 colours fills entries 10
  // to 15 of the band and leaves 16 to 149 at the default.
  TablePalette t{};
  for (int i = 0; i < 256 && i < image.GetNumOfColors(); ++i) t[size_t(i)] = gfx::PaletteEntry::From(image.GetPalette()[size_t(i)]);
  AppliquerEntrees(t.data());
}

// The frame lies around `r`: for {10, 10, 50, 30} the outer grey line turns at (8, 8) and the
// white one at (51, 31). The clip test therefore uses `r` grown by 2.
void CDibDC::DessinerCadre3D(gfx::Canvas& dc, const gfx::Rect& r) {
  int l = r.left, t = r.top, rr = r.right, b = r.bottom;
  if (!ToucheClip(dc, {l - 2, t - 2, rr + 2, b + 2})) return;
  Trait(dc, kGris, {{l - 2, b}, {l - 2, t - 2}, {rr + 2, t - 2}});
  Trait(dc, kGris, {{rr, t - 1}, {rr, b}, {l - 2, b}});
  Trait(dc, kNoir, {{l - 1, b - 1}, {l - 1, t - 1}, {rr, t - 1}});
  Trait(dc, kBlanc, {{l - 2, b + 1}, {rr + 1, b + 1}, {rr + 1, t - 2}});
}

void CDibDC::DessinerBordure(gfx::Canvas& dc, const gfx::Rect& r, gfx::Color c, int n) {
  if (n <= 0 || !ToucheClip(dc, r.Inflate(n, n))) return;
  gfx::Brush b = gfx::Brush::Solid(c);
  // Ring i lies i pixels out, so `r` itself stays untouched: with n = 2, {10, 10, 50, 30} gets
  // rings on {9, 9, 51, 31} and {8, 8, 52, 32}.
  for (int i = 1; i <= n; ++i) dc.FrameRect(r.Inflate(i, i), b);
}

void CDibDC::DessinerSeparateur(gfx::Canvas& dc, const gfx::Rect& r) {
  // Grey goes just above the middle and white on it: top 10 and bottom 21 give y = 15, so grey at
  // 14 and white at 15.
  int y = (r.top + r.bottom) / 2;
  Trait(dc, kGris, {{r.left, y - 1}, {r.right, y - 1}});
  Trait(dc, kBlanc, {{r.left, y}, {r.right, y}});
}

void CDibDC::Griser(gfx::Canvas& dc, const gfx::Rect& r) {
  if (ProfondeurEcran() == 16) {
    TablePalettes& tp = TablePalettes::Instance();
    gfx::Brush old = dc.SelectBrush(tp.motifCree ? tp.motif : gfx::Brush::Checker());
    // The pattern takes its two colours from the text and background colours. Under the AND, white
    // keeps a pixel and black clears it, so half the pixels go black.
    gfx::Color tc = dc.SetTextColor(gfx::RGB(255, 255, 255)), bc = dc.SetBkColor(gfx::RGB(0, 0, 0));
    if (tp.globale && ui::Desktop::Current()) ui::Desktop::Current()->RealizePalette(*tp.globale);
    dc.PatBlt(r, gfx::PATAND);
    dc.SetTextColor(tc);
    dc.SetBkColor(bc);
    dc.SelectBrush(old);
    return;
  }
  // Blackens every other pixel, shifting odd columns down by one. The extra + 2 and % 2 keep the
  // shift at 0 or 1 for negative x: x = -3 gives -1, then 1, as x = 3 does.
  for (int x = r.left; x < r.right; ++x)
    for (int y = r.top + ((x % 2) + 2) % 2; y < r.bottom; y += 2) dc.SetPixelV(x, y, gfx::RGB(0, 0, 0));
}

void CDibDC::Afficher(gfx::Canvas& dc, const gfx::Rect& dest, gfx::Point source) const {
  if (dest.IsEmpty()) return;
  dc.BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), m_img, source.x, source.y, gfx::SRCCOPY);
}
