// Building a crossword from the glossary: refused characters, candidates, placement rules, the
// same grid from the same seed, score and solution, archive form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "coursedata/context/Contexte.h"
#include "coursedata/files/FileUtils.h"
#include "screens/draw/Teintes.h"
#include "tests/exercises/crossword/GrilleFixture.h"

using namespace grilletest;

namespace {

// One byte per letter, in the code page the grid works in: \xE9 and \xE8 are the accented small
// letters. The word list below is UTF-8 instead, because it goes through mkglossary.
const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz\xE9\xE8";

// Words of two to seven letters, two accented.
const std::vector<Entree> kMots = {
    {"chat", "cat"},      {"chien", "dog"},     {"maison", "house"},  {"table", "table"},   {"porte", "door"},
    {"arbre", "tree"},    {"soleil", "sun"},    {"lune", "moon"},     {"terre", "earth"},   {"mer", "sea"},
    {"vent", "wind"},     {"pain", "bread"},    {"lait", "milk"},     {"rue", "street"},    {"ville", "town"},
    {"route", "road"},    {"livre", "book"},    {"stylo", "pen"},     {"carte", "map"},     {"tasse", "cup"},
    {"verre", "glass"},   {"main", "hand"},     {"pied", "foot"},     {"nez", "nose"},      {"oreille", "ear"},
    {"\xC3\xA9l\xC3\xA8ve", "pupil"},           {"caf\xC3\xA9", "coffee"},                  {"train", "train"},
    {"avion", "plane"},   {"bateau", "boat"},   {"sel", "salt"},      {"riz", "rice"},      {"nuit", "night"},
    // Words that begin longer ones: neither may swallow the other in the grid.
    {"car", "coach"},     {"port", "harbour"},  {"ver", "worm"},      {"sol", "ground"},    {"lit", "bed"},
    {"litre", "litre"},   {"tas", "heap"},      {"ma", "my"},         {"rues", "streets"},
};

// Builds grids from one shared glossary and records the messages shown during generation, so a
// test can check both the grid and whether the program complained.
class GenerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FaireGlossaire(dossier, kMots, glossaire);
    // Answers each message at once with 1 and keeps a copy. The lambda captures this, so TearDown
    // has to remove it before the fixture is destroyed.
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m);
      return 1;
    });
  }
  void TearDown() override { SetRepondeurMessages({}); }
  // The glossary and the course language are set before Initialiser, because that call picks the
  // words and builds the grid.
  std::unique_ptr<FenMotsCroises> Grille(int cote, uint32_t graine, const std::string& lettres = kAlphabet,
                                         bool son = false, int langue = 0) {
    auto f = std::make_unique<FenMotsCroises>();
    f->SetGlossaire(&glossaire);
    f->SetLangueCours(langue);
    f->Initialiser(cote, lettres, graine, son);
    return f;
  }

  // Declared before the glossary, so it is destroyed after it: the directory goes away only once
  // the glossary loaded from it is gone.
  TempDir dossier;
  CGlossaire glossaire;
  std::vector<MessageMontre> messages;
};

// Every placed word is written along its cells with its number, every maximal run of two or more
// letters is exactly one word, letter cells wait blank in the answer, everything else is black.
void VerifierGrille(const FenMotsCroises& f) {
  // The matrices have one more row and column than the side. That extra edge is black, which is
  // why the next loop runs up to and including n.
  const int n = f.GetCote();
  const auto& sol = f.GetSolution();
  const auto& rep = f.GetReponse();
  const auto& defs = f.GetDefinitions();
  ASSERT_EQ(sol.GetDim1(), n + 1);
  ASSERT_EQ(sol.GetDim2(), n + 1);
  for (int i = 0; i <= n; ++i) {
    EXPECT_EQ(sol(n, i), 1);
    EXPECT_EQ(sol(i, n), 1);
  }
  const auto& mots = f.GetMots();
  for (size_t w = 0; w < mots.size(); ++w) {
    const MotCroise& m = mots[w];
    ASSERT_GE(m.texte.size(), 1u);
    for (size_t k = 0; k < m.texte.size(); ++k) {
      // For an across word, debut is the column and ligne the row; for a down word they swap. The
      // third letter of a down word with ligne 0 and debut 0 is at (0, 2).
      const int x = m.horizontal ? m.debut + int(k) : m.ligne;
      const int y = m.horizontal ? m.ligne : m.debut + int(k);
      // Strictly below n: a word must never reach the black edge. These are assertions because the
      // matrix reads below depend on them.
      ASSERT_LT(x, n);
      ASSERT_LT(y, n);
      EXPECT_EQ(sol(x, y), m.texte[k]) << m.texte;
      // The cell must carry the word's own position in the list, in the slot of its direction. A
      // crossing cell fills both slots.
      EXPECT_EQ(m.horizontal ? defs(x, y).horizontal : defs(x, y).vertical, int(w)) << m.texte;
    }
  }
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      // The value 1 marks a black cell in the solution and in the answer alike; an unanswered
      // letter cell holds a blank instead.
      const bool lettre = sol(x, y) != 1;
      EXPECT_EQ(rep(x, y), lettre ? ' ' : char(1));
      if (lettre) EXPECT_TRUE(defs(x, y).horizontal >= 0 || defs(x, y).vertical >= 0) << x << "," << y;
      else EXPECT_TRUE(defs(x, y).horizontal < 0 && defs(x, y).vertical < 0);
    }
  // Runs along rows and columns.
  for (int sens = 0; sens < 2; ++sens)
    for (int l = 0; l < n; ++l)
      for (int i = 0; i < n;) {
        // With sens 0, l is a row and k walks along its columns; with sens 1, l is a column and k
        // walks down its rows.
        auto cell = [&](int k) { return sens ? sol(l, k) : sol(k, l); };
        if (cell(i) == 1) {
          ++i;
          continue;
        }
        // The run covers i to j - 1. Letters in columns 1 to 5 give i = 1 and j = 6, so a length
        // of 5.
        int j = i;
        while (j < n && cell(j) != 1) ++j;
        // A single letter is no run in this direction: it belongs to a word of the other
        // direction.
        if (j - i >= 2) {
          const Definition& d = sens ? defs(l, i) : defs(i, l);
          const int w = sens ? d.vertical : d.horizontal;
          // Stops here on a negative number, which would otherwise be used as an index into the
          // words just below.
          ASSERT_GE(w, 0) << "a run of letters that is no word, line " << l;
          // Comparing lengths catches words that touch or swallow each other: CAR recorded at the
          // start of a run reading CARTE has 3 letters against 5.
          EXPECT_EQ(int(mots[size_t(w)].texte.size()), j - i);
          EXPECT_EQ(mots[size_t(w)].debut, i);
          EXPECT_EQ(mots[size_t(w)].horizontal, sens == 0);
        }
        i = j;
      }
}

TEST_F(GenerationTest, RefusedCharactersAreThoseOutsideTheLettersInBothCases) {
  auto f = Grille(5, 1, "ab\xE9");
  const std::string& r = f->GetRefuses();
  // Only small letters were given, yet their capitals must be accepted too, including 0xC9 for
  // 0xE9.
  for (int c : {int('a'), int('A'), int('b'), int('B'), 0xE9, 0xC9}) EXPECT_EQ(r.find(char(c)), std::string::npos) << c;
  // Codes 1 and 254 are the two ends of the refused range; 0 and 255 lie outside it.
  for (int c : {int('c'), int('C'), int('z'), int(' '), int('1'), 0xE8, 0xC8, 1, 254}) EXPECT_NE(r.find(char(c)), std::string::npos) << c;
  EXPECT_EQ(r.find(char(0)), std::string::npos);
  EXPECT_EQ(r.find(char(255)), std::string::npos);
  // Codes 1 to 254 make 254 characters, less three letters in two cases each: 248.
  EXPECT_EQ(r.size(), 254u - 6u);
}

TEST_F(GenerationTest, GridsFollowThePlacementRulesForEverySide) {
  for (int cote = 5; cote <= 11; ++cote)
    for (uint32_t graine : {1u, 7u, 1234u}) {
      SCOPED_TRACE("side " + std::to_string(cote) + " seed " + std::to_string(graine));
      auto f = Grille(cote, graine);
      ASSERT_FALSE(f->GetMots().empty());
      // The longest word counted is "oreille", even for sides 5 and 6, where seven letters cannot
      // fit.
      EXPECT_EQ(f->GetPlusLong(), 7);
      VerifierGrille(*f);
      // Every word but the first crosses one of the other direction.
      const auto& defs = f->GetDefinitions();
      // Starts at 1 because the first word had nothing to cross when it was placed.
      for (size_t w = 1; w < f->GetMots().size(); ++w) {
        const MotCroise& m = f->GetMots()[w];
        bool croise = false;
        for (size_t k = 0; k < m.texte.size(); ++k) {
          const Definition& d =
              m.horizontal ? defs(m.debut + int(k), m.ligne) : defs(m.ligne, m.debut + int(k));
          // A cell with a word number in both directions is a crossing; one such cell is enough.
          croise = croise || (d.horizontal >= 0 && d.vertical >= 0);
        }
        EXPECT_TRUE(croise) << m.texte;
      }
      // A word enters the grid once at most.
      std::set<int> index;
      // insert reports false in second when the glossary index is already in the set, so a
      // repeated word fails.
      for (const auto& m : f->GetMots()) EXPECT_TRUE(index.insert(m.indexGlossaire).second) << m.texte;
      // The first word is current, the cursor on its first cell.
      EXPECT_EQ(f->GetMotCourant(), 0);
      const MotCroise& p = f->GetMots()[0];
      EXPECT_EQ(f->IsHorizontalCourant(), p.horizontal);
      EXPECT_EQ(f->GetCurseur(), (p.horizontal ? gfx::Point{p.debut, p.ligne} : gfx::Point{p.ligne, p.debut}));
      // First word: at least min(longest, 3n/4) letters.
      EXPECT_GE(int(p.texte.size()), std::min(7, 3 * cote / 4));
    }
  EXPECT_TRUE(messages.empty());
}

TEST_F(GenerationTest, TheSameSeedGivesTheSameGrid) {
  auto a = Grille(9, 42);
  auto b = Grille(9, 42);
  // Comparing the archive bytes covers the cells, the words, the current word and the cursor in
  // one go.
  EXPECT_EQ(Ecrire(*a), Ecrire(*b));
  bool autre = false;
  // Two seeds may happen to give the same grid, so up to five others are tried and one difference
  // is enough.
  for (uint32_t g = 43; g < 48 && !autre; ++g) autre = Ecrire(*Grille(9, g)) != Ecrire(*a);
  EXPECT_TRUE(autre) << "the seed changes the grid";
}

TEST_F(GenerationTest, WordsAreCapitalsKeepingAccentsWithTheirClues) {
  bool accent = false;
  // No single seed is sure to place an accented word, so seeds are tried until one does, 39 at
  // most.
  for (uint32_t g = 1; g < 40 && !accent; ++g) {
    auto f = Grille(11, g);
    for (const auto& m : f->GetMots()) {
      EXPECT_EQ(m.definition, glossaire.GetTraductionFormeNeutre(m.indexGlossaire));
      std::string attendu = glossaire.GetTexteFormeNeutre(m.indexGlossaire);
      // Capitals are worked out by hand here, so the check does not lean on the case maps under
      // test. The two accented letters need their own cases because the 'a' to 'z' range leaves
      // them out.
      for (char& c : attendu) c = char(c >= 'a' && c <= 'z' ? c - 32 : (c == '\xE9' ? '\xC9' : c == '\xE8' ? '\xC8' : c));
      EXPECT_EQ(m.texte, attendu);
      accent = accent || m.texte == "\xC9L\xC8VE" || m.texte == "CAF\xC9";
    }
  }
  EXPECT_TRUE(accent) << "an accented word was placed in some grid";
}

TEST_F(GenerationTest, WordsWithRefusedCharactersStayOut) {
  // Without 'e' and accents, only words without them can enter.
  auto f = Grille(9, 3, "abcdfghijklmnopqrstuvwxyz");
  ASSERT_FALSE(f->GetMots().empty());
  // The grid holds capitals, so the letters left out are looked for in their capital forms.
  for (const auto& m : f->GetMots()) EXPECT_EQ(m.texte.find_first_of("E\xC9\xC8"), std::string::npos) << m.texte;
  VerifierGrille(*f);
}

TEST_F(GenerationTest, NoFittingWordLeavesABlackGridAndSaysSo) {
  // No word of the list is spelled with these three letters alone, so there is no candidate at
  // all.
  auto f = Grille(7, 1, "xyz");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].numero, 4785u);
  EXPECT_TRUE(f->GetMots().empty());
  EXPECT_EQ(f->GetMotCourant(), -1);
  EXPECT_TRUE(f->GetRectCourant().IsEmpty());
  EXPECT_EQ(f->GetCurseur(), (gfx::Point{0, 0}));
  // Runs to 7 for a side of 7, so the black edge is checked as well.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) EXPECT_EQ(f->GetSolution()(x, y), 1);
  EXPECT_DOUBLE_EQ(f->GetScore(), 0.0) << "no letter cell";
  // 'x' is one of the accepted letters, so it is the black cell under the cursor that refuses it,
  // not the character.
  f->Taper('x', 1, 1, true);
  EXPECT_EQ(f->GetReponse()(0, 0), 1) << "a black cell takes no letter";
}

TEST_F(GenerationTest, EnglishInfinitivesLoseTheirTo) {
  TempDir d;
  CGlossaire g;
  FaireGlossaire(d, {{"to walk", "marcher"}}, g);
  // Both language codes must drop the leading "to " before the letters are checked, since the
  // blank is not in the alphabet.
  for (int langue : {14, 15}) {
    auto f = std::make_unique<FenMotsCroises>();
    f->SetGlossaire(&g);
    f->SetLangueCours(langue);
    f->Initialiser(5, kAlphabet, 1, false);
    ASSERT_EQ(f->GetMots().size(), 1u) << langue;
    EXPECT_EQ(f->GetMots()[0].texte, "WALK");
    EXPECT_EQ(f->GetMots()[0].definition, "marcher");
  }
  // In French the blank of "to walk" is refused: nothing fits.
  auto f = std::make_unique<FenMotsCroises>();
  f->SetGlossaire(&g);
  f->SetLangueCours(11);
  f->Initialiser(5, kAlphabet, 1, false);
  EXPECT_TRUE(f->GetMots().empty());
  // The count covers the whole test: the two grids that found a word added no message, and only
  // this one did.
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(GenerationTest, SoundCluesTakeOnlyWordsWithSoundAndAFile) {
  TempDir d;
  CGlossaire g;
  // "chien" and "lait" have equal bounds, which means no sound, so only the three other words can
  // be placed later.
  FaireGlossaire(d,
                 {{"chat", "cat", 0, 100}, {"chien", "dog", 0, 0}, {"table", "table", 100, 200},
                  {"lait", "milk", 5, 5}, {"arbre", "tree", 300, 400}},
                 g);
  auto grille = [&] {
    auto f = std::make_unique<FenMotsCroises>();
    f->SetGlossaire(&g);
    f->Initialiser(7, kAlphabet, 5, true);
    return f;
  };
  auto sansFichier = grille();
  EXPECT_TRUE(sansFichier->GetMots().empty()) << "no Tout.wav";
  EXPECT_EQ(messages.size(), 1u);
  // The stream is a temporary, closed at the end of this statement, so the file exists for the
  // check below. It does not create the Glossary directory, which must be there already.
  std::ofstream(d.p / "Glossary" / "Tout.wav") << "RIFF";
  ASSERT_TRUE(FichierExiste(g.GetFichierSon())) << g.GetFichierSon();
  for (uint32_t graine = 1; graine < 10; ++graine) {
    auto f = std::make_unique<FenMotsCroises>();
    f->SetGlossaire(&g);
    f->Initialiser(7, kAlphabet, graine, true);
    ASSERT_FALSE(f->GetMots().empty());
    for (const auto& m : f->GetMots())
      EXPECT_TRUE(m.texte == "CHAT" || m.texte == "TABLE" || m.texte == "ARBRE") << m.texte;
  }
}

TEST_F(GenerationTest, ScoreSolutionAndPlace) {
  auto f = Grille(7, 11);
  ASSERT_FALSE(f->GetMots().empty());
  // Counts the letter cells, the divisor of the score. The extra edge is skipped since it is
  // black.
  int lettres = 0;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y) lettres += f->GetSolution()(x, y) != 1;
  EXPECT_DOUBLE_EQ(f->GetScore(), 0.0);
  EXPECT_EQ(f->GetContexte(), nullptr) << "no place before the solution is shown";
  // Type the first word right.
  const MotCroise premier = f->GetMots()[0];
  // Accented letters are negative where char is signed; the cast hands Taper the character code
  // from 0 to 255.
  for (char c : premier.texte) f->Taper(static_cast<unsigned char>(c), 1, 1, true);
  // The score is right cells over all letter cells: 5 right letters in a grid of 20 would give
  // 0.25.
  EXPECT_DOUBLE_EQ(f->GetScore(), double(premier.texte.size()) / lettres);
  EXPECT_FALSE(f->Verifier());
  EXPECT_FALSE(f->IsSolutionAffichee());
  const int x0 = premier.horizontal ? premier.debut : premier.ligne;
  const int y0 = premier.horizontal ? premier.ligne : premier.debut;
  EXPECT_EQ(f->GetCouleurs()(x0, y0), teinte::Palette(teinte::kJusteTexte));

  Matrice<char> sol, rep;
  f->CopierSolution(sol);
  f->CopierReponse(rep);
  EXPECT_EQ(sol.GetDim1(), 8);
  EXPECT_EQ(rep(x0, y0), premier.texte[0]);

  // Returns whether the answer was fully right. Here only the first word is filled in, so it is
  // false and the answer is blacked out.
  EXPECT_FALSE(f->AfficherSolution());
  EXPECT_TRUE(f->IsSolutionAffichee());
  EXPECT_DOUBLE_EQ(f->GetScore(), 0.0) << "a wrong grid's answer is blacked out";
  // The caller owns the returned place, hence the unique_ptr.
  std::unique_ptr<CContexte> lieu(f->GetContexte());
  ASSERT_NE(lieu, nullptr);
  // The word in the grid refers to a glossary form, while the place gives the headword that form
  // belongs to.
  EXPECT_EQ(lieu->GetIndexGlossaire(), glossaire.GetFormes()[size_t(premier.indexGlossaire)].mot);
  f->Taper('A', 1, 1, true);
  Matrice<char> apres;
  f->CopierReponse(apres);
  EXPECT_EQ(apres(x0, y0), 1) << "no typing once the solution is shown";
}

TEST_F(GenerationTest, AWholeRightGridIsSolved) {
  auto f = Grille(6, 2);
  // The archive form with the answer bytes replaced by the solution's.
  base::Bytes b = Ecrire(*f);
  // Side 6 is stored as 7 x 7 cells of one byte, edge included.
  const long cases = 7 * 7;
  // After the two 4-byte dimensions, the solution takes bytes 8 to 56 and the answer bytes 57 to
  // 105. Black cells are 1 in both, so the whole block can be copied.
  std::copy(b.begin() + 8, b.begin() + 8 + cases, b.begin() + 8 + cases);
  FenMotsCroises g;
  Lire(g, b);
  EXPECT_DOUBLE_EQ(g.GetScore(), 1.0);
  EXPECT_TRUE(g.Verifier());
  EXPECT_TRUE(g.IsSolutionAffichee());
  // Unlike with a wrong grid, the answer is kept, so the score below stays at 1.
  EXPECT_TRUE(g.AfficherSolution());
  EXPECT_DOUBLE_EQ(g.GetScore(), 1.0);
}

TEST_F(GenerationTest, ArchiveRoundTripKeepsTheGridAndIsNotGeneratedAgain) {
  auto f = Grille(8, 9);
  f->Taper('Z', 2, 1, false);
  const base::Bytes b = Ecrire(*f);
  // d1, d2, then the grids and the words.
  ASSERT_GE(b.size(), 8u);
  // The low byte of each stored dimension: side 8 plus the black edge.
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(b[4], 9);
  FenMotsCroises g;
  g.SetGlossaire(&glossaire);
  Lire(g, b);
  EXPECT_TRUE(g.IsCharge());
  g.Initialiser(5, kAlphabet, 777, false);  // another side and seed: the grid read stays
  EXPECT_EQ(g.GetCote(), 8);
  EXPECT_EQ(Ecrire(g), b);
  EXPECT_EQ(g.GetMots().size(), f->GetMots().size());
}

TEST_F(GenerationTest, DamagedArchivesAreRefused) {
  const base::Bytes b = Ecrire(*Grille(6, 4));
  // Cuts the archive at every seventh length, starting with an empty one. Each cut is shorter than
  // the whole, so each must throw.
  for (size_t n = 0; n < b.size(); n += 7) {
    FenMotsCroises g;
    EXPECT_THROW(Lire(g, base::Bytes(b.begin(), b.begin() + long(n))), base::FileException) << n;
    EXPECT_FALSE(g.IsCharge());
  }
  // Overwrites four bytes in a fresh copy, so each case has just one damaged value.
  auto abime = [&](size_t offset, int32_t valeur) {
    base::Bytes c = b;
    std::memcpy(c.data() + offset, &valeur, 4);
    FenMotsCroises g;
    EXPECT_THROW(Lire(g, c), base::FileException) << offset << " = " << valeur;
    EXPECT_FALSE(g.IsCharge());
  };
  abime(0, 8);        // not square
  abime(0, -1);
  abime(4, 100000);
  // Skips the two dimensions and both 49-byte grids: 8 + 98 = 106, where the pairs of word numbers
  // start, across before down.
  const size_t defs = 8 + 2 * 49;
  abime(defs, 1000);  // a word number past the words
  // Negative numbers stand for no word in a cell, yet -2 must still be refused.
  abime(defs + 4, -2);
}

}  // namespace

namespace {

TEST(GrilleLue, PlaceOfAWordOutsideTheGlossaryHasNoWord) {
  CGlossaire vide;
  FenMotsCroises f;
  f.SetGlossaire(&vide);
  Lire(f, Archiver(PetiteGrille()));
  // The place is null until the solution is shown, so this has to come first.
  f.AfficherSolution();
  std::unique_ptr<CContexte> lieu(f.GetContexte());
  ASSERT_NE(lieu, nullptr);
  // The grid's words carry indexes 4 and 7, which an empty glossary cannot hold; the place must
  // report -1 rather than read past the end.
  EXPECT_EQ(lieu->GetIndexGlossaire(), -1);
}

TEST(GrilleLue, ASideBelowOneGivesAnEmptyGridWithoutDrawing) {
  CGlossaire vide;
  for (int cote : {0, -3}) {
    FenMotsCroises f;
    f.SetGlossaire(&vide);
    f.Initialiser(cote, "abc", 1, false);
    EXPECT_EQ(f.GetCote(), 0);
    EXPECT_TRUE(f.GetMots().empty());
    // Only the black edge is left: side 0 plus one.
    EXPECT_EQ(f.GetSolution().GetDim1(), 1);
    EXPECT_EQ(f.GetMotCourant(), -1);
  }
}

}  // namespace
