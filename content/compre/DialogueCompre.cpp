/*
 * Runs a dialogue question as a choice between one right reply and several false ones. Activer
 * reads the answer records, EnregistrerQuestion draws the proposals for each question, and
 * CreerContextes turns them into text windows that PlacerReponses colours. An answer comes from
 * the recogniser or from a click, and NoterReponse records it in both cases. The handlers share
 * two values: m_nReponse, the right reply once chosen, and m_nMarquee, the locution index of a
 * false choice. A proposal is held as a course-wide locution index, which Position turns back into
 * its question and reply.
 */
#include "content/compre/DialogueCompre.h"

#include <algorithm>

#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/archive/Archive.h"
#include "platform/base/Path.h"
#include "screens/fonts/Police.h"
#include "screens/fonts/Texte.h"
#include "screens/draw/MessageTest.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "speech/reco/RecoAl.h"
#include "tracking/events/Enregistreur.h"

namespace compre {

// The score is taken as a share of 7, then raised by a quarter for each false proposal, so the
// result can pass 100. Score 5 with 2 false proposals gives 5 x 1.5 / 7, which is 107 after
// truncation.
int PourcentageReco(int score, int nbFaux) {
  return int(float(std::clamp(score, 0, 7)) * (float(nbFaux) / 4.0f + 1.0f) * 0.14285715f * 100.0f);
}

// Worth the same as a recognised answer of score 2, since the factor is 2/7: with 2 false
// proposals both give 42.
int PourcentageClic(int nbFaux) { return int((float(nbFaux) / 4.0f + 1.0f) * 0.2857143f * 100.0f); }

}  // namespace compre

VLS_IMPLEMENT_SERIAL(CDialogueCompre, CDialogue, 1)

CDialogueCompre::CDialogueCompre() = default;
CDialogueCompre::~CDialogueCompre() = default;

int CDialogueCompre::GetNbReponsesMax() { return m_nFaux + 1; }

// Both outputs are set to 0 first, but a failed lookup may leave them changed, so callers must
// test the result before using them.
bool CDialogueCompre::Position(uint16_t proposition, int& question, int& reponse) const {
  CourseIndex* c = Cours();
  question = reponse = 0;
  return c && proposition != 0 && c->GetPositionLocution(proposition, &question, &reponse) && question > 0 &&
         reponse > 0;
}

// The right proposal is recognised by belonging to the current question, as the false ones come
// from other questions. With three proposals and no right one the result is 4, which is past the
// end and so matches no proposal.
int CDialogueCompre::PositionJuste() const {
  for (size_t i = 0; i < m_propositions.size(); ++i) {
    int q = 0, r = 0;
    if (Position(m_propositions[i], q, r) && q == m_nQuestion) return int(i) + 1;
  }
  return int(m_propositions.size()) + 1;
}

bool CDialogueCompre::Activer() {
  CDialogue::Activer();
  CourseIndex* c = Cours();
  const int nq = c ? c->GetNbQuestions() : 0;
  m_nFaux = NombreFaux(ThePreferences().GetInt("EXERCISES", "DialogNbFalse", 0), ThePreferences().IsModeTestReco());
  // Questions count from 1, hence the extra slot. Filling the table before the file is read leaves
  // empty records of the right size if LireQcm throws.
  m_enregistrements.assign(size_t(nq) + 1, {});
  const std::string fichier = c ? base::ResolvePath(c->GetDossierCours() + kFichier) : std::string();
  if (!c || !base::FileExists(fichier)) {
    // Without its answer list the screen has nothing to propose.
    Quitter();
    return true;
  }
  try {
    m_enregistrements = LireQcm(fichier, nq);
  } catch (const std::exception& e) {
    MessageException(e);
    Quitter();
  }
  return true;
}

void CDialogueCompre::Serialize(archive::Archive& ar) {
  CDialogue::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(m_propositions.size());
    for (uint16_t p : m_propositions) ar << p;
  } else {
    const uint64_t n = ar.ReadCount(2);
    m_propositions.assign(size_t(n), 0);
    for (uint16_t& p : m_propositions) ar >> p;
    // Tells the next EnregistrerQuestion to keep the loaded proposals instead of drawing new ones.
    m_bRestaure = true;
  }
}

void CDialogueCompre::EnregistrerQuestion() {
  m_nMarquee = 0;
  CourseIndex* c = Cours();
  if (!c) return;
  const int q = m_nQuestion;
  if (c->GetNbReponses(q) == 0) {
    m_propositions.clear();
    return;
  }
  // A screen back from the history shows the proposals it had, once.
  if (!(m_bRestaure && int(m_propositions.size()) == m_nFaux + 1))
    m_propositions = TirerPropositions(*c, m_enregistrements, q, m_nFaux);
  // Cleared even when the loaded proposals were not used, so a later question draws its own.
  m_bRestaure = false;
  Evt::QuestionDialogue evt;
  evt.question.Set(uint16_t(q));
  // The event counts positions from 0, while PositionJuste counts from 1.
  evt.position.Set(uint8_t(PositionJuste() - 1));
  std::vector<std::vector<uint16_t>> listes;
  for (uint16_t p : m_propositions) {
    int qq = 0, rr = 0;
    std::vector<uint16_t> l;
    if (Position(p, qq, rr))
      for (int k = 1; k <= c->GetNbLocutionsReponse(qq, rr); ++k) l.push_back(uint16_t(c->GetIndexLocution(qq, rr, k)));
    // A proposal that cannot be resolved still adds an empty list, so that list i goes on
    // describing proposal i.
    listes.push_back(std::move(l));
  }
  evt.locutions.Set(listes);
  EnregistrerEvenementSuivi(evt);
}

bool CDialogueCompre::PreparerReco() {
  CRecoAl* r = Reco();
  if (!r) return true;
  // At the first step any proposal may be said, so the whole list is listened for. Later steps
  // continue the reply already chosen.
  if (m_nPas == 1) return r->SetTentativeListe(m_propositions);
  return r->SetTentative(int16_t(m_nReponse), m_nPas);
}

void CDialogueCompre::EnregistrerReponse(int position, int pourcent) {
  Evt::ReponseDialogue evt;
  evt.reponse.Set(uint16_t(position));
  evt.etape.Set(uint16_t(m_nPas));
  // The field holds 8 bits, and a larger value would wrap round without the clamp.
  evt.pourcent.Set(uint8_t(std::clamp(pourcent, 0, 255)));
  EnregistrerEvenementSuivi(evt);
}

// Returns the score for a right answer, the negated score for a false proposal, and 0 in click
// mode. A refusal returns the score it got, and records no event.
int CDialogueCompre::NoterReponse() {
  const int P = PositionJuste();
  if (IsClics()) {
    if (m_nReponse != 0) {
      EnregistrerReponse(P, compre::PourcentageClic(m_nFaux));
    } else {
      // Stays 0 when the marked locution is not among the proposals; otherwise it is the 1-based
      // place of the false choice.
      int position = 0;
      for (size_t i = 0; i < m_propositions.size(); ++i)
        if (m_propositions[i] == uint16_t(m_nMarquee)) position = int(i) + 1;
      EnregistrerReponse(position, 0);
    }
    return 0;
  }
  CRecoAl* r = Reco();
  if (!r) return 0;
  // Passes the expected position in when a reply is already under way, or 0 when the choice is
  // open. In the open case the variable is read after the call as the position heard.
  int16_t attendue = int16_t(m_nReponse != 0 ? P : 0);
  const int score = r->GetResultat(attendue);
  const int position = m_nReponse != 0 ? P : attendue;
  const int seuil = ThePreferences().GetSeuilAcceptation();
  // Only a proposal that exists can be chosen: anything else is a refusal.
  if (position < 1 || position > int(m_propositions.size()) || score < seuil) {
    m_nMarquee = 0;
    r->GetPave().AfficherRejet();
    return score;
  }
  int qq = 0, rr = 0;
  if (!Position(m_propositions[size_t(position - 1)], qq, rr)) {
    m_nMarquee = 0;
    r->GetPave().AfficherRejet();
    return 0;
  }
  if (qq == m_nQuestion) {
    m_nMarquee = 0;
    // Choosing the reply here is what makes the later steps follow it, in PreparerReco and in
    // PlacerReponses.
    m_nReponse = rr;
    EnregistrerReponse(position, compre::PourcentageReco(score, m_nFaux));
    return score;
  }
  // A false proposal: red in the list, and said in the panel, so colour is not the only sign.
  m_nMarquee = int16_t(m_propositions[size_t(position - 1)]);
  EnregistrerReponse(position, 0);
  r->GetPave().AfficherRejet();
  return -score;
}

// Raises lq, lr and lm to the largest line counts needed for a question, its proposals and its
// messages. Values passed in act as minimums and are never lowered.
void CDialogueCompre::MesurerTextes(int& lq, int& lr, int& lm, const gfx::Rect& colonne, const Marges& m) {
  CourseIndex* c = Cours();
  if (!c || !m_pPolice) return;
  CTexte t;
  t.SetMiseEnPage(std::max(1, colonne.Width()), 1 << 20, false, 0, false, true);
  t.SetMarges(m.gauche, m.droite, m.haut, m.bas);
  t.SetPolice(*m_pPolice);
  auto lignes = [&](const std::string& s) {
    if (s.empty()) return 0;
    t.Composer(s, m_pPolice.get(), 0, false);
    return int(t.GetLignes().size());
  };
  // Lines of every reply of every question of the file.
  const int nqFichier = c->GetNbQuestionsEntete();
  // Covers every question in the file's header, not just those GetNbQuestions counts, because a
  // false answer may be borrowed from any of them.
  std::vector<std::vector<int>> total(size_t(std::max(0, nqFichier)) + 1);
  for (int i = 1; i <= nqFichier; ++i) {
    total[size_t(i)].assign(size_t(c->GetNbReponses(i)) + 1, 0);
    for (int r = 1; r <= c->GetNbReponses(i); ++r)
      for (int k = 1; k <= c->GetNbLocutionsReponse(i, r); ++k)
        total[size_t(i)][size_t(r)] += lignes(c->GetTexteLocutionReponse(i, r, k));
  }
  auto lignesDe = [&](int q, int r) {
    return q >= 1 && size_t(q) < total.size() && r >= 1 && size_t(r) < total[size_t(q)].size() ? total[size_t(q)][size_t(r)] : 0;
  };
  for (int i = 1; i <= c->GetNbQuestions(); ++i) {
    if (c->GetNbReponses(i) == 0) continue;
    lq = std::max(lq, lignes(c->GetTexteQuestion(i)));
    // In a record, v[1] to v[6] hold the right replies and v[7] to v[12] the false ones, each run
    // ending early at a 0. The question a false reply comes from stands 6 places after it.
    const CCompreInfo e = size_t(i) < m_enregistrements.size() ? m_enregistrements[size_t(i)] : CCompreInfo{};
    int B = 0;
    for (int j = 1; j <= 6 && e.v[j] != 0; ++j) {
      B = std::max(B, lignesDe(i, e.v[j]));
      lm = std::max(lm, lignes(c->GetTexteMessage(i, e.v[j])));
    }
    std::vector<int> faux;
    for (int j = 0; j < 6 && e.v[7 + j] != 0; ++j) faux.push_back(lignesDe(e.v[13 + j], e.v[7 + j]));
    std::sort(faux.begin(), faux.end());
    // Takes the worst draw: the tallest right reply with the m_nFaux tallest false ones. If the
    // right one has 3 lines and the false ones 1, 2 and 4, two false proposals give 3 + 4 + 2 = 9.
    for (int j = 0; j < m_nFaux && j < int(faux.size()); ++j) B += faux[faux.size() - 1 - size_t(j)];
    lr = std::max(lr, B);
  }
}

void CDialogueCompre::CreerContextes() {
  if (!m_bLocution) return;
  CourseIndex* c = Cours();
  ViderLocutions();
  m_fenetresCompre.clear();
  if (!c || !m_pPolice) return;
  std::vector<size_t> proposition;
  for (size_t p = 0; p < m_propositions.size(); ++p) {
    int qq = 0, rr = 0;
    if (!Position(m_propositions[p], qq, rr)) continue;
    for (int k = 1; k <= c->GetNbLocutionsReponse(qq, rr); ++k) {
      // Ends this proposal's locutions but still tries the next proposal. The lists below grow
      // only after a window was added, which keeps them in step by index.
      if (!AjouterLocution(c->GetTexteLocutionReponse(qq, rr, k))) break;
      proposition.push_back(p);
      m_places.push_back({rr, k});
      m_fenetresCompre.push_back({qq, rr, k, c->GetIndexLocution(qq, rr, k)});
    }
  }
  EmpilerLocutions(
      m_nFaux, [&](size_t j) { return proposition[j] != proposition[j - 1]; },
      [&](size_t j, CFenTexte* f) {
        const Fenetre& w = m_fenetresCompre[j];
        CContexte place(w.question);
        place.SetType(CContexte::typeLocution);
        // The context wants the locution's rank from the first one of its question: if that one
        // has index 40, index 43 becomes 4.
        place.SetLocution(w.index - c->GetIndexLocution(w.question, 1, 1) + 1);
        f->SetTexte(c->GetTexteLocutionReponse(w.question, w.reponse, w.locution), m_pPolice.get(),
                    int(place.GetMot32()), false, nullptr, true);
      });
}

void CDialogueCompre::PlacerReponses() {
  if (!m_bLocution) return;
  for (size_t j = 0; j < m_locutions.size() && j < m_fenetresCompre.size(); ++j) {
    const Fenetre& w = m_fenetresCompre[j];
    gfx::Color texte = dialogue::kNoir, fond = dialogue::kSansCouleur;
    if (m_nReponse != 0) {
      if (w.question == m_nQuestion && w.reponse == m_nReponse) {
        // With m_nPas at 3, locution 3 of the chosen reply is black, 2 is magenta on green, 1 is
        // plain magenta, and 4 is left as it was.
        if (w.locution == m_nPas) {
          texte = dialogue::kNoir;
        } else if (w.locution == m_nPas - 1) {
          texte = dialogue::kMagenta;
          fond = dialogue::kVert;
        } else if (w.locution < m_nPas - 1) {
          texte = dialogue::kMagenta;
        } else {
          continue;  // a later step keeps its colours
        }
      } else {
        texte = dialogue::kGris;
      }
    } else if (w.index == m_nMarquee && m_nMarquee != 0) {
      texte = kRouge;
    } else {
      texte = w.locution == 1 ? dialogue::kNoir : dialogue::kGris;
    }
    m_locutions[j]->SetCouleurs(texte, fond);
  }
}

void CDialogueCompre::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  // A proposal can be clicked as soon as it shows: while the question still plays, the click marks
  // it (its colours show it at once) and is taken when the question ends.
  const bool attente = m_nActivite == kEcoute;
  const bool pendantQuestion = (m_nActivite == kSonQuestion || m_nActivite == kVideo) && !m_bRevue &&
                               m_nPause == kEnMarche && m_nReponse == 0;
  if (IsClics() && (attente || pendantQuestion)) {
    for (size_t j = 0; j < m_locutions.size() && j < m_fenetresCompre.size(); ++j) {
      if (!m_locutions[j]->GetRectInParent().Contains(p)) continue;
      const Fenetre& w = m_fenetresCompre[j];
      const bool juste = w.question == m_nQuestion && w.locution == m_nPas;
      // Once a reply is under way, just its current step can be clicked. Before that, a false
      // proposal counts through its first locution alone.
      if (!juste && (m_nReponse != 0 || w.locution != 1)) return;
      if (juste) {
        m_nReponse = w.reponse;
        m_nMarquee = 0;
      } else {
        m_nMarquee = int16_t(w.index);
      }
      if (!attente) {
        // The choice is already stored in m_nReponse or m_nMarquee; TraiterClicEnAttente acts on
        // it later.
        m_bClicEnAttente = true;
        PlacerReponses();
        Repeindre();
      } else if (juste) {
        TraiterReponse();
      } else {
        // The failed attempt is recorded and turns red; the false answer is heard.
        TraiterReponse();
        JouerLocution(w.index);
      }
      return;
    }
  }
  CVueAvecReco::OnLButtonDown(flags, p);
}

void CDialogueCompre::TraiterClicEnAttente() {
  if (m_nReponse != 0) {
    TraiterReponse();
  } else if (m_nMarquee != 0) {
    // Copied first because treating the answer may reset m_nMarquee, and the false answer must
    // still be heard afterwards.
    const int locution = m_nMarquee;
    TraiterReponse();
    JouerLocution(locution);
  }
}

int CDialogueCompre::GetLocutionFenetre(size_t j) const {
  return j < m_fenetresCompre.size() ? m_fenetresCompre[j].index : 0;
}

std::string CDialogueCompre::GetTraductionFenetre(CourseIndex& traduction, size_t j) const {
  if (j >= m_fenetresCompre.size()) return {};
  const Fenetre& w = m_fenetresCompre[j];
  // Uses the same three numbers in the translated course, so both courses must be numbered alike.
  return traduction.GetTexteLocutionReponse(w.question, w.reponse, w.locution);
}
