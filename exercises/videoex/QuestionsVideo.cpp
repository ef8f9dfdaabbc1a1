/*
 * Reads questions from a section file, shuffles and scores their answers, and lays out and totals
 * the results. LireQuestion stores the right answers first, and Evaluer relies on that numbering
 * to tell right from wrong. Calculer uses the score Evaluer last stored, so Evaluer has to run
 * after the ticks change.
 */
#include "exercises/videoex/QuestionsVideo.h"

#include <algorithm>
#include <cstdlib>

#include "coursedata/enf/ENFReader.h"
#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/base/Random.h"

bool SVideoEx::Evaluer() {
  score = 0;
  bool coche = false;
  for (int i = 0; i < NbReponses() && i < kMaxReponses; ++i) {
    const int32_t e = etats[size_t(i)];
    if (e >= 0) continue;
    coche = true;
    // With justes 2, ticking answers 1, 2 and 5 gives 1 + 1 - 1 = 1, so IsJuste needs every right
    // answer and no wrong one.
    score += uint32_t(-e) <= justes ? 1 : -1;
  }
  return coche;
}

bool SVideoEx::ACoche() const {
  return std::any_of(etats.begin(), etats.end(), [](int32_t e) { return e < 0; });
}

// Draws again whenever a number is already placed, so each answer appears once. With no answers
// the loop never runs and the modulo by zero is never reached.
void SVideoEx::Melanger() {
  etats.fill(0);
  const int m = std::min(NbReponses(), kMaxReponses);
  for (int rempli = 0; rempli < m;) {
    const int32_t r = int32_t(base::Rand() % m) + 1;
    if (std::find(etats.begin(), etats.begin() + rempli, r) != etats.begin() + rempli) continue;
    etats[size_t(rempli++)] = r;
  }
}

void SVideoEx::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar << justes << uint32_t(score) << echecs << uint32_t(solution ? 1 : 0) << uint32_t(repondue ? 1 : 0) << texte;
    ar << uint32_t(reponses.size());
    for (const std::string& r : reponses) ar << r;
    for (int32_t e : etats) ar << e;
    return;
  }
  uint32_t s = 0, sol = 0, rep = 0, nb = 0;
  ar >> justes >> s >> echecs >> sol >> rep >> texte >> nb;
  // A damaged history must not give more answers than there are buttons.
  if (nb > uint32_t(kMaxReponses) || justes > nb)
    archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
  score = int32_t(s);
  solution = sol != 0;
  repondue = rep != 0;
  reponses.assign(nb, {});
  for (std::string& r : reponses) ar >> r;
  for (int32_t& e : etats) {
    ar >> e;
    // An entry outside the answer range becomes 0, a button without an answer, so it cannot index
    // past the answers.
    if (e < -int32_t(nb) || e > int32_t(nb)) e = 0;
  }
}

namespace videoex {

uint32_t LireQuestion(const std::string& fichier, int n, SVideoEx& q) {
  q = SVideoEx{};
  try {
    CENFReader r(fichier);
    if (!r.ChercherSectionNumeroEtSousSection(n, "Type8", true)) return 0;
    q.texte = r.LireValeur("TEXT", true);
    if (q.texte.empty()) return 0;
    // Six right answers leave room for two wrong ones; a single right answer leaves room for all
    // seven.
    for (int k = 1; k <= SVideoEx::kMaxBonnes && q.NbReponses() < SVideoEx::kMaxReponses; ++k) {
      std::string v = r.LireValeur("GOOD" + std::to_string(k), true);
      if (v.empty()) break;
      q.reponses.push_back(std::move(v));
    }
    q.justes = uint32_t(q.reponses.size());
    // Answers past the eighth have no button: they are left out.
    for (int k = 1; k <= SVideoEx::kMaxMauvaises && q.NbReponses() < SVideoEx::kMaxReponses; ++k) {
      std::string v = r.LireValeur("BAD" + std::to_string(k), true);
      if (v.empty()) break;
      q.reponses.push_back(std::move(v));
    }
  } catch (const base::FileException&) {
    q = SVideoEx{};
    return 0;
  }
  return q.justes;
}

uint32_t LimiteTemps(int questions, bool actif, int timing) {
  if (!actif || questions <= 0) return 0;
  // Ten questions at a timing of 30 are held to 20 seconds each, giving 200000 ms.
  return uint32_t(questions) * uint32_t(std::clamp(timing, 2, 20)) * 1000u;
}

std::vector<int> Colonnes(int n) {
  if (n <= 9) return {n};
  if (n <= 20) return {n - n / 2, n / 2};
  int c = n / 3;
  // The remainder goes to the first columns: 23 gives 7, then 9, hence 9, 9 and 5.
  if (n - 2 * c > c) c = n - 2 * c;
  return {c, c, n - 2 * c};
}

int LongueurMax(int colonnes) { return colonnes >= 3 ? 30 : colonnes == 2 ? 75 : 94; }

std::string Couper(const std::string& texte, int max) {
  if (int(texte.size()) <= max) return texte;
  // For a max of 30 the cut falls at 26 or earlier, so the result with its dots stays below 30.
  const int garde = std::max(max - 4, 1);
  int blanc = -1;
  for (int p = 1; p <= garde && p < int(texte.size()); ++p)
    if (texte[size_t(p)] == ' ') blanc = p;
  return texte.substr(0, size_t(blanc > 0 ? blanc : garde)) + "...";
}

Totaux Calculer(const std::vector<SVideoEx>& questions) {
  Totaux t;
  for (const SVideoEx& q : questions) {
    if (!q.ACoche()) continue;
    ++t.repondues;
    if (!q.IsJuste()) continue;
    const int echecs = int(std::min<uint32_t>(q.echecs, 1000));
    ++t.justes;
    t.echecs += echecs;
    // Failures of 0, 1 and 3 add 1, 0 and -2; the negative sum is raised to 0 below.
    t.bonus += 1 - echecs;
  }
  // The event carries bytes: the totals saturate instead of wrapping.
  t.justes = std::clamp(t.justes, 0, 255);
  t.repondues = std::clamp(t.repondues, 0, 255);
  t.echecs = std::clamp(t.echecs, 0, 255);
  t.bonus = std::clamp(t.bonus, 0, 255);
  return t;
}

}  // namespace videoex
