#pragma once
// The record streams of a course's follow-up storage: one record per item met (`Locutions`,
// `Glossaire`, `Questions`, `Video`) and one summary per exercise started ("Exercice%02d"). They
// are read from their start to their end and only ever appended to, each record through a fresh
// archive closed before the call returns.
//
// A stream that ends inside a record, or holds bytes that make no record (a file damaged
// elsewhere), yields the records before them and is never shortened: its readers say so, and the
// recorder then leaves it as it is and appends nothing to it (a record appended after bytes that
// make no record could never be read back).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coursedata/storage/CStream.h"
#include "platform/archive/Archive.h"
#include "tracking/events/Evenements.h"
#include "tracking/events/SuiviExo.h"

namespace Suivi {

// A locution (u16 course-wide index from 1), a glossary word (u16 index from 0) or a dialogue
// question (u16 number), with its text.
struct Element {
  uint16_t numero = 0;
  std::string texte;
  void Ecrire(CArchive& ar) const;
  void Lire(CArchive& ar);
  bool operator==(const Element&) const = default;
};

// A question of the course video exercise: u8 number, question text, u8 count of right answers,
// u32 answer count and the answers, right ones first.
struct QuestionVideo {
  uint8_t numero = 0;
  std::string question;
  uint8_t justes = 0;
  std::vector<std::string> reponses;
  void Ecrire(CArchive& ar) const;
  void Lire(CArchive& ar);
  bool operator==(const QuestionVideo&) const = default;
};

// Reads every whole record from the start of `flux`, handing each to `lire` (which reads one
// record from the archive), then places the stream at the end of the last whole record; nothing
// is cut. Answers the number of whole records; `entier`, when given, whether they are all the
// stream holds.
size_t LireEnregistrements(CStream& flux, const std::function<void(CArchive&)>& lire, bool* entier = nullptr);

// Appends one record at the stream's position (its end after `LireEnregistrements`).
void AjouterEnregistrement(CStream& flux, const std::function<void(CArchive&)>& ecrire);

template <class R>
std::vector<R> LireTous(CStream& flux) {
  std::vector<R> tous;
  LireEnregistrements(flux, [&](CArchive& ar) {
    R r;
    r.Lire(ar);
    tous.push_back(std::move(r));
  });
  return tous;
}

template <class R>
void Ajouter(CStream& flux, const R& r) {
  AjouterEnregistrement(flux, [&](CArchive& ar) { r.Ecrire(ar); });
}

// An exercise summary: u8 exercise number, then the summary of the stream's exercise type in the
// form of the file version.
struct Exercice {
  uint8_t numero = 0;
  std::unique_ptr<SuiviExo> resume;
};
// The summaries of an "Exercice%02d" stream of type `type` (1..11).
std::vector<Exercice> LireExercices(CStream& flux, int type, int version);
void AjouterExercice(CStream& flux, uint8_t numero, const SuiviExo& resume, int version);

// The day's event log: reads every whole event record of the file version from the stream's start
// (handing each to `lu` when given) and places the stream after the last of them, its end when
// the log is whole (`entier`). A version-0 record of a code without class cannot be skipped and
// ends what can be read there. Answers the number of whole records.
size_t PreparerJournal(CStream& flux, int version, const std::function<void(Evt::Base&)>& lu = {},
                       bool* entier = nullptr);

// Appends one event record whole: when the write fails part-way the stream is cut back to its
// length before it, and the failure is raised.
void AjouterEvenement(CStream& flux, const Evt::Base& ev, int version);

}  // namespace Suivi
