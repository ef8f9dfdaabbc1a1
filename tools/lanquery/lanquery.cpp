// lanquery [--raw] [--where] FILE.LAN NUMBER [LANGCODE]: prints one text of a language library,
// loaded the way the program loads it: converted to the code page of LANGCODE (default ANG), then
// shown as UTF-8, or as the code page's bytes with --raw. --where also names the block and entry.
// Exit status: 0 found, 1 no such text ("?" is printed), 2 usage or file error.
#include <cstdio>
#include <string>
#include <vector>

#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/CodePage.h"

int main(int argc, char** argv) {
  bool raw = false, where = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--raw") raw = true;
    else if (a == "--where") where = true;
    else args.push_back(a);
  }
  if (args.size() < 2 || args.size() > 3 || args[1].empty() || args[1].size() > 5 ||
      args[1].find_first_not_of("0123456789") != std::string::npos) {
    std::fprintf(stderr, "usage: lanquery [--raw] [--where] FILE.LAN NUMBER [LANGCODE]\n");
    return 2;
  }
  unsigned number = unsigned(std::stoul(args[1]));
  std::string code = args.size() == 3 ? args[2] : "ANG";
  if (args.size() == 3 && GetIndexLangue(code) == 0) {
    std::fprintf(stderr, "lanquery: unknown language code %s\n", code.c_str());
    return 2;
  }
  ResourceStrings strings;
  try {
    strings.InitialiserTextesCode(code, LanguageLibrary::Load(args[0]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lanquery: %s\n", e.what());
    return 2;
  }
  std::string text;
  bool found = strings.Charger(number, text);
  if (where) std::printf("block %u entry %u: ", number / 16 + 1, number % 16);
  std::string shown = raw ? text : base::ToUtf8(strings.GetCodePage(), text);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  return found ? 0 : 1;
}
