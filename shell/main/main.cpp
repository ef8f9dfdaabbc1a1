// VLS: the language course. "--script FILE" runs the script driver after start-up; every other
// argument is the program's own command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process/VersionMarker.h"
#include "shell/app/KestumelApp.h"

VLS_VERSION_MARKER(VLS_VERSION_MAJOR, VLS_VERSION_MINOR, VLS_VERSION_PATCH);

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--script") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: VLS [--script FILE] [options]\n");
        return 2;
      }
      script = argv[++i];
      continue;
    }
    args.push_back(a);
  }
  CKestumelApp app;
  app.SetArguments(std::move(args));
  app.SetScript(script);
  return app.Run();
}
