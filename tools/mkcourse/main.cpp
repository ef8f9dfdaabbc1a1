// mkcourse DESCRIPTION OUT_FOLDER [--version N]: builds OUT_FOLDER/cours.zq from a readable course
// description (see README.md).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "tools/mkcourse/CourseDescription.h"

// Reads the command line, then loads, checks and encodes the course, touching the output folder
// only once the check returns an empty message. Status 2 means bad arguments, 1 a failure reported
// while reading, checking or writing.
int main(int argc, char** argv) {
  std::string description, dossier;
  int version = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
      char* fin = nullptr;
      version = int(std::strtol(argv[++i], &fin, 10));
      // "3x" stops at the x, so *fin is not zero; an empty argument parses as 0 and fails the
      // lower bound.
      if (*fin || version < 1 || version > 10) {
        std::fprintf(stderr, "mkcourse: --version takes 1 to 10\n");
        return 2;
      }
    } else if (description.empty()) {
      description = argv[i];
    } else if (dossier.empty()) {
      dossier = argv[i];
    } else {
      // A third path empties the description so that the test after the loop prints the usage.
      description.clear();
      break;
    }
  }
  if (description.empty() || dossier.empty()) {
    std::fprintf(stderr, "usage: mkcourse DESCRIPTION OUT_FOLDER [--version N]\n");
    return 2;
  }
  try {
    mkcourse::CourseImage image = mkcourse::LireDescription(base::ReadFileText(description), description);
    // Zero means no option was given and keeps the version LireDescription left; an override is
    // set before Verifier so that the check sees it.
    if (version) image.version = version;
    std::string pourquoi = mkcourse::Verifier(image);
    if (!pourquoi.empty()) {
      std::fprintf(stderr, "mkcourse: %s: %s\n", description.c_str(), pourquoi.c_str());
      return 1;
    }
    if (!base::MakeFolders(dossier)) {
      std::fprintf(stderr, "mkcourse: cannot create the folder %s\n", dossier.c_str());
      return 1;
    }
    base::WriteFileAtomic(base::JoinPath(dossier, "cours.zq"), mkcourse::Encode(image));
  } catch (const mkcourse::DescriptionError& e) {
    std::fprintf(stderr, "mkcourse: %s\n", e.what());
    return 1;
  } catch (const base::FileException& e) {
    std::fprintf(stderr, "mkcourse: %s\n", e.what());
    return 1;
  }
  return 0;
}
