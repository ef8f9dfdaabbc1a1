// Seeds of the dictionary fuzz target: small dictionaries written by mkdictd's own encoding (an
// index, a NUL, the data), plain and as dictzip with several chunks.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  const std::string out = argv[1], bin = argv[2];
  const std::string src = out + "/source.txt";
  std::ofstream(src) << "cat\tchat | matou\nhouse\tmaison\nwater\teau\ncat\tle chat\n";
  auto run = [&](const std::string& args) { return std::system((bin + "/mkdictd " + src + " " + out + " " + args).c_str()); };
  if (run("plain") != 0 || run("packed --dz --chunk 16") != 0) return 1;
  auto slurp = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  for (const auto& [nom, data] : {std::pair<std::string, std::string>{"plain", "plain.dict"}, {"packed", "packed.dict.dz"}}) {
    std::ofstream s(out + "/" + nom + ".seed", std::ios::binary);
    s << slurp(out + "/" + nom + ".index") << '\0' << slurp(out + "/" + data);
  }
  std::ofstream(out + "/stamp") << "ok\n";
  return 0;
}
