// Fuzz target of the content-data readers. The input is unpacked into the glossary files (five u32
// sizes: .wrd .mot .sup .idx Tout.ctx, those files, then the .txt file, as `glossdump --pack`
// writes them) and every look-up runs on what loads; the whole input is also read as a subtitle
// file, as a QcmAnswe.lst and as a saved dialogue session.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/data/Glossaire.h"
#include "content/data/Qcm.h"
#include "content/data/SessionDialogue.h"
#include "content/data/SousTitres.h"
#include "coursedata/context/Contexte.h"
#include "platform/base/Bytes.h"

namespace {

namespace fs = std::filesystem;

// One scratch folder per process, removed at exit.
struct Scratch {
  fs::path p = fs::temp_directory_path() / ("vls-fuzz-glossary-" + std::to_string(::getpid()));
  Scratch() {
    fs::create_directories(p / "Glossary");
    fs::create_directories(p / "learner" / "wav");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
};

const fs::path& Dossier() {
  static const Scratch s;
  return s.p;
}

void Ecrire(const fs::path& p, const uint8_t* d, size_t n) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(d), std::streamsize(n));
}

void Glossaire(const uint8_t* data, size_t size) {
  const char* noms[] = {"Default.wrd", "Default.mot", "Default.sup", "Default.idx", "Tout.ctx"};
  size_t pos = 20;
  if (size < pos) return;
  for (int i = 0; i < 5; ++i) {
    size_t n = base::GetU32(data + 4 * i);
    if (n > size - pos) n = size - pos;
    Ecrire(Dossier() / "Glossary" / noms[i], data + pos, n);
    pos += n;
  }
  Ecrire(Dossier() / "Glossary" / "Default.txt", data + pos, size - pos);
  Ecrire(Dossier() / "Glossary" / "Tout.wav", data, 0);

  CGlossaire g;
  if (!g.Charger(Dossier().string() + "/", "Default", "", data[0] & 1)) return;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) g.ChargerTexte();
    volatile size_t sink = 0;
    for (int i = -1; i <= g.GetNbMots(); ++i) {
      sink = sink + g.GetTexteMot(i).size() + g.LireContexte(i).size();
      uint32_t a, b;
      sink = sink + g.GetPlageSon(i, &a, &b);
    }
    for (int f = -1; f <= g.GetNbFormes(); ++f)
      sink = sink + g.GetTexteFormeNeutre(f).size() + g.GetTraductionFormeNeutre(f).size() +
             g.GetComplementForme(f).size() + size_t(g.GetLettre(f) + 1);
    for (int l = -1; l <= g.GetNbLettres(); ++l) sink = sink + g.GetCaractereLettre(l);
    std::vector<CContexte> places;
    for (const CGlossaire::CLienContexte& lien : g.GetLiens()) {
      CContexte c(CContexte::Packed{lien.id});
      c.SetTexte(g.GetTexteMot(lien.mot));
      places.push_back(c);
    }
    CContexte parTexte(CContexte::Packed{0x10});
    parTexte.SetTexte(g.GetTexteMot(0));
    places.push_back(parTexte);
    CContexte parIndex(CContexte::Packed{0x10});
    parIndex.SetIndexGlossaire(int(data[size - 1]));
    places.push_back(parIndex);
    for (const CContexte& c : places) {
      int w, f;
      sink = sink + g.ChercherMotSonore(&c, &w) + g.ChercherFormeNeutre(&c, &f) + size_t(g.GetMot(c.GetMot32()) + 1);
    }
    (void)sink;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glossaire(data, size);

  fs::path f = Dossier() / "input";
  Ecrire(f, data, size);
  std::vector<uint32_t> temps;
  std::vector<std::string> textes;
  ReadSubtitleFile(f.string(), temps, textes);
  try {
    LireQcm(f.string(), 63);
  } catch (const base::FileException&) {
  }
  Ecrire(Dossier() / "learner" / "script.kvt", data, size);
  SessionDialogue s((Dossier() / "learner").string() + "/", Dossier().string());
  std::vector<CInfoNoeud> chemin;
  int32_t n = 0;
  // The identifier is never the one stored, or the sweep would run on every input.
  s.LireSessionDialogue(std::string(size ? size_t(data[0] % 9) : 0, 'A'), size % 2 == 0, &chemin, &n);
  s.LireSessionDialogue("ANG10001", true, &chemin, &n);
  return 0;
}
