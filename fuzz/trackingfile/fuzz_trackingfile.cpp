// The record and total streams of the tracking file, read from a stream of an in-memory compound
// file as the recorder reads them. Damaged data ends in a file exception or a shorter read, never
// in a crash or a huge allocation. Reading never changes the stream; a record stream that reads
// whole takes a new record that reads back after the records that were there.
#include <cstdint>
#include <cstdlib>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "fuzz/trackingfile/Forme.h"
#include "platform/base/FileException.h"
#include "tracking/file/Enregistrements.h"
#include "tracking/file/Statistiques.h"

namespace {

using namespace fuzzsuivi;

// Reads the stream as its form says; answers the number of whole records (0 for totals).
size_t Lire(CStream& flux, uint8_t forme, int version) {
  if (forme == kElements) return Suivi::LireTous<Suivi::Element>(flux).size();
  if (forme == kVideo) return Suivi::LireTous<Suivi::QuestionVideo>(flux).size();
  if (forme == kJournal) return Suivi::PreparerJournal(flux, version);
  if (forme >= kExercice && forme < kExercice + 11) return Suivi::LireExercices(flux, forme - kExercice + 1, version).size();
  archive::StreamOver<CStream> f(flux);
  try {
    if (forme == kDialogue) {
      Suivi::SetsDialogue sets;
      Suivi::LireDialogue(f, sets);
    } else if (forme == kPrononc) {
      Suivi::SetsPrononciation sets;
      Suivi::LirePrononciation(f, sets);
    }
  } catch (const base::FileException&) {
  }
  return 0;
}

void Ajouter(CStream& flux, uint8_t forme, int version) {
  if (forme == kElements) Suivi::Ajouter(flux, Suivi::Element{7, "appended"});
  if (forme == kVideo) Suivi::Ajouter(flux, Suivi::QuestionVideo{3, "q", 1, {"a", "b"}});
  if (forme == kJournal) {
    Evt::Seuil ev;
    Suivi::AjouterEvenement(flux, ev, version);
  }
  if (forme >= kExercice && forme < kExercice + 11) {
    if (auto r = CreerSuiviExo(forme - kExercice + 1)) Suivi::AjouterExercice(flux, 9, *r, version);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t forme = data[0] & 0x0F;
  const int version = (data[0] & 0x10) ? 1 : 0;
  cfb::Ref<cfb::Storage> memoire;
  if (!cfb::Succeeded(cfb::CreateInMemory(memoire))) return 0;
  CStream flux;
  try {
    flux.Creer(memoire.get(), "Flux");
    flux.Write(data + 1, size - 1);
    const size_t avant = Lire(flux, forme, version);
    if (flux.GetLength() != size - 1) std::abort();  // nothing cut
    if (forme == kDialogue || forme == kPrononc) return 0;
    if (forme >= kExercice && forme < kExercice + 11 && !CreerSuiviExo(forme - kExercice + 1)) return 0;
    // Bytes that make no record are kept as they are, and nothing is appended after them.
    if (flux.GetPosition() != flux.GetLength()) return 0;
    // Read from the start once more after an append: the whole records, then the new one.
    Ajouter(flux, forme, version);
    const size_t apres = Lire(flux, forme, version);
    if (apres != avant + 1) std::abort();
  } catch (const base::FileException&) {
  }
  return 0;
}
