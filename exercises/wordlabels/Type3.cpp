/*
 * Loads a text with gaps and a set of words, shows the words as shuffled labels and judges which
 * label lies in which gap. LoadExercise builds m_strTexte, m_mots in label order and m_ordre, the
 * right label for each part number. Placer creates the text window anew, reads the gap rectangles
 * from it and hands their centres to the label array, so the gaps must be known before the labels
 * are laid out. Dragging and judging run in the base class; DessinerZone adds a line under gaps
 * still empty. GetContexte names the chosen word or label, and Serialize restores the page without
 * reading the exercise again.
 */
#include "exercises/wordlabels/Type3.h"

#include <algorithm>
#include <memory>

#include "coursedata/enf/ENFReader.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/labels/DessinEtiquettes.h"
#include "exercises/page/DessinPage.h"
#include "exercises/page/Graine.h"
#include "exercises/wordlabels/Common.h"
#include "platform/base/FileException.h"
#include "platform/base/Random.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/MessageTest.h"
#include "screens/draw/Teintes.h"
#include "screens/textwin/FenTexte.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType3, CTypeBase, 1)

namespace {
constexpr unsigned kTexteTitreType3 = 5016;
constexpr int kMargeType3 = 5;
// The font the sentences are laid out in to count their words.
constexpr int kPolicePhrases = 9;
}  // namespace

// A gap is an underscore at the start of a word; it is kept, and the rest of that word is dropped.
// "I _am here" becomes "I _ here", while "a_b" stays whole because its underscore is not at the
// start.
std::string CType3::TexteAffiche(const std::string& texte) {
  // The rest of a gap word is the author's reminder of the answer: it is not shown.
  std::string s;
  bool debutMot = true, trou = false;
  for (char c : texte) {
    const bool blanc = c == ' ' || c == '\t' || c == '\n';
    if (blanc) {
      debutMot = true;
      trou = false;
      s += c;
      continue;
    }
    if (debutMot && c == '_') {
      trou = true;
      s += c;
    } else if (!trou) {
      s += c;
    }
    debutMot = false;
  }
  return s;
}

std::string CType3::GetTitre() { return ChargerChaine(kTexteTitreType3); }

// Counts by the same rule as TexteAffiche, and the two must stay in step, or the check in
// LoadExercise would not fit the gaps shown. "a_b _c _" has two gaps.
int CType3::CompterTrous(const std::string& texte) {
  int n = 0;
  bool debutMot = true;
  for (char c : texte) {
    if (c == ' ' || c == '\t' || c == '\n') {
      debutMot = true;
      continue;
    }
    if (debutMot && c == '_') ++n;
    debutMot = false;
  }
  return n;
}

// ---- the exercise block

bool CType3::LoadExercise() {
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return false;
  m_strTexte.clear();
  for (int n = 1;; ++n) {
    // Trailing blanks go first, so a value of blanks alone ends the text like an empty one, and a
    // backslash followed by blanks is still found at the end.
    std::string v = etiquettes::SansBlancsFinaux(r->LireValeur("TEXT" + std::to_string(n), true));
    if (v.empty()) break;
    // The test for the end of the text came before this, so a value holding just a backslash
    // leaves an empty line and reading goes on.
    if (v.back() == '\\') {
      v.pop_back();
      MessageTest(GetFichierExercice() + ": '\\' no more supported");
    }
    m_strTexte += v + "\n";
  }
  if (m_strTexte.empty()) {
    MessageCleManquante("TEXT1");
    return false;
  }
  std::vector<std::string> mots;
  std::vector<bool> majuscules;
  for (int n = 1;; ++n) {
    std::string v = r->LireValeur("PART" + std::to_string(n), true);
    if (v.empty()) break;
    CompleterFinDBCS(v);
    mots.push_back(std::move(v));
    // Read along with its part, so both lists have the same length and the same numbering.
    majuscules.push_back(r->LireValeur("UPCASE_BLANK" + std::to_string(n), true) == "1");
  }
  if (mots.empty()) {
    MessageCleManquante("PART1");
    return false;
  }
  // A gap past the last part would have no word of its own.
  if (CompterTrous(m_strTexte) > int(mots.size())) {
    MessageCleManquante("PART" + std::to_string(mots.size() + 1));
    return false;
  }
  const int n = int(mots.size());
  base::Srand(GraineExercice());
  const std::vector<int32_t> melange = Melanger(n, [] { return base::Rand(); });
  m_mots.assign(size_t(n), {});
  m_ordre.assign(size_t(n), 0);
  // With parts A, B, C and melange {1, 2, 0}, the labels are B, C, A and m_ordre is {2, 0, 1}: the
  // first gap wants label 2, which is A.
  for (int i = 0; i < n; ++i) {
    m_mots[size_t(i)] = mots[size_t(melange[size_t(i)])];
    m_ordre[size_t(melange[size_t(i)])] = i;
  }
  // These flags stay in part order and are not shuffled with the words, since they belong to the
  // gaps and not to the labels.
  m_majuscules = majuscules;
  for (const std::string& t : m_mots) m_etiquettes.AddLabel(t);
  m_etiquettes.SetGapFlags(m_majuscules);
  return true;
}

std::unique_ptr<SuiviExo> CType3::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo3>();
  try {
    CENFReader r(GetFichierExercice());
    if (!r.ChercherSectionNumeroEtSousSection(m_nNumero, "Type3", true)) return s;
    s->textes = etiquettes::LireNumerotees(r, "TEXT");
    s->parties = etiquettes::LireNumerotees(r, "PART");
  } catch (const base::FileException&) {
    // The record keeps what was read.
  }
  return s;
}

// ---- layout and drawing

void CType3::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  try {
    m_zoneEtiquettes = stockage.LireRectElement(kZoneEtiquettes);
    m_rectTexte = stockage.LireRectElement(kTexte);
  } catch (const base::FileException&) {
    // A skin without the areas shows no text.
  }
}

gfx::Rect CType3::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  const gfx::Rect r = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  // Placing can happen more than once, so the former text window and its gaps are removed before
  // new ones are made.
  m_fenetres.SupprimerId(ui::UINT(kTexte));
  m_trous.clear();
  std::vector<gfx::Point> points;
  gfx::Size taille{0, 0};
  if (!m_rectTexte.IsEmpty())
    if (CFenTexte* f = m_fenetres.CreerFenTexte(m_rectTexte, ui::UINT(kTexte), this, 13, 0, 0, 0, 1)) {
      CPolice police(TheTablePolices()[13]);
      CContexte place;
      place.SetExercice(3, m_nNumero);
      place.SetColonnePhrase(0, 1);
      f->SetTexte(TexteAffiche(m_strTexte), &police, int(place.GetMot32()), false, &m_mots, true);
      f->SetSelectionMots(true);
      gfx::Rect g;
      // The result is used as the index of the last gap, so the count is one more; a result of -1
      // leaves the list empty.
      const int nb = f->GetTexte().GetRectMot(0, g) + 1;
      for (int k = 0; k < nb; ++k) {
        f->GetTexte().GetRectMot(k, g);
        // From the text window's coordinates to the page's, where the labels live. With the text
        // at left 20, a gap from 40 to 100 becomes 60 to 120, and its centre is 90.
        g = g.Offset(m_rectTexte.left, m_rectTexte.top);
        m_trous.push_back(g);
        points.push_back({(g.left + g.right) / 2, (g.top + g.bottom) / 2});
      }
      // The first gap's size stands for all of them.
      if (!m_trous.empty()) taille = {m_trous.front().Width(), m_trous.front().Height()};
      // The labels take the font the text window really uses, so this must come before they are
      // measured below.
      m_police = f->GetPolice();
    }
  // Called even when there is no text window; the array then gets an empty list instead of keeping
  // gaps from an earlier placing.
  m_etiquettes.SetGaps(points, taille);
  const gfx::Rect zone = m_zoneEtiquettes.Inflate(-kMargeType3, 0);
  m_etiquettes.SetDroiteAGauche(EstDroiteAGauche(m_police));
  m_etiquettes.Layout(zone, m_rectTexte, std::max(1, m_police.GetTaille() / 10), MesurePolice(m_police));
  Repeindre();
  UpdateControls();
  InvaliderTout();
  Degeler();
  return r;
}

void CType3::DessinerCadres(CDibDC& dc, const gfx::Rect& zone) {
  if (!m_zoneEtiquettes.IsEmpty() && m_zoneEtiquettes.Intersects(zone)) dc.DessinerCadre3D(m_zoneEtiquettes);
}

void CType3::DessinerZone(const gfx::Rect* r) {
  CPageEtiquettes::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  CDessinPage dessin(*this, *m_pDC, zone);
  // An empty gap shows a dotted line in the look's ink under it.
  const std::vector<int32_t>& reponse = m_etiquettes.GetAnswer();
  const gfx::Color bleu = teinte::Palette(teinte::kEncre);
  for (size_t k = 0; k < m_trous.size(); ++k) {
    // A gap beyond the end of the answer counts as empty too.
    if (k < reponse.size() && reponse[k] >= 0) continue;
    const gfx::Rect g = m_trous[k].Inflate(0, -2);
    if (!g.Intersects(zone)) continue;
    // Every second pixel is set: a gap from 40 to 46 gets dots at 40, 42 and 44.
    for (int x = g.left; x < g.right; x += 2) m_pDC->SetPixelV(x, g.bottom - 1, bleu);
  }
}

// ---- judging

void CType3::EnregistrerFin() {
  Evt::FinExo3 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

void CType3::EnregistrerReponse() {
  Evt::Exo3 exo;
  // Empty gaps are kept as 255, so that each byte's position tells which gap it belongs to.
  exo.trous.Set(OctetsReponse(true));
  EnregistrerEvenementSuivi(exo);
}

// ---- lifecycle

bool CType3::Activer() {
  m_etiquettes.SetEspacement(false);
  Evt::DebutExo3 debut;
  RemplirDebut(debut);
  std::vector<uint8_t> positions;
  for (int32_t i : m_ordre) positions.push_back(uint8_t(i));
  debut.positions.Set(positions);
  EnregistrerEvenementSuivi(debut);
  return CTypeBase::Activer();
}

bool CType3::Desactiver() {
  EnregistrerFin();
  return CTypeBase::Desactiver();
}

// ---- place and context menu

CContexte* CType3::GetContexte() {
  if (m_pContexteMenu) return m_pContexteMenu->Clone();
  // A word of the text: numbered within its sentence, the sentences cut at line feeds.
  if (CFenTexte* f = m_fenetres.GetSelection())
    if (std::unique_ptr<CContexte> mot{f->CreerContexteMot()}; mot && mot->GetMot() > 0) {
      int avant = 0;
      // The window numbers words through the whole text, and avant receives the count of words
      // before the sentence. With sentences of 4 and 5 words, word 6 gives sentence 2 and avant 4,
      // hence word 2.
      const int phrase = PhraseDuMot(f->GetTexteComplet(), mot->GetMot() - 1, TheTablePolices()[kPolicePhrases], &avant);
      // A sentence number past the 6-bit field would name another sentence.
      if (phrase >= 1 && phrase <= 63) {
        auto* c = new CContexte;
        c->SetExercice(3, m_nNumero);
        c->SetColonnePhrase(0, phrase);
        c->SetMot(mot->GetMot() - avant);
        c->SetTexte(mot->GetTexte());
        return c;
      }
    }
  const int sel = m_etiquettes.GetSelected();
  if (m_etiquettes.IndexValide(sel) && size_t(sel) < m_mots.size()) {
    auto* c = new CContexte;
    c->SetExercice(3, m_nNumero);
    // Column 1 marks a label and column 0 a word of the text, so equal numbers in the two do not
    // name the same place.
    c->SetColonnePhrase(1, m_etiquettes.GetSelectedPosition(m_ordre) + 1);
    c->SetMot(1);
    c->SetTexte(m_mots[size_t(sel)]);
    return c;
  }
  auto* c = new CContexte;
  c->SetExercice(3, m_nNumero);
  return c;
}

void CType3::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  // A menu opened beside the labels drops the earlier choice, which would otherwise still be taken
  // as the place.
  if (!m_etiquettes.SelectAt(p)) m_etiquettes.Select(-1);
  // GetContexte asks the text selection before the labels, so a word left selected there would
  // hide the label just chosen.
  if (m_etiquettes.GetSelectedPosition(m_ordre) >= 0)
    if (CFenTexte* f = m_fenetres.GetSelection()) {
      f->Deselectionner(true);
      m_fenetres.SetSelection(nullptr);
    }
  Repeindre();
  CTypeBase::CompleterMenuContextuel(menu, p, fenetre);
}

// ---- view history

void CType3::Serialize(archive::Archive& ar) {
  // Reading must follow the order of writing: base class, order, words, labels, then the text.
  CTypeBase::Serialize(ar);
  etiquettes::EchangerEntiers(ar, m_ordre);
  etiquettes::EchangerTextes(ar, m_mots);
  m_etiquettes.Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_strTexte;
    return;
  }
  ar >> m_strTexte;
  // Checked before the page is used, because m_ordre is later compared with the labels and each
  // label index leads into m_mots.
  if (m_etiquettes.GetCount() != int(m_mots.size()) || !etiquettes::EstPermutation(m_ordre, m_mots.size()))
    archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
  // The capital flags are not stored by this class; they come back with the label array, which
  // received them in LoadExercise.
  m_majuscules = m_etiquettes.GetGapFlags();
}
