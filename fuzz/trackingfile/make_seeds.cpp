// Writes the seeds of the tracking-file fuzz target with the tracking file's own writers: each
// record stream with a few records at both versions, and both total streams.
#include <cstdio>
#include <string>

#include "fuzz/trackingfile/Forme.h"
#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "tracking/events/Evenements.h"
#include "tracking/file/Enregistrements.h"
#include "tracking/file/Statistiques.h"

using namespace fuzzsuivi;

namespace {

// The form byte goes straight into the memory stream before the archive exists, so it is sure to
// come first, where the fuzz target looks for it. The archive then appends its own bytes behind
// it.
void Ecrire(const std::string& chemin, uint8_t tete, const std::function<void(CArchive&)>& ecrire) {
  archive::MemoryStream m;
  m.Write(&tete, 1);
  {
    CArchive ar(m, CArchive::store);
    ecrire(ar);
    // The archive buffers its output, so it has to be closed before `m.Data()` is read. An
    // explicit close also lets a write error out, which the destructor would swallow.
    ar.Close();
  }
  base::WriteFileAtomic(chemin, m.Data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_trackingfile_seeds <folder>\n");
    return 2;
  }
  const std::string d = argv[1];
  for (int v : {0, 1}) {
    const std::string s = std::to_string(v);
    // The record writers here and for the video take no version, so the two files of each pair
    // differ only in bit 4 of the first byte.
    Ecrire(d + "/elements" + s, Tete(kElements, v), [](CArchive& ar) {
      Suivi::Element{1, "Good morning"}.Ecrire(ar);
      Suivi::Element{12, ""}.Ecrire(ar);
      // 300 characters are more than a one-byte length prefix can hold.
      Suivi::Element{513, std::string(300, 'x')}.Ecrire(ar);
    });
    Ecrire(d + "/video" + s, Tete(kVideo, v), [](CArchive& ar) {
      Suivi::QuestionVideo{1, "Where?", 1, {"Here", "There"}}.Ecrire(ar);
      Suivi::QuestionVideo{2, "", 0, {}}.Ecrire(ar);
    });
    Ecrire(d + "/journal" + s, Tete(kJournal, v), [v](CArchive& ar) {
      Evt::DebutCours a;
      Evt::QuestionDialogue q;
      q.question.Set(4);
      q.locutions.Set({{1, 2}, {3}});
      Evt::Prononc p;
      p.score.Set(6);
      Evt::FinCours b;
      for (const Evt::Base* e : std::initializer_list<const Evt::Base*>{&a, &q, &p, &b}) e->Store(ar, v);
    });
    for (int t = 1; t <= 11; ++t) {
      auto r = CreerSuiviExo(t);
      // A type for which no record can be created gets no seed file.
      if (!r) continue;
      // Types 1 to 11 become forms 5 to 15, which still fit in the low four bits. Type 3 at
      // version 1 gives 7 | 0x10 = 0x17.
      Ecrire(d + "/exercice" + std::to_string(t) + "-" + s, Tete(uint8_t(kExercice + t - 1), v), [&](CArchive& ar) {
        // `n` must stay a `uint8_t`: the archive writes a number at the width of its type, and an
        // `int` would put four bytes before each record.
        for (uint8_t n : {1, 5}) {
          ar << n;
          r->Ecrire(ar, v);
        }
      });
    }
  }
  Suivi::SetsDialogue dialogue;
  dialogue[0].entrees[3] = {85, 2};
  dialogue[0].entrees[7] = {0, 1};
  dialogue[1].entrees[2] = {71, 0};
  Ecrire(d + "/dialogue", Tete(kDialogue, 1), [&](CArchive& ar) {
    // The totals writer wants a stream, not an archive, so it fills a separate one whose bytes are
    // then copied in behind the form byte.
    archive::MemoryStream m;
    Suivi::EcrireDialogue(m, 12, dialogue);
    ar.Write(m.Data().data(), m.Data().size());
  });
  Suivi::SetsPrononciation prononc;
  prononc[0].entrees[4] = 6;
  prononc[1].entrees[9] = 3;
  Ecrire(d + "/prononciation", Tete(kPrononc, 1), [&](CArchive& ar) {
    archive::MemoryStream m;
    Suivi::EcrirePrononciation(m, 40, 30, prononc);
    ar.Write(m.Data().data(), m.Data().size());
  });
  return 0;
}
