/*
 * Loads the parts of a sentence, shuffles them into labels and judges the order the learner gives
 * them, by mouse or by voice. LoadExercise fills m_parties in label order and m_ordre with the
 * right label for each position, and the two must always match. Placer lays the labels out in the
 * areas PostCharger read from the skin. Mouse answers come through the base class; OnReco turns
 * recognised digits into label indices and ends in the same TestComplet. Serialize stores parts,
 * order and labels together and, on reading, notes whether the recognition setting has changed
 * since.
 */
#include "exercises/wordlabels/Type2.h"

#include <algorithm>
#include <cstdlib>

#include "coursedata/config/Preferences.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/labels/DessinEtiquettes.h"
#include "exercises/page/RecoExercice.h"
#include "exercises/wordlabels/Common.h"
#include "exercises/page/Graine.h"
#include "platform/base/FileException.h"
#include "platform/base/Random.h"
#include "screens/draw/DibDC.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType2, CTypeBase, 1)

namespace {
constexpr unsigned kTexteTitre = 5015, kTexteMain = 4585, kTexteVoix = 4586;
constexpr int kMarge = 5;

// Read afresh at each call: the constructor keeps the value in m_bRecoReglage, and Serialize
// compares a stored page with the setting of the moment.
bool RecoReglage() { return ThePreferences().GetBool("MAIN", "RecoEnable", false); }

bool FinPonctuee(const std::string& t) {
  return !t.empty() && std::string(".!?;,:-").find(t.back()) != std::string::npos;
}
}  // namespace

CType2::CType2() : m_bRecoReglage(RecoReglage()) {}

std::string CType2::GetTitre() { return ChargerChaine(kTexteTitre); }

// ---- the exercise block

bool CType2::LoadExercise() {
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return false;
  const bool donnees = std::atoi(r->LireValeur("RECO", true).c_str()) != 0;
  IRecoExercice* reco = GetRecoExercice();
  // Voice needs all four: the user's setting, a RECO value other than zero in the exercise, an
  // engine, and an exercise that engine knows. If one is lacking, the page falls back on the PART
  // keys and the mouse.
  m_bReco = m_bRecoReglage && donnees && reco && reco->IsExerciceReconnu();
  const std::string prefixe = m_bReco ? "RECOPART" : "PART";
  std::vector<std::string> textes = etiquettes::LireNumerotees(*r, prefixe);
  for (std::string& v : textes) CompleterFinDBCS(v);
  // Without two parts there is no order to rebuild (and the shuffle could never move one).
  if (textes.size() < 2) {
    // The key named is the first one lacking: PART1 when there are no parts, PART2 when there is
    // one.
    MessageCleManquante(prefixe + std::to_string(textes.size() + 1));
    return false;
  }
  const int n = int(textes.size());
  base::Srand(GraineExercice());
  const std::vector<int32_t> melange = Melanger(n, [] { return base::Rand(); });
  m_parties.assign(size_t(n), {});
  m_ordre.assign(size_t(n), 0);
  // Label i gets part melange[i], and m_ordre keeps the inverse. Parts A, B, C with melange {2, 0,
  // 1} give labels C, A, B and m_ordre {1, 2, 0}; reading the labels in that order gives A, B, C
  // again.
  for (int i = 0; i < n; ++i) {
    m_parties[size_t(i)] = textes[size_t(melange[size_t(i)])];
    m_ordre[size_t(melange[size_t(i)])] = i;
  }
  for (const std::string& t : m_parties) m_etiquettes.AddLabel(t);
  // This looks at the last part of the sentence as written, not at the last label. A part ending
  // in a comma or a hyphen counts as punctuated too.
  m_etiquettes.SetPunctuateLast(!FinPonctuee(textes.back()));
  m_etiquettes.SetEspacement(m_bReco);
  m_nNiveau = m_bReco ? 1 : 0;
  return true;
}

std::unique_ptr<SuiviExo> CType2::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo2>();
  try {
    CENFReader r(GetFichierExercice());
    if (!r.ChercherSectionNumeroEtSousSection(m_nNumero, "Type2", true)) return s;
    // Both lists are read in sentence order, whichever one the page itself uses.
    s->parties = etiquettes::LireNumerotees(r, "PART");
    s->partiesReco = etiquettes::LireNumerotees(r, "RECOPART");
  } catch (const base::FileException&) {
    // The record keeps what was read.
  }
  return s;
}

// ---- layout and drawing

void CType2::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  try {
    m_zoneEtiquettes = stockage.LireRectElement(kZoneEtiquettes);
    m_zoneReponse = stockage.LireRectElement(kZoneReponse);
  } catch (const base::FileException&) {
    // A skin without the areas: the labels pile up at the page's corner.
  }
}

gfx::Rect CType2::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  const gfx::Rect r = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  m_police = CPolice(TheTablePolices()[13]);
  const gfx::Rect zone = m_zoneEtiquettes.Inflate(-kMarge, 0);
  const gfx::Rect reponse = m_zoneReponse.Inflate(-kMarge, 0);
  m_etiquettes.SetDroiteAGauche(EstDroiteAGauche(m_police));
  // The spacing value is a tenth of the font size, but at least 1: size 130 gives 13, and size 5
  // gives 1 instead of 0.
  m_etiquettes.Layout(zone, reponse, std::max(1, m_police.GetTaille() / 10), MesurePolice(m_police));
  // Layout comes first; a page placed again after its solution was shown then gets its labels back
  // into the answer.
  if (m_etiquettes.IsSolutionShown()) m_etiquettes.PlaceAnswer();
  Repeindre();
  if (IsVocal()) SupprimerBouton(kCmdVerifier);
  UpdateControls();
  // A finished page is left out, so that placing it again does not put the instructions over its
  // closing message.
  if (!IsFinished()) SetTextFromResource(kTexteMessage, IsVocal() ? kTexteVoix : kTexteMain);
  InvaliderTout();
  Degeler();
  return r;
}

void CType2::DessinerCadres(CDibDC& dc, const gfx::Rect& zone) {
  for (const gfx::Rect& a : {m_zoneEtiquettes, m_zoneReponse})
    if (!a.IsEmpty() && a.Intersects(zone)) dc.DessinerCadre3D(a);
}

// ---- judging

void CType2::EnregistrerFin() {
  Evt::FinExo2 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

void CType2::EnregistrerReponse() {
  Evt::Exo2 exo;
  // Empty places are skipped, so the record holds just the labels placed, in their order.
  exo.reponse.Set(OctetsReponse(false));
  EnregistrerEvenementSuivi(exo);
}

// ---- voice

void CType2::OnReco(int code) {
  if (IsFinished()) return;
  IRecoExercice* reco = GetRecoExercice();
  if (!reco) return;
  if (code != 0) {
    RefuseTake(code);
    return;
  }
  if (m_nEtat == esMontre) SetState(esCommence);
  // The user's level is held between 1 and 7, then raised to the PRO minimum if that is higher: an
  // unset level becomes 1, and with a minimum of 3 the threshold is 3.
  const int niveau = std::clamp(ThePreferences().GetInt("MAIN", "AcceptLevel", 0), 1, 7);
  const int seuil = std::max(niveau, ThePreferences().GetInt("PRO", "AcceptLevelMini", 0));
  const std::string texte = reco->GetTexteReconnu(seuil);
  // The engine names parts by one digit each; parts past the ninth cannot be named.
  const int n = std::min(int(m_parties.size()), 9);
  std::string chiffres;
  for (char c : texte) {
    // One character that names no part discards the whole take, so an answer is never built from
    // half of it.
    if (c < '1' || c > char('0' + n)) {
      chiffres.clear();
      break;
    }
    // A digit names a part by its place in the sentence, while the array wants the label. With
    // m_ordre {1, 2, 0}, the spoken "213" becomes "210".
    chiffres += char('0' + m_ordre[size_t(c - '1')]);
  }
  if (texte.empty()) {
    RefuseTake(code);
    return;
  }
  if (!chiffres.empty()) {
    m_etiquettes.SetAnswerDigits(chiffres);
    Repeindre();
    TestComplet();
  }
  // One take is one answer: the learner may speak again while the sentence is not rebuilt.
  ListenAgain();
}

// ---- lifecycle

bool CType2::Activer() {
  m_etiquettes.SetEspacement(m_bReco);
  Evt::DebutExo2 debut;
  RemplirDebut(debut);
  debut.reco.Set(m_bReco ? 1 : 0);
  std::vector<uint8_t> ordre;
  for (int32_t i : m_ordre) ordre.push_back(uint8_t(i));
  debut.ordre.Set(ordre);
  EnregistrerEvenementSuivi(debut);
  return CTypeBase::Activer();
}

bool CType2::Desactiver() {
  UnloadRecognition();
  // Leaving records an end event whatever the state, so an exercise given up halfway has one too.
  EnregistrerFin();
  return CTypeBase::Desactiver();
}

bool CType2::Demarrer() {
  ListenForAnswer(nullptr, 0);
  return CTypeBase::Demarrer();
}

bool CType2::Arreter() {
  StopListening();
  // This goes through CPageEtiquettes rather than straight to CTypeBase, so that a running drag
  // and the grab cursor are ended as well.
  return CPageEtiquettes::Arreter();
}

// ---- place and context menu

CContexte* CType2::GetContexte() {
  // Each path returns a new object, here a copy, so the page keeps its own menu place.
  if (m_pContexteMenu) return m_pContexteMenu->Clone();
  const int sel = m_etiquettes.GetSelected();
  if (m_etiquettes.IndexValide(sel) && size_t(sel) < m_parties.size()) {
    auto* c = new CContexte;
    c->SetExercice(2, m_nNumero);
    c->SetColonnePhrase(m_bRecoReglage ? 1 : 0, m_etiquettes.GetSelectedPosition(m_ordre) + 1);
    c->SetMot(1);
    c->SetTexte(m_parties[size_t(sel)]);
    return c;
  }
  auto* c = new CContexte;
  c->SetExercice(2, m_nNumero);
  return c;
}

void CType2::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  // The label under the pointer is selected before the base class completes the menu, so that a
  // place asked for from then on is that label's.
  m_etiquettes.SelectAt(p);
  Repeindre();
  CTypeBase::CompleterMenuContextuel(menu, p, fenetre);
}

// ---- view history

void CType2::Serialize(archive::Archive& ar) {
  CTypeBase::Serialize(ar);
  etiquettes::EchangerEntiers(ar, m_ordre);
  etiquettes::EchangerTextes(ar, m_parties);
  m_etiquettes.Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_bRecoReglage ? 1 : 0);
    return;
  }
  int32_t reglage = 0;
  ar >> reglage;
  // A damaged entry must not give the page an order its labels do not have.
  if (m_etiquettes.GetCount() != int(m_parties.size()) || !etiquettes::EstPermutation(m_ordre, m_parties.size()))
    archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
  m_bRecoReglage = reglage != 0;
  const bool maintenant = RecoReglage();
  if (m_bRecoReglage != maintenant) {
    // A page stored with recognition off and read with it on gets 2 if the exercise has no
    // recognition data, else 1. The opposite change always gives 1.
    m_nReload = 1;
    int donnees = 0;
    try {
      donnees = CENFReader::LireEntier(GetFichierExercice(), m_nNumero, "Type2", "RECO");
    } catch (const base::FileException&) {
      // An exercise that cannot be read has no recognition data.
    }
    if (maintenant && donnees == 0) m_nReload = 2;
  }
}
