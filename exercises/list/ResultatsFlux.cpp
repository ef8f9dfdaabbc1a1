// The results stream of one result set, as the tracking file keeps it.
#include <cmath>
#include <cstdio>

#include "exercises/list/ListeExercice.h"
#include "platform/archive/Archive.h"

void CListeExercice::EcrireResultats(archive::Stream& fichier, int set) const {
  const size_t s = size_t(set & 1);
  try {
    archive::Archive ar(fichier, archive::Archive::store);
    ar << int32_t(m_resultats[s].size());
    for (const ResultatsType& rt : m_resultats[s]) {
      ar << rt.courant << rt.temps << int32_t(rt.exercices.size());
      for (const ResultatExercice& e : rt.exercices) {
        ar << int32_t(e.parties.size()) << e.meilleurScore << int32_t(e.parties.size());
        for (const EtatPartie& p : e.parties) ar << uint8_t(p.etat) << uint8_t(p.meilleur);
      }
    }
    ar << m_nJustesVideo[s] << m_nQuestionsVideo[s] << m_nRepondusVideo[s] << m_tempsVideo[s];
    ar.Close();
  } catch (const base::FileException&) {
    // What was written stays; the results are written again at the next close.
  }
}

bool CListeExercice::LireResultats(archive::Stream& fichier, int set) {
  const size_t s = size_t(set & 1);
  auto refuser = [&] { base::FileException::Throw(base::FileException::invalidFile, fichier.GetFilePath()); };
  try {
    archive::Archive ar(fichier, archive::Archive::load);
    int32_t nbTypes;
    ar >> nbTypes;
    if (nbTypes != int32_t(m_resultats[s].size())) refuser();
    for (size_t t = 0; t < m_resultats[s].size(); ++t) {
      ResultatsType& rt = m_resultats[s][t];
      int32_t nbExercices;
      ar >> rt.courant >> rt.temps >> nbExercices;
      // The crossword's one entry is made by its page: a stream with or without it fits the course.
      if (t + 1 == 11 && nbExercices >= 0 && nbExercices <= 1 && nbExercices != int32_t(rt.exercices.size()))
        rt.exercices.resize(size_t(nbExercices));
      if (nbExercices != int32_t(rt.exercices.size())) refuser();
      for (ResultatExercice& e : rt.exercices) {
        int32_t nbParties, nbParties2;
        ar >> nbParties >> e.meilleurScore >> nbParties2;
        if (t + 1 != 11 && nbParties != int32_t(e.parties.size())) refuser();
        // Scores are never negative: a NaN or infinite one would spoil the ordering of the best
        // scores and the course score.
        if (!std::isfinite(e.meilleurScore) || e.meilleurScore < 0) refuser();
        // The second count makes the parts: bounded by what the stream holds.
        if (nbParties2 < 0) refuser();
        ar.Need(uint64_t(nbParties2) * 2);
        e.parties.assign(size_t(nbParties2), EtatPartie{});
        for (EtatPartie& p : e.parties) {
          uint8_t etat, meilleur;
          ar >> etat >> meilleur;
          p.etat = etat;
          p.meilleur = meilleur;
        }
      }
    }
    ar >> m_nJustesVideo[s] >> m_nQuestionsVideo[s] >> m_nRepondusVideo[s] >> m_tempsVideo[s];
    ar.Close();
    return true;
  } catch (const base::FileException&) {
    // Only the set being read is reset: a damaged day's stream must not wipe the course results.
    ReinitialiserSet(set);
    ZeroVideo(int(s));
    m_nQuestionsVideo[s] = 0;
    return false;
  }
}

namespace {

int32_t Compte(archive::Archive& ar, size_t octetsChacun) {
  int32_t n;
  ar >> n;
  if (n < 0) base::FileException::Throw(base::FileException::invalidFile, ar.FileName());
  ar.Need(uint64_t(n) * octetsChacun);
  return n;
}

std::string Duree(const COleDateTimeSpan& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.0fs", d.TotalSeconds());
  return d.m_status == COleDateTime::valid ? std::string(buf) : std::string(buf) + "(status " + std::to_string(int(d.m_status)) + ")";
}

}  // namespace

std::string CListeExercice::DecrireResultats(archive::Stream& fichier) {
  archive::Archive ar(fichier, archive::Archive::load);
  std::string out;
  int32_t nbTypes = Compte(ar, 20);  // a type entry takes at least 20 bytes
  for (int32_t t = 1; t <= nbTypes; ++t) {
    int32_t courant;
    COleDateTimeSpan temps;
    ar >> courant >> temps;
    int32_t nb = Compte(ar, 12);  // an exercise takes at least 12 bytes
    out += "type " + std::to_string(t) + ": current " + std::to_string(courant) + ", time " + Duree(temps) + ", " +
           std::to_string(nb) + " exercises\n";
    for (int32_t i = 0; i < nb; ++i) {
      int32_t n1;
      float best;
      ar >> n1 >> best;
      int32_t n2 = Compte(ar, 2);
      char buf[64];
      std::snprintf(buf, sizeof buf, "  %d: best %.3f, parts %d/%d:", int(i + 1), double(best), int(n1), int(n2));
      out += buf;
      for (int32_t p = 0; p < n2; ++p) {
        uint8_t etat, meilleur;
        ar >> etat >> meilleur;
        out += " " + std::to_string(etat) + "/" + std::to_string(meilleur);
      }
      out += "\n";
    }
  }
  int32_t justes, questions, repondues;
  COleDateTimeSpan temps;
  ar >> justes >> questions >> repondues >> temps;
  out += "video: right " + std::to_string(justes) + ", questions " + std::to_string(questions) + ", answered " +
         std::to_string(repondues) + ", time " + Duree(temps) + "\n";
  ar.Close();
  return out;
}
