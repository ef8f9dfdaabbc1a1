/*
 * Runs a gap sentence: one word among shuffled candidates is to be put in the place of the
 * underscore. LoadExercise splits the text and shuffles the words, Placer fits the fonts and
 * creates the windows, and Colorier fills them from the current state. A click on a word, its
 * button or a recognised number all lead to ChooseCandidate, which records the choice and calls
 * OnSolution. m_nChoix is a row in the shuffled list, while a candidate's numero remains its
 * number in the file; the two must not be mixed up.
 */
#include "exercises/type7/Type7.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "coursedata/config/Preferences.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/choice/ChoixMots.h"
#include "exercises/page/Graine.h"
#include "exercises/page/RecoExercice.h"
#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/ui/Frame.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType7, CTypeBase, 1)

namespace {
constexpr unsigned kTexteTitre = 5020, kTexteClic = 3091, kTexteReco = 3092, kTexteCleManquante = 4752;
constexpr unsigned kCmdLivre = 3789;
constexpr int kTaillePolice = 15;
constexpr int kPhraseTrou = 63;
const gfx::Color kNoir = gfx::PALETTERGB(0, 0, 0), kMagenta = gfx::PALETTERGB(255, 0, 255),
                 kVert = gfx::PALETTERGB(0, 128, 0), kRouge = gfx::PALETTERGB(255, 0, 0);
const gfx::Color kSansFond = CTexte::kAucuneCouleur;

// Counts the passages from blank to non-blank, so repeated or leading blanks add nothing: "  le
// chat" gives 2.
int CompterMots(const std::string& s) {
  int n = 0;
  bool dans = false;
  for (char c : s) {
    const bool blanc = c == ' ' || c == '\t';
    if (!blanc && !dans) ++n;
    dans = !blanc;
  }
  return n;
}
}  // namespace

CType7::CType7() { m_bRecoPermise = ThePreferences().GetBool("MAIN", "RecoEnable", false); }

bool CType7::LoadExercise() {
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return false;
  // A missing RECO key reads as an empty string, which atoi turns into 0: no speech for this
  // exercise.
  m_bDonneesReco = std::atoi(r->LireValeur("RECO", true).c_str()) != 0;
  IRecoExercice* reco = GetRecoExercice();
  m_bReco = m_bDonneesReco && m_bRecoPermise && reco && reco->IsExerciceReconnu();

  const std::string texte = r->LireValeur("TEXT", true);
  // The first underscore is the gap, and it is left out of both halves: "Il _ ici" gives "Il " and
  // " ici". Without one, the whole text comes after a gap placed at the start.
  const size_t g = texte.find('_');
  if (g == std::string::npos) {
    m_strAvant.clear();
    m_strApres = texte;
  } else {
    m_strAvant = texte.substr(0, g);
    m_strApres = g + 1 < texte.size() ? texte.substr(g + 1) : std::string();
  }

  m_candidats.clear();
  m_strPlusLong.clear();
  // Past the button range a candidate could be neither shown nor chosen.
  for (int n = 1; n <= kMaxCandidats; ++n) {
    std::string v = r->LireValeur("PART" + std::to_string(n), true);
    if (v.empty()) break;
    // The length is read before v is moved into the list. The longest word later sets how many
    // underscores stand for the gap.
    if (v.size() > m_strPlusLong.size()) m_strPlusLong = v;
    m_candidats.push_back({std::move(v), n});
  }
  // Without a right word there is nothing to find (and nothing to shuffle): the author is told
  // which key is missing.
  if (m_candidats.empty()) {
    MessageTitre(GetFichierExercice(), ChargerChaine(kTexteCleManquante) + "\n\n[Type7]\nPART1", msgbox::MB_OK, 1);
    return false;
  }

  m_nChoix = -1;
  // The right word is PART1, so it must be copied before the list is shuffled.
  m_strReponse = m_candidats.front().texte;
  // The shuffle takes its order from this seed, so the two calls have to stay in this order.
  base::Srand(GraineExercice());
  MelangerListe(m_candidats);
  m_nNiveau = m_bReco ? 1 : 0;
  return true;
}

// Compares the texts, not the numbers, so another candidate spelled like PART1 is also right.
bool CType7::IsChoixJuste() const {
  return m_nChoix >= 0 && m_nChoix < int(m_candidats.size()) && m_candidats[size_t(m_nChoix)].texte == m_strReponse;
}

std::string CType7::GetTexteTrou() const {
  // Once the exercise is finished the gap shows the right word, even after a wrong choice. Before
  // any choice it shows one underscore per byte of the longest candidate.
  if (IsFinished()) return m_strReponse;
  if (m_nChoix >= 0 && m_nChoix < int(m_candidats.size())) return m_candidats[size_t(m_nChoix)].texte;
  return std::string(m_strPlusLong.size(), '_');
}

std::string CType7::GetTitre() { return ChargerChaine(kTexteTitre); }

bool CType7::IsCommandEnabled(unsigned commande) {
  // The reference book would give the answer away while the exercise runs.
  if (commande == kCmdLivre && !IsFinished()) return false;
  return CTypeBase::IsCommandEnabled(commande);
}

void CType7::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  // A skin without the areas is a damaged skin: the storage's exception goes on.
  m_rectPhrase = stockage.LireRectElement(kZonePhrase);
  m_rectCandidats = stockage.LireRectElement(kZoneCandidats);
}

gfx::Rect CType7::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect place = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  const choix::Tete tete = choix::PreparerLignes(this, IsVocal());
  if (!IsFinished()) SetTextFromResource(kTexteMessage, IsVocal() ? kTexteReco : kTexteClic);

  const int nb = int(m_candidats.size());
  std::vector<std::string> textes;
  for (const Candidat& c : m_candidats) textes.push_back(c.texte);
  CPolice base(TheTablePolices()[9]);
  base.SetTaille(kTaillePolice, true);
  // The row height comes first, as the font must fit it. One font serves all the candidates, and
  // its widest text plus 10 pixels gives the common width of their windows.
  m_nHauteurLigne = choix::HauteurLigne(m_rectCandidats.Height(), nb);
  int plusLarge = 0;
  m_policeCandidats = choix::PoliceAjustee(this, base, m_rectCandidats.Width() - tete.taille.cx - 2, m_nHauteurLigne,
                                           textes, &plusLarge);
  m_nLargeurTexte = plusLarge + 10;

  const int pas = m_nHauteurLigne + choix::kEcartLignes;
  // Centres the rows in their zone; the last row has no gap after it, hence the gap added back.
  // With a height of 200, 4 rows, a step of 40 and a gap of 4, the first row starts (200 - 160 +
  // 4) / 2 = 22 below the top.
  const int y0 = m_rectCandidats.top + (m_rectCandidats.Height() - pas * nb + choix::kEcartLignes) / 2;
  const int gaucheBouton = m_rectCandidats.left + (m_rectCandidats.Width() - m_nLargeurTexte) / 2;
  const int gaucheTexte = gaucheBouton + tete.taille.cx + 2;
  for (int i = 0; i < nb; ++i) {
    const int y = y0 + i * pas;
    choix::AjouterTete(this, tete, i, {gaucheBouton, y + (m_nHauteurLigne - tete.taille.cy) / 2});
    // Placing can happen more than once, so the former window with this id is removed before a new
    // one is made.
    m_fenetres.SupprimerId(ui::UINT(kFenCandidat + i));
    m_fenetres.CreerFenTexte({gaucheTexte, y, gaucheTexte + m_nLargeurTexte, y + m_nHauteurLigne},
                             ui::UINT(kFenCandidat + i), this, false, 0, 1, 0, 0);
  }
  // The order matters: this call creates the three sentence windows and chooses m_policePhrase,
  // and Colorier then writes into them with that font.
  PlacerPhrase();
  Colorier();
  UpdateControls();
  return place;
}

void CType7::PlacerPhrase() {
  for (int id : {kFenAvant, kFenTrou, kFenApres}) m_fenetres.SupprimerId(ui::UINT(id));
  CPolice base(TheTablePolices()[9]);
  base.SetTaille(kTaillePolice, true);
  std::vector<std::string> phrases;
  // The sentence is tried with each candidate in the gap, so the chosen font fits whichever word
  // is picked.
  for (const Candidat& c : m_candidats) phrases.push_back(m_strAvant + c.texte + m_strApres);
  m_policePhrase = choix::PoliceAjustee(this, base, m_rectPhrase.Width(), m_rectPhrase.Height(), phrases);
  // The gap is as wide as the widest candidate or the row of underscores, plus 10, so the text
  // around it does not move when a word is chosen.
  int trou = 0;
  for (const Candidat& c : m_candidats) trou = std::max(trou, m_policePhrase.Largeur(c.texte));
  trou = std::max(trou, m_policePhrase.Largeur(std::string(m_strPlusLong.size(), '_')));
  trou += 10;
  // The W leaves room for the space that Colorier adds between the text and the gap.
  const int avant = m_policePhrase.Largeur(m_strAvant + "W");
  const int apres = m_policePhrase.Largeur("W" + m_strApres);
  // Centres the three windows as one block. With a zone of 600 and parts of 200, 100 and 150, the
  // first starts 75 from the left.
  const int x = m_rectPhrase.left + (m_rectPhrase.Width() - avant - trou - apres) / 2;
  const int h = m_rectPhrase.top, b = m_rectPhrase.bottom;
  m_fenetres.CreerFenTexte({x, h, x + avant, b}, ui::UINT(kFenAvant), this, false, 2, 1, 0, 0);
  m_fenetres.CreerFenTexte({x + avant, h, x + avant + trou, b}, ui::UINT(kFenTrou), this, false, 1, 1, 0, 0);
  m_fenetres.CreerFenTexte({x + avant + trou, h, x + avant + trou + apres, b}, ui::UINT(kFenApres), this, false, 0, 1,
                           0, 0);
}

// Rewrites colours, texts and marks from the state alone, so it must be called after each change
// of m_nChoix, m_bVerifieFaux or the exercise's state.
void CType7::Colorier() {
  const bool fini = IsFinished();
  for (int i = 0; i < int(m_candidats.size()); ++i) {
    CFenTexte* f = GetFenTexte(ui::UINT(kFenCandidat + i));
    if (!f) continue;
    gfx::Color c = kNoir;
    // Only the chosen row is coloured. While the exercise runs it is magenta, or red after a
    // failed check; at the end it is green or red by the result.
    if (i == m_nChoix) c = fini ? (GetState() == esReussi ? kVert : kRouge) : (m_bVerifieFaux ? kRouge : kMagenta);
    f->SetCouleurs(c, kSansFond);
    f->SetSelectionMots(true);
    f->SetInteractif(!IsVocal());
    // The place uses the number in the file, not the row, so it does not depend on the shuffle.
    f->SetTexte(m_candidats[size_t(i)].texte, &m_policeCandidats,
                choix::Place(7, m_nNumero, 1, m_candidats[size_t(i)].numero), false, nullptr, true);
    choix::MarquerBouton(this, i, i == m_nChoix);
    if (CBoutonDeSprite* b = GetBouton(choix::kBouton0 + i)) b->SetActif(!fini);
  }
  if (CFenTexte* f = GetFenTexte(ui::UINT(kFenAvant))) {
    f->SetCouleurs(kNoir, kSansFond);
    f->SetSelectionMots(true);
    f->SetTexte(m_strAvant + " ", &m_policePhrase, choix::Place(7, m_nNumero, 0, 0), false, nullptr, true);
  }
  if (CFenTexte* f = GetFenTexte(ui::UINT(kFenTrou))) {
    gfx::Color c = kMagenta;
    // At the end the gap holds the right word, so it is green even when the chosen row is red.
    if (fini)
      c = kVert;
    else if (m_bVerifieFaux)
      c = kRouge;
    f->SetCouleurs(c, kSansFond);
    f->SetSelectionMots(true);
    f->SetTexte(GetTexteTrou(), &m_policePhrase, choix::Place(7, m_nNumero, fini ? 1 : 0, fini ? 1 : kPhraseTrou), false,
                nullptr, true);
  }
  if (CFenTexte* f = GetFenTexte(ui::UINT(kFenApres))) {
    CContexte place;
    place.SetExercice(7, m_nNumero);
    place.SetColonnePhrase(0, 0);
    // Its words are numbered on from the part before the gap.
    place.SetMot(CompterMots(m_strAvant));
    f->SetCouleurs(kNoir, kSansFond);
    f->SetSelectionMots(true);
    f->SetTexte(" " + m_strApres, &m_policePhrase, int(place.GetMot32()), false, nullptr, true);
  }
}

ui::LRESULT CType7::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_FENTEXTE_CLIC && !IsVocal()) {
    // Only a candidate's own window chooses; the instruction or progress texts do not.
    auto* clic = reinterpret_cast<CFenTexte*>(static_cast<uintptr_t>(w));
    // The pointer in the message is only compared with the candidates' windows, never followed.
    // The base class receives the message in any case.
    for (int i = 0; i < int(m_candidats.size()); ++i)
      if (clic && GetFenTexte(ui::UINT(kFenCandidat + i)) == clic) {
        ChooseCandidate(i);
        break;
      }
  }
  return CTypeBase::WindowProc(msg, w, l);
}

void CType7::EnregistrerChoix() {
  Evt::Exo7 exo;
  // This is the row in the shuffled list. The start event gives the file numbers in the same
  // order, so the two together tell which word was chosen.
  exo.choix.Set(char(m_nChoix));
  EnregistrerEvenementSuivi(exo);
}

void CType7::FinExercice() {
  Evt::FinExo7 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

void CType7::ChooseCandidate(int i) {
  if (IsFinished() || i < 0 || i >= int(m_candidats.size())) return;
  if (GetState() == esMontre) SetState(esCommence);
  // Choosing the same word again records no second event and does not call OnSolution again.
  if (i == m_nChoix) return;
  m_nChoix = i;
  // The new word has not been checked yet, so it must not inherit the red of the former one.
  m_bVerifieFaux = false;
  EnregistrerChoix();
  Colorier();
  OnSolution();
}

void CType7::ShowSolution() {
  StopListening();
  UnloadRecognition();
  const bool juste = IsChoixJuste();
  m_fScoreBrut = juste ? 1.0f : 0.0f;
  // The state is set before Colorier, which reads it to choose the final colours and the word in
  // the gap.
  SetState(juste ? esReussi : esSolution);
  Colorier();
  FinExercice();
}

void CType7::CheckAnswer() {
  EnregistrerChoix();
  if (!IsChoixJuste()) {
    // A wrong word leaves the exercise open: it turns red and another can be chosen. Only a right
    // word stops the listening and ends the exercise.
    m_bVerifieFaux = true;
    Colorier();
    return;
  }
  StopListening();
  UnloadRecognition();
  m_fScoreBrut = 1;
  SetState(esReussi);
  Colorier();
  FinExercice();
}

void CType7::OnReco(int code) {
  if (IsFinished()) return;
  // The take is refused unless a candidate is found below. The number heard is matched with
  // numero, not with the row: hearing 3 chooses the row that holds PART3, wherever the shuffle put
  // it.
  m_bRejet = true;
  if (code == 0) {
    if (GetState() == esMontre) SetState(esCommence);
    // The engine's answer names a candidate by its number; anything else is refused.
    long valeur = 0;
    if (choix::NumeroEntendu(valeur) && valeur >= 1 && valeur <= long(m_candidats.size()))
      for (size_t i = 0; i < m_candidats.size() && m_bRejet; ++i)
        if (m_candidats[i].numero == valeur) {
          m_bRejet = false;
          ChooseCandidate(int(i));
        }
  }
  if (m_bRejet) RefuseTake(code);
  else ListenAgain();
}

bool CType7::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  const int i = int(id) - kBoutonCandidat;
  // While answers are spoken, the candidates' buttons are not handled here and the command goes on
  // to the base class.
  if (i >= 0 && i < int(m_candidats.size()) && !IsVocal()) {
    if (cmdUi) {
      cmdUi->Enable(!IsFinished());
      return true;
    }
    ChooseCandidate(i);
    return true;
  }
  return CTypeBase::OnCmdMsg(id, cmdUi);
}

bool CType7::Activer() {
  Evt::DebutExo7 debut;
  RemplirDebut(debut);
  debut.reco.Set(m_bReco ? 1 : 0);
  // Records the shuffled order, without which the rows in the choice events could not be tied to
  // words.
  for (const Candidat& c : m_candidats) debut.candidats.Ajouter(static_cast<unsigned char>(c.numero));
  EnregistrerEvenementSuivi(debut);
  return CTypeBase::Activer();
}

bool CType7::Desactiver() {
  UnloadRecognition();
  FinExercice();
  return CTypeBase::Desactiver();
}

bool CType7::Demarrer() {
  ListenForAnswer(nullptr, 0);
  return CTypeBase::Demarrer();
}

bool CType7::Arreter() {
  StopListening();
  return CTypeBase::Arreter();
}

std::unique_ptr<SuiviExo> CType7::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo7>();
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  // If the file cannot be opened, the summary is returned empty rather than null.
  if (!r) return s;
  s->texte = r->LireValeur("TEXT", true);
  // The summary holds every part of the file, also those past the page's buttons.
  for (int n = 1; n <= kMaxCles; ++n) {
    std::string v = r->LireValeur("PART" + std::to_string(n), true);
    if (v.empty()) break;
    s->parties.push_back(std::move(v));
  }
  return s;
}

void CType7::Serialize(archive::Archive& ar) {
  CTypeBase::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_strAvant << m_strApres << m_strReponse << m_nChoix << m_strPlusLong << int32_t(m_candidats.size());
    // The candidates are written in their shuffled order, so m_nChoix still names the same word
    // when read back.
    for (const Candidat& c : m_candidats) ar << c.texte << c.numero;
    ar << int32_t(m_bRecoPermise ? 1 : 0);
    return;
  }
  int32_t nb = 0;
  ar >> m_strAvant >> m_strApres >> m_strReponse >> m_nChoix >> m_strPlusLong >> nb;
  m_candidats.clear();
  for (int32_t i = 0; i < nb; ++i) {
    Candidat c;
    // Entries past the limit are still read, otherwise the value after the list would be taken
    // from the wrong place.
    ar >> c.texte >> c.numero;
    // A damaged history beyond the button range keeps only what can be shown.
    if (i < kMaxCandidats) m_candidats.push_back(std::move(c));
  }
  // Checked against the candidates actually kept; a choice outside them becomes no choice.
  if (m_nChoix < -1 || m_nChoix >= int32_t(m_candidats.size())) m_nChoix = -1;
  int32_t permise = 0;
  ar >> permise;
  m_bRecoPermise = permise != 0;
  const bool maintenant = ThePreferences().GetBool("MAIN", "RecoEnable", false);
  // A speech setting changed since the page was saved asks for a reload. If speech is now on, the
  // RECO key is read from the file, and a value of 0 sets m_nReload to 2 instead of 1.
  if (m_bRecoPermise != maintenant) {
    m_nReload = 1;
    if (maintenant && !m_bDonneesReco) {
      const int reco = CENFReader::LireEntier(m_strFichier, m_nNumero, "Type7", "RECO");
      if (reco == 0) m_nReload = 2;
    }
  }
}
