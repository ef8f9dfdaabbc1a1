/*
 * Keeps a result per item and the time spent, fed by events and read back as counts and scores. A
 * start event sets the mode and the start time, the item events that follow update the entry under
 * their number in both the course and the today set, and the matching end event adds the elapsed
 * time and leaves the mode. Results that arrive outside a mode are ignored. The totals behind
 * statistics and scores are not stored here but asked of g_partenaires at each call.
 */
#include "tracking/results/SuiviResultats.h"

#include <algorithm>

#include "platform/base/Clock.h"

namespace {

IPartenairesSuivi* g_partenaires = nullptr;

// Time spent is the time elapsed, not a difference of wall-clock dates: a change to or from summer
// time, or the clock set during an activity, would add or take off an hour.
COleDateTimeSpan Depuis(const std::optional<int64_t>& debutMs) {
  return debutMs ? COleDateTimeSpan::FromMs(base::clock().NowMs() - *debutMs) : COleDateTimeSpan();
}

void Ajouter(COleDateTimeSpan& temps, const COleDateTimeSpan& duree) { temps.m_span += duree.m_span; }

// Takes a pointer to member so that one null check serves each count; the 0 it gives without a
// partner makes Score return 0.
int Nombre(int (IPartenairesSuivi::*f)()) { return g_partenaires ? (g_partenaires->*f)() : 0; }

// sum / (count x top) x weight, truncated toward zero; 0 for a course without items.
template <class Set, class Meilleur>
int32_t Score(const Set& set, int nombre, int sommet, float poids, Meilleur meilleur) {
  if (nombre <= 0) return 0;
  float somme = 0;
  for (const auto& [n, e] : set.entrees) somme += float(meilleur(e));
  // The divisor counts the whole course, so items not yet met pull the score down: 10 questions,
  // percentages adding up to 455 and a weight of 144 give 455 / 1000 x 144 = 65.52, hence 65.
  return int32_t(double(somme) / (double(nombre) * sommet) * double(poids));
}

}  // namespace

void SetPartenairesSuivi(IPartenairesSuivi* p) { g_partenaires = p; }
IPartenairesSuivi* GetPartenairesSuivi() { return g_partenaires; }

// --- dialogue

void CSuiviDialogue::Vider() {
  for (auto* sets : {&m_cours, &m_jour})
    for (auto& s : *sets) s.Vider();
  // The start time is left as it is: with the mode at aucun, no end event uses it.
  m_nMode = aucun;
  m_nQuestion = -1;
}

void CSuiviDialogue::TraiterEvenement(Evt::Base& ev) {
  if (dynamic_cast<Evt::DebutDialogueComprehension*>(&ev)) {
    m_nMode = comprehension;
    m_debut = base::clock().NowMs();
  } else if (dynamic_cast<Evt::DebutDialogue*>(&ev)) {
    m_nMode = dialogue;
    m_debut = base::clock().NowMs();
  } else if (auto* q = dynamic_cast<Evt::QuestionDialogue*>(&ev)) {
    // Remembered for the answer event, which is credited to the question last asked.
    m_nQuestion = q->question.Get();
    m_nPosition = q->position.Get();
    if (g_partenaires) {
      g_partenaires->AjouterQuestion(m_nQuestion);
      for (const auto& reponse : q->locutions.Get())
        for (uint16_t l : reponse) g_partenaires->AjouterLocution(l);
    }
    // Asked again: a question locked by a wrong answer may be answered anew.
    if (m_nMode == comprehension) {
      // Only the course entry is unlocked, as it alone is tested when an answer comes; the today
      // entry keeps its state until that answer writes both.
      auto it = m_cours[0].entrees.find(uint16_t(m_nQuestion));
      if (it != m_cours[0].entrees.end() && it->second.etat == 1) it->second.etat = 0;
    }
  } else if (auto* r = dynamic_cast<Evt::ReponseDialogue*>(&ev)) {
    const uint16_t q = uint16_t(m_nQuestion);
    const uint8_t score = r->pourcent.Get();
    if (m_nMode == dialogue) {
      // Indexing creates a missing entry, so a question answered with 0 percent still counts as
      // met in GetStatistiques.
      for (auto* e : {&m_cours[1].entrees[q], &m_jour[1].entrees[q]}) e->meilleur = std::max(e->meilleur, score);
    } else if (m_nMode == comprehension) {
      EntreeDialogue& cours = m_cours[0].entrees[q];
      EntreeDialogue& jour = m_jour[0].entrees[q];
      // State 1 is a wrong answer, 2 a right one. Only 1 blocks, so a question answered right can
      // be answered again, and a wrong answer then takes it back to 1.
      if (cours.etat == 1) return;
      // The reply is numbered from 1 and the position from 0: position 2 is matched by reply 3.
      if (int(r->reponse.Get()) == m_nPosition + 1) {
        for (auto* e : {&cours, &jour}) {
          e->meilleur = std::max(e->meilleur, score);
          e->etat = 2;
        }
      } else {
        for (auto* e : {&cours, &jour}) {
          // A wrong answer wipes the earlier best, so 80 percent falls to 0 instead of being kept
          // as in the spoken dialogue.
          e->meilleur = 0;
          e->etat = 1;
        }
      }
    }
  } else if (dynamic_cast<Evt::FinDialogue*>(&ev)) {
    if (m_nMode == dialogue) {
      const COleDateTimeSpan d = Depuis(m_debut);
      Ajouter(m_cours[1].temps, d);
      Ajouter(m_jour[1].temps, d);
    }
    // Cleared even when another mode was running; in that case no time is added.
    m_nMode = aucun;
  } else if (dynamic_cast<Evt::FinDialogueComprehension*>(&ev)) {
    if (m_nMode == comprehension) {
      const COleDateTimeSpan d = Depuis(m_debut);
      Ajouter(m_cours[0].temps, d);
      Ajouter(m_jour[0].temps, d);
    }
    m_nMode = aucun;
  }
}

void CSuiviDialogue::Ecrire(archive::Stream& fichier, bool aujourdhui) const {
  Suivi::EcrireDialogue(fichier, Nombre(&IPartenairesSuivi::GetNbQuestions), aujourdhui ? m_jour : m_cours);
}

void CSuiviDialogue::Lire(archive::Stream& fichier, bool aujourdhui) {
  Suivi::LireDialogue(fichier, aujourdhui ? m_jour : m_cours);
}

void CSuiviDialogue::GetStatistiques(int genre, int& bas, int& milieu, int& total) const {
  bas = milieu = total = 0;
  if (genre != comprehension && genre != dialogue) return;
  const auto& set = m_cours[size_t(genre - 1)];
  // The two kinds differ: a right answer counts in comprehension even at 0 percent, while the
  // spoken dialogue needs a score above 0.
  for (const auto& [q, e] : set.entrees)
    if (genre == comprehension ? e.etat == 2 : e.meilleur > 0) ++bas;
  milieu = int(set.entrees.size());
  total = Nombre(&IPartenairesSuivi::GetNbQuestions);
}

int32_t CSuiviDialogue::GetScore(int genre) const {
  if (genre != comprehension && genre != dialogue) return 0;
  const float poids = genre == comprehension ? Poids::kComprehension : Poids::kDialogue;
  return Score(m_cours[size_t(genre - 1)], Nombre(&IPartenairesSuivi::GetNbQuestions), 100, poids,
               [](const EntreeDialogue& e) { return e.meilleur; });
}

// --- pronunciation

void CSuiviPrononciation::Vider() {
  for (auto* sets : {&m_cours, &m_jour})
    for (auto& s : *sets) s.Vider();
  m_nMode = aucun;
}

void CSuiviPrononciation::TraiterEvenement(Evt::Base& ev) {
  if (dynamic_cast<Evt::DebutPrononcMots*>(&ev)) {
    m_nMode = mots;
    m_debut = base::clock().NowMs();
  } else if (dynamic_cast<Evt::DebutPrononcPhrases*>(&ev)) {
    m_nMode = phrases;
    m_debut = base::clock().NowMs();
  } else if (auto* p = dynamic_cast<Evt::Prononc*>(&ev)) {
    // Also protects the index below: with the mode at aucun, m_nMode - 1 would turn into a huge
    // size_t.
    if (m_nMode != mots && m_nMode != phrases) return;
    const uint16_t n = p->element.Get();
    const size_t i = size_t(m_nMode - 1);
    for (auto* b : {&m_cours[i].entrees[n], &m_jour[i].entrees[n]}) *b = std::max(*b, p->score.Get());
    if (g_partenaires) {
      if (m_nMode == phrases) g_partenaires->AjouterLocution(n);
      else g_partenaires->AjouterMotGlossaire(n);
    }
  } else if (dynamic_cast<Evt::FinPrononcMots*>(&ev) || dynamic_cast<Evt::FinPrononcPhrases*>(&ev)) {
    // Both end events share this branch; the second cast tells which kind ended, and only the kind
    // in progress gets the time.
    const int mode = dynamic_cast<Evt::FinPrononcMots*>(&ev) ? mots : phrases;
    if (m_nMode == mode) {
      const COleDateTimeSpan d = Depuis(m_debut);
      Ajouter(m_cours[size_t(mode - 1)].temps, d);
      Ajouter(m_jour[size_t(mode - 1)].temps, d);
    }
    m_nMode = aucun;
  }
}

void CSuiviPrononciation::Ecrire(archive::Stream& fichier, bool aujourdhui) const {
  Suivi::EcrirePrononciation(fichier, Nombre(&IPartenairesSuivi::GetNbMotsGlossaire),
                             Nombre(&IPartenairesSuivi::GetNbLocutions), aujourdhui ? m_jour : m_cours);
}

void CSuiviPrononciation::Lire(archive::Stream& fichier, bool aujourdhui) {
  Suivi::LirePrononciation(fichier, aujourdhui ? m_jour : m_cours);
}

void CSuiviPrononciation::GetStatistiques(int genre, int& bas, int& milieu, int& total) const {
  bas = milieu = total = 0;
  if (genre != mots && genre != phrases) return;
  const auto& set = m_cours[size_t(genre - 1)];
  for (const auto& [n, b] : set.entrees)
    if (b > 0) ++bas;
  milieu = int(set.entrees.size());
  total = Nombre(genre == mots ? &IPartenairesSuivi::GetNbMotsGlossaire : &IPartenairesSuivi::GetNbLocutions);
}

int32_t CSuiviPrononciation::GetScore(int genre) const {
  if (genre != mots && genre != phrases) return 0;
  auto meilleur = [](uint8_t b) { return b; };
  const int nbPhrases = Nombre(&IPartenairesSuivi::GetNbLocutions);
  if (genre == mots) {
    // Without glossary words the words are scored like sentences.
    const int nbMots = Nombre(&IPartenairesSuivi::GetNbMotsGlossaire);
    if (nbMots > 0) return Score(m_cours[0], nbMots, 7, Poids::kMots, meilleur);
    return Score(m_cours[0], nbPhrases, 7, Poids::kPhrases, meilleur);
  }
  // The bests are measured against a top of 7: 20 sentences whose bests add up to 70 give 70 / 140
  // x 135 = 67.5, hence 67.
  return Score(m_cours[1], nbPhrases, 7, Poids::kPhrases, meilleur);
}

// --- video

void SuiviVideo::TraiterEvenement(Evt::Base& ev) {
  if (dynamic_cast<Evt::DebutVideoEx*>(&ev)) {
    m_bDansExercice = 1;
    m_debut = base::clock().NowMs();
  } else if (dynamic_cast<Evt::FinVideoEx*>(&ev)) {
    // Counted from the last start, even when no start came since the last end; before any start
    // there is nothing to count (the start time would be the calendar's origin).
    m_bDansExercice = 0;
    if (g_partenaires && m_debut) g_partenaires->AjouterTempsVideo(Depuis(m_debut));
  } else if (auto* q = dynamic_cast<Evt::QuestionVideo*>(&ev)) {
    if (g_partenaires) g_partenaires->AjouterQuestionVideo(q->question.Get(), q->m_pEcran);
  }
}
