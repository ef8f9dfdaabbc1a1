// glossdump COURSE_FOLDER [NAME]: prints every record and text of the glossary in
// COURSE_FOLDER/Glossary (NAME, else "Default"), as the program reads it.
// glossdump --pack COURSE_FOLDER NAME OUT: packs the glossary files into one fuzz input
// (five u32 sizes: .wrd .mot .sup .idx Tout.ctx, then those files, then the .txt file).
#include <cstdio>
#include <cstring>
#include <string>

#include "content/data/Glossaire.h"
#include "platform/base/Bytes.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"

namespace {

// Keeps a text on one output line and whole: the callers print it with %s, which would stop at a
// raw NUL. Escaping after the conversion is sound because in UTF-8 the bytes 0 and 10 never form
// part of a longer character. A backslash in the text is left as it is, so it can look like an
// escape.
std::string U(const std::string& s) {
  std::string out;
  for (char c : base::ToUtf8(1252, s)) {
    if (c == '\0') out += "\\0";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

int Pack(const std::string& dossier, const std::string& nom, const std::string& sortie) {
  std::string g = base::JoinPath(dossier, "Glossary");
  base::ByteWriter w;
  // This order fixes both the sizes and the contents in the output. Tout.ctx is the one file that
  // does not take the glossary's name.
  std::string parties[] = {nom + ".wrd", nom + ".mot", nom + ".sup", nom + ".idx", "Tout.ctx"};
  base::Bytes contenus[5];
  try {
    // The sizes come before the contents in the output, so the five files are held in memory until
    // the 20-byte header is complete.
    for (int i = 0; i < 5; ++i) {
      contenus[i] = base::ReadFile(base::ResolvePath(base::JoinPath(g, parties[i])));
      w.U32(uint32_t(contenus[i].size()));
    }
    for (auto& c : contenus) w.Raw(c.data(), c.size());
    // The text file has no size in the header. Its length is what remains after the header and the
    // five sized files, so it must stay last.
    base::Bytes txt = base::ReadFile(base::ResolvePath(base::JoinPath(g, nom + ".txt")));
    w.Raw(txt.data(), txt.size());
    // Written only after all six reads have succeeded: a missing file ends in the handler below
    // with no output made.
    base::WriteFileAtomic(sortie, w.Data());
  } catch (const base::FileException& e) {
    std::fprintf(stderr, "glossdump: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With any other number of arguments "--pack" is not recognised here.
  if (argc == 5 && !std::strcmp(argv[1], "--pack")) return Pack(argv[2], argv[3], argv[4]);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: glossdump COURSE_FOLDER [NAME]\n       glossdump --pack COURSE_FOLDER NAME OUT\n");
    return 2;
  }
  CGlossaire g;
  std::string nom = argc == 3 ? argv[2] : "Default";
  if (!g.Charger(argv[1], nom, nom, 0)) {
    std::fprintf(stderr, "glossdump: no glossary %s in %s/Glossary\n", nom.c_str(), argv[1]);
    return 1;
  }
  g.ChargerTexte();
  std::printf("glossary %s (mode %d): %d words, %d forms, %d letters, %d links\n", g.GetNom().c_str(), g.GetMode(),
              g.GetNbMots(), g.GetNbFormes(), g.GetNbLettres(), g.GetNbLiens());
  for (int i = 0; i < g.GetNbMots(); ++i) {
    // The record and its texts are fetched by the same index i, the raw fields from m and the
    // strings through the glossary's own methods.
    const CGlossaire::CMot& m = g.GetMots()[size_t(i)];
    std::printf("word %d '%s' sound %u-%u in-sentence %u/%u sentence '%s'\n", i, U(g.GetTexteMot(i)).c_str(),
                m.debutSon, m.finSon, m.debutDansPhrase, m.longueurDansPhrase, U(g.LireContexte(i)).c_str());
  }
  for (int i = 0; i < g.GetNbFormes(); ++i)
    std::printf("form %d '%s' word %u complement '%s' translation '%s' letter %d\n", i,
                U(g.GetTexteFormeNeutre(i)).c_str(), g.GetFormes()[size_t(i)].mot, U(g.GetComplementForme(i)).c_str(),
                U(g.GetTraductionFormeNeutre(i)).c_str(), g.GetLettre(i));
  for (int i = 0; i < g.GetNbLettres(); ++i)
    std::printf("letter %d '%c' from form %u\n", i, char(g.GetCaractereLettre(i)), g.GetLettres()[size_t(i)].premiereForme);
  // A forme of 0xFFFF prints as -1, and other values print unchanged.
  for (const CGlossaire::CLienContexte& l : g.GetLiens())
    std::printf("link 0x%08X word %u form %d\n", l.id, l.mot, l.forme == 0xFFFF ? -1 : int(l.forme));
  return 0;
}
