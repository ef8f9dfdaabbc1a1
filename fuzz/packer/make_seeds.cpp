// Writes seed packs for the unpacking fuzz target: a small tree with nested folders, an empty
// folder, an empty file and a file longer than one transfer buffer, and an empty pack.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "coursedata/files/FolderPacker.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  fs::path out = argv[1];
  fs::path tree = fs::temp_directory_path() / ("vls-packer-seeds-" + std::to_string(getpid()));
  fs::create_directories(tree / "Sub/Deeper");
  fs::create_directories(tree / "Empty");
  std::ofstream(tree / "a.txt") << "alpha";
  std::ofstream(tree / "Sub/empty.dat");
  std::ofstream(tree / "Sub/Deeper/long.bin") << std::string(16500, 'x');
  FolderPacker p;
  int rc = p.Empaqueter(tree.string(), (out / "tree.sf").string());
  int rc2 = p.Empaqueter((tree / "Empty").string(), (out / "empty.sf").string());
  fs::remove_all(tree);
  if (rc != 0 || rc2 != 0) {
    std::fprintf(stderr, "make_packer_seeds: packing failed (%d, %d)\n", rc, rc2);
    return 1;
  }
  return 0;
}
