#pragma once
// Helpers of the crossword tests: glossaries made by mkglossary from inline word lists, a parent
// window that records what the grid tells it, grids written in the archive form from a drawing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/data/Glossaire.h"
#include "exercises/crossword/MotsCroises.h"
#include "platform/archive/Archive.h"
#include "screens/msgbox/Information.h"

namespace grilletest {

namespace fs = std::filesystem;

struct TempDir {
  fs::path p;
  TempDir() {
    static int n = 0;
    p = fs::temp_directory_path() / ("vls-crossword-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(p);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  std::string s() const { return p.string() + "/"; }
};

// One glossary line: a word that is its own headword, with its clue and its sound (equal bounds:
// none).
struct Entree {
  std::string mot, traduction;
  int debutSon = 0, finSon = 100;
};

// Writes the TSV, runs mkglossary into `dossier` and loads the glossary from it: a course's own
// glossary "Course" unless `nom` says "Default" (whose crossword clues are always sounds).
inline void FaireGlossaire(const TempDir& dossier, const std::vector<Entree>& entrees, CGlossaire& g,
                           const std::string& nom = "Course") {
  std::string tsv;
  for (const auto& e : entrees)
    tsv += e.mot + "\t" + e.mot + "\t\t" + e.traduction + "\t\t" + std::to_string(e.debutSon) + "\t" +
           std::to_string(e.finSon) + "\n";
  const fs::path source = dossier.p / "glossaire.tsv";
  std::ofstream(source, std::ios::binary) << tsv;
  const char* bin = std::getenv("VLS_BIN_DIR");
  const std::string cmd = "'" + std::string(bin ? bin : "") + "/mkglossary' '" + source.string() + "' '" +
                          dossier.p.string() + "' --name " + nom + " >/dev/null 2>&1";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
  ASSERT_TRUE(g.Charger(dossier.s(), nom, "", 0));
}

// Records what the grid posts and sends to its page.
class PageEnregistreuse : public ui::Window {
 public:
  struct Annonce {
    const std::string* definition;
    int index;
  };
  std::vector<Annonce> annonces;
  int solutions = 0;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == FenMotsCroises::WM_MOT_COURANT) {
      annonces.push_back({reinterpret_cast<const std::string*>(w), int(l)});
      return 0;
    }
    if (msg == ui::WM_COMMAND && ui::LOWORD(w) == FenMotsCroises::kCommandeSolution) {
      ++solutions;
      return 0;
    }
    return ui::Window::WindowProc(msg, w, l);
  }
};

// A grid drawn as rows of text ('#' black, letters the solution) with its words, in the archive
// form the window reads: side n gives (n + 1) x (n + 1) cells, the last column and row black.
struct Dessin {
  std::vector<std::string> lignes;
  std::vector<MotCroise> mots;
  int courant = 0;
  std::string reponses;  // per row-major letter cell: the typed letter, ' ' empty; empty: all blank
};

inline base::Bytes Archiver(const Dessin& d) {
  const int n = int(d.lignes.size());
  const int dim = n + 1;
  auto cellule = [&](int x, int y) -> char {
    if (x >= n || y >= n) return 1;
    char c = d.lignes[size_t(y)][size_t(x)];
    return c == '#' ? char(1) : c;
  };
  std::vector<Definition> defs(size_t(dim * dim));
  for (size_t i = 0; i < d.mots.size(); ++i) {
    const MotCroise& m = d.mots[i];
    for (size_t k = 0; k < m.texte.size(); ++k) {
      const int x = m.horizontal ? m.debut + int(k) : m.ligne;
      const int y = m.horizontal ? m.ligne : m.debut + int(k);
      auto& def = defs[size_t(x * dim + y)];
      (m.horizontal ? def.horizontal : def.vertical) = int32_t(i);
    }
  }
  archive::MemoryStream flux;
  archive::Archive ar(flux, archive::Archive::store);
  ar << int32_t(dim) << int32_t(dim);
  for (int x = 0; x < dim; ++x)
    for (int y = 0; y < dim; ++y) ar << cellule(x, y);
  for (int x = 0; x < dim; ++x)
    for (int y = 0; y < dim; ++y) {
      char c = cellule(x, y);
      if (c != 1) {
        c = ' ';
        if (!d.reponses.empty()) c = d.reponses[size_t(y * n + x)];
      }
      ar << c;
    }
  for (const auto& def : defs) ar << def.horizontal << def.vertical;
  for (int i = 0; i < dim * dim; ++i) ar << uint32_t(0x02000000);
  ar << int32_t(d.mots.size());
  for (const auto& m : d.mots)
    ar << m.texte << m.definition << int32_t(m.horizontal) << m.ligne << m.debut << m.indexGlossaire;
  const MotCroise& c = d.mots[size_t(d.courant)];
  const int l = int(c.texte.size());
  if (c.horizontal)
    ar << int32_t(c.debut) << int32_t(c.ligne) << int32_t(c.debut + l) << int32_t(c.ligne + 1);
  else
    ar << int32_t(c.ligne) << int32_t(c.debut) << int32_t(c.ligne + 1) << int32_t(c.debut + l);
  ar << int32_t(d.courant);
  ar << int32_t(c.horizontal ? c.debut : c.ligne) << int32_t(c.horizontal ? c.ligne : c.debut);
  ar << int32_t(0) << int32_t(c.horizontal);
  ar.Close();
  return flux.Data();
}

inline void Lire(FenMotsCroises& f, const base::Bytes& b) {
  archive::MemoryStream flux(b, "grille");
  archive::Archive ar(flux, archive::Archive::load);
  f.Serialize(ar);
}

inline base::Bytes Ecrire(FenMotsCroises& f) {
  archive::MemoryStream flux;
  archive::Archive ar(flux, archive::Archive::store);
  f.Serialize(ar);
  ar.Close();
  return flux.Data();
}

// The little grid of the window tests:
//   C A T
//   A # #
//   R # #
// CAT across (word 0, current), CAR down (word 1), crossing at the corner.
inline Dessin PetiteGrille() {
  Dessin d;
  d.lignes = {"CAT", "A##", "R##"};
  d.mots = {MotCroise{"CAT", "chat", true, 0, 0, 4}, MotCroise{"CAR", "car", false, 0, 0, 7}};
  return d;
}

}  // namespace grilletest
