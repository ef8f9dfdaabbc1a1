// Writes the seed records of the archive fuzz target with the archive writer itself.
#include <cstdio>
#include <string>

#include "coursedata/context/Contexte.h"
#include "fuzz/archive/FuzzNode.h"
#include "platform/base/File.h"

namespace {

template <class F>
void Seed(const std::string& dir, const char* name, F&& write) {
  // The archive ends with the inner scope, before the stream's bytes are taken, so nothing it may
  // still hold is missing from the file.
  archive::MemoryStream m;
  {
    archive::Archive ar(m, archive::Archive::store);
    write(ar);
  }
  base::WriteFileAtomic(dir + "/" + name, m.Data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_archive_seeds <folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  Seed(dir, "tree", [](archive::Archive& ar) {
    std::vector<std::unique_ptr<CFuzzNode>> roots;
    for (int i = 0; i < 2; ++i) {
      auto n = std::make_unique<CFuzzNode>();
      n->value = i;
      // A length of 5 fits in one byte, 300 does not.
      n->name = std::string(i ? 300 : 5, 'n');
      n->when = archive::DateTime(2001, 2, 3, 4, 5, 6);
      n->children.push_back(std::make_unique<CFuzzNode>());
      roots.push_back(std::move(n));
    }
    // The second root refers to a node written before it. The child refers to its own parent while
    // that parent is still being written, which makes a cycle.
    roots[1]->peer = roots[0].get();
    roots[0]->children[0]->peer = roots[0].get();
    ar << uint8_t(fuzzTree);
    archive::SerializeObjects(ar, roots);
  });
  Seed(dir, "strings", [](archive::Archive& ar) {
    // Four strings, as many as the reader's loop takes; 70000 is past 65535, so that length needs
    // more than 16 bits.
    ar << uint8_t(fuzzStrings) << std::string("") << std::string(254, 'a') << std::string(255, 'b')
       << std::string(70000, 'c');
  });
  Seed(dir, "contexte", [](archive::Archive& ar) {
    CContexteExercice e(3);
    e.SetTexte("texte");
    e.SetIndexGlossaire(4);
    ar << uint8_t(fuzzContexte);
    ar.WriteObject(&e);
    // A second record in the same file: the reader opens a new archive at this selector.
    ar << uint8_t(fuzzPronon);
    CContextePronon p;
    p.SetExercice(10, 5);
    p.SetPartie(2);
    p.Serialize(ar);
  });
  Seed(dir, "dates", [](archive::Archive& ar) {
    ar << uint8_t(fuzzCount);
    // The count must match the dates written after it.
    ar.WriteCount(3);
    ar << archive::DateTime(1899, 12, 29, 6) << archive::DateTime(9999, 12, 31, 23, 59, 59)
       << archive::DateTime(0, archive::DateTime::null);
  });
  return 0;
}
