/*
 * Keeps a set of word labels and the answer the learner builds from them, as a list of label
 * indices in reading order where -1 marks an empty place. Layout must run first, because it gives
 * the labels their size and home position; dragging, toggling or digits then edit the list, and
 * PlaceAnswer turns it back into positions on screen. Judging compares the list with an expected
 * order, and the solution fills in what is missing. The gap variant keeps one entry per gap, so
 * its labels never push each other along. Areas to redraw are collected until PrendreARepeindre
 * takes them.
 */
#include "exercises/labels/TrackerArray.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

VLS_IMPLEMENT_SERIAL(CTrackerArray, archive::Object, 1)
VLS_IMPLEMENT_SERIAL(CTrackerArray3, CTrackerArray, 1)

namespace {

// Red sits in the low byte, so Rgb(255, 0, 0) is 0x0000FF; the drawing code unpacks the bytes in
// the same order.
constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

bool FinPonctuee(const std::string& t) {
  return !t.empty() && std::string(".!?;,:-").find(t.back()) != std::string::npos;
}

// An empty rectangle is ignored rather than merged, otherwise its corner would stretch the result
// towards it.
gfx::Rect Union(const gfx::Rect& a, const gfx::Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// ---- one label

CRectTrackerTest::CRectTrackerTest(std::string texte) { SetTexte(std::move(texte)); }

// The two variants are derived here once, so the text must be changed through this method or they
// would go stale.
void CRectTrackerTest::SetTexte(std::string texte) {
  m_strTexte = std::move(texte);
  m_strMajuscule = MakeCapitalised(m_strTexte);
  m_strPonctue = MakePunctuated(m_strTexte);
}

std::string CRectTrackerTest::MakeCapitalised(const std::string& t) {
  std::string s = t;
  // Only a single-byte letter changes: a lead byte stays as it is.
  if (!s.empty() && static_cast<unsigned char>(s[0]) < 0x80) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// "chat" becomes "chat.", while "Oui!" and an empty text come back unchanged, so a label never
// gets a second mark.
std::string CRectTrackerTest::MakePunctuated(const std::string& t) {
  if (t.empty() || FinPonctuee(t)) return t;
  return t + ".";
}

// When both flags are set, the text is built in a buffer shared by the labels of the thread: the
// reference holds only until the next such call, so copy it to keep it. In the other cases it
// refers to the label's own strings.
const std::string& CRectTrackerTest::GetTexteAffiche() const {
  if (m_bMajuscule && m_bPonctue) {
    static thread_local std::string deux;
    deux = MakePunctuated(m_strMajuscule);
    return deux;
  }
  if (m_bMajuscule) return m_strMajuscule;
  if (m_bPonctue) return m_strPonctue;
  return m_strTexte;
}

// A state outside the list gives black; this can happen after loading, since the archive's state
// value is taken without a range check.
uint32_t CRectTrackerTest::Couleur(int etat) {
  switch (etat) {
    case kLache: case kNormal: case kPlace: return Rgb(0, 0, 255);
    case kJuste: return Rgb(0, 128, 0);
    case kFaux: return Rgb(255, 0, 0);
    case kTire: return Rgb(255, 0, 255);
    default: return Rgb(0, 0, 0);
  }
}

// Returns to the spot Layout computed and drops any judged colour. The capital and full stop flags
// are left alone, so callers that take a label out of the answer clear them themselves.
void CRectTrackerTest::GoHome() {
  PlacerEn(m_nHomeX, m_nHomeY);
  m_nEtat = kNormal;
}

// ---- the array

CTrackerArray::CTrackerArray(bool large) { SetEspacement(large); }

void CTrackerArray::AddLabel(const std::string& texte) {
  m_labels.emplace_back(texte);
  m_labels.back().m_pProprietaire = this;
}

// A linear search that gives the place of a label in the answer, or -1 when it is not placed. The
// rest of the class uses it as the test for "already used", which relies on a label appearing at
// most once.
int CTrackerArray::PositionDe(int label) const {
  for (size_t i = 0; i < m_reponse.size(); ++i)
    if (m_reponse[i] == label) return int(i);
  return -1;
}

// True when every label is used and no place is empty. An array without labels also counts as
// complete.
bool CTrackerArray::Complet() const {
  if (m_reponse.size() != m_labels.size()) return false;
  return std::none_of(m_reponse.begin(), m_reponse.end(), [](int32_t i) { return i < 0; });
}

int CTrackerArray::Layout(const gfx::Rect& zone, const gfx::Rect& reponse, int taille, const Mesure& mesure) {
  m_zone = zone;
  m_zoneReponse = reponse;
  int t = std::max(taille, 1);
  for (;;) {
    for (CRectTrackerTest& l : m_labels) {
      // The widest of the three variants, so the label keeps its size when its text changes.
      gfx::Size best{0, 0};
      for (const std::string* s : {&l.m_strTexte, &l.m_strMajuscule, &l.m_strPonctue}) {
        const gfx::Size e = mesure(*s, t);
        if (e.cx * e.cy >= best.cx * best.cy) best = e;
      }
      l.m_nLargeur = best.cx;
      l.m_nHauteur = best.cy;
    }
    // Right-to-left text starts at the right edge, and x is then the right side of the next label
    // instead of its left.
    int ligne = 0, x = m_bDroiteAGauche ? zone.right : zone.left;
    bool deborde = false;
    for (CRectTrackerTest& l : m_labels) {
      deborde = deborde || l.m_nLargeur > zone.Width();
      if (m_bDroiteAGauche) {
        // A label wraps only if something already stands on the line; one wider than the zone
        // therefore stays on its line instead of leaving an empty one above it.
        if (x - l.m_nLargeur < zone.left && x != zone.right) ++ligne, x = zone.right;
        l.m_nHomeX = x - l.m_nLargeur;
        x -= l.m_nLargeur + m_nEspacement;
      } else {
        if (x + l.m_nLargeur > zone.right && x != zone.left) ++ligne, x = zone.left;
        l.m_nHomeX = x;
        x += l.m_nLargeur + m_nEspacement;
      }
      l.m_nHomeY = zone.top + l.m_nHauteur * ligne;
    }
    m_nLignes = m_labels.empty() ? 0 : ligne + 1;
    m_nTaille = t;
    // The row wants one line; a floor keeps words wider than the area readable on several.
    if ((m_nLignes <= 1 && !deborde) || m_bPlusieursLignes || t <= kTailleMinimale) break;
    --t;
  }
  // Only labels outside the answer go to their new home; those in the answer are positioned by
  // PlaceAnswer, which needs the widths just measured.
  for (size_t i = 0; i < m_labels.size(); ++i)
    if (PositionDe(int(i)) < 0) m_labels[i].PlacerEn(m_labels[i].m_nHomeX, m_labels[i].m_nHomeY);
  PlaceAnswer();
  return m_nTaille;
}

void CTrackerArray::PlaceAnswer() {
  int x = m_bDroiteAGauche ? m_zoneReponse.right : m_zoneReponse.left;
  // One third of the way down the answer area: top 90 and bottom 120 give 60 + 40 = 100.
  const int y = (2 * m_zoneReponse.top) / 3 + m_zoneReponse.bottom / 3;
  for (int32_t i : m_reponse) {
    if (!IndexValide(i)) continue;
    CRectTrackerTest& l = m_labels[size_t(i)];
    const int gauche = m_bDroiteAGauche ? x - l.m_nLargeur : x;
    // The label under the cursor keeps following it; its place stays free.
    if (i != m_nTire) {
      Repeindre(l.m_rect);
      l.PlacerEn(gauche, y);
      Repeindre(l.m_rect);
    }
    x = m_bDroiteAGauche ? gauche - m_nEspacement : gauche + l.m_nLargeur + m_nEspacement;
  }
}

// Recomputes the capital and the full stop from the current answer, so it must follow each change
// of the list. It clears the flags of placed labels only; a label that has just left the answer
// must be cleared by the caller.
void CTrackerArray::Drapeaux() {
  for (int32_t i : m_reponse)
    if (IndexValide(i)) m_labels[size_t(i)].m_bMajuscule = m_labels[size_t(i)].m_bPonctue = false;
  int premier = -1, dernier = -1;
  // The first valid entry sets both variables and later ones move only `dernier`: the answer 2,
  // -1, 0 gives first 2 and last 0.
  for (int32_t i : m_reponse)
    if (IndexValide(i)) (premier < 0 ? premier : dernier) = i, dernier = i;
  if (premier >= 0) m_labels[size_t(premier)].m_bMajuscule = true;
  // The full stop waits until all the labels are placed, since before that the last label may not
  // end the sentence.
  if (dernier >= 0 && m_bPonctuerDernier && Complet()) m_labels[size_t(dernier)].m_bPonctue = true;
}

// ---- dragging

int CTrackerArray::LabelAt(gfx::Point p) const {
  // Where labels overlap, the one with the lowest index wins.
  for (size_t i = 0; i < m_labels.size(); ++i)
    if (m_labels[i].m_rect.Contains(p)) return int(i);
  return -1;
}

int CTrackerArray::BeginDrag(gfx::Point p) {
  const int i = LabelAt(p);
  if (i < 0) return -1;
  Select(i);
  CRectTrackerTest& l = m_labels[size_t(i)];
  m_nTire = i;
  // Where the label was gripped is remembered so that it does not jump under the cursor: pressed
  // at (105, 52) with its corner at (100, 50), the offset is (5, 2), and a move to (200, 80) puts
  // the corner at (195, 78).
  m_decalage = {p.x - l.m_rect.left, p.y - l.m_rect.top};
  m_rectDepart = l.m_rect;
  l.m_nEtat = CRectTrackerTest::kTire;
  Repeindre(l.m_rect);
  return i;
}

void CTrackerArray::MoveDrag(gfx::Point p) {
  if (!IndexValide(m_nTire)) return;
  CRectTrackerTest& l = m_labels[size_t(m_nTire)];
  const gfx::Rect ancien = l.m_rect;
  l.PlacerEn(p.x - m_decalage.x, p.y - m_decalage.y);
  if (l.m_rect == ancien) return;
  Repeindre(ancien);
  Repeindre(l.m_rect);
  // The answer is updated at each step of the drag, so the other labels make room while the cursor
  // moves.
  OnLabelMoved(m_nTire);
}

// Ends the drag and tells whether the label was really moved. The last move is applied while
// m_nTire is still set; clearing it afterwards lets PlaceAnswer snap this label into place too.
bool CTrackerArray::EndDrag(gfx::Point p) {
  if (!IndexValide(m_nTire)) return false;
  MoveDrag(p);
  const int i = m_nTire;
  m_nTire = -1;
  CRectTrackerTest& l = m_labels[size_t(i)];
  l.m_nEtat = CRectTrackerTest::kLache;
  // Back at its starting point, the press counts as a plain click: the label regains the state
  // that fits its place and false is returned.
  if (l.m_rect == m_rectDepart) {
    l.m_nEtat = PositionDe(i) >= 0 ? CRectTrackerTest::kPlace : CRectTrackerTest::kNormal;
    return false;
  }
  Repeindre(l.m_rect);
  if (m_bSolution) {
    PlaceAnswer();
    return false;
  }
  if (PositionDe(i) >= 0) {
    l.m_nEtat = CRectTrackerTest::kPlace;
    PlaceAnswer();
  } else if (m_zone.Contains(l.Centre())) {
    l.m_nEtat = CRectTrackerTest::kNormal;
  } else {
    // Dropped outside every target: back home.
    l.GoHome();
  }
  Repeindre(l.m_rect);
  return true;
}

// Inserts the label where its centre falls among the others. With the answer 2, 0, 1 and labels 2
// and 0 centred at x = 50 and 150, dragging label 1 to x = 100 counts one label before it, so the
// answer becomes 2, 1, 0.
void CTrackerArray::OnLabelMoved(int label) {
  if (!IndexValide(label)) return;
  CRectTrackerTest& l = m_labels[size_t(label)];
  const gfx::Point c = l.Centre();
  const int ancienne = PositionDe(label);
  if (m_zoneReponse.Contains(c)) {
    int n = 0;
    for (int32_t i : m_reponse) {
      // The moving label is left out of the count, so n is already its position in the list once
      // its old entry is erased.
      if (!IndexValide(i) || i == label) continue;
      const int x = m_labels[size_t(i)].Centre().x;
      if (m_bDroiteAGauche ? x > c.x : x < c.x) ++n;
    }
    if (ancienne >= 0) m_reponse.erase(m_reponse.begin() + ancienne);
    n = std::min(n, int(m_reponse.size()));
    m_reponse.insert(m_reponse.begin() + n, label);
    if (n != ancienne) Repeindre(m_zoneReponse);
    PlaceAnswer();
  } else {
    if (ancienne >= 0) {
      m_reponse.erase(m_reponse.begin() + ancienne);
      Repeindre(m_zoneReponse);
      PlaceAnswer();
    }
    l.m_bMajuscule = l.m_bPonctue = false;
  }
  Drapeaux();
}

// ---- building the answer without dragging

void CTrackerArray::ToggleAnswer(int label) {
  if (!IndexValide(label)) return;
  CRectTrackerTest& l = m_labels[size_t(label)];
  const int p = PositionDe(label);
  Repeindre(l.m_rect);
  if (p >= 0) {
    l.m_bMajuscule = l.m_bPonctue = false;
    l.GoHome();
    m_reponse.erase(m_reponse.begin() + p);
  } else {
    m_reponse.push_back(label);
    l.m_nEtat = CRectTrackerTest::kPlace;
  }
  PlaceAnswer();
  Drapeaux();
  Repeindre(m_zone);
  Repeindre(m_zoneReponse);
}

void CTrackerArray::AddToAnswer(int label) {
  if (!IndexValide(label)) return;
  // A complete answer is cleared first, so the label given now starts a new one. This has to come
  // before the test for a placed label, which would otherwise refuse every label.
  if (Complet()) ResetAll();
  if (PositionDe(label) >= 0) return;
  m_reponse.push_back(label);
  m_labels[size_t(label)].m_nEtat = CRectTrackerTest::kPlace;
  PlaceAnswer();
  Drapeaux();
}

// Each digit is a label index counted from 0 and is added after what is already placed. From an
// empty answer with four labels, "202" places 2 and 0, then stops at the repeated 2.
void CTrackerArray::SetAnswerDigits(const std::string& chiffres) {
  if (Complet()) ResetAll();
  for (char ch : chiffres) {
    const int i = int(static_cast<unsigned char>(ch)) - '0';
    // A digit naming no label, or a label already placed, ends the answer there.
    if (!IndexValide(i) || PositionDe(i) >= 0) break;
    m_reponse.push_back(i);
    m_labels[size_t(i)].m_nEtat = CRectTrackerTest::kPlace;
  }
  PlaceAnswer();
  Drapeaux();
  Repeindre(m_zoneReponse);
}

// ---- selection and hover

void CTrackerArray::Select(int label) {
  // An index that names no label clears the selection.
  if (!IndexValide(label)) label = -1;
  if (IndexValide(m_nSelection)) {
    m_labels[size_t(m_nSelection)].m_bSurligne = false;
    Repeindre(m_labels[size_t(m_nSelection)].m_rect);
  }
  m_nSelection = label;
  if (label >= 0) {
    m_labels[size_t(label)].m_bSurligne = true;
    Repeindre(m_labels[size_t(label)].m_rect);
  }
}

bool CTrackerArray::SelectAt(gfx::Point p) {
  const int i = LabelAt(p);
  Select(i);
  return i >= 0;
}

// The place of the selected label in `ordre`, not in the learner's answer; -1 without a selection
// or when it is not listed.
int CTrackerArray::GetSelectedPosition(const std::vector<int32_t>& ordre) const {
  if (m_nSelection < 0) return -1;
  for (size_t k = 0; k < ordre.size(); ++k)
    if (ordre[k] == m_nSelection) return int(k);
  return -1;
}

bool CTrackerArray::UpdateHover(gfx::Point p) {
  const int i = LabelAt(p);
  // Redraws only when the hovered label changes: the one left and the one entered.
  if (i != m_nSurvol) {
    if (IndexValide(m_nSurvol)) Repeindre(m_labels[size_t(m_nSurvol)].m_rect);
    if (i >= 0) Repeindre(m_labels[size_t(i)].m_rect);
    m_nSurvol = i;
  }
  return i >= 0;
}

// ---- judging

bool CTrackerArray::TexteJuste(int position, const std::vector<int32_t>& ordre) const {
  if (position < 0 || size_t(position) >= m_reponse.size() || size_t(position) >= ordre.size()) return false;
  const int l = m_reponse[size_t(position)], r = ordre[size_t(position)];
  return IndexValide(l) && IndexValide(r) && m_labels[size_t(l)].m_strTexte == m_labels[size_t(r)].m_strTexte;
}

// `complet` separates an unfinished answer from a wrong one: it becomes true only when the lengths
// agree and each place holds a label. Two empty lists return true but leave it false.
bool CTrackerArray::IsRight(const std::vector<int32_t>& ordre, bool& complet) const {
  complet = false;
  if (m_reponse.size() != ordre.size()) return false;
  if (m_reponse.empty()) return true;
  bool juste = true;
  for (size_t k = 0; k < m_reponse.size(); ++k) {
    if (!IndexValide(m_reponse[k])) return false;
    juste = juste && TexteJuste(int(k), ordre);
  }
  complet = true;
  return juste;
}

float CTrackerArray::GetScore(const std::vector<int32_t>& ordre) const {
  if (m_reponse.empty()) return 0;
  int justes = 0;
  for (size_t k = 0; k < m_reponse.size(); ++k) justes += TexteJuste(int(k), ordre) ? 1 : 0;
  // The share is taken over the places in the answer, not over the length of `ordre`; an empty
  // place counts as not right.
  return float(justes) / float(m_reponse.size());
}

bool CTrackerArray::MarkAnswer(const std::vector<int32_t>& ordre) {
  bool faux = false;
  for (size_t k = 0; k < m_reponse.size(); ++k) {
    const int l = m_reponse[k];
    if (!IndexValide(l)) continue;
    // Once one label is out of order, `faux` stays set and the labels after it turn red as well.
    if (k >= ordre.size() || ordre[k] != l) faux = true;
    m_labels[size_t(l)].m_nEtat = faux ? CRectTrackerTest::kFaux : CRectTrackerTest::kJuste;
    Repeindre(m_labels[size_t(l)].m_rect);
  }
  bool complet = false;
  return IsRight(ordre, complet);
}

// Keeps the labels that are right and fills the other places with unused labels of the expected
// text. For the order 0, 1, 2 with different words and the answer 0, 2, 1, label 0 stays green,
// while 1 and 2 go to their proper places but stay red to show the mistake.
bool CTrackerArray::ShowSolution(const std::vector<int32_t>& ordre) {
  bool complet = false;
  // Judged before TrierPlaces empties the wrong places, so the result is about the learner's
  // answer and not the solution.
  const bool juste = IsRight(ordre, complet);
  TrierPlaces(ordre);
  if (m_reponse.size() < ordre.size()) m_reponse.resize(ordre.size(), -1);
  for (size_t k = 0; k < m_reponse.size() && k < ordre.size(); ++k) {
    if (m_reponse[k] >= 0 || !IndexValide(ordre[k])) continue;
    for (int i = 0; i < GetCount(); ++i) {
      CRectTrackerTest& l = m_labels[size_t(i)];
      if (PositionDe(i) >= 0 || (l.m_nEtat != CRectTrackerTest::kNormal && l.m_nEtat != CRectTrackerTest::kFaux)) continue;
      if (l.m_strTexte != m_labels[size_t(ordre[k])].m_strTexte) continue;
      m_reponse[k] = i;
      if (l.m_nEtat == CRectTrackerTest::kNormal) l.m_nEtat = CRectTrackerTest::kPlace;
      break;
    }
  }
  const bool ponctuer = m_bPonctuerDernier;
  m_bPonctuerDernier = true;
  Drapeaux();
  m_bPonctuerDernier = ponctuer;
  // The solution reads as a sentence: the last part keeps its own punctuation only when it has one.
  if (!ponctuer)
    for (int32_t i : m_reponse)
      if (IndexValide(i)) m_labels[size_t(i)].m_bPonctue = false;
  PlaceAnswer();
  if (juste) Select(-1);
  Repeindre(m_zone);
  Repeindre(m_zoneReponse);
  m_bSolution = true;
  return juste;
}

// Prepares the solution: right labels turn green and keep their place, and the other places become
// -1. An answer longer than `ordre` loses its surplus, since a place beyond the order is never
// right.
void CTrackerArray::TrierPlaces(const std::vector<int32_t>& ordre) {
  for (CRectTrackerTest& l : m_labels) {
    l.m_nEtat = CRectTrackerTest::kNormal;
    l.m_bMajuscule = l.m_bPonctue = false;
  }
  for (size_t k = 0; k < m_reponse.size(); ++k) {
    const int l = m_reponse[k];
    if (!IndexValide(l)) {
      m_reponse[k] = -1;
      continue;
    }
    if (TexteJuste(int(k), ordre)) {
      m_labels[size_t(l)].m_nEtat = CRectTrackerTest::kJuste;
    } else {
      // A wrong label goes home red; its place is filled from the labels below.
      m_labels[size_t(l)].GoHome();
      // Set after GoHome, which resets the state to normal.
      m_labels[size_t(l)].m_nEtat = CRectTrackerTest::kFaux;
      m_reponse[k] = -1;
    }
  }
}

void CTrackerArray::ResetColours() {
  for (CRectTrackerTest& l : m_labels) {
    l.m_nEtat = CRectTrackerTest::kNormal;
    Repeindre(l.m_rect);
  }
}

// Empties the answer and sends every label home; the selection is kept.
void CTrackerArray::ResetAll() {
  for (CRectTrackerTest& l : m_labels) {
    l.m_bMajuscule = l.m_bPonctue = false;
    l.GoHome();
  }
  m_reponse.clear();
  Repeindre(Union(m_zone, m_zoneReponse));
}

// Swapping hands the collected rectangles to the caller and leaves the list empty, so each is
// delivered once.
std::vector<gfx::Rect> CTrackerArray::PrendreARepeindre() {
  std::vector<gfx::Rect> r;
  r.swap(m_aRepeindre);
  return r;
}

// ---- archive

void CTrackerArray::SerializeBase(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(m_labels.size());
    for (const CRectTrackerTest& l : m_labels)
      ar << l.m_strTexte << int32_t(l.m_nEtat) << int32_t(l.m_bMajuscule ? 1 : 0) << int32_t(l.m_bPonctue ? 1 : 0);
    ar.WriteCount(m_reponse.size());
    for (int32_t i : m_reponse) ar << i;
    ar << int32_t(m_bPonctuerDernier ? 1 : 0);
    return;
  }
  const uint64_t n = ar.ReadCount(13);
  // Everything is read into local variables and moved into the object at the end, so an exception
  // in this method leaves the labels and the answer as they were.
  std::vector<CRectTrackerTest> labels;
  for (uint64_t k = 0; k < n; ++k) {
    std::string texte;
    int32_t etat = 0, maj = 0, ponct = 0;
    ar >> texte >> etat >> maj >> ponct;
    CRectTrackerTest l(texte);
    l.m_nEtat = etat;
    l.m_bMajuscule = maj != 0;
    l.m_bPonctue = ponct != 0;
    l.m_pProprietaire = this;
    labels.push_back(std::move(l));
  }
  const uint64_t r = ar.ReadCount(4);
  std::vector<int32_t> reponse;
  std::set<int32_t> vus;
  for (uint64_t k = 0; k < r; ++k) {
    int32_t i = 0;
    // The value -1 is accepted any number of times, because several places may be empty.
    ar >> i;
    // A damaged entry must not name a label that is not there, nor one twice.
    if (i < -1 || i >= int32_t(labels.size()) || (i >= 0 && !vus.insert(i).second))
      archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
    reponse.push_back(i);
  }
  int32_t ponctuer = 0;
  ar >> ponctuer;
  m_labels = std::move(labels);
  m_reponse = std::move(reponse);
  m_bPonctuerDernier = ponctuer != 0;
  // These indices referred to the former labels and could now name a different one.
  m_nSelection = m_nSurvol = m_nTire = -1;
}

void CTrackerArray::Serialize(archive::Archive& ar) { SerializeBase(ar); }

// ---- the gap variant

void CTrackerArray3::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_drapeaux.size());
    for (bool b : m_drapeaux) ar << int32_t(b ? 1 : 0);
  } else {
    int32_t n = 0;
    ar >> n;
    // The count is checked before the loop, so a damaged value cannot start a huge read.
    if (n < 0 || n > 0xFFFF) archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
    std::vector<bool> d;
    for (int32_t k = 0; k < n; ++k) {
      int32_t v = 0;
      ar >> v;
      d.push_back(v != 0);
    }
    m_drapeaux = std::move(d);
  }
  SerializeBase(ar);
}

// Matches the answer to the number of gaps. Going from four gaps to two sends the labels of gaps 2
// and 3 home, which must happen before the resize drops their entries; added gaps start empty.
void CTrackerArray3::SetGaps(const std::vector<gfx::Point>& points, gfx::Size taille) {
  m_points = points;
  m_tailleTrou = taille;
  for (size_t k = points.size(); k < m_reponse.size(); ++k)
    if (IndexValide(m_reponse[k])) m_labels[size_t(m_reponse[k])].GoHome();
  m_reponse.resize(points.size(), -1);
}

gfx::Rect CTrackerArray3::BoiteTrou(int gap) const {
  if (gap < 0 || size_t(gap) >= m_points.size()) return {};
  const gfx::Point p = m_points[size_t(gap)];
  // The odd pixel goes to the right and bottom: a width of 25 gives 12 to the left and 13 to the
  // right of the centre.
  return {p.x - m_tailleTrou.cx / 2, p.y - m_tailleTrou.cy / 2, p.x + (m_tailleTrou.cx + 1) / 2,
          p.y + (m_tailleTrou.cy + 1) / 2};
}

void CTrackerArray3::Centrer(int label, int gap) {
  if (!IndexValide(label) || gap < 0 || size_t(gap) >= m_points.size()) return;
  CRectTrackerTest& l = m_labels[size_t(label)];
  Repeindre(l.m_rect);
  const gfx::Point p = m_points[size_t(gap)];
  l.PlacerEn(p.x - l.m_nLargeur / 2, p.y - l.m_nHauteur / 2);
  Repeindre(l.m_rect);
}

// Each label is centred on its own gap, whatever the others do. The dragged label is skipped so
// that it stays under the cursor.
void CTrackerArray3::PlaceAnswer() {
  for (size_t k = 0; k < m_reponse.size(); ++k)
    if (m_reponse[k] != m_nTire) Centrer(m_reponse[k], int(k));
}

// Frees the label's gap, then gives it the nearest free one if its centre is in the answer area.
// Freeing comes first so that the same gap can be chosen again. The label is not centred here, as
// it may still be moving.
void CTrackerArray3::OnLabelMoved(int label) {
  if (!IndexValide(label)) return;
  CRectTrackerTest& l = m_labels[size_t(label)];
  const int ancien = PositionDe(label);
  if (ancien >= 0) {
    m_reponse[size_t(ancien)] = -1;
    Repeindre(BoiteTrou(ancien));
  }
  const gfx::Point c = l.Centre();
  l.m_bMajuscule = false;
  if (!m_zoneReponse.Contains(c)) return;
  int meilleur = -1;
  long distance = 65535;
  for (size_t k = 0; k < m_reponse.size() && k < m_points.size(); ++k) {
    if (m_reponse[k] >= 0) continue;
    // Vertical distance weighs ten times as much, so a gap on the same line is preferred: one 60
    // to the side scores 60, one 10 below scores 100.
    const long d = std::labs(long(m_points[k].x - c.x)) + 10 * std::labs(long(m_points[k].y - c.y));
    if (d < distance) distance = d, meilleur = int(k);
  }
  if (meilleur < 0) return;
  m_reponse[size_t(meilleur)] = label;
  l.m_bMajuscule = Drapeau(meilleur);
  Repeindre(BoiteTrou(meilleur));
}

void CTrackerArray3::ToggleAnswer(int label) {
  if (!IndexValide(label)) return;
  CRectTrackerTest& l = m_labels[size_t(label)];
  const int g = PositionDe(label);
  if (g >= 0) {
    Repeindre(l.m_rect);
    l.m_bMajuscule = false;
    l.GoHome();
    m_reponse[size_t(g)] = -1;
    Repeindre(BoiteTrou(g));
    Repeindre(l.m_rect);
    return;
  }
  // The first free gap in order takes the label; when all are filled nothing changes.
  for (size_t k = 0; k < m_reponse.size() && k < m_points.size(); ++k) {
    if (m_reponse[k] >= 0) continue;
    m_reponse[k] = label;
    l.m_bMajuscule = Drapeau(int(k));
    l.m_nEtat = CRectTrackerTest::kPlace;
    Centrer(label, int(k));
    // The gap's underline is wider than most words: the whole gap is drawn again.
    Repeindre(BoiteTrou(int(k)));
    return;
  }
}

// An empty gap gives false with `complet` false. Without gaps it returns true but `complet` stays
// false, which is why MarkAnswer and ShowSolution test both.
bool CTrackerArray3::IsRight(const std::vector<int32_t>& ordre, bool& complet) const {
  complet = false;
  if (m_reponse.empty()) return true;
  bool juste = true;
  for (size_t k = 0; k < m_reponse.size(); ++k) {
    if (!IndexValide(m_reponse[k])) return false;
    juste = juste && TexteJuste(int(k), ordre);
  }
  complet = true;
  return juste;
}

bool CTrackerArray3::MarkAnswer(const std::vector<int32_t>& ordre) {
  for (size_t k = 0; k < m_reponse.size(); ++k) {
    const int l = m_reponse[k];
    if (!IndexValide(l)) continue;
    // Each gap is judged on its own, so a mistake does not affect the colour of those after it.
    m_labels[size_t(l)].m_nEtat = TexteJuste(int(k), ordre) ? CRectTrackerTest::kJuste : CRectTrackerTest::kFaux;
    Repeindre(m_labels[size_t(l)].m_rect);
  }
  bool complet = false;
  return IsRight(ordre, complet) && complet;
}

bool CTrackerArray3::ShowSolution(const std::vector<int32_t>& ordre) {
  bool complet = false;
  const bool juste = IsRight(ordre, complet) && complet;
  TrierPlaces(ordre);
  for (size_t k = 0; k < m_reponse.size() && k < ordre.size(); ++k) {
    if (m_reponse[k] >= 0 || !IndexValide(ordre[k])) continue;
    for (int i = 0; i < GetCount(); ++i) {
      CRectTrackerTest& l = m_labels[size_t(i)];
      if (PositionDe(i) >= 0 || l.m_strTexte != m_labels[size_t(ordre[k])].m_strTexte) continue;
      m_reponse[k] = i;
      if (l.m_nEtat == CRectTrackerTest::kNormal) l.m_nEtat = CRectTrackerTest::kPlace;
      break;
    }
  }
  // TrierPlaces cleared the capitals, and here they depend on the gap rather than on the first
  // place, so they are set again once the gaps are filled.
  for (size_t k = 0; k < m_reponse.size(); ++k)
    if (IndexValide(m_reponse[k])) m_labels[size_t(m_reponse[k])].m_bMajuscule = Drapeau(int(k));
  PlaceAnswer();
  if (juste) Select(-1);
  Repeindre(m_zone);
  Repeindre(m_zoneReponse);
  m_bSolution = true;
  return juste;
}

// Returns the numbers 0 to n - 1 in an order that differs from the sorted one. `tirage` must give
// non-negative values, since they become indices, and must vary, or the loop may never end.
std::vector<int32_t> Melanger(int n, const std::function<int()>& tirage) {
  std::vector<int32_t> ordre;
  for (int i = 0; i < n; ++i) ordre.push_back(i);
  // Fewer than two items have only one order, so the loop below would never finish.
  if (n < 2) return ordre;
  auto enPlace = [&] {
    for (int i = 0; i < n; ++i)
      if (ordre[size_t(i)] != i) return false;
    return true;
  };
  // The swaps can cancel out, as when n is 2 and an even number take effect; the shuffle then runs
  // again.
  do {
    for (int k = 0; k < 2 * n; ++k) {
      const int i = tirage() % n, j = tirage() % n;
      if (i != j) std::swap(ordre[size_t(i)], ordre[size_t(j)]);
    }
  } while (enPlace());
  return ordre;
}
