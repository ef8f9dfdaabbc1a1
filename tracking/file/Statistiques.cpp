/*
 * Saves and reloads the result sets of a total stream. Writers put the head counts first, then
 * each set appends its own block; readers share LireSets, which skips the head by its byte size
 * and fills the sets in array order. Blocks carry no tags, so reading must follow the written
 * order and widths exactly.
 */
#include "tracking/file/Statistiques.h"

#include <limits>

#include "platform/base/FileException.h"

namespace {

int32_t LireNombre(CArchive& ar, size_t tailleEntree) {
  int32_t n = 0;
  ar >> n;
  if (n < 0) archive::ArchiveException::Throw(archive::ArchiveException::endOfFile, ar.FileName());
  // The product is taken in 64 bits, so a huge count cannot wrap round and pass the check.
  ar.Need(uint64_t(n) * tailleEntree);
  return n;
}

int32_t Compte(size_t n) {
  return n > size_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(n);
}

template <class Sets>
void LireSets(archive::Stream& flux, Sets& sets, size_t tete) {
  for (auto& s : sets) s.Vider();
  try {
    CArchive ar(flux, CArchive::load);
    std::vector<uint8_t> ignore(tete);
    ar.ReadExact(ignore.data(), tete);
    for (auto& s : sets) s.Lire(ar);
    ar.Close();
  } catch (...) {
    // The first set may already be filled when the second fails, so both are emptied before the
    // exception goes on.
    for (auto& s : sets) s.Vider();
    throw;
  }
}

}  // namespace

void StatistiqueDialogue::Ecrire(CArchive& ar) const {
  ar << temps << Compte(entrees.size());
  for (const auto& [q, e] : entrees) ar << q << e.meilleur << e.etat;
}

void StatistiqueDialogue::Lire(CArchive& ar) {
  Vider();
  ar >> temps;
  // Each entry takes 2 + 1 + 1 bytes, so a count of 10 needs 40 more.
  const int32_t n = LireNombre(ar, 4);
  for (int32_t i = 0; i < n; ++i) {
    uint16_t q = 0;
    EntreeDialogue e;
    ar >> q >> e.meilleur >> e.etat;
    entrees[q] = e;
  }
}

void StatistiquePrononciation::Ecrire(CArchive& ar) const {
  ar << temps << Compte(entrees.size());
  for (const auto& [i, score] : entrees) ar << i << score;
}

void StatistiquePrononciation::Lire(CArchive& ar) {
  Vider();
  ar >> temps;
  const int32_t n = LireNombre(ar, 3);
  for (int32_t k = 0; k < n; ++k) {
    uint16_t i = 0;
    uint8_t score = 0;
    ar >> i >> score;
    // A repeated number keeps its last score.
    entrees[i] = score;
  }
}

namespace Suivi {

void EcrireDialogue(archive::Stream& flux, int32_t nbQuestions, const SetsDialogue& sets) {
  CArchive ar(flux, CArchive::store);
  ar << nbQuestions;
  for (const auto& s : sets) s.Ecrire(ar);
  ar.Close();
}

void LireDialogue(archive::Stream& flux, SetsDialogue& sets) { LireSets(flux, sets, 4); }

void EcrirePrononciation(archive::Stream& flux, int32_t nbMots, int32_t nbPhrases, const SetsPrononciation& sets) {
  CArchive ar(flux, CArchive::store);
  ar << nbMots << nbPhrases;
  for (const auto& s : sets) s.Ecrire(ar);
  ar.Close();
}

// The 8 bytes are the two int32 counts.
void LirePrononciation(archive::Stream& flux, SetsPrononciation& sets) { LireSets(flux, sets, 8); }

}  // namespace Suivi
