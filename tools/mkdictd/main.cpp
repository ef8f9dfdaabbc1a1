// mkdictd SOURCE OUT_FOLDER NAME [--dz] [--chunk N]: writes a dictionary in the dictd format
// (OUT_FOLDER/NAME.index and NAME.dict, or NAME.dict.dz with --dz) from a readable list.
//
// One entry per line, '#' lines and blank lines ignored: the headword, a tab, and the entry's
// lines separated by " | ". Each entry is written as the headword on its first line and its lines
// indented by two blanks below, the form FreeDict's dictionaries have. The index lists the
// headwords in the order dictd sorts them (ASCII letters without regard to case). With --dz the
// data is compressed as dictzip does it: one deflate stream flushed after every N bytes (4096
// unless given, at most 32768), the compressed size of each chunk in the gzip header's "RA" field.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/dict/Dictd.h"

namespace {

[[noreturn]] void Erreur(const std::string& s) {
  std::fprintf(stderr, "mkdictd: %s\n", s.c_str());
  std::exit(1);
}

struct Article {
  std::string mot;
  std::string texte;
  uint64_t offset = 0;
};

void Ecrire(const std::string& chemin, const std::string& octets) {
  base::WriteFileAtomic(chemin, octets.data(), octets.size());
}

void Le16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Le32(std::string& s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}

std::string Dictzip(const std::string& data, size_t morceau, const std::string& nom) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) Erreur("zlib refuses to start");
  std::string corps;
  std::vector<unsigned> tailles;
  std::vector<char> sortie(morceau * 2 + 1024);
  const size_t n = std::max<size_t>(1, (data.size() + morceau - 1) / morceau);
  for (size_t i = 0; i < n; ++i) {
    const size_t debut = i * morceau;
    const size_t longueur = std::min(morceau, data.size() - std::min(debut, data.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + debut));
    z.avail_in = uInt(longueur);
    z.next_out = reinterpret_cast<Bytef*>(sortie.data());
    z.avail_out = uInt(sortie.size());
    const int rc = deflate(&z, i + 1 == n ? Z_FINISH : Z_FULL_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) Erreur("zlib fails");
    const size_t fait = sortie.size() - z.avail_out;
    if (fait > 0xFFFF) Erreur("a compressed chunk is larger than 65535 bytes");
    tailles.push_back(unsigned(fait));
    corps.append(sortie.data(), fait);
  }
  deflateEnd(&z);
  std::string s;
  s += char(0x1f);
  s += char(0x8b);
  s += char(8);
  s += char(4 | 8);  // extra field, file name
  Le32(s, 0);
  s += char(2);
  s += char(3);
  const unsigned longueurRA = unsigned(6 + 2 * tailles.size());
  if (longueurRA + 4 > 0xFFFF) Erreur("too many chunks");
  Le16(s, longueurRA + 4);
  s += 'R';
  s += 'A';
  Le16(s, longueurRA);
  Le16(s, 1);
  Le16(s, unsigned(morceau));
  Le16(s, unsigned(tailles.size()));
  for (unsigned t : tailles) Le16(s, t);
  s += nom;
  s += char(0);
  s += corps;
  Le32(s, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))));
  Le32(s, uint32_t(data.size()));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Erreur("usage: mkdictd SOURCE OUT_FOLDER NAME [--dz] [--chunk N]");
  const std::string source = argv[1], dossier = argv[2], nom = argv[3];
  bool dz = false;
  size_t morceau = 4096;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dz") {
      dz = true;
    } else if (a == "--chunk" && i + 1 < argc) {
      morceau = size_t(std::strtoul(argv[++i], nullptr, 10));
      if (morceau < 16 || morceau > 32768) Erreur("the chunk length must be 16 to 32768");
    } else {
      Erreur("unknown option " + a);
    }
  }
  std::string texte;
  try {
    texte = base::ReadFileText(source);
  } catch (const std::exception& e) {
    Erreur(e.what());
  }
  std::vector<Article> articles;
  size_t p = 0;
  int ligne = 0;
  while (p < texte.size()) {
    size_t e = texte.find('\n', p);
    if (e == std::string::npos) e = texte.size();
    std::string l = texte.substr(p, e - p);
    p = e + 1;
    ++ligne;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty() || l[0] == '#') continue;
    const size_t t = l.find('\t');
    if (t == std::string::npos || t == 0) Erreur(source + ": line " + std::to_string(ligne) + ": no headword and tab");
    Article a;
    a.mot = l.substr(0, t);
    a.texte = a.mot + "\n";
    std::string reste = l.substr(t + 1);
    size_t q = 0;
    while (q <= reste.size()) {
      size_t f = reste.find(" | ", q);
      if (f == std::string::npos) f = reste.size();
      a.texte += "  " + reste.substr(q, f - q) + "\n";
      q = f + 3;
    }
    articles.push_back(std::move(a));
  }
  std::string data;
  for (Article& a : articles) {
    a.offset = data.size();
    data += a.texte;
  }
  std::vector<const Article*> ordre;
  for (const Article& a : articles) ordre.push_back(&a);
  std::stable_sort(ordre.begin(), ordre.end(), [](const Article* a, const Article* b) {
    return dict::FoldHeadword(a->mot) < dict::FoldHeadword(b->mot);
  });
  std::string index;
  for (const Article* a : ordre)
    index += a->mot + "\t" + dict::EncodeBase64Number(a->offset) + "\t" + dict::EncodeBase64Number(a->texte.size()) + "\n";
  try {
    if (!base::MakeFolders(dossier)) Erreur("cannot make " + dossier);
    Ecrire(dossier + "/" + nom + ".index", index);
    if (dz)
      Ecrire(dossier + "/" + nom + ".dict.dz", Dictzip(data, morceau, nom + ".dict"));
    else
      Ecrire(dossier + "/" + nom + ".dict", data);
  } catch (const std::exception& e) {
    Erreur(e.what());
  }
  return 0;
}
