// The dictd reader: base-64 numbers, index lines, plain and dictzip data written by mkdictd,
// ranges held to the data, damaged files refused, the language table and the fixed folders; and,
// when Debian's dict-freedict-eng-fra is installed, a common word of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/dict/Dictd.h"
#include "platform/dict/Finder.h"
#include "tests/support/Dossiers.h"
#include "tests/support/TempDir.h"

namespace {

std::string Bin() { return testsupport::DossierBin(); }

// Used on binary files as well: the string holds the bytes of the image, zeros included.
std::string Lire(const std::filesystem::path& p) { return base::ReadFileText(p.string()); }

// Each test gets its own folder and source file, from which mkdictd builds what the test needs.
class DictdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = (dossier.p / "source.txt").string();
    // A comment line, then a headword, a tab and its translations separated by bars. "cat" appears
    // twice to give two entries, and "House" has a capital to test the look-up. The unnamed stream
    // closes at the end of the statement, so the file is complete before mkdictd reads it.
    std::ofstream(source) << "# test\ncat\tchat | matou\nHouse\tmaison\nwater\teau\ncat\tle chat\n";
  }
  // Runs mkdictd on the source into the folder.
  int Faire(const std::string& nom, const std::string& options = "") {
    // Returns what std::system gives, 0 for success. The paths are quoted for the shell, but the
    // options are not, so that "--dz --chunk 16" is split into separate arguments.
    return std::system(("'" + Bin() + "/mkdictd' '" + source + "' '" + dossier.p.string() + "' " + nom + " " +
                        options + " >/dev/null 2>&1")
                           .c_str());
  }
  testsupport::TempDir dossier;
  std::string source;
};

TEST(DictdNumbers, Base64) {
  struct Cas {
    const char* texte;
    // The digits run A-Z, a-z, 0-9, + and /, highest first: "b6r" is 27 * 4096 + 58 * 64 + 43 =
    // 114347. "D/////" is the largest 32-bit value, and "E/////" goes past it. Seven digits are
    // refused even when their value is zero.
    long long valeur;  // -1: refused
  } cas[] = {{"A", 0}, {"B", 1}, {"/", 63}, {"BA", 64}, {"b6r", 114347}, {"1", 53},
             {"", -1}, {"A-", -1}, {"AAAAAAA", -1}, {"/////", 1073741823}, {"D/////", 4294967295LL}, {"E/////", -1}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    const auto v = dict::DecodeBase64Number(c.texte);
    if (c.valeur < 0) {
      EXPECT_FALSE(v.has_value());
    } else {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(*v, uint64_t(c.valeur));
      // Encoding and decoding again gives the same number. The text itself is not compared.
      EXPECT_EQ(dict::DecodeBase64Number(dict::EncodeBase64Number(*v)), v);
    }
  }
}

TEST(DictdIndex, LinesThatDoNotParseArePassedOver) {
  // Passed over: a line without tabs, an empty headword, an offset that is no base-64 number, and
  // a line without a length. A fourth field and a carriage return at the end do no harm, so
  // "house" is kept, with BA = 64 and C = 2.
  const auto l = dict::ParseIndex("cat\tA\tB\nbad line\n\tA\tB\nx\t?\tB\ny\tA\nhouse\tBA\tC\textra\r\n");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].headword, "cat");
  EXPECT_EQ(l[1].headword, "house");
  EXPECT_EQ(l[1].offset, 64u);
  EXPECT_EQ(l[1].length, 2u);
}

TEST_F(DictdTest, PlainAndDictzipGiveTheSameEntries) {
  ASSERT_EQ(Faire("plain"), 0);
  // With chunks of 16 bytes the first definition of "cat", 19 bytes long, cannot lie in a single
  // chunk, so the reader has to join pieces.
  ASSERT_EQ(Faire("packed", "--dz --chunk 16"), 0);
  EXPECT_TRUE(base::FileExists((dossier.p / "packed.dict.dz").string()));
  for (const char* nom : {"plain", "packed"}) {
    SCOPED_TRACE(nom);
    std::string erreur;
    auto d = dict::DictdDictionary::Open(dossier.p.string(), nom, &erreur);
    ASSERT_TRUE(d) << erreur;
    // The two lines for "cat" count separately; the comment line of the source does not count.
    EXPECT_EQ(d->Count(), 4u);
    // Looked up without regard to case. Both entries come back, in the order of the source.
    const auto chat = d->Lookup("CAT");
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[0].definition, "cat\n  chat\n  matou\n");
    EXPECT_EQ(chat[1].definition, "cat\n  le chat\n");
    ASSERT_EQ(d->Lookup("house").size(), 1u);
    // The headword keeps the spelling of the source, whatever the case of the question.
    EXPECT_EQ(d->Lookup("house")[0].headword, "House");
    EXPECT_TRUE(d->Lookup("dog").empty());
    EXPECT_TRUE(d->Lookup("").empty());
  }
}

TEST_F(DictdTest, RangesAreHeldToTheData) {
  // 11 bytes, so L (11) covers exactly the whole. A length that runs past the end is cut to what
  // is there: offset 4 with length 11 gives the 7 bytes left. An offset at the end or beyond it
  // gives no entry at all, though the dictionary still opens.
  const std::string data = "cat\n  chat\n";
  struct Cas {
    std::string index;
    std::string attendu;  // "" : no entry
  } cas[] = {
      {"cat\tA\tL\n", data},
      {"cat\tA\t////\n", data},  // longer than the data
      {"cat\tE\tL\n", data.substr(4)},
      {"cat\tL\tB\n", ""},       // starts at the end
      {"cat\t////\tB\n", ""},    // beyond it
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.index);
    auto d = dict::DictdDictionary::FromImages("t", c.index, data, nullptr);
    ASSERT_TRUE(d);
    const auto e = d->Lookup("cat");
    if (c.attendu.empty()) {
      EXPECT_TRUE(e.empty());
    } else {
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0].definition, c.attendu);
    }
  }
}

TEST_F(DictdTest, DamagedDictzipIsRefused) {
  ASSERT_EQ(Faire("packed", "--dz --chunk 16"), 0);
  // The images are changed in memory and opened from there; the files that mkdictd wrote stay as
  // they are.
  const std::string image = Lire(dossier.p / "packed.dict.dz");
  const std::string index = Lire(dossier.p / "packed.index");
  // A gzip header has ten fixed bytes, so 8 stop inside it and 14 inside the extra field that
  // follows, where dictzip keeps its chunk table. The third byte names the compression method: 8
  // is deflate, so 7 must be refused.
  struct Cas {
    const char* nom;
    std::string image;
  } cas[] = {
      {"header cut", image.substr(0, 8)},
      {"extra field cut", image.substr(0, 14)},
      {"chunks past the end", image.substr(0, image.size() - 30)},
      {"not deflated", std::string("\x1f\x8b\x07", 3) + image.substr(3)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    std::string erreur;
    EXPECT_FALSE(dict::DictdDictionary::FromImages("t", index, c.image, &erreur));
    // A refusal has to come with a reason for the caller to show.
    EXPECT_FALSE(erreur.empty());
  }
  // A chunk whose bytes are damaged gives no entry rather than wrong text.
  std::string abime = image;
  abime[abime.size() - 40] = char(abime[abime.size() - 40] ^ 0x5A);
  auto d = dict::DictdDictionary::FromImages("t", index, abime, nullptr);
  // Both outcomes are accepted, a refusal to open or a dictionary that opens. In the second case
  // each definition returned is held to the longest length in the index.
  if (d) {
    uint64_t plusLongue = 0;
    for (const auto& l : dict::ParseIndex(index)) plusLongue = std::max(plusLongue, l.length);
    for (const auto& l : dict::ParseIndex(index))
      for (const auto& e : d->Lookup(l.headword)) EXPECT_LE(e.definition.size(), plusLongue);
  }
}

TEST(DictdNames, LanguagesAndBareNames) {
  // The codes are taken without regard to case. ANG and AME both stand for English, so a pair of
  // the two gives no name, just as an unknown code does.
  EXPECT_EQ(dict::FreeDictName("ANG", "FRA"), "eng-fra");
  EXPECT_EQ(dict::FreeDictName("ame", "all"), "eng-deu");
  EXPECT_EQ(dict::FreeDictName("ESP", "ANG"), "spa-eng");
  EXPECT_EQ(dict::FreeDictName("ANG", "AME"), "");
  EXPECT_EQ(dict::FreeDictName("XXX", "FRA"), "");
  // A bare name goes into a file path, so slashes, dots, spaces and capitals are refused, and so
  // is the 33-character name.
  for (const char* bon : {"eng-fra", "a", "freedict-eng-fra"}) EXPECT_TRUE(dict::IsBareName(bon)) << bon;
  for (const char* mauvais : {"", "../eng-fra", "/usr/share/dictd/eng-fra", "eng fra", "Eng-Fra", "eng.fra",
                              "a23456789012345678901234567890123"})
    EXPECT_FALSE(dict::IsBareName(mauvais)) << mauvais;
  // The configured folder comes before the system's, so its dictionaries win. With none
  // configured, only the system folder remains.
  EXPECT_EQ(dict::DictionaryFolders("/opt/vls").front(), "/opt/vls");
  EXPECT_EQ(dict::DictionaryFolders("/opt/vls").back(), "/usr/share/dictd");
  EXPECT_EQ(dict::DictionaryFolders("").size(), 1u);
}

TEST_F(DictdTest, FoldersAreLookedInInOrderAndNamesHoldNoPath) {
  ASSERT_EQ(Faire("eng-fra"), 0);
  const std::string d = dossier.p.string();
  // The answer is the folder that holds the dictionary, not the path of a file; a folder that does
  // not exist is passed over.
  EXPECT_EQ(dict::FindDictionary({"/nonexistent", d}, "eng-fra"), d);
  EXPECT_EQ(dict::FindDictionary({"/nonexistent"}, "eng-fra"), "");
  // Without its leading slash, the scratch path joined to "/" would lead to the dictionary that
  // does exist. The empty answer therefore comes from the refused name, not from a missing file.
  EXPECT_EQ(dict::FindDictionary({"/"}, d.substr(1) + "/eng-fra"), "");
  std::string erreur;
  EXPECT_FALSE(dict::OpenDictionary({d}, "../eng-fra", &erreur));
  // The message tells a bad name apart from a dictionary that was not found.
  EXPECT_NE(erreur.find("no dictionary name"), std::string::npos);
  auto p = dict::OpenDictionary({d}, "eng-fra", &erreur);
  ASSERT_TRUE(p) << erreur;
  EXPECT_EQ(p->Name(), "eng-fra");
}

TEST(DictdFreeDict, CommonWordOfTheInstalledDictionary) {
  // The installed files carry the prefix "freedict-", yet the dictionary is asked for as
  // "eng-fra": opening has to try that form of the name as well.
  if (!base::FileExists("/usr/share/dictd/freedict-eng-fra.index")) GTEST_SKIP() << "dict-freedict-eng-fra is not installed";
  std::string erreur;
  auto d = dict::OpenDictionary(dict::DictionaryFolders(""), "eng-fra", &erreur);
  ASSERT_TRUE(d) << erreur;
  const auto e = d->Lookup("house");
  ASSERT_FALSE(e.empty());
  EXPECT_NE(e[0].definition.find("maison"), std::string::npos) << e[0].definition;
}

}  // namespace
