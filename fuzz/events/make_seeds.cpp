// Writes the seed streams of the event fuzz target with the event writer itself: every event of
// the catalogue with filled members at both versions, and summary records of every type.
#include <cstdio>
#include <string>

#include "platform/base/File.h"
#include "tracking/events/Evenements.h"
#include "tracking/events/SuiviExo.h"

namespace {

// Builds two streams per version, one of events and one of summary records, each a single head
// byte followed by its records back to back. Remplir gives an event's members values by their
// dynamic type, and main stores each event through its own archive on the shared stream. Data is
// taken only after the loop, once those archives have gone out of scope.
void Remplir(Evt::Base& e) {
  for (Evt::VarBase* m : e.Membres()) {
    if (auto* v = dynamic_cast<Evt::U16*>(m)) v->Set(513);
    if (auto* v = dynamic_cast<Evt::VU8*>(m)) v->Set({1, 2, 3});
    if (auto* v = dynamic_cast<Evt::VI8*>(m)) v->Set({-1, 4});
    // The empty middle row puts a zero-length list between two filled ones.
    if (auto* v = dynamic_cast<Evt::VVU16*>(m)) v->Set({{1, 2}, {}, {3}});
    if (auto* v = dynamic_cast<Evt::Texte*>(m)) v->Set("texte");
    if (auto* v = dynamic_cast<Evt::Grille*>(m)) v->Get().Redimensionner(2, 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_event_seeds <folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  for (int version : {0, 1}) {
    archive::MemoryStream m;
    uint8_t head = uint8_t(version);
    m.Write(&head, 1);
    for (auto& [code, fabrique] : Evt::Registre()) {
      auto e = fabrique();
      Remplir(*e);
      archive::Archive ar(m, archive::Archive::store);
      e->Store(ar, version);
    }
    base::WriteFileAtomic(dir + "/events" + std::to_string(version), m.Data());

    archive::MemoryStream s;
    // Bit 1 marks a summary stream and bit 0 keeps the version, so the head is 2 or 3 here against
    // 0 or 1 for events.
    head = uint8_t(2 | version);
    s.Write(&head, 1);
    for (int type = 1; type <= 11; ++type) {
      auto r = CreerSuiviExo(type);
      // The cast gives null for other record types, which are written as created.
      if (auto* r1 = dynamic_cast<SuiviExo1*>(r.get())) r1->sources = {"a", "b"};
      if (auto* r9 = dynamic_cast<SuiviExo9*>(r.get())) r9->difficultes = {1, 2};
      archive::Archive ar(s, archive::Archive::store);
      r->Ecrire(ar, version);
    }
    base::WriteFileAtomic(dir + "/summaries" + std::to_string(version), s.Data());
  }
  return 0;
}
