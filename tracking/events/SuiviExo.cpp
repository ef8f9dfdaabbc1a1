/*
 * Stores and reloads exercise summaries, and times exercises from their start and end events. Each
 * record struct with content has a single field list, `Echanger`, which the archive's direction
 * turns into a write or a read, so the order of calls in its body is the stored layout. The list
 * functions put a count before the content and check it on reading. `CreerSuiviExo` gives the
 * empty record that `Lire` then fills.
 */
#include "tracking/events/SuiviExo.h"

#include "platform/base/Clock.h"
#include "tracking/events/Evenements.h"

void LireListeTextes(CArchive& ar, std::vector<std::string>& liste) {
  int32_t n;
  ar >> n;
  if (n < 0) archive::ArchiveException::Throw(archive::ArchiveException::genericException, ar.FileName());
  ar.Need(uint64_t(n));  // every text takes at least its length byte
  // The check comes first so that a damaged count raises before memory is asked for: a count of
  // 1000 with 50 bytes left stops there.
  liste.resize(size_t(n));
  for (auto& s : liste) ar >> s;
}

void EcrireListeTextes(CArchive& ar, const std::vector<std::string>& liste) {
  ar << int32_t(liste.size());
  for (auto& s : liste) ar << s;
}

void LireListeOctets(CArchive& ar, std::vector<uint8_t>& liste) {
  int32_t n;
  ar >> n;
  if (n < 0) archive::ArchiveException::Throw(archive::ArchiveException::genericException, ar.FileName());
  ar.Need(uint64_t(n));
  liste.assign(size_t(n), 0);
  ar.ReadExact(liste.data(), liste.size());
}

void EcrireListeOctets(CArchive& ar, const std::vector<uint8_t>& liste) {
  ar << int32_t(liste.size());
  ar.Write(liste.data(), liste.size());
}

void EchangerListe(CArchive& ar, std::vector<std::string>& liste) {
  if (ar.IsStoring())
    EcrireListeTextes(ar, liste);
  else
    LireListeTextes(ar, liste);
}

void EchangerListe(CArchive& ar, std::vector<uint8_t>& liste) {
  if (ar.IsStoring())
    EcrireListeOctets(ar, liste);
  else
    LireListeOctets(ar, liste);
}

namespace {
void EchangerTexte(CArchive& ar, std::string& s) {
  if (ar.IsStoring())
    ar << s;
  else
    ar >> s;
}
}  // namespace

// A version 0 record has no place for `oppose`: writing drops it, and reading leaves the field as
// it was, 0 in a new record.
CArchive& SuiviExo1::Echanger(CArchive& ar, int version) {
  if (version > 0) {
    if (ar.IsStoring())
      ar << oppose;
    else
      ar >> oppose;
  }
  EchangerListe(ar, sources);
  EchangerListe(ar, destinations);
  if (version == 0) {
    std::vector<uint8_t> octets;  // the first form's byte list: written empty, dropped when read
    // Even dropped, the bytes must be read, or the next record would start inside this one.
    EchangerListe(ar, octets);
  }
  return ar;
}

CArchive& SuiviExo2::Echanger(CArchive& ar, int) {
  EchangerListe(ar, parties);
  EchangerListe(ar, partiesReco);
  return ar;
}

CArchive& SuiviExo3::Echanger(CArchive& ar, int) {
  EchangerListe(ar, textes);
  EchangerListe(ar, parties);
  return ar;
}

CArchive& SuiviExo4::Echanger(CArchive& ar, int) {
  EchangerTexte(ar, titre);
  EchangerTexte(ar, texte);
  return ar;
}

CArchive& SuiviExo5::Echanger(CArchive& ar, int) {
  EchangerListe(ar, parties);
  return ar;
}

CArchive& SuiviExo7::Echanger(CArchive& ar, int) {
  EchangerTexte(ar, texte);
  EchangerListe(ar, parties);
  return ar;
}

CArchive& SuiviExo9::Echanger(CArchive& ar, int) {
  EchangerTexte(ar, source);
  EchangerListe(ar, destinations);
  EchangerListe(ar, commentaires);
  EchangerListe(ar, difficultes);
  return ar;
}

// The record does not store its type, so a reader has to know it beforehand.
std::unique_ptr<SuiviExo> CreerSuiviExo(int type) {
  switch (type) {
    case 1: return std::make_unique<SuiviExo1>();
    case 2: return std::make_unique<SuiviExo2>();
    case 3: return std::make_unique<SuiviExo3>();
    case 4: return std::make_unique<SuiviExo4>();
    case 5: return std::make_unique<SuiviExo5>();
    case 6: return std::make_unique<SuiviExo6>();
    case 7: return std::make_unique<SuiviExo7>();
    case 8: return std::make_unique<SuiviExo8>();
    case 9: return std::make_unique<SuiviExo9>();
    case 10: return std::make_unique<SuiviExo10>();
    case 11: return std::make_unique<SuiviExo11>();
    default: return nullptr;
  }
}

// A second start before any end restarts the timing: type 3 started at 1000 ms, type 5 at 4000,
// then an end at 9000 gives type 5 and 5000 ms. The type comes from the start event; the end
// event's content is not looked at.
std::optional<TempsExercice::Duree> TempsExercice::Noter(const Evt::Base& ev) {
  if (auto* debut = dynamic_cast<const Evt::DebutExo*>(&ev)) {
    m_bEnCours = true;
    m_debut = base::clock().NowMs();
    m_type = debut->type.Get();
    return std::nullopt;
  }
  if (dynamic_cast<const Evt::FinExo*>(&ev) && m_bEnCours) {
    m_bEnCours = false;
    // Elapsed time: a change of summer time or of the clock during the exercise is no time spent.
    return Duree{m_type, COleDateTimeSpan::FromMs(base::clock().NowMs() - m_debut)};
  }
  return std::nullopt;
}
