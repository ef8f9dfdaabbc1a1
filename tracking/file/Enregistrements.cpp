/*
 * Reads and appends records that follow one another with no count in front, so a record ends where
 * its reader stops. `LireEnregistrements` and `AjouterEnregistrement` own the archive and the
 * handling of failures; the event and exercise functions give them a lambda for one record.
 * Appending starts at the stream's current position, which a reading pass leaves after the last
 * whole record.
 */
#include "tracking/file/Enregistrements.h"

#include "platform/base/FileException.h"

namespace Suivi {

namespace {

using Flux = archive::StreamOver<CStream>;

}  // namespace

void Element::Ecrire(CArchive& ar) const { ar << numero << texte; }
void Element::Lire(CArchive& ar) { ar >> numero >> texte; }

void QuestionVideo::Ecrire(CArchive& ar) const {
  ar << numero << question << justes << uint32_t(reponses.size());
  for (const auto& r : reponses) ar << r;
}

void QuestionVideo::Lire(CArchive& ar) {
  uint32_t n = 0;
  ar >> numero >> question >> justes >> n;
  ar.Need(uint64_t(n));  // every answer takes at least its length byte
  reponses.assign(n, {});
  for (auto& r : reponses) ar >> r;
}

// `lire` must consume at least one byte per call, or the loop would not end.
size_t LireEnregistrements(CStream& flux, const std::function<void(CArchive&)>& lire, bool* entier) {
  flux.SeekToBegin();
  const uint64_t longueur = flux.GetLength();
  uint64_t fin = 0;  // end of the last whole record
  size_t n = 0;
  {
    Flux f(flux);
    CArchive ar(f, CArchive::load);
    try {
      while (ar.Remaining() > 0) {
        lire(ar);
        // Moves only once `lire` has returned: in 100 bytes holding two records of 40 and a cut
        // one, `fin` stays at 80, `n` at 2, and `entier` becomes false.
        fin = longueur - ar.Remaining();
        ++n;
      }
    } catch (const base::FileException&) {
      // a record cut short or malformed: what came before it stands
    }
    ar.Abort();
  }
  if (entier) *entier = fin == longueur;
  flux.Seek(int64_t(fin), CStream::begin);
  return n;
}

void AjouterEnregistrement(CStream& flux, const std::function<void(CArchive&)>& ecrire) {
  // A record is there whole or not at all: a write that fails part-way is cut back.
  const uint64_t avant = flux.GetPosition();
  try {
    Flux f(flux);
    CArchive ar(f, CArchive::store);
    try {
      ecrire(ar);
      ar.Close();
    } catch (...) {
      ar.Abort();
      throw;
    }
  } catch (...) {
    // The archive is already destroyed here, so it no longer uses the stream being cut. A failing
    // cut is swallowed so that the caller gets the first error.
    try {
      flux.SetLength(avant);
      flux.Seek(int64_t(avant), CStream::begin);
    } catch (...) {
    }
    throw;
  }
}

size_t PreparerJournal(CStream& flux, int version, const std::function<void(Evt::Base&)>& lu, bool* entier) {
  return LireEnregistrements(flux, [&](CArchive& ar) {
    uint8_t code = 0;
    auto ev = Evt::LireEvenement(ar, version, &code);
    if (ev) {
      if (lu) lu(*ev);
    } else if (version < 1) {
      // Raising ends the reading before this record. From version 1 a record without class counts
      // as whole but is not handed to `lu`.
      archive::ArchiveException::Throw(archive::ArchiveException::genericException, ar.FileName());
    }
  }, entier);
}

void AjouterEvenement(CStream& flux, const Evt::Base& ev, int version) {
  AjouterEnregistrement(flux, [&](CArchive& ar) { ev.Store(ar, version); });
}

std::vector<Exercice> LireExercices(CStream& flux, int type, int version) {
  std::vector<Exercice> tous;
  if (!CreerSuiviExo(type)) return tous;
  LireEnregistrements(flux, [&](CArchive& ar) {
    Exercice e;
    ar >> e.numero;
    e.resume = CreerSuiviExo(type);
    e.resume->Lire(ar, version);
    tous.push_back(std::move(e));
  });
  return tous;
}

// `resume` must be of the stream's exercise type, since only the number is stored with it.
void AjouterExercice(CStream& flux, uint8_t numero, const SuiviExo& resume, int version) {
  AjouterEnregistrement(flux, [&](CArchive& ar) {
    ar << numero;
    resume.Ecrire(ar, version);
  });
}

}  // namespace Suivi
