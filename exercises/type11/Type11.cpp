/*
 * Runs the crossword page around a grid window that holds the words and gives the score. Activer
 * creates the grid and fills it from a size, a set of letters and a seed. The grid then announces
 * the current word by a message, which DonnerIndice turns into a definition or a sound. Letters
 * reach the grid from the keyboard through PreTranslateMessage and from the page's keys through
 * OnTouche. Results go to one part of the exercise's entry, chosen by LoadExercise for a new page
 * and by Serialize for a restored one.
 */
#include "exercises/type11/Type11.h"

#include <algorithm>

#include "content/data/Glossaire.h"
#include "content/data/SonMot.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/lang/Latin1.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/list/Partage.h"
#include "exercises/page/Graine.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "screens/textwin/FenTexte.h"
#include "speech/sound/CSound.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType11, CTypeBase, 1)

namespace {
constexpr unsigned kTexteTitre = 5024, kTexteDefinition = 5202, kTexteSon = 5203;
constexpr int kCoteMin = 5, kCoteMax = 11, kCoteDefaut = 8;
const std::string kMinuscules = "abcdefghijklmnopqrstuvwxyz";
}  // namespace

// Seed and size are fixed when the page is made, so a later change of the preference does not
// alter this crossword.
CType11::CType11() : m_nGraine(int32_t(GraineExercice())), m_nCoteReglage(CoteReglee()) {}

CType11::~CType11() {
  m_pSon.reset();
  if (m_pGrille && m_pGrille->IsCreated()) m_pGrille->DestroyWindow();
}

std::string CType11::GetTitre() { return ChargerChaine(kTexteTitre); }

bool CType11::ModeSonVoulu() {
  // The default glossary has no definitions to show: its words can only be heard.
  return ThePreferences().GetBool("EXERCISES", "CrossWordMode", false) || GetGlossaire().GetMode() == 1;
}

int CType11::CoteReglee() {
  // A preference outside 5 to 11 is brought to the nearest end: 3 gives 5 and 20 gives 11.
  return std::clamp(ThePreferences().GetInt("EXERCISES", "CrossWordDim", kCoteDefaut), kCoteMin, kCoteMax);
}

uint32_t CType11::ExtraTimeMs() const {
  const int s = CoteReglee();
  // A quarter of a second for each square: a side of 8 gives 64 squares and 16000 ms.
  return 250u * uint32_t(s * s);
}

std::string CType11::LireCfg(const std::string& cle) const {
  if (GetFichierExercice().empty()) return {};
  const base::IniFile ini = base::IniFile::Load(base::ResolvePath(GetFichierExercice()));
  std::string v = ini.GetString("Type11", cle).substr(0, 16384);
  // The cast to unsigned matters for accented letters, whose codes lie above 127 and would be
  // negative in a signed char.
  for (char& c : v) c = char(MajusculeLatin1(static_cast<unsigned char>(c)));
  return v;
}

// ---- the exercise and its result

void CType11::FaireEntree() const {
  CListeExercice* liste = GetListeExercice();
  if (!liste) return;
  // The list offers no crossword exercise of its own: the page makes the one entry whose parts are
  // the crosswords, so they are kept and counted (and the results stream keeps it).
  for (int set = 0; set < 2; ++set) {
    std::vector<ResultatsType>& types = liste->GetResultats(set);
    // Index 10 is type 11. A set that already has an entry is left alone, so calling this again
    // adds nothing.
    if (types.size() < 11 || !types[10].exercices.empty()) continue;
    types[10].exercices.emplace_back();
    // The entry starts without parts, because LoadExercise adds one for each crossword and the
    // count must match.
    types[10].exercices.back().parties.clear();
  }
}

bool CType11::LoadExercise() {
  // Nothing is read: the crossword comes from the glossary. It is one more part of the result.
  FaireEntree();
  for (int set = 1; set >= 0; --set)
    if (ResultatExercice* r = GetResult(set)) {
      r->parties.push_back(EtatPartie{});
      // The new part is the last one, and its index is kept for StoreResult: with three parts
      // after the push, it is 2.
      m_nPartie[set] = int32_t(r->parties.size()) - 1;
    }
  // The fraction is dropped: side 5 gives level 0, side 8 gives 4 (from 4.5) and side 11 gives 9.
  m_nNiveau = int32_t(float(m_nCoteReglage - kCoteMin) * 1.5f);
  return true;
}

void CType11::StoreResult() {
  CListeExercice* liste = GetListeExercice();
  // The list keeps no entry for the crossword: nothing to store then.
  if (!liste || liste->GetResultats(0).empty() || liste->GetResultats(1).empty()) return;
  // A page restored after the results were reset stores nothing of its own (the result flag).
  const float score = m_bResultat ? ComputeScore() : 0.0f;
  const int32_t etat = m_bResultat ? int32_t(m_nEtat) : int32_t(esNonCommence);
  for (int set = 1; set >= 0; --set) {
    ResultatExercice* r = GetResult(set);
    if (!r) continue;
    r->dernierScore = score;
    r->meilleurScore = std::max(r->meilleurScore, score);
    const int p = m_nPartie[set];
    // The index may be -1 or lie past the end of a list that has changed since; the scores are
    // then stored without a part.
    if (p < 0 || size_t(p) >= r->parties.size()) continue;
    r->parties[size_t(p)].etat = etat;
    r->parties[size_t(p)].meilleur = std::max(r->parties[size_t(p)].meilleur, etat);
  }
}

std::unique_ptr<SuiviExo> CType11::MakeSuiviExo() { return std::make_unique<SuiviExo11>(); }

// ---- screen elements

void CType11::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  m_bModeSon = ModeSonVoulu();
  gfx::Rect definition;
  try {
    m_zoneGrille = stockage.LireRectElement(kZoneGrille);
    m_zoneTouches = stockage.LireRectElement(kZoneTouches);
    definition = stockage.LireRectElement(kDefinition);
  } catch (const base::FileException&) {
    // A skin without the places shows what it has.
  }
  // Definitions and sound exclude each other: with definitions the text window is made and the
  // replay button removed, with sound the button stays and no text window exists.
  if (!m_bModeSon) {
    if (!definition.IsEmpty())
      if (CFenTexte* f = m_fenetres.CreerFenTexte(definition, ui::UINT(kDefinition), this, 6, 0, 1, 0, 1))
        f->SetCouleurs(gfx::PALETTERGB(0, 0, 0), CTexte::kAucuneCouleur);
    SupprimerBouton(kCmdRejouer);
  }
  m_strExtra = LireCfg("LETTERS");
  // The letters must be in the same order as in OnTouche, which finds a key's letter by its index:
  // the alphabet first, then the extra ones.
  m_clavier.Creer(this, kMinuscules + m_strExtra, int(kMinuscules.size()), m_zoneTouches, kPremiereTouche, {});
}

void CType11::CreerGrille() {
  if (!m_pGrille) m_pGrille = std::make_unique<FenMotsCroises>();
  if (!m_pGrille->IsCreated()) m_pGrille->Creer(this);
}

gfx::Rect CType11::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  const gfx::Rect r = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  UpdateControls();
  if (m_pGrille && m_pGrille->IsCreated()) m_pGrille->Ajuster(m_zoneGrille, &TheTablePolices()[13]);
  if (CFenTexte* f = GetFenTexte(ui::UINT(kDefinition))) {
    CPolice police = f->GetPolice();
    f->SetTexte(m_strDefinition, &police, 0, true, nullptr, true);
  }
  if (!IsFinished()) SetTextFromResource(kTexteMessage, m_bModeSon ? kTexteSon : kTexteDefinition);
  Degeler();
  m_clavier.Repeindre();
  return r;
}

// ---- lifecycle

bool CType11::Activer() {
  CurseurGlobal().DebutAttente();
  m_nCote = m_nCoteReglage;
  m_strPermises = LireCfg("ALL_LETTERS");
  if (m_strPermises.empty()) m_strPermises = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Read before CreerGrille, which makes the window. A grid that already had one is not filled
  // again, so its words and the learner's letters stay.
  const bool avantCree = m_pGrille && m_pGrille->IsCreated();
  CreerGrille();
  m_bModeSon = ModeSonVoulu();
  if (!avantCree) {
    m_pGrille->Initialiser(m_nCote, m_strPermises, uint32_t(m_nGraine), m_bModeSon);
    // If the page has its buffer the new grid is placed here; otherwise a later Placer does it, as
    // the grid then exists.
    if (GetBuffer()) m_pGrille->Ajuster(m_zoneGrille, &TheTablePolices()[13]);
  }
  Evt::DebutExo11 debut;
  RemplirDebut(debut);
  debut.modeSon.Set(m_bModeSon ? 1 : 0);
  m_pGrille->CopierSolution(debut.solution.Get());
  EnregistrerEvenementSuivi(debut);
  CurseurGlobal().FinAttente();
  return CTypeBase::Activer();
}

bool CType11::Demarrer() {
  if (m_pGrille && m_pGrille->IsCreated()) m_pGrille->SetFocus();
  // Gives the clue of a word announced while the page could not show it, as DonnerIndice does
  // nothing for a hidden window.
  if (m_nIndexGlossaire >= 0) DonnerIndice();
  return CTypeBase::Demarrer();
}

bool CType11::Arreter() {
  m_pSon.reset();
  return CTypeBase::Arreter();
}

bool CType11::Desactiver() {
  if (m_pGrille) m_fScoreBrut = float(m_pGrille->GetScore());
  Fin();
  return CTypeBase::Desactiver();
}

// ---- the clue

void CType11::DonnerIndice() {
  if (!IsCreated() || !IsWindowVisible()) return;
  if (!m_bModeSon) {
    if (CFenTexte* f = GetFenTexte(ui::UINT(kDefinition))) {
      CPolice police(TheTablePolices()[6]);
      f->SetTexte(m_strDefinition, &police, 0, true, nullptr, true);
    }
    return;
  }
  // The former word's sound is dropped first, so it does not play on when the new word has none.
  m_pSon.reset();
  const CGlossaire& g = GetGlossaire();
  // An index outside the glossary has no sound.
  if (m_nIndexGlossaire < 0 || m_nIndexGlossaire >= g.GetNbFormes()) return;
  m_pSon = CreerSonMot(g, g.GetFormes()[size_t(m_nIndexGlossaire)].mot);
  if (!m_pSon) return;
  m_pSon->SetVitesse(ThePreferences().GetVoiceSpeed());
  m_pSon->Jouer(false);
}

ui::LRESULT CType11::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == FenMotsCroises::WM_MOT_COURANT) {
    // The message carries a pointer to the definition and the glossary index. The text is copied,
    // so the page does not depend on the sender's string afterwards; a null pointer gives an empty
    // definition.
    const auto* definition = reinterpret_cast<const std::string*>(w);
    m_strDefinition = definition ? *definition : std::string();
    m_nIndexGlossaire = int32_t(l);
    DonnerIndice();
    return 0;
  }
  return CTypeBase::WindowProc(msg, w, l);
}

// ---- keys

void CType11::OnTouche(int i) {
  CBoutonLettre* t = m_clavier.Touche(i);
  if (!t || !m_pGrille || !m_pGrille->IsCreated() || IsFinished()) return;
  const std::string lettres = kMinuscules + m_strExtra;
  if (size_t(i) >= lettres.size()) return;
  // The key types its letter as the keyboard would (once).
  m_pGrille->Taper(static_cast<unsigned char>(lettres[size_t(i)]), 1, 1, true);
  m_pGrille->SetFocus();
  if (m_nEtat == esMontre) SetState(esCommence);
}

bool CType11::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  const int id = ui::LOWORD(w);
  if (id >= kPremiereTouche && id < kPremiereTouche + m_clavier.Nombre()) {
    OnTouche(id - kPremiereTouche);
    return true;
  }
  if (id == kCmdRejouer) {
    if (m_nIndexGlossaire >= 0) DonnerIndice();
    return true;
  }
  return CTypeBase::OnCommand(w, l);
}

bool CType11::PreTranslateMessage(ui::MSG* msg) {
  if (m_pGrille && m_pGrille->IsCreated() && IsWindowVisible() && !IsFinished()) {
    if (msg->message == ui::WM_CHAR) {
      // A typed letter also lights its key on the page, if there is one.
      if (CBoutonLettre* t = m_clavier.Touche(m_clavier.ToucheDe(char(msg->wParam)))) t->CommencerSurvol();
      if (m_nEtat == esMontre) SetState(esCommence);
      if (m_pGrille->PreTranslateMessage(msg)) return true;
    } else if (msg->message == ui::WM_KEYDOWN) {
      // Key presses go to the grid first but do not start the exercise; only a character or a
      // click on a key does.
      if (m_pGrille->PreTranslateMessage(msg)) return true;
    }
  }
  return CTypeBase::PreTranslateMessage(msg);
}

// ---- judging

void CType11::Fin() {
  Evt::FinExo11 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

void CType11::CheckAnswer() {
  if (!m_pGrille) return;
  Evt::Exo11 exo;
  m_pGrille->CopierReponse(exo.grille.Get());
  EnregistrerEvenementSuivi(exo);
  m_fScoreBrut = float(m_pGrille->GetScore());
  // A grid without words (no glossary word fitted) has nothing to solve.
  if (!m_pGrille->Verifier() || m_pGrille->GetMots().empty()) return;
  SetState(esReussi);
  Fin();
}

void CType11::ShowSolution() {
  if (!m_pGrille) return;
  Evt::Exo11 exo;
  // Answer and score are taken before AfficherSolution puts the solution in the grid, so they
  // remain the learner's.
  m_pGrille->CopierReponse(exo.grille.Get());
  EnregistrerEvenementSuivi(exo);
  m_fScoreBrut = float(m_pGrille->GetScore());
  const bool juste = m_pGrille->AfficherSolution() && !m_pGrille->GetMots().empty();
  SetState(juste ? esReussi : esSolution);
  Fin();
}

// ---- place

CContexte* CType11::GetContexte() {
  if (m_pContexteMenu) return m_pContexteMenu->Clone();
  // A crossword is no numbered exercise: its place is type 11, number -1, with the grid's word.
  auto* c = new CContexte;
  c->SetExercice(11, -1);
  if (m_pGrille)
    if (std::unique_ptr<CContexte> mot{m_pGrille->GetContexte()}) {
      const int index = mot->GetIndexGlossaire();
      c->SetIndexGlossaire(index);
      if (index >= 0 && index < GetGlossaire().GetNbMots()) c->SetTexte(GetGlossaire().GetTexteMot(index));
    }
  return c;
}

// ---- view history

void CType11::Serialize(archive::Archive& ar) {
  CTypeBase::Serialize(ar);
  if (ar.IsStoring()) {
    // Reading below follows the same order. Without a grid an empty one is written in its place,
    // so the reader finds a grid in the stream either way.
    ar << m_nGraine << m_nCote << m_strDefinition << m_nIndexGlossaire << m_nCoteReglage;
    if (m_pGrille)
      m_pGrille->Serialize(ar);
    else
      FenMotsCroises().Serialize(ar);
    return;
  }
  ar >> m_nGraine >> m_nCote >> m_strDefinition >> m_nIndexGlossaire >> m_nCoteReglage;
  // Sizes from the stream are held to the same limits as the preference.
  m_nCote = std::clamp(m_nCote, kCoteMin, kCoteMax);
  m_nCoteReglage = std::clamp(m_nCoteReglage, kCoteMin, kCoteMax);
  // The part of this crossword: the last one of each set (one is made when set 0 has none).
  FaireEntree();
  for (int set = 0; set < 2; ++set)
    if (ResultatExercice* r = GetResult(set)) {
      if (set == 0 && r->parties.empty()) r->parties.push_back(EtatPartie{});
      // A second set without parts gives -1, which StoreResult skips.
      m_nPartie[set] = int32_t(r->parties.size()) - 1;
    }
  m_pGrille = std::make_unique<FenMotsCroises>();
  m_pGrille->Serialize(ar);
  // The size preference has changed since this crossword was made, so the page is marked through
  // m_nReload.
  if (CoteReglee() != m_nCoteReglage) m_nReload = 2;
}
