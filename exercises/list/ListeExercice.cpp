/*
 * Builds both result sets of a course from its index and type files, then answers counts and
 * scores from them. Charger empties the object, stores the folder, builds the sets and last links
 * dialogue questions to exercises, since each link is checked against the exercise counts just
 * built. Both sets share the recognition flags and the list of unreadable exercises. Lookups go
 * through Type, which gives null for an unknown type or while no course is loaded. Types count
 * from 1 and their vector entries from 0.
 */
#include "exercises/list/ListeExercice.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "coursedata/enf/ENFReader.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "platform/base/Random.h"
#include "platform/base/Seed.h"
#include "platform/base/Text.h"
#include "tracking/events/Evenements.h"

// Row t - 1 belongs to type t. GetScore takes nbMeilleurs from here and CalculerScore takes
// poidsScore.
const TypeScore TypeScoreTable[11] = {
    {1, 1.0f, 1.0f, 1.0f, 1.0f, 5}, {2, 1.0f, 1.0f, 1.0f, 1.0f, 5},  {1, 1.0f, 1.0f, 1.0f, 1.0f, 5},
    {1, 1.0f, 1.0f, 1.0f, 1.0f, 5}, {1, 1.0f, 1.0f, 1.0f, 1.0f, 5},  {1, 1.0f, 1.0f, 1.0f, 1.0f, 5},
    {2, 1.0f, 1.0f, 1.0f, 1.0f, 5}, {1, 1.0f, 1.0f, 1.0f, 1.0f, 5},  {3, 1.0f, 1.0f, 1.0f, 1.0f, 5},
    {1, 1.0f, 1.0f, 1.0f, 1.0f, 5}, {10, 1.0f, 1.0f, 1.0f, 1.0f, 5},
};

namespace {

// The format must hold exactly one int conversion; snprintf cuts a result longer than 31
// characters.
std::string Format(const char* fmt, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, n);
  return buf;
}

std::string Section(int type) { return Format("Type%d", type); }

}  // namespace

// Looks at the current state of each part, not the best one. An exercise without parts gives 0,
// which EstReussi then accepts as succeeded.
int ResultatExercice::CompterEtat(int etat) const {
  return int(std::count_if(parties.begin(), parties.end(), [&](const EtatPartie& p) { return p.etat == etat; }));
}

bool ResultatExercice::ContientQuestion(int q) const {
  return std::find(questions.begin(), questions.end(), q) != questions.end();
}

// Exercises never done count as 0 in the mean: with six exercises, one at 100 and a limit of 5,
// the result is 100 / 5 = 20. With only two exercises, at 80 and 60, the limit drops to 2 and the
// result is 70. That cap also keeps partial_sort within the vector.
float ResultatsType::GetScore(int type) const {
  size_t n = size_t(TypeScoreTable[std::clamp(type, 1, 11) - 1].nbMeilleurs);
  if (n == 0 || n > exercices.size()) n = exercices.size();
  if (n == 0) return 0;
  std::vector<float> best;
  for (auto& e : exercices) best.push_back(e.meilleurScore);
  std::partial_sort(best.begin(), best.begin() + long(n), best.end(), std::greater<float>());
  float sum = 0;
  for (size_t i = 0; i < n; ++i) sum += best[i];
  return sum / float(n);
}

CListeExercice::CListeExercice() { Vider(); }

void CListeExercice::Vider() {
  m_strDossier.clear();
  // A course without exercises must not inherit the previous course's flag.
  m_bAExercices = false;
  m_illisibles.clear();
  for (auto& s : m_resultats) s.clear();
  for (int s = 0; s < 2; ++s) {
    ZeroVideo(s);
    m_nQuestionsVideo[size_t(s)] = 0;
  }
}

// Leaves the question count alone, because the callers want different values: Vider sets 0,
// Reinitialiser the course's current number.
void CListeExercice::ZeroVideo(int s) {
  m_nJustesVideo[size_t(s)] = 0;
  m_nRepondusVideo[size_t(s)] = 0;
  m_tempsVideo[size_t(s)] = COleDateTimeSpan();
}

bool CListeExercice::Charger(const std::string& cheminIni) {
  Vider();
  // Cuts the 12 characters of "EXERCICE.INI" and keeps the separator before it, as
  // GetFichierExercice appends the file name directly. This must precede ChargerListes, which
  // opens the type files through that folder.
  m_strDossier = cheminIni.size() >= 12 ? cheminIni.substr(0, cheminIni.size() - 12) : std::string();
  try {
    ChargerListes(cheminIni);
    ChargerQuestions(cheminIni);
  } catch (const base::FileException&) {
    return false;
  }
  return true;
}

void CListeExercice::ConstruireSet(std::vector<ResultatsType>& set, const base::IniFile& ini) {
  set.resize(kNbTypes);
  for (int t = 1; t <= kNbTypes; ++t) m_bReco[size_t(t - 1)] = EstReconnaissable(t);
  for (int t = 1; t <= kNbTypes; ++t) {
    // Types skipped here keep an entry with no exercises at all, unlike the placeholder below.
    if (!EstActif(t) && t != 10) continue;
    ResultatsType& rt = set[size_t(t - 1)];
    bool& reco = m_bReco[size_t(t - 1)];
    int nb = std::min(ini.GetInt(Section(t), "Nb", 0), kNbExercicesMax);
    if (nb < 1) {
      // The placeholder is one exercise whose default part is removed, so it adds nothing to part
      // counts, and ChoisirExercice can tell it from a real exercise.
      rt.exercices.assign(1, ResultatExercice{});
      rt.exercices[0].parties.clear();
      rt.courant = 0;
      reco = false;
      continue;
    }
    m_bAExercices = true;
    rt.exercices.assign(size_t(nb), ResultatExercice{});
    std::unique_ptr<CENFReader> lecteur;
    try {
      lecteur = std::make_unique<CENFReader>(GetFichierExercice(t));
    } catch (const base::FileException&) {
      // No file: no recognition data, and no parts for type 5.
    }
    bool uneReco = false;
    for (int i = 0; i < nb; ++i) {
      ResultatExercice& e = rt.exercices[size_t(i)];
      // A null reader makes this false, so the exercise has no recognition data and, for type 5,
      // no parts.
      bool trouve = lecteur && lecteur->ChercherSectionNumeroEtSousSection(i + 1, Section(t), true);
      e.reco = trouve && base::AtoL(lecteur->LireValeur("RECO", true)) != 0;
      uneReco = uneReco || e.reco;
      // Parts are counted up to the first empty one: PART1, PART2 and PART4 give 2. Other types
      // keep the single default part.
      if (t == 5) {
        size_t n = 0;
        while (trouve && !lecteur->LireValeur(Format("PART%d", int(n + 1)), true).empty()) ++n;
        e.parties.resize(n);
      }
    }
    // Without this, Qualifie would reject every exercise of the type while voice answering is on.
    if (!uneReco) reco = false;
    rt.courant = Tirer(t, rt, reco);
  }
}

// The current exercise drawn at random; with recognition, up to 1001 draws stopping at the first
// exercise with recognition data (the last draw stands otherwise). A draw that cannot be read
// gives way to the next readable exercise.
int CListeExercice::Tirer(int type, const ResultatsType& rt, bool reco) const {
  int n = int(rt.exercices.size());
  if (n == 0) return 0;
  int i = base::Rand() % n;
  for (int k = 1; reco && k < 1001 && !rt.exercices[size_t(i)].reco; ++k) i = base::Rand() % n;
  // Numbers are 1-based, hence the + 1. With n = 4 and i = 3, exercises 4, 1, 2 and 3 are tried in
  // that order; if none can be read, the draw stands.
  for (int s = 0; s < n; ++s)
    if (!EstIllisible(type, (i + s) % n + 1)) return (i + s) % n;
  return i;
}

void CListeExercice::MarquerIllisible(int type, int numero) {
  if (type >= 1 && type <= kNbTypes && numero >= 0) m_illisibles.insert({type, numero});
}

bool CListeExercice::EstIllisible(int type, int numero) const {
  return m_illisibles.count({type, 0}) > 0 || m_illisibles.count({type, numero}) > 0;
}

void CListeExercice::ChargerListes(const std::string& cheminIni) {
  // Seeds once, before both sets, as ConstruireSet draws a current exercise for each type it
  // fills; the two sets may therefore start at different ones.
  base::Srand(base::SeedNow());
  // A missing index gives no exercises: every enabled type gets its placeholder.
  base::IniFile ini = base::IniFile::Load(base::ResolvePath(cheminIni));
  ConstruireSet(m_resultats[1], ini);
  ConstruireSet(m_resultats[0], ini);
}

// Only set 0 receives the links; the question lists of set 1 stay empty.
void CListeExercice::ChargerQuestions(const std::string& cheminIni) {
  base::IniFile ini = base::IniFile::Load(base::ResolvePath(cheminIni));
  auto& set0 = m_resultats[0];
  for (int k = 1; k <= kNbQuestions; ++k) {
    for (int t = 1; t <= kNbTypes && size_t(t) <= set0.size(); ++t) {
      auto& ex = set0[size_t(t - 1)].exercices;
      std::string v = ini.GetString(Section(t), Format("Q%d", k)).substr(0, kLongueurListe);
      long n = 0;
      // The terminating zero ends the last number too.
      for (size_t i = 0; i <= v.size(); ++i) {
        char c = i < v.size() ? v[i] : '\0';
        if (c >= '0' && c <= '9') {
          // The cap keeps a long run of digits from overflowing, and is still far above any
          // exercise count, so such a number is dropped below.
          n = std::min(n * 10 + (c - '0'), 1000000L);
          continue;
        }
        if (n >= 1 && size_t(n) <= ex.size()) ex[size_t(n - 1)].questions.push_back(k);
        n = 0;
        // Any non-digit closes a number, but a comma also ends the list: "3 12,7" links exercises
        // 3 and 12 and leaves out 7.
        if (c == ',') break;
      }
    }
  }
}

const ResultatsType* CListeExercice::Type(int set, int type) const {
  const auto& s = m_resultats[size_t(set & 1)];
  if (type < 1 || size_t(type) > s.size()) return nullptr;
  return &s[size_t(type - 1)];
}

ResultatExercice* CListeExercice::GetResult(int set, int type, int numero) {
  auto* rt = const_cast<ResultatsType*>(Type(set, type));
  if (!rt || numero < 1 || size_t(numero) > rt->exercices.size()) return nullptr;
  return &rt->exercices[size_t(numero - 1)];
}

// A valeur of 0 counts all parts; otherwise those whose state equals it, in the current column
// (colonne 0) or the best one. Part states 6, 5, 6 with valeur 6 add 2.
int CListeExercice::CompterResultats(int valeur, int type, const CContexte* place, bool recoSeulement,
                                     int colonne) const {
  auto compte = [&](const ResultatExercice& e) {
    if (valeur == 0) return int(e.parties.size());
    int n = 0;
    for (auto& p : e.parties) n += (colonne == 0 ? p.etat : p.meilleur) == valeur;
    return n;
  };
  const auto& set0 = m_resultats[0];
  int total = 0;
  // Returns before the place and recognition filters, which apply only to a single type.
  if (type == 0) {
    for (auto& rt : set0)
      for (auto& e : rt.exercices) total += compte(e);
    return total;
  }
  const ResultatsType* rt = Type(0, type);
  if (!rt || (!EstActif(type) && type != 10)) return 0;
  bool reco = recoSeulement && GetReco(type);
  int q = 0;
  if (place) {
    if (!place->IsQuestion() && !place->IsQuestionGenerale()) return 0;
    q = place->GetQuestion();
  }
  for (auto& e : rt->exercices) {
    if (reco && !e.reco) continue;
    if (place && !e.ContientQuestion(q)) continue;
    total += compte(e);
  }
  return total;
}

// Takes a 0-based index, unlike GetResult; both outputs are 0 when it is out of range.
void CListeExercice::CompterEtatsExercice(int type, int index, int& reussis, int& solutions) const {
  reussis = solutions = 0;
  const ResultatsType* rt = Type(0, type);
  if (!rt || index < 0 || size_t(index) >= rt->exercices.size()) return;
  reussis = rt->exercices[size_t(index)].CompterEtat(esReussi);
  solutions = rt->exercices[size_t(index)].CompterEtat(esSolution);
}

// Appends without clearing the vector. One byte is enough because ConstruireSet caps a type at 255
// exercises.
void CListeExercice::ChercherExercices(int question, int type, std::vector<uint8_t>& numeros) const {
  const ResultatsType* rt = Type(0, type);
  if (!rt) return;
  for (size_t i = 0; i < rt->exercices.size(); ++i)
    if (rt->exercices[i].ContientQuestion(question)) numeros.push_back(uint8_t(i + 1));
}

// Parts are reset in place, so their number, the question links and the recognition marks survive.
// Type 10 is not enabled and is left as it is.
void CListeExercice::ReinitialiserSet(int set) {
  auto& s = m_resultats[size_t(set & 1)];
  for (int t = 1; t <= kNbTypes && size_t(t) <= s.size(); ++t) {
    if (!EstActif(t)) continue;
    ResultatsType& rt = s[size_t(t - 1)];
    rt.courant = 0;
    rt.temps = COleDateTimeSpan();
    for (auto& e : rt.exercices) {
      e.dernierScore = e.meilleurScore = 0;
      for (auto& p : e.parties) p = EtatPartie{};
    }
  }
}

void CListeExercice::Reinitialiser() {
  ReinitialiserSet(0);
  int n = QuestionsVideo();
  for (int s = 0; s < 2; ++s) {
    ZeroVideo(s);
    m_nQuestionsVideo[size_t(s)] = n;
  }
}

// Type scores of 1.0 and 1.0 give 2 x 33.75 = 67.5; 3 right out of 4 video questions add 54, and
// 121.5 is cut to 121. The video share is skipped when there are no questions, which avoids a
// division by zero.
int CListeExercice::CalculerScore() const {
  float somme = 0;
  for (int t = 1; t <= kNbTypes; ++t)
    if (const ResultatsType* rt = Type(0, t); rt && EstActif(t)) somme += rt->GetScore(t) * TypeScoreTable[t - 1].poidsScore;
  double score = double(kPointsType) * somme;
  if (m_nQuestionsVideo[0] > 0) score += double(kPointsVideo) * m_nJustesVideo[0] / m_nQuestionsVideo[0];
  // Scores and video counts of a damaged stream can go past what an int holds.
  return int(std::clamp(score, double(INT_MIN), double(INT_MAX)));
}

void CListeExercice::SetQuestionsVideo(int n) { m_nQuestionsVideo = {n, n}; }

void CListeExercice::SetResultatsVideo(int justes, int repondues) {
  m_nJustesVideo = {justes, justes};
  m_nRepondusVideo = {repondues, repondues};
}

void CListeExercice::AjouterResultatsVideo(int justes, int repondues) {
  for (size_t s = 0; s < 2; ++s) {
    m_nJustesVideo[s] += justes;
    m_nRepondusVideo[s] += repondues;
  }
}

// The question total comes from the installed counter at each call, while CalculerScore divides by
// the stored number.
void CListeExercice::GetResultatsVideo(int& justes, int& repondues, int& questions) const {
  justes = m_nJustesVideo[0];
  repondues = m_nRepondusVideo[0];
  questions = QuestionsVideo();
}

void CListeExercice::AjouterTempsVideo(const COleDateTimeSpan& d) {
  for (auto& t : m_tempsVideo) t.m_span += d.m_span;
}

// An event for which Noter returns nothing changes no time; otherwise the duration is added to the
// type in both sets.
void CListeExercice::NoterTempsExercice(const Evt::Base& ev) {
  auto d = m_temps.Noter(ev);
  if (!d) return;
  for (int s = 0; s < 2; ++s)
    if (auto* rt = const_cast<ResultatsType*>(Type(s, d->type))) rt->AjouterTemps(d->duree);
}
