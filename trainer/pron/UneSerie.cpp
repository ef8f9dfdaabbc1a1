/*
 * Builds a take from a recording, computes its curve bytes, and draws the takes as rows of score
 * bars. A CUneSerie deletes its recording when destroyed, while CSerieListe merely borrows
 * pointers, so a take must leave the list before it dies. The list keeps m_series and the base's
 * m_items in step, index for index. PlacerBarres and XSeuil share one geometry, which puts the
 * black mark in the gap before the threshold bar.
 */
#include "trainer/pron/UneSerie.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "coursedata/files/FileUtils.h"
#include "platform/ui/Desktop.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "speech/curves/FenCourbe.h"

namespace {

constexpr int kPoliceNumero = 0;
constexpr int kCurseurItem = 3;

gfx::Color CouleurSerie(gfx::Color c) {
  return TablePalettes::Instance().globale ? gfx::PALETTERGB(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c))
                                           : c;
}

}  // namespace

// ---- CUneSerie ----

CUneSerie::CUneSerie(const std::string& fichier, uint16_t numero, const CContextePronon& place, int score,
                     int longueur, int demiHauteur, const CSound* modele)
    : CSound(fichier),
      m_nNumero(numero),
      m_nScore(std::clamp(score, 0, 7)),
      m_place(place),
      m_nLongueur(std::max(0, longueur)),
      m_nDemiHauteur(std::max(0, demiHauteur)) {
  m_place.SetTexte(place.GetTexte());
  m_place.SetMode(place.GetMode());
  m_place.SetValeur(place.GetValeur());
  m_place.SetIndexGlossaire(place.GetIndexGlossaire());
  // State 0 lets CalculerCourbe run, 1 marks an unusable sound and blocks it, and -1 means that
  // the computation failed.
  m_nEtatCourbe = IsValide() ? 0 : 1;
  // The model's voiced limits go in before the computation; set afterwards they could not affect
  // the bytes already made.
  if (modele) SetModeleVoise(modele->GetDebutVoise(), modele->GetFinVoise());
  CalculerCourbe();
}

CUneSerie::~CUneSerie() {
  // Playback is stopped before the file goes, and the error code keeps a failed removal from
  // throwing out of the destructor.
  Arreter();
  std::error_code ec;
  std::filesystem::remove(GetNomFichier(), ec);
}

bool CUneSerie::CalculerCourbe() {
  if (m_nEtatCourbe != 0) return false;
  // Failure is assumed first, so each early return below leaves -1. That also rules out a second
  // try, since the method runs from state 0 alone.
  m_nEtatCourbe = -1;
  try {
    m_courbes.assign(size_t(m_nLongueur) * 2, 0);
  } catch (const std::bad_alloc&) {
    m_courbes.clear();
    return false;
  }
  if (m_nLongueur <= 0) return false;
  const int mode = GetModeAffichageVoix();
  // Mode 1 asks for amplitude, 2 for pitch, 3 for both. With a length of 200, amplitude fills
  // bytes 0 to 199 and pitch 200 to 399; a half that is not asked for is passed as null and stays
  // zero.
  uint8_t* amplitude = (mode == 1 || mode == 3) ? m_courbes.data() : nullptr;
  uint8_t* hauteur = (mode == 2 || mode == 3) ? m_courbes.data() + m_nLongueur : nullptr;
  if (GetCourbes(amplitude, hauteur, m_nLongueur, 1, m_nDemiHauteur)) m_nEtatCourbe = 0;
  return m_nEtatCourbe == 0;
}

std::string TexteNumeroSerie(unsigned numero) { return " " + FormaterNombre(uint16_t(numero % 100), 2); }

// ---- CSerieListe ----

bool CSerieListe::Creer(ui::Window* parent) {
  const unsigned style = lb::WS_CHILD | lb::WS_VISIBLE | lb::WS_VSCROLL | lb::LBS_NOTIFY | lb::LBS_OWNERDRAWFIXED |
                         lb::LBS_HASSTRINGS;
  // The list picks its own cursor in OnMouseMove, so the class cursor is cleared.
  ClearClassCursor();
  return Create(style, {0, 0, 0, 0}, parent, kId);
}

void CSerieListe::SetHauteur(int largeurEcran, int marge) {
  // A 1024-pixel screen gives rows of 25 pixels; the minimum of 1 keeps the height usable for very
  // small widths.
  m_nHauteurItem = std::max(1, largeurEcran / 40);
  m_nMarge = std::max(0, marge);
}

void CSerieListe::MeasureItem(ui::MEASUREITEMSTRUCT* m) {
  if (m) m->itemHeight = ui::UINT(m_nHauteurItem);
}

// Without an installed source the threshold is 4. The clamp keeps it on one of the seven bars, as
// PlacerBarres and XSeuil expect.
int CSerieListe::Seuil() const { return std::clamp(m_seuil ? m_seuil() : 4, 1, 7); }

int CSerieListe::Ajouter(const CUneSerie* serie) {
  if (!serie) return -1;
  // Take numbers only grow: a row goes after every row of a smaller number.
  const auto pos = std::upper_bound(m_series.begin(), m_series.end(), serie,
                                    [](const CUneSerie* a, const CUneSerie* b) { return a->GetNumero() < b->GetNumero(); });
  // The index is taken before the insertion, which invalidates pos. Adding take 6 to rows 3, 5, 8
  // gives index 2; an equal number would go after its twin.
  const size_t i = size_t(pos - m_series.begin());
  m_series.insert(pos, serie);
  m_items.insert(m_items.begin() + std::ptrdiff_t(i), TexteNumeroSerie(serie->GetNumero()));
  // A selection at or below the new row moves down with its take; -1, no selection, stays as it
  // is.
  if (m_nSel >= int(i)) ++m_nSel;
  Invalidate();
  return int(i);
}

void CSerieListe::Retirer(const CUneSerie* serie) {
  // The search compares pointers, not take numbers, and the take itself is not deleted here.
  const int i = Chercher(serie);
  if (i < 0) return;
  m_series.erase(m_series.begin() + i);
  DeleteString(i);
}

void CSerieListe::Vider() {
  m_series.clear();
  ResetContent();
}

const CUneSerie* CSerieListe::GetSerie(int index) const {
  return index >= 0 && index < int(m_series.size()) ? m_series[size_t(index)] : nullptr;
}

int CSerieListe::Chercher(const CUneSerie* serie) const {
  const auto it = std::find(m_series.begin(), m_series.end(), serie);
  return it == m_series.end() ? -1 : int(it - m_series.begin());
}

void CSerieListe::PlacerBarres(int largeur, int marge, int seuil, int (&gauche)[8], int (&droite)[8]) {
  // Width 300, margin 20 and threshold 4 give w = 38. Bars 1 to 3 cover 22-60, 62-100 and 102-140;
  // bar 4 is pushed 4 pixels further to 146-184, and XSeuil puts the mark at 142, inside that gap.
  const int w = (largeur - marge) / 7 - 2;
  int x = marge;
  for (int i = 1; i <= 7; ++i) {
    gauche[i] = x + 2 + (i == seuil ? 4 : 0);
    droite[i] = gauche[i] + w;
    x = droite[i];
  }
  gauche[0] = droite[0] = marge;
}

int CSerieListe::XSeuil(int largeur, int marge, int seuil) { return (largeur - marge) / 7 * (seuil - 1) + marge + 2; }

void CSerieListe::DrawItem(ui::DRAWITEMSTRUCT* d) {
  if (!d || !d->hDC) return;
  const CUneSerie* serie = GetSerie(int(d->itemID));
  if (!serie) return;
  gfx::Canvas& dc = *d->hDC;
  const gfx::Rect r = d->rcItem;
  const bool choisi = (d->itemState & ui::ODS_SELECTED) != 0;
  if (const gfx::Palette* palette = TablePalettes::Instance().globale.get())
    if (ui::Desktop* desk = ui::Desktop::Current()) desk->RealizePalette(*palette);
  const gfx::Rect place = GetRectInParent();
  // The row offset is added to the list's place in its parent, so the copied piece matches what
  // lies behind the list.
  if (m_pFond) dc.BitBlt(r.left, r.top, r.Width(), r.Height(), m_pFond->GetImage(), place.left + r.left, place.top + r.top);
  else dc.FillSolidRect(r, gfx::RGB(255, 255, 255));
  CPolice& police = TheTablePolices()[kPoliceNumero];
  if (police.GetFace()) police.Dessiner(dc, r.left, r.top + (r.Height() - police.GetHauteur()) / 2,
                                        TexteNumeroSerie(serie->GetNumero()), 0, CouleurSerie(gfx::RGB(0, 0, 0)));
  const int seuil = Seuil();
  int gauche[8], droite[8];
  PlacerBarres(r.Width(), m_nMarge, seuil, gauche, droite);
  // One colour serves the whole row: score 5 against threshold 4 draws five bars in
  // kCouleurScoreHaut. A score of 0 draws none.
  const gfx::Color c = CouleurSerie(serie->GetScore() >= seuil ? kCouleurScoreHaut : kCouleurScoreBas);
  for (int i = 1; i <= serie->GetScore(); ++i)
    dc.FillSolidRect({r.left + gauche[i], r.top + 2, r.left + droite[i], r.bottom - 2}, c);
  const int xs = XSeuil(GetClientRect().Width(), m_nMarge, seuil);
  // The row's background has just covered its part of the mark, so the mark is drawn again over
  // the full height.
  dc.FillSolidRect({xs, 0, xs + 2, GetClientRect().Height()}, gfx::RGB(0, 0, 0));
  if (choisi) dc.FrameRect(r, gfx::Brush::Solid(gfx::RGB(0, 0, 0)));
}

void CSerieListe::OnPaint() {
  {
    ui::PaintDC pdc(this);
    gfx::Canvas& dc = pdc.Canvas();
    const gfx::Rect c = GetClientRect();
    const gfx::Rect place = GetRectInParent();
    if (m_pFond) dc.BitBlt(0, 0, c.Width(), c.Height(), m_pFond->GetImage(), place.left, place.top);
    else dc.FillSolidRect(c, gfx::RGB(255, 255, 255));
    // One row beyond the visible count is included for a row cut off at the bottom edge.
    for (int i = m_nHaut; i < GetCount() && i < m_nHaut + GetVisibles() + 1; ++i) DessinerItem(dc, i, ui::ODA_DRAWENTIRE);
    const int xs = XSeuil(c.Width(), m_nMarge, Seuil());
    dc.FillSolidRect({xs, 0, xs + 2, c.Height()}, gfx::RGB(0, 0, 0));
  }
}

void CSerieListe::OnMouseMove(ui::UINT flags, gfx::Point p) {
  const int i = ItemSous(p);
  gfx::Rect r;
  bool dessus = false;
  if (i >= 0 && GetItemRect(i, &r) != lb::LB_ERR) {
    // The 2-pixel inset leaves a strip between neighbouring rows where the ordinary cursor shows.
    r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    dessus = r.Contains(p);
  }
  CurseurGlobal().Afficher(dessus ? kCurseurItem : 0);
  ListeDessinee::OnMouseMove(flags, p);
}
