// The results stream of one result set, as the tracking file keeps it.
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

void CListeExercice::LireResultats(archive::Stream& fichier, int set) {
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
      if (nbExercices != int32_t(rt.exercices.size())) refuser();
      for (ResultatExercice& e : rt.exercices) {
        int32_t nbParties, nbParties2;
        ar >> nbParties >> e.meilleurScore >> nbParties2;
        if (t + 1 != 11 && nbParties != int32_t(e.parties.size())) refuser();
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
  } catch (const base::FileException&) {
    // Only the set being read is reset: a damaged day's stream must not wipe the course results.
    ReinitialiserSet(set);
    ZeroVideo(int(s));
    m_nQuestionsVideo[s] = 0;
  }
}
