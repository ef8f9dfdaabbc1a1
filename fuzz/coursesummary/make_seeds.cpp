// Writes the seed streams of the summary fuzz target with the summaries' own writer: bare
// summaries and summaries stored as objects, of several languages and titles.
#include <cstdio>
#include <string>

#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"
#include "platform/base/File.h"
#include "shell/courses/CoursLst.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_coursesummary_seeds <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  CResumeCours resumes[] = {
      {"/srv/courses/", "ANG", 1, 1, "At the caf\xE9", "Ordering a drink"},
      {"C:\\Courses\\", "JPN", 2, 17, "ab\x82", "\x88\x9F"},
      {"", "QQQ", 9, 9999, "", ""},
  };
  for (int objets : {0, 1}) {
    archive::MemoryStream m;
    uint8_t head = uint8_t(objets);
    m.Write(&head, 1);
    {
      archive::Archive ar(m, archive::Archive::store);
      for (CResumeCours& r : resumes) {
        if (objets) ar.WriteObject(&r);
        else r.Serialize(ar);
      }
    }
    const base::Bytes& b = m.Data();
    std::string name = dir + "/summaries" + std::to_string(objets);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) return 1;
  }
  return 0;
}
