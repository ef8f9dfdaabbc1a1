// mkglossary TSV OUT_FOLDER [--name NAME] [--codepage N]: writes the glossary files of a course
// folder (OUT_FOLDER/Glossary/NAME.wrd .mot .sup .idx .txt and Tout.ctx) from a tab-separated list.
//
// One line per word, '#' lines and blank lines ignored; the columns:
//   1 word text (a '{' starts an annotation that the program does not show)
//   2 headword (neutral form); empty for none
//   3 complement of the headword      4 translations, separated by '|'
//   5 context sentence; empty for none
//   6 sound start and 7 sound end, in samples of Tout.wav at 22050 Hz (equal: no sound)
//   8 places: context ids (packed words), separated by ','
//   9 start of the word in the sentence (0-65535) and 10 its length (thousandths)
// A line whose word text repeats an earlier line's adds links to the same word. Texts are UTF-8
// and written in the code page (1252 unless given).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "coursedata/lang/Latin1.h"
#include "platform/base/Bytes.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

namespace {

struct Mot {
  uint32_t offset = 0;
  uint16_t longueur = 0;
  uint32_t debut = 0, fin = 0;
  uint16_t debutPhrase = 0;
  uint8_t longueurPhrase = 0;
  uint32_t offsetCtx = 0;
  uint16_t longueurCtx = 0;
};
struct Forme {
  std::string texte;
  std::string complement, traduction;
  int mot = -1;
};

[[noreturn]] void Erreur(const std::string& s) {
  std::fprintf(stderr, "mkglossary: %s\n", s.c_str());
  std::exit(1);
}

long Nombre(const std::string& s, int ligne, long max) {
  if (s.empty()) return 0;
  char* fin = nullptr;
  long v = std::strtol(s.c_str(), &fin, 0);
  if (*fin || v < 0 || v > max) Erreur("line " + std::to_string(ligne) + ": bad number '" + s + "'");
  return v;
}

std::string CleTri(const std::string& s) {
  std::string k;
  for (char c : s) k += char(MinusculeLatin1(static_cast<unsigned char>(c)));
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tsv, dossier, nom = "Default";
  unsigned cp = 1252;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--name") && i + 1 < argc) {
      nom = argv[++i];
    } else if (!std::strcmp(argv[i], "--codepage") && i + 1 < argc) {
      cp = unsigned(std::atoi(argv[++i]));
    } else if (tsv.empty()) {
      tsv = argv[i];
    } else if (dossier.empty()) {
      dossier = argv[i];
    }
  }
  if (tsv.empty() || dossier.empty() || !base::IsPlainFileName(nom)) {
    std::fprintf(stderr, "usage: mkglossary TSV OUT_FOLDER [--name NAME] [--codepage N]\n");
    return 2;
  }
  std::string source;
  try {
    source = base::ReadFileText(tsv);
  } catch (const base::FileException& e) {
    Erreur(e.what());
  }
  std::string txt, ctx;
  std::vector<Mot> mots;
  std::vector<std::string> textesMots;
  std::vector<Forme> formes;
  std::map<std::string, int> indexForme;
  struct Lien {
    uint32_t id;
    int mot;
    std::string forme;
  };
  std::vector<Lien> liens;
  auto texte = [&](const std::string& u, int ligne) {
    std::string b = base::FromUtf8(cp, u);
    if (base::ToUtf8(cp, b) != u) Erreur("line " + std::to_string(ligne) + ": '" + u + "' does not fit the code page");
    return b;
  };
  auto ajouter = [](std::string& fichier, const std::string& s, uint32_t* off, uint16_t* len) {
    if (s.size() > 65535) Erreur("a text is longer than 65535 bytes");
    *off = uint32_t(fichier.size());
    *len = uint16_t(s.size());
    fichier += s;
  };

  std::istringstream in(source);
  std::string ligneTexte;
  int ligne = 0;
  while (std::getline(in, ligneTexte)) {
    ++ligne;
    if (!ligneTexte.empty() && ligneTexte.back() == '\r') ligneTexte.pop_back();
    if (base::Trim(ligneTexte).empty() || ligneTexte[0] == '#') continue;
    std::vector<std::string> c = base::Split(ligneTexte, '\t');
    c.resize(std::max<size_t>(c.size(), 10));
    std::string mot = texte(c[0], ligne);
    if (mot.empty()) Erreur("line " + std::to_string(ligne) + ": no word");
    int w;
    auto it = std::find(textesMots.begin(), textesMots.end(), mot);
    if (it != textesMots.end()) {
      w = int(it - textesMots.begin());
    } else {
      Mot m;
      ajouter(txt, mot, &m.offset, &m.longueur);
      m.debut = uint32_t(Nombre(c[5], ligne, 0x7FFFFFFF));
      m.fin = uint32_t(Nombre(c[6], ligne, 0x7FFFFFFF));
      std::string phrase = texte(c[4], ligne);
      if (!phrase.empty()) ajouter(ctx, phrase, &m.offsetCtx, &m.longueurCtx);
      m.debutPhrase = uint16_t(Nombre(c[8], ligne, 65535));
      m.longueurPhrase = uint8_t(Nombre(c[9], ligne, 255));
      w = int(mots.size());
      mots.push_back(m);
      textesMots.push_back(mot);
    }
    std::string tete = texte(c[1], ligne);
    if (!tete.empty() && !indexForme.count(tete)) {
      Forme f;
      f.texte = tete;
      f.complement = texte(c[2], ligne);
      for (const std::string& t : base::Split(texte(c[3], ligne), '|'))
        if (!t.empty()) f.traduction += t + '\0';
      indexForme[tete] = int(formes.size());
      formes.push_back(f);
    }
    for (const std::string& id : base::Split(c[7], ',')) {
      std::string t = base::Trim(id);
      if (!t.empty()) liens.push_back({uint32_t(Nombre(t, ligne, 0xFFFFFFFFL)), w, tete});
    }
  }
  if (mots.empty()) Erreur("no word in " + tsv);

  // Every form is spelled by a word: the word of the same text, else a word added for it.
  for (Forme& f : formes) {
    for (size_t i = 0; i < textesMots.size(); ++i) {
      std::string t = textesMots[i].substr(0, textesMots[i].find('{'));
      if (base::TrimRight(t) == f.texte) {
        f.mot = int(i);
        break;
      }
    }
    if (f.mot < 0) {
      Mot m;
      ajouter(txt, f.texte, &m.offset, &m.longueur);
      f.mot = int(mots.size());
      mots.push_back(m);
      textesMots.push_back(f.texte);
    }
  }
  std::vector<int> ordre(formes.size());
  for (size_t i = 0; i < ordre.size(); ++i) ordre[i] = int(i);
  std::stable_sort(ordre.begin(), ordre.end(),
                   [&](int a, int b) { return CleTri(formes[size_t(a)].texte) < CleTri(formes[size_t(b)].texte); });
  std::vector<int> nouvelIndex(formes.size());
  for (size_t i = 0; i < ordre.size(); ++i) nouvelIndex[size_t(ordre[i])] = int(i);

  base::ByteWriter wrd, mot, sup, idx;
  std::stable_sort(liens.begin(), liens.end(), [](const Lien& a, const Lien& b) { return a.id < b.id; });
  for (const Lien& l : liens) {
    wrd.U32(l.id);
    wrd.U16(uint16_t(l.mot));
    wrd.U16(l.forme.empty() ? 0xFFFF : uint16_t(nouvelIndex[size_t(indexForme[l.forme])]));
  }
  for (const Mot& m : mots) {
    mot.U32(m.offset);
    mot.U16(m.longueur);
    mot.U16(0);
    mot.U32(m.debut);
    mot.U32(m.fin);
    mot.U16(m.debutPhrase);
    mot.U8(m.longueurPhrase);
    mot.U8(0);
    mot.U32(m.offsetCtx);
    mot.U16(m.longueurCtx);
    mot.U16(0);
  }
  int lettre = -1;
  for (size_t i = 0; i < ordre.size(); ++i) {
    Forme& f = formes[size_t(ordre[i])];
    uint32_t offC, offT;
    uint16_t lenC, lenT;
    ajouter(txt, f.complement, &offC, &lenC);
    ajouter(txt, f.traduction, &offT, &lenT);
    sup.U32(offC);
    sup.U16(lenC);
    sup.U16(0);
    sup.U32(offT);
    sup.U16(lenT);
    sup.U16(0);
    sup.U16(uint16_t(f.mot));
    sup.U16(0);
    int premiere = MajusculeLatin1(static_cast<unsigned char>(f.texte[0]));
    if (premiere != lettre) {
      idx.U16(uint16_t(premiere));
      idx.U16(uint16_t(i));
      lettre = premiere;
    }
  }
  try {
    std::string g = base::JoinPath(dossier, "Glossary");
    if (!base::MakeFolders(g)) Erreur("cannot create " + g);
    base::WriteFileAtomic(base::JoinPath(g, nom + ".wrd"), wrd.Data());
    base::WriteFileAtomic(base::JoinPath(g, nom + ".mot"), mot.Data());
    base::WriteFileAtomic(base::JoinPath(g, nom + ".sup"), sup.Data());
    base::WriteFileAtomic(base::JoinPath(g, nom + ".idx"), idx.Data());
    base::WriteFileAtomic(base::JoinPath(g, nom + ".txt"), txt);
    base::WriteFileAtomic(base::JoinPath(g, "Tout.ctx"), ctx);
  } catch (const base::FileException& e) {
    Erreur(e.what());
  }
  return 0;
}
