// regdump HIVE [KEY]: prints a settings hive (or one key and what lies below it) as REGEDIT4 text,
// read and written back by the registry's own code, so the output is what the programs see.
// Exit codes: 0 read cleanly, 1 unreadable or bad arguments, 2 damaged lines were skipped.
#include <cstdio>
#include <string>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/registry/Hive.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: regdump HIVE [KEY]\n");
    return 1;
  }
  std::string path = argv[1];
  std::string text;
  if (base::FileExists(path)) {
    try {
      text = base::ReadFileText(path);
    } catch (const base::FileException& e) {
      std::fprintf(stderr, "regdump: %s\n", e.what());
      return 1;
    }
  } else if (base::PathExists(path)) {
    std::fprintf(stderr, "regdump: %s is not a file\n", path.c_str());
    return 1;
  }
  // A missing hive is an empty one, as the programs read it.
  registry::Hive::ParseReport rep;
  registry::Hive hive = registry::Hive::Parse(text, &rep);
  std::string out;
  if (argc == 3) {
    if (!hive.FindKey(argv[2])) {
      std::fprintf(stderr, "regdump: no key %s in %s\n", argv[2], path.c_str());
      return 1;
    }
    out = hive.Serialize(argv[2]);
  } else {
    out = hive.Serialize();
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
  if (!rep.Clean() && !blank) {
    std::fprintf(stderr, "regdump: %s: %zu damaged line(s), first at line %zu%s\n", path.c_str(), rep.badLines,
                 rep.firstBadLine, rep.header ? "" : " (no REGEDIT4 header)");
    return 2;
  }
  return 0;
}
