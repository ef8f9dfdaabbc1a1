// The phonetic table: the built-in rows, the lookups by symbol and label, the text format read
// from files written by the table's own export and from readable UTF-8 sources.
#include "speech/phonetic/Phonetic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/File.h"
#include "speech/phonetic/CodePhonetique.h"

namespace fs = std::filesystem;

namespace {

// These codes choose a label column; their numeric order is not the order of the columns in a
// file, which runs BEng, USEng, Ita, All, Fr, Esp, NL after the number and the symbol.
constexpr int kNL = 13, kBEng = 14, kUSEng = 15, kFr = 17, kAll = 18, kIta = 23, kEsp = 33;

// The table holds symbols as bytes of the phonetic face, so an expected symbol such as "ʃ" has to
// be converted before it is compared.
std::string P(const char* utf8) { return Utf8VersPhonetique(utf8); }

class Dossier : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir = fs::path(::testing::TempDir()) /
          ("phon_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The hook and the global table belong to the process, not to the test. Left in place, the
    // hook would refer to locals of a finished test, and the next test would be handed this one's
    // table.
    SetFournisseurRacineCours(nullptr);
    SupprimerPhonetiqueGlobal();
    fs::remove_all(dir);
  }
  // A table file from a readable UTF-8 source: the symbols in the phonetic face's code points.
  std::string Ecrire(const std::string& nom, const std::string& utf8) {
    // The name may carry subfolders, as in "cours/PHONETIC/Table.DAT", so the parent folder is
    // created before writing.
    const fs::path p = dir / nom;
    fs::create_directories(p.parent_path());
    bool complet = true;
    base::WriteFileAtomic(p.string(), Utf8VersPhonetique(utf8, &complet));
    EXPECT_TRUE(complet) << nom;
    return p.string();
  }
  fs::path dir;
};

}  // namespace

TEST(CodePhonetique, SymbolsRoundTripAndUnknownCharactersAreMarked) {
  for (const char* s : {"i", "ɑː", "ʃ", "ʒ", "ŋ", "θ", "ð", "ə", "ɛ̃", "tʃ", "n̩", "pʰ", "ɐ̃", "é", "ÿ"}) {
    bool complet = true;
    const std::string octets = Utf8VersPhonetique(s, &complet);
    EXPECT_TRUE(complet) << s;
    EXPECT_EQ(PhonetiqueVersUtf8(octets), s);
  }
  // Each symbol is one byte of the face, whatever its UTF-8 length.
  EXPECT_EQ(P("ʃ").size(), 1u);
  // Two code points, the letter and its combining tilde, give two bytes; the count follows the
  // code points, not the visible signs.
  EXPECT_EQ(P("ɛ̃").size(), 2u);
  bool complet = true;
  // The whole unknown character becomes a single "?" and its neighbours are kept; only the flag
  // tells this mark from a real question mark.
  EXPECT_EQ(Utf8VersPhonetique("a\u4E00b", &complet), "a?b");
  EXPECT_FALSE(complet);
}

TEST(CPhonetic, BuiltInTable) {
  CPhonetic t;
  EXPECT_EQ(t.GetNbLignes(), 0);
  EXPECT_EQ(t.GetAPI(1), "");
  ASSERT_TRUE(t.ChargerRessource(362));
  EXPECT_EQ(t.GetNbLignes(), 142);
  EXPECT_EQ(t.GetAPI(1), "i");
  for (int l : {kBEng, kUSEng}) EXPECT_EQ(t.GetLabel(l, 1), "") << l;
  for (int l : {kIta, kAll, kFr, kEsp}) EXPECT_EQ(t.GetLabel(l, 1), "I") << l;
  EXPECT_EQ(t.GetLabel(kNL, 1), "IE");
  // Row 57 has no Italian label because Italian writes this sound in other ways; its "TT" is found
  // at row 98.
  EXPECT_EQ(t.GetAPI(57), "t");
  for (int l : {kBEng, kUSEng, kAll, kFr, kEsp, kNL}) EXPECT_EQ(t.GetLabel(l, 57), "T") << l;
  EXPECT_EQ(t.GetLabel(kIta, 57), "");
  // These rows have neither symbol nor label but still count among the 142, so the numbers after
  // them do not shift.
  for (long n : {49L, 72L, 91L, 109L}) {
    EXPECT_EQ(t.GetAPI(n), "") << n;
    for (int l : {kNL, kBEng, kUSEng, kFr, kAll, kIta, kEsp}) EXPECT_FALSE(t.LigneALabel(n, l)) << n;
  }
  // Rows are numbered from 1 to 142; a number outside that range gives an empty string, not an
  // error.
  EXPECT_EQ(t.GetAPI(0), "");
  EXPECT_EQ(t.GetAPI(143), "");
  EXPECT_EQ(t.GetAPI(-1), "");
  // Every symbol of the built-in table is one the phonetic face has.
  for (long n = 1; n <= 142; ++n) EXPECT_EQ(t.GetAPI(n).find('?'), std::string::npos) << n;
  // A failed load does not keep the earlier content: the 142 rows are gone afterwards.
  EXPECT_FALSE(t.ChargerRessource(361));
  EXPECT_EQ(t.GetNbLignes(), 0);
}

TEST(CPhonetic, Lookups) {
  CPhonetic t;
  ASSERT_TRUE(t.ChargerRessource(362));
  // Rows start at 1, so 0 can mean "not found". An empty label also gives 0, although row 1 has an
  // empty BEng label: blanks are not matched. When several rows share a label, the lowest number
  // is returned.
  struct Numero { const char* quoi; long attendu, obtenu; } numeros[] = {
      {"symbol t", 57, t.GetNumeroAPI("t")},
      {"symbol sh", 68, t.GetNumeroAPI(P("ʃ"))},
      {"unknown symbol", 0, t.GetNumeroAPI("tt")},
      {"BEng T", 57, t.GetNumeroLabel(kBEng, "T")},
      {"Ita T has no row", 0, t.GetNumeroLabel(kIta, "T")},
      {"Ita TT", 98, t.GetNumeroLabel(kIta, "TT")},
      {"empty label", 0, t.GetNumeroLabel(kBEng, "")},
      {"language without column", 0, t.GetNumeroLabel(9, "T")},
      {"first row of a shared label", 1, t.GetNumeroLabel(kFr, "I")},
  };
  for (const auto& c : numeros) EXPECT_EQ(c.obtenu, c.attendu) << c.quoi;
  // An empty string stands both for a row without a label and for an unknown row, symbol or
  // language, so a caller cannot tell these apart from the result alone.
  struct Texte { const char* quoi; std::string attendu, obtenu; } textes[] = {
      {"label of sh in French", "CH", t.GetLabel(kFr, 68)},
      {"label of row 0", "", t.GetLabel(kFr, 0)},
      {"label past the end", "", t.GetLabel(kFr, 143)},
      {"label of another language", "", t.GetLabel(40, 57)},
      {"label of theta in Spanish", "Z", t.GetLabelDeAPI(kEsp, P("θ"))},
      {"label of an unknown symbol", "", t.GetLabelDeAPI(kEsp, "?")},
      {"symbol of NL IE", "i", t.GetAPIDeLabel(kNL, "IE")},
      {"symbol of USEng ER", P("ɝ"), t.GetAPIDeLabel(kUSEng, "ER")},
      {"symbol of an unknown label", "", t.GetAPIDeLabel(kUSEng, "QQ")},
  };
  for (const auto& c : textes) EXPECT_EQ(c.obtenu, c.attendu) << c.quoi;
  // False likewise covers an empty label, a row out of range and a language without a column.
  struct Oui { const char* quoi; bool attendu, obtenu; } ouis[] = {
      {"t has a French label", true, t.APIALabel("t", kFr)},
      {"t has no Italian label", false, t.APIALabel("t", kIta)},
      {"t in a language without column", false, t.APIALabel("t", 2)},
      {"row 1 in BEng", false, t.LigneALabel(1, kBEng)},
      {"row 1 in Ita", true, t.LigneALabel(1, kIta)},
      {"row 143", false, t.LigneALabel(143, kIta)},
      {"IE exists in NL", true, t.LabelExiste("IE", kNL)},
      {"IE does not in BEng", false, t.LabelExiste("IE", kBEng)},
      {"label in a language without column", false, t.LabelExiste("T", 1)},
  };
  for (const auto& c : ouis) EXPECT_EQ(c.obtenu, c.attendu) << c.quoi;
}

TEST_F(Dossier, ExportWritesTheTextThatLoadsBack) {
  CPhonetic t;
  const std::string chemin = (dir / "export.dat").string();
  EXPECT_TRUE(t.Exporter(chemin));  // nothing loaded: nothing to write
  EXPECT_FALSE(fs::exists(chemin));
  ASSERT_TRUE(t.ChargerRessource(362));
  ASSERT_TRUE(t.Exporter(chemin));
  const std::string texte = base::ReadFileText(chemin);
  const std::string debut =
      "ID;\tIPA;\tBEng;\tUSEng;\tIta;\tAll;\tFr;\tEsp;\tNL;\n"
      "1;\ti;\t;\t;\tI;\tI;\tI;\tI;\tIE;\n";
  EXPECT_EQ(texte.substr(0, debut.size()), debut);
  // An empty row is still written with its number; without it the loader would wait for 49 and
  // skip everything from 50 on.
  EXPECT_NE(texte.find("\n49;\t;\t;\t;\t;\t;\t;\t;\t;\n"), std::string::npos);
  CPhonetic relue;
  ASSERT_TRUE(relue.ChargerFichier(chemin));
  ASSERT_EQ(relue.GetNbLignes(), 142);
  for (long n = 1; n <= 142; ++n) {
    EXPECT_EQ(relue.GetAPI(n), t.GetAPI(n)) << n;
    for (int l : {kNL, kBEng, kUSEng, kFr, kAll, kIta, kEsp}) EXPECT_EQ(relue.GetLabel(l, n), t.GetLabel(l, n)) << n;
  }
  // The export does not create the folder it writes to; it returns false when that is missing.
  EXPECT_FALSE(t.Exporter((dir / "missing" / "export.dat").string()));
}

// The loader accepts a line only if its number is the next one expected. With 1, 3, 2, 3 it takes
// 1, skips 3 while waiting for 2, takes 2, then takes the second 3, which gives three rows. Fields
// are placed by position, so in "1,e,,,E,EE" the blanks are BEng and USEng, "E" is Ita and "EE" is
// All.
TEST_F(Dossier, TextFormat) {
  struct Cas {
    const char* quoi;
    const char* texte;
    long lignes;
    long n;
    const char* api;
    int langue;
    const char* label;
  } cas[] = {
      {"rows 1, 2, 4 keep 1 and 2", "1;a;A\n2;b;B\n4;d;D\n5;e;E\n", 2, 2, "b", kBEng, "B"},
      {"a line out of order is skipped, the next number still counts", "1;a\n3;c\n2;b\n3;c;C\n", 3, 3, "c", kBEng, "C"},
      {"heading skipped, tabs and blanks trimmed", "ID;IPA;BEng\n1;\t ʃ \t;\tSH ;", 1, 1, "ʃ", kBEng, "SH"},
      {"commas and carriage returns", "1,e,,,E,EE\r2,o,,,O,OO", 2, 2, "o", kAll, "OO"},
      {"missing fields are empty", "1;a", 1, 1, "a", kNL, ""},
      {"all eight columns in order", "1;x;b;u;i;a;f;e;n", 1, 1, "x", kEsp, "e"},
      {"the Dutch column last", "1;x;b;u;i;a;f;e;n;extra", 1, 1, "x", kNL, "n"},
      {"a number with leading zero is not the next row", "01;a;A\n", 0, 0, "", kBEng, ""},
  };
  for (const auto& c : cas) {
    CPhonetic t;
    const std::string chemin = Ecrire("table.dat", c.texte);
    // A load succeeds when at least one row was accepted; skipped lines do not make it fail.
    EXPECT_EQ(t.ChargerFichier(chemin), c.lignes > 0) << c.quoi;
    EXPECT_EQ(t.GetNbLignes(), c.lignes) << c.quoi;
    if (c.lignes == 0) continue;
    EXPECT_EQ(t.GetAPI(c.n), P(c.api)) << c.quoi;
    EXPECT_EQ(t.GetLabel(c.langue, c.n), c.label) << c.quoi;
  }
}

TEST_F(Dossier, AFileThatCannotBeReadEmptiesTheTable) {
  CPhonetic t;
  ASSERT_TRUE(t.ChargerRessource(362));
  EXPECT_FALSE(t.ChargerFichier((dir / "absent.dat").string()));
  EXPECT_EQ(t.GetNbLignes(), 0);
  EXPECT_EQ(t.GetAPI(1), "");
  // The table is filled again so that the zero rows below come from the second failure and not
  // from the first.
  ASSERT_TRUE(t.ChargerRessource(362));
  EXPECT_FALSE(t.ChargerFichier(Ecrire("vide.dat", "ID;IPA\nno rows here\n")));
  EXPECT_EQ(t.GetNbLignes(), 0);
  EXPECT_FALSE(t.ChargerFichier(dir.string()));  // a folder
}

TEST_F(Dossier, TheProcessTableComesFromTheCourseOrTheProgram) {
  // The course's own table, found without regard to case and with the folder written the
  // Windows way.
  Ecrire("cours/PHONETIC/Table.DAT", "1;ʃ;SH\n2;ʒ;ZH\n");
  const std::string racine = (dir / "cours").string();
  // The hook writes the course's root into its argument and returns true; returning false means
  // there is no current course.
  SetFournisseurRacineCours([&](std::string& r) { r = racine; return true; });
  CPhonetic* t = CreerPhonetiqueGlobal();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GetPhonetiqueGlobal(), t);
  EXPECT_EQ(t->GetNbLignes(), 2);
  EXPECT_EQ(t->GetAPI(2), P("ʒ"));
  // It stays for the run, whatever course comes later.
  SetFournisseurRacineCours([](std::string&) { return false; });
  // While a global table exists, this call returns it without asking the hook again.
  EXPECT_EQ(CreerPhonetiqueGlobal(), t);
  EXPECT_EQ(t->GetNbLignes(), 2);
  // Only after this can another source be chosen. The pointer `t` must not be used from here on.
  SupprimerPhonetiqueGlobal();
  EXPECT_EQ(GetPhonetiqueGlobal(), nullptr);

  // Each of these cases must fall back to the 142 built-in rows.
  struct Cas { const char* quoi; FournisseurRacineCours f; } cas[] = {
      {"no current course", [](std::string&) { return false; }},
      {"a course without a table", [&](std::string& r) { r = (dir / "autre").string(); return true; }},
      {"a course with a damaged table", [&](std::string& r) { r = (dir / "abime").string(); return true; }},
      {"no hook installed", nullptr},
  };
  // The only row is numbered 2 where 1 is expected, so no row is accepted and the load fails.
  Ecrire("abime/Phonetic/table.dat", "2;x;X\n");
  for (const auto& c : cas) {
    SetFournisseurRacineCours(c.f);
    CPhonetic* b = CreerPhonetiqueGlobal();
    ASSERT_NE(b, nullptr) << c.quoi;
    EXPECT_EQ(b->GetNbLignes(), 142) << c.quoi;
    // Without this the next case would get the same table back and pass without trying its own
    // hook.
    SupprimerPhonetiqueGlobal();
  }
}

TEST_F(Dossier, TheToolMakesTablesFromReadableSources) {
  // A missing variable gives a null pointer, which must not reach std::string; the empty string
  // then fails the test on the next line.
  const std::string bin = std::getenv("VLS_BIN_DIR") ? std::getenv("VLS_BIN_DIR") : "";
  ASSERT_FALSE(bin.empty());
  auto lancer = [&](const std::string& args) {
    return std::system((bin + "/mkphonetic " + args + " >/dev/null 2>&1").c_str());
  };
  // A course's table from UTF-8, read by the program as the course's own table.
  const fs::path source = dir / "source.txt";
  // This text is written as plain UTF-8, unlike in `Ecrire`, because the conversion is the tool's
  // work here. In row 1 "CH" is the fifth label, which is Fr.
  base::WriteFileAtomic(source.string(), std::string("ID; IPA; BEng\n1; ʃ; SH; ; ; ; CH\n2; ɛ̃; ; ; ; ; IN\n"));
  fs::create_directories(dir / "cours" / "Phonetic");
  const std::string table = (dir / "cours" / "Phonetic" / "table.dat").string();
  ASSERT_EQ(lancer("'" + source.string() + "' '" + table + "'"), 0);
  const std::string racine = (dir / "cours").string();
  SetFournisseurRacineCours([&](std::string& r) { r = racine; return true; });
  CPhonetic* t = CreerPhonetiqueGlobal();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetNbLignes(), 2);
  EXPECT_EQ(t->GetAPI(1), P("ʃ"));
  // One byte shows that the tool converted the symbol; left in UTF-8 it would take two.
  EXPECT_EQ(t->GetAPI(1).size(), 1u);
  EXPECT_EQ(t->GetLabel(kFr, 1), "CH");
  EXPECT_EQ(t->GetAPIDeLabel(kFr, "IN"), P("ɛ̃"));
  // The built-in table as a file is the table's own export.
  const std::string integree = (dir / "builtin.dat").string();
  ASSERT_EQ(lancer("--builtin '" + integree + "'"), 0);
  CPhonetic ref;
  ASSERT_TRUE(ref.ChargerRessource(362));
  ASSERT_TRUE(ref.Exporter((dir / "ref.dat").string()));
  EXPECT_EQ(base::ReadFileText(integree), base::ReadFileText((dir / "ref.dat").string()));
  // Sources it cannot use are refused.
  base::WriteFileAtomic((dir / "cjk.txt").string(), std::string("1; \xE4\xB8\x80; X\n"));
  EXPECT_NE(lancer("'" + (dir / "cjk.txt").string() + "' '" + (dir / "x.dat").string() + "'"), 0);
  base::WriteFileAtomic((dir / "vide.txt").string(), std::string("no rows\n"));
  EXPECT_NE(lancer("'" + (dir / "vide.txt").string() + "' '" + (dir / "x.dat").string() + "'"), 0);
  EXPECT_NE(lancer("'" + (dir / "absent.txt").string() + "' '" + (dir / "x.dat").string() + "'"), 0);
  // The three refused runs name the same output, so this one check shows that none of them left a
  // file behind.
  EXPECT_FALSE(fs::exists(dir / "x.dat"));
}
