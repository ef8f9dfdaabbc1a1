/*
 * Runs a matching exercise from its text to its score. Loading fills two columns whose members
 * refer to each other by index, `partenaire` for the right answer and `lien` for the learner's
 * link; layout then gives each member the rectangles and the dot that hit tests and drawing use.
 * Presser, Deplacer and Relacher carry one drag, while Lier and Delier keep both ends of a link
 * and the link count in step. Relacher starts the judging once the sources with a partner are
 * linked. A member's colour is also state: Delier and DessinerZone read it to know how its link
 * was judged.
 */
#include "exercises/type1/Type1.h"

#include <algorithm>
#include <cmath>

#include "coursedata/enf/ENFReader.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/page/DessinPage.h"
#include "exercises/page/Graine.h"
#include "platform/base/FileException.h"
#include "platform/base/Random.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType1, CTypeBase, 1)

namespace {

constexpr unsigned kTexteTitre = 5014, kTexteOppose = 4570, kTexteCleManquante = 4752;
constexpr int kTailleMinimale = 6;  // points: the fit stops shrinking there
constexpr int kCurseurTire = 2, kCurseurMain = 3;
const gfx::Color kNoir = gfx::PALETTERGB(0, 0, 0), kVert = gfx::PALETTERGB(0, 128, 0),
                 kRouge = gfx::PALETTERGB(255, 0, 0), kBleu = gfx::PALETTERGB(0, 0, 255),
                 kJaune = gfx::PALETTERGB(255, 255, 0), kGris = gfx::PALETTERGB(128, 128, 128);

// Entry 0 colours the rubber band. The link of source i takes entry i + 1, so the twelve sources a
// column can hold use entries 1 to 12.
const int kCouleursLiens[14][3] = {{128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},  {128, 128, 0},
                                   {128, 0, 128},   {0, 128, 128}, {128, 0, 64},  {0, 128, 64}, {0, 64, 128},
                                   {64, 0, 128},    {64, 128, 0},  {128, 64, 0},  {0, 0, 0}};

gfx::Color CouleurLien(int i) {
  const int* c = kCouleursLiens[std::clamp(i, 0, 13)];
  return gfx::PALETTERGB(c[0], c[1], c[2]);
}

// The old pen and brush are put back before returning, so a caller may draw discs between lines
// without choosing its own pen again.
void Disque(gfx::Canvas& dc, gfx::Point c, gfx::Color couleur) {
  const gfx::Pen ancienPen = dc.SelectPen({gfx::PS_SOLID, 1, couleur});
  const gfx::Brush ancienne = dc.SelectBrush(gfx::Brush::Solid(couleur));
  dc.Ellipse({c.x - 6, c.y - 6, c.x + 7, c.y + 7});
  dc.SelectBrush(ancienne);
  dc.SelectPen(ancienPen);
}

void Ligne(gfx::Canvas& dc, gfx::Point a, gfx::Point b) {
  dc.MoveTo(a.x, a.y);
  dc.LineTo(b.x, b.y);
}

}  // namespace

std::string CType1::GetTitre() { return ChargerChaine(kTexteTitre); }

// ---- the exercise block

bool CType1::LoadExercise() {
  // The shuffle further down draws from this seed, so the same seed and the same file give the
  // same order of destinations.
  base::Srand(GraineExercice());
  m_sources.clear();
  m_destinations.clear();
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return false;
  // Only the eight-letter word "opposite", in any mix of case, sets the flag; the length is tested
  // first and spares the second reading for other values.
  m_bOppose = r->LireValeur("TYPE", true).size() == 8 && [&] {
    std::string t = r->LireValeur("TYPE", true);
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t == "opposite";
  }();
  std::vector<std::string> textes[2];
  const char* cles[2] = {"SRC", "DEST"};
  for (int c = 0; c < 2; ++c) {
    for (int n = 1; n <= kMaxMembres; ++n) {
      std::string v = r->LireValeur(cles[c] + std::to_string(n), true);
      // The first missing number ends the column: with SRC1, SRC2 and SRC4 in the file, two
      // sources are kept.
      if (v.empty()) break;
      CompleterFinDBCS(v);
      textes[c].push_back(std::move(v));
    }
    // Without a member in a column there is nothing to link (and nothing to judge).
    if (textes[c].empty()) {
      MessageTitre(GetFichierExercice(),
                   ChargerChaine(kTexteCleManquante) + "\n\n[Type1]\n" + cles[c] + "1", msgbox::MB_OK, 1);
      return false;
    }
  }
  for (const std::string& t : textes[0]) {
    CMembreAssociation m;
    m.texte = t;
    m_sources.push_back(m);
  }
  const int nd = int(textes[1].size()), ns = int(m_sources.size());
  m_destinations.assign(size_t(nd), {});
  // Each destination text draws a slot until it meets a free one. With three texts and draws 2, 2,
  // 0, text 0 goes to slot 2, text 1 draws 2 again, then takes slot 0. Source 0 then has partner 2
  // and destination 2 has partner 0, so both sides agree. Sources beyond the last destination keep
  // partner -1.
  std::vector<bool> pris(size_t(nd), false);
  for (int i = 0; i < nd; ++i) {
    int u = base::Rand() % nd;
    while (pris[size_t(u)]) u = base::Rand() % nd;
    pris[size_t(u)] = true;
    CMembreAssociation& d = m_destinations[size_t(u)];
    d.texte = textes[1][size_t(i)];
    // A destination without a source of its number is a distractor.
    d.partenaire = i < ns ? i : -1;
    if (i < ns) m_sources[size_t(i)].partenaire = u;
  }
  m_nLiens = m_nFaux = 0;
  return true;
}

// One second for each pair that can be formed: 5 sources and 7 destinations give 5000 ms.
uint32_t CType1::ExtraTimeMs() const {
  return 1000u * uint32_t(std::min(m_sources.size(), m_destinations.size()));
}

// Reads the file again instead of using the columns, so the destinations are recorded in file
// order and not as shuffled on the page. If the section is not found, the record is returned
// without any text.
std::unique_ptr<SuiviExo> CType1::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo1>();
  try {
    CENFReader r(GetFichierExercice());
    if (!r.ChercherSectionNumeroEtSousSection(m_nNumero, "Type1", true)) return s;
    std::string t = r.LireValeur("TYPE", true);
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    s->oppose = t == "opposite" ? 1 : 0;
    for (int n = 1; n <= kMaxMembres; ++n) {
      std::string v = r.LireValeur("SRC" + std::to_string(n), true);
      if (v.empty()) break;
      s->sources.push_back(v);
    }
    for (int n = 1; n <= kMaxMembres; ++n) {
      std::string v = r.LireValeur("DEST" + std::to_string(n), true);
      if (v.empty()) break;
      s->destinations.push_back(v);
    }
  } catch (const base::FileException&) {
    // The record keeps what was read.
  }
  return s;
}

// ---- layout

void CType1::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  try {
    // The left column is read first, and if that throws the right one is not tried. Placer fits
    // the font only when neither rectangle is empty.
    m_zoneGauche = stockage.LireRectElement(kZoneGauche);
    m_zoneDroite = stockage.LireRectElement(kZoneDroite);
  } catch (const base::FileException&) {
    // A skin without the columns shows none.
  }
}

// Fits the font, moves the columns to the width of their texts, then gives each member its window,
// dot and touch area. The sizes come from the columns as loaded, not from a former layout, so the
// page can be placed again at another size without drift.
gfx::Rect CType1::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  const gfx::Rect r = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  m_nLargeurEcran = GetClientRect().Width();
  if (m_bOppose && !IsFinished()) SetTextFromResource(kTexteMessage, kTexteOppose);
  m_police = CPolice(TheTablePolices()[13]);
  gfx::Rect gaucheZ = m_zoneGauche, droiteZ = m_zoneDroite;
  const int n = int(std::max(m_sources.size(), m_destinations.size()));
  if (n > 0 && !gaucheZ.IsEmpty() && !droiteZ.IsEmpty()) {
    auto plusLarge = [&] {
      int l = 0;
      for (const auto* c : {&m_sources, &m_destinations})
        for (const CMembreAssociation& m : *c) l = std::max(l, m_police.Largeur(m.texte));
      return l;
    };
    // Height of one row with 5 pixels between rows: for a height of 300 and 6 rows, (300 - 30 + 5)
    // / 6 gives 45. The longer column decides, so one font serves both.
    const int ligne = (gaucheZ.Height() - 5 * n + 5) / n;
    int l = plusLarge();
    // Shrinks by 2 points at a time while the texts leave less than 150 pixels between the columns
    // or a row is lower than the font. A size of 140 means 14 points and goes to 12, 10, 8 and 6;
    // the next step would be 4, under the minimum, so the loop ends even if the texts still do not
    // fit.
    while ((gaucheZ.Width() + droiteZ.Width() - 2 * l < 150 || ligne < m_police.GetHauteur()) &&
           m_police.GetTaille() / 10 - 2 >= kTailleMinimale) {
      m_police.SetTaille(m_police.GetTaille() / 10 - 2, false);
      l = plusLarge();
    }
    const int w = std::max(l + 10, 100);
    // Each column keeps its centre and becomes w + 10 wide. With a column of 200 and a widest text
    // of 110, w is 120 and each side moves by (120 - 200) / 2 + 5 = -35, which leaves 130.
    gaucheZ = gaucheZ.Inflate((w - gaucheZ.Width()) / 2 + 5, 0);
    droiteZ = droiteZ.Inflate((w - droiteZ.Width()) / 2 + 5, 0);
  }
  // Covers the gap between the columns as well, where the dots and links lie. Presses, hovering,
  // the rubber band and repainting are all limited to this area.
  m_zoneJeu = gaucheZ.Union(droiteZ).Inflate(10, 10);
  const bool selection = IsFinished();
  for (int c = 1; c <= 2; ++c) {
    std::vector<CMembreAssociation>& col = Colonne(c);
    const gfx::Rect& zone = c == 1 ? gaucheZ : droiteZ;
    const int nb = int(col.size());
    if (nb == 0) continue;
    const int h = (zone.Height() - 5 * nb + 5) / nb;
    for (int i = 0; i < nb; ++i) {
      CMembreAssociation& m = col[size_t(i)];
      const int y = zone.top + i * (h + 5);
      m.rectTexte = {zone.left, y, zone.right, y + h};
      const ui::UINT id = ui::UINT((c == 1 ? kSource0 : kDestination0) + i);
      // The page can be placed more than once, so the window of the former layout goes first and
      // frees its id for the new one.
      m_fenetres.SupprimerId(id);
      if (CFenTexte* f = m_fenetres.CreerFenTexte(m.rectTexte, id, this, 13, 1, 1, 0, 1)) {
        // A source is sentence i + 1 of column 0, a destination its partner's of column 1.
        const int place = c == 1 ? PlaceMot(0, i + 1) : PlaceMot(1, m.partenaire + 1);
        // A distractor has partner -1, so its place is asked for with sentence number 0.
        f->SetTexte(m.texte, &m_police, place, false, nullptr, true);
        f->SetCouleurs(m.couleur, CTexte::kAucuneCouleur);
        f->SetSelectionMots(selection);
      }
      if (c == 1) {
        m.ancre = {m.rectTexte.right + 15, y + h / 2};
        // The touch area reaches 28 pixels past the text on the dot's side. The dot stands at 15
        // and is drawn about 6 wide on each side, so it lies well inside. On the other side the
        // margin is 10.
        m.rectTouche = m.rectTexte.Inflate(0, 0, 18, 0).Inflate(10, 1);
      } else {
        m.ancre = {m.rectTexte.left - 15, y + h / 2};
        m.rectTouche = m.rectTexte.Inflate(18, 0, 0, 0).Inflate(10, 1);
      }
    }
  }
  UpdateControls();
  InvaliderTout();
  Degeler();
  return r;
}

// ---- links

bool CType1::Touche(const CMembreAssociation& m, gfx::Point p) {
  const int dx = p.x - m.ancre.x, dy = p.y - m.ancre.y;
  // The dot also answers within a circle around it, compared by squares to avoid a root: a point
  // 18 away gives 324 and counts, one at 15 and 11 gives 346 and does not.
  return m.rectTouche.Contains(p) || dx * dx + dy * dy < 327;
}

// The play area is split at its middle: from 90 to 690, x = 389 is side 1 and x = 390 is side 2.
// The point is not checked against the area itself, so callers test that first.
int CType1::Cote(gfx::Point p) const { return p.x < (m_zoneJeu.left + m_zoneJeu.right) / 2 ? 1 : 2; }

// Touch areas may overlap around the dots; the member with the lowest index then wins.
int CType1::MembreSous(int cote, gfx::Point p) {
  const std::vector<CMembreAssociation>& col = Colonne(cote);
  for (size_t i = 0; i < col.size(); ++i)
    if (Touche(col[i], p)) return int(i);
  return -1;
}

// The member is found by its address to reach its window, so `m` must be an element of one of the
// columns and not a copy. The colour is stored even when there is no window, and Placer applies it
// when it makes one.
void CType1::Colorer(CMembreAssociation& m, gfx::Color c) {
  m.couleur = c;
  for (int cote = 1; cote <= 2; ++cote) {
    std::vector<CMembreAssociation>& col = Colonne(cote);
    for (size_t i = 0; i < col.size(); ++i)
      if (&col[i] == &m)
        if (CFenTexte* f = GetFenTexte(ui::UINT((cote == 1 ? kSource0 : kDestination0) + int(i)))) {
          f->SetCouleurs(c, CTexte::kAucuneCouleur);
          Invalider(m.rectTexte);
        }
  }
}

void CType1::RepeindreLiens() {
  if (!m_zoneJeu.IsEmpty()) Invalider(m_zoneJeu);
}

void CType1::Delier(int source) {
  if (source < 0 || size_t(source) >= m_sources.size()) return;
  CMembreAssociation& s = m_sources[size_t(source)];
  if (s.lien < 0 || size_t(s.lien) >= m_destinations.size()) return;
  CMembreAssociation& d = m_destinations[size_t(s.lien)];
  // Must come before the two Colorer calls, which turn the text black and so erase the only sign
  // that this link was counted as wrong.
  if (s.couleur == kRouge) --m_nFaux;
  Colorer(s, kNoir);
  Colorer(d, kNoir);
  s.lien = d.lien = -1;
  --m_nLiens;
  RepeindreLiens();
}

void CType1::Lier(int source, int destination) {
  if (source < 0 || size_t(source) >= m_sources.size() || destination < 0 ||
      size_t(destination) >= m_destinations.size())
    return;
  // Both ends are freed first, so a member never has two links. With links 2-4 and 0-1, Lier(2, 1)
  // undoes 2-4, then 0-1, and adds 2-1: the count goes 2, 1, 0, 1. The destination's old link is
  // read only after the first Delier, which may just have cleared it.
  Delier(source);
  const int ancienne = m_destinations[size_t(destination)].lien;
  if (ancienne >= 0) Delier(ancienne);
  m_sources[size_t(source)].lien = destination;
  m_destinations[size_t(destination)].lien = source;
  ++m_nLiens;
  RepeindreLiens();
}

// With `justes` false, any link will do for a source that has a partner, even one to a distractor;
// with true it must be the right one.
bool CType1::ToutesLiees(bool justes) const {
  // Sources without a destination are never asked for.
  for (const CMembreAssociation& s : m_sources) {
    if (s.partenaire < 0) continue;
    if (s.lien < 0 || (justes && s.lien != s.partenaire)) return false;
  }
  return true;
}

// ---- mouse

void CType1::FinSurvol() {
  if (!m_pSurvol) return;
  // While the judged colours are shown, leaving a member must not turn its green or red text
  // black.
  if (!m_bMarques) Colorer(*m_pSurvol, kNoir);
  m_pSurvol = nullptr;
  RepeindreLiens();
}

void CType1::FinTire() {
  // Noted before the reset, because the temporary cursor is ended only if a drag or the hand had
  // set it. This makes the call harmless when nothing is being dragged.
  const bool tirait = m_nCoteTire != 0;
  m_nCoteTire = 0;
  m_nSourceTire = -1;
  if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
  if (tirait || m_bMain) CurseurGlobal().FinTemporaire();
  m_bMain = false;
}

void CType1::MainTenue(bool tenue) {
  if (tenue) {
    CurseurGlobal().SetTemporaire(kCurseurMain);
    m_bMain = true;
  } else if (m_bMain) {
    CurseurGlobal().FinTemporaire();
    m_bMain = false;
  }
}

void CType1::Presser(gfx::Point p) {
  if (m_nEtat != esMontre && m_nEtat != esCommence) return;
  // The first press after a judging wipes green and red from both columns. The links stay, so the
  // learner corrects only the ones to be changed.
  if (m_bMarques) {
    m_bMarques = false;
    for (auto* col : {&m_sources, &m_destinations})
      for (CMembreAssociation& m : *col) Colorer(m, kNoir);
  }
  m_nCoteTire = 0;
  m_nSourceTire = -1;
  if (!m_zoneJeu.Contains(p)) return;
  const int cote = Cote(p);
  const int i = MembreSous(cote, p);
  if (i < 0) return;
  CMembreAssociation& m = Colonne(cote)[size_t(i)];
  // Pressing a linked member undoes its link before the new drag.
  if (m.lien >= 0) {
    // Delier wants a source index. On side 2 the pressed member is a destination, and the source
    // is the one its `lien` names.
    Delier(cote == 1 ? i : m.lien);
    UpdateControls();
  }
  m_nCoteTire = cote;
  m_nSourceTire = i;
  // The band starts at the member's dot, wherever the member was pressed, and has no length until
  // the first move.
  m_debutTire = m_pointTire = m.ancre;
  SetCapture();
  // From here the temporary cursor belongs to the drag, and FinTire ends it because m_nCoteTire is
  // set.
  m_bMain = false;
  CurseurGlobal().SetTemporaire(kCurseurTire);
  if (m_pSurvol) {
    Colorer(*m_pSurvol, kNoir);
    m_pSurvol = nullptr;
  }
  RepeindreLiens();
}

void CType1::Deplacer(gfx::Point p) {
  // Without a drag, the hand shows over a member the learner can take, while the page is played.
  if (m_nCoteTire == 0) {
    const bool joue = m_nEtat == esMontre || m_nEtat == esCommence;
    MainTenue(joue && m_zoneJeu.Contains(p) && MembreSous(Cote(p), p) >= 0);
  }
  if (!m_zoneJeu.Contains(p)) {
    FinSurvol();
  } else if (Cote(p) != m_nCoteTire) {
    // Without a drag m_nCoteTire is 0, so members of both sides light up; during one, a new member
    // is lit only on the side opposite the start, where the link can end.
    const int cote = Cote(p);
    const int i = MembreSous(cote, p);
    CMembreAssociation* m = i >= 0 ? &Colonne(cote)[size_t(i)] : nullptr;
    if (m != m_pSurvol) {
      FinSurvol();
      m_pSurvol = m;
      if (m && !m_bMarques) Colorer(*m, kBleu);
    }
  }
  // The band's end is kept inside the play area, the part that RepeindreLiens invalidates and
  // DessinerZone draws.
  if (m_nCoteTire != 0)
    m_pointTire = {std::clamp(p.x, m_zoneJeu.left, m_zoneJeu.right - 1),
                   std::clamp(p.y, m_zoneJeu.top, m_zoneJeu.bottom - 1)};
  RepeindreLiens();
}

void CType1::Relacher(gfx::Point p) {
  if (IsFinished() || (m_nEtat != esMontre && m_nEtat != esCommence)) {
    FinTire();
    return;
  }
  if (m_nCoteTire != 0) {
    const int autre = m_nCoteTire == 1 ? 2 : 1;
    // Only a member of the other column takes the link. A release elsewhere drops the drag, and
    // the link undone by the press stays undone.
    const int cible = m_zoneJeu.Contains(p) ? MembreSous(autre, p) : -1;
    if (cible >= 0) {
      if (m_nCoteTire == 1)
        Lier(m_nSourceTire, cible);
      else
        Lier(cible, m_nSourceTire);
      SetState(esCommence);
    }
    FinTire();
    UpdateControls();
  }
  // The drag is over by now, so this call brings back the hand and the hover colour for the place
  // where the button was released.
  Deplacer(p);
  // The stricter test comes first, since links that are all right also pass the looser one and
  // would be marked instead of ending the exercise.
  if (ToutesLiees(true)) {
    FinSurvol();
    OnSolution();
  } else if (ToutesLiees(false)) {
    // Set before judging, so that hovering leaves the green and red texts alone until the next
    // press.
    m_bMarques = true;
    OnCheck();
  }
}

void CType1::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  Presser(p);
  CTypeBase::OnLButtonDown(flags, p);
}

void CType1::OnLButtonUp(ui::UINT flags, gfx::Point p) {
  CTypeBase::OnLButtonUp(flags, p);
  Relacher(p);
}

void CType1::OnMouseMove(ui::UINT flags, gfx::Point p) {
  Deplacer(p);
  CTypeBase::OnMouseMove(flags, p);
}

// ---- judging

void CType1::Fin() {
  Evt::FinExo1 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

void CType1::CheckAnswer() {
  Evt::Exo1 exo;
  std::vector<char> liens;
  for (const CMembreAssociation& s : m_sources) liens.push_back(char(s.lien));
  // The links are recorded as the learner left them, in source order, with -1 for an unlinked
  // source, before any colour or count changes.
  exo.liens.Set(liens);
  EnregistrerEvenementSuivi(exo);
  m_nFaux = 0;
  int justes = 0;
  for (CMembreAssociation& s : m_sources) {
    if (s.lien < 0 || size_t(s.lien) >= m_destinations.size()) continue;
    const bool juste = s.lien == s.partenaire;
    juste ? ++justes : ++m_nFaux;
    Colorer(s, juste ? kVert : kRouge);
    Colorer(m_destinations[size_t(s.lien)], juste ? kVert : kRouge);
  }
  // Success needs no wrong link and as many links as the shorter column has members: 4 for 4
  // sources and 6 destinations.
  if (m_nFaux == 0 && m_nLiens == int(std::min(m_sources.size(), m_destinations.size()))) SetState(esReussi);
  // Unlinked sources lower the score too: 3 right links out of 4 sources give 0.75.
  m_fScoreBrut = m_sources.empty() ? 0.0f : float(justes) / float(m_sources.size());
}

void CType1::ShowSolution() {
  FinTire();
  // Judging comes first because it records and scores the learner's own links; after the loops
  // below they could no longer be told apart.
  CheckAnswer();
  Geler();
  // Wrong links all go before any missing one is made, so the right destinations are free. Each
  // one undone also lowers m_nFaux, which ends at 0. Links made by the second loop stay black, and
  // DessinerZone tells them from the learner's green ones by that.
  for (size_t i = 0; i < m_sources.size(); ++i)
    if (m_sources[i].lien >= 0 && m_sources[i].lien != m_sources[i].partenaire) Delier(int(i));
  for (size_t i = 0; i < m_sources.size(); ++i)
    if (m_sources[i].partenaire >= 0 && m_sources[i].lien < 0) Lier(int(i), m_sources[i].partenaire);
  for (CFenTexte* f : m_fenetres.GetFenetres()) f->SetSelectionMots(true);
  Degeler();
  // A page whose links were all right keeps its success; otherwise it is marked as shown by the
  // solution.
  if (m_nEtat != esReussi) SetState(esSolution);
  RepeindreLiens();
  Fin();
}

// ---- drawing

void CType1::DessinerZone(const gfx::Rect* r) {
  CTypeBase::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = (r ? *r : GetClientRect()).Intersect(m_zoneJeu);
  if (zone.IsEmpty()) return;
  gfx::Canvas& dc = *m_pDC;
  CDessinPage dessin(*this, *m_pDC, zone);
  const int largeur = m_nLargeurEcran > 640 ? 3 : 2;
  for (const auto* col : {&m_sources, &m_destinations})
    for (const CMembreAssociation& m : *col) Disque(dc, m.ancre, kGris);
  for (size_t i = 0; i < m_sources.size(); ++i) {
    const CMembreAssociation& s = m_sources[i];
    if (s.lien < 0 || size_t(s.lien) >= m_destinations.size()) continue;
    const CMembreAssociation& d = m_destinations[size_t(s.lien)];
    const gfx::Pen ancien = dc.SelectPen({gfx::PS_SOLID, largeur, CouleurLien(int(i) + 1)});
    // Only the solution state draws broken lines, and only for links that are not green, so the
    // learner's right links stay solid.
    if (m_nEtat == esSolution && s.couleur != kVert) {
      // A link the solution made: 5 px strokes every 10 px along the line.
      const int dx = d.ancre.x - s.ancre.x, dy = d.ancre.y - s.ancre.y;
      // Steps follow the horizontal distance and are turned into fractions, so the strokes keep
      // the line's slope in either direction. For a distance of 23 they run 0 to 5, 10 to 15 and
      // 20 to 23, the last cut at the dot.
      for (int x = 0; x < std::abs(dx); x += 10) {
        const int x2 = std::min(x + 5, std::abs(dx));
        const double t1 = double(x) / std::max(1, std::abs(dx)), t2 = double(x2) / std::max(1, std::abs(dx));
        Ligne(dc, {s.ancre.x + int(dx * t1), s.ancre.y + int(dy * t1)}, {s.ancre.x + int(dx * t2), s.ancre.y + int(dy * t2)});
      }
    } else {
      Ligne(dc, s.ancre, d.ancre);
    }
    dc.SelectPen(ancien);
    Disque(dc, s.ancre, kNoir);
    Disque(dc, d.ancre, kNoir);
  }
  if (m_pSurvol) Disque(dc, m_pSurvol->ancre, kJaune);
  if (m_nCoteTire != 0) {
    // The rubber band ends in an arrowhead at the pointer.
    const double dx = m_pointTire.x - m_debutTire.x, dy = m_pointTire.y - m_debutTire.y;
    const double longueur = std::sqrt(dx * dx + dy * dy);
    const gfx::Pen ancien = dc.SelectPen({gfx::PS_SOLID, largeur, CouleurLien(0)});
    if (longueur >= 1) {
      // Half the band's length, with a limit: 25 at most on a wide screen, 17.5 on a narrow one,
      // and 10 for a band of 20, so the head never outgrows a short band.
      const double tete = std::min(longueur, m_nLargeurEcran > 640 ? 50.0 : 35.0) / 2;
      const double ux = dx / longueur, uy = dy / longueur;
      const double c = std::cos(15 * 3.14159265 / 180), sn = std::sin(15 * 3.14159265 / 180);
      const gfx::Point tip = m_pointTire;
      // The two corners of the base lie on the band's direction turned by 15 degrees to each side,
      // measured back from the tip.
      const gfx::Point g{tip.x - int(tete * (ux * c - uy * sn)), tip.y - int(tete * (uy * c + ux * sn))};
      const gfx::Point h{tip.x - int(tete * (ux * c + uy * sn)), tip.y - int(tete * (uy * c - ux * sn))};
      // The shaft stops at the middle of the base, so its thick pen does not blunt the tip.
      Ligne(dc, m_debutTire, {(g.x + h.x) / 2, (g.y + h.y) / 2});
      const gfx::Pen fin = dc.SelectPen({gfx::PS_SOLID, 1, CouleurLien(0)});
      // The head filled by lines from the tip to its base.
      for (int k = 0; k <= 16; ++k) Ligne(dc, tip, {g.x + (h.x - g.x) * k / 16, g.y + (h.y - g.y) * k / 16});
      dc.SelectPen(fin);
    }
    dc.SelectPen(ancien);
  }
}

// ---- lifecycle

bool CType1::Activer() {
  Evt::DebutExo1 debut;
  RemplirDebut(debut);
  std::vector<char> partenaires;
  // Partners are recorded after the shuffle, in source order like the links in CheckAnswer, so the
  // two lists compare entry by entry: partners 2, 0, 1 with links 2, 1, 0 mean one right link.
  for (const CMembreAssociation& s : m_sources) partenaires.push_back(char(s.partenaire));
  debut.partenaires.Set(partenaires);
  EnregistrerEvenementSuivi(debut);
  return CTypeBase::Activer();
}

bool CType1::Desactiver() {
  Fin();
  return CTypeBase::Desactiver();
}

bool CType1::Arreter() {
  // Leaving in the middle of a drag must give back the mouse capture and the cursor.
  FinTire();
  return CTypeBase::Arreter();
}

void CType1::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  if (m_nEtat == esMontre || m_nEtat == esCommence) {
    // A running drag is dropped and the page repainted at once, so no rubber band is left on
    // screen behind the menu.
    FinTire();
    UpdateControls();
    UpdateWindow();
  }
  CTypeBase::CompleterMenuContextuel(menu, p, fenetre);
}

// ---- view history

void CType1::Serialize(archive::Archive& ar) {
  CTypeBase::Serialize(ar);
  if (ar.IsStoring()) {
    for (const auto* col : {&m_sources, &m_destinations}) {
      ar.WriteCount(col->size());
      // Reading below must keep this order. Rectangles and dots are not written, since Placer
      // works them out again.
      for (const CMembreAssociation& m : *col) ar << m.partenaire << m.lien << int32_t(m.couleur) << m.texte;
    }
    ar << m_nFaux << m_nLiens << int32_t(m_bOppose ? 1 : 0);
    return;
  }
  std::vector<CMembreAssociation> lus[2];
  for (auto& col : lus) {
    const uint64_t n = ar.ReadCount(13);
    if (n > uint64_t(kMaxMembres)) archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
    col.resize(static_cast<size_t>(n));
    for (CMembreAssociation& m : col) {
      int32_t couleur = 0;
      ar >> m.partenaire >> m.lien >> couleur >> m.texte;
      m.couleur = gfx::Color(couleur);
    }
  }
  int32_t faux = 0, liens = 0, oppose = 0;
  ar >> faux >> liens >> oppose;
  // A damaged entry must not name a member that is not there, nor a one-sided link.
  int nbLiens = 0;
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < lus[c].size(); ++i) {
      const CMembreAssociation& m = lus[c][i];
      const auto& autre = lus[1 - c];
      // An index must be -1 or name a member of the other column, and a link must be answered from
      // the other end: source 0 linked to destination 2 needs destination 2 linked to source 0.
      const bool ok = m.partenaire >= -1 && m.partenaire < int(autre.size()) && m.lien >= -1 &&
                      m.lien < int(autre.size()) && (m.lien < 0 || autre[size_t(m.lien)].lien == int(i));
      if (!ok) archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
      if (c == 0 && m.lien >= 0) ++nbLiens;
    }
  // The page's columns are replaced only once both lists have passed the checks; an exception
  // before this leaves them as they were.
  m_sources = std::move(lus[0]);
  m_destinations = std::move(lus[1]);
  // Links are counted from the columns, and the stored number is read only to move on in the
  // stream. The wrong count is held within that: 5 stored with 3 links becomes 3.
  m_nLiens = nbLiens;
  m_nFaux = std::clamp(faux, 0, nbLiens);
  m_bOppose = oppose != 0;
}
