#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "coursedata/enf/ENFReader.h"
#include "platform/base/FileException.h"

namespace {

namespace fs = std::filesystem;

class ENFReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vls_enf_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes `text` with its '\n' turned into `eol`.
  std::string Write(const std::string& name, const std::string& text, const std::string& eol = "\n") {
    std::string out;
    for (char c : text) {
      if (c == '\n')
        out += eol;
      else
        out += c;
    }
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << out;
    return p.string();
  }

  fs::path dir_;
};

const char* const kExercises =
    "{001}\n"
    "[Texte]\n"
    "Titre=Premier\n"
    "Nb=3\n"
    "{012} douze, avec du texte\n"
    "[Texte]\n"
    "a=1\n"
    "b=2\n"
    "a=3\n"
    "cle =blanc\n"
    "Nombre= \t12 \t\n"
    "{ x }\n"
    "[Param]\n"
    "Mode=Normal\n"
    "[Texte]\n"
    "Titre=Dernier\n";

TEST_F(ENFReaderTest, LookupsWithBothLineEnds) {
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    CENFReader r(Write("t.enf", kExercises, eol));
    EXPECT_TRUE(r.ChercherSectionNumero(12, true));
    EXPECT_EQ(r.LireValeurSousSection("texte", "NOMBRE", true), "12");
    EXPECT_EQ(r.LireValeurSectionNumero(1, "Texte", "Titre", true), "Premier");
    EXPECT_EQ(r.LireValeurSection(" x ", "Texte", "titre", true), "Dernier");
    EXPECT_EQ(r.LireValeurSection(" x ", "Param", "Mode", true), "Normal");
    // A key with a blank before '=' is not found.
    EXPECT_EQ(r.LireValeurSectionNumero(12, "Texte", "cle", true), "");
    EXPECT_EQ(r.LireValeurSectionNumero(12, "Param", "Mode", true), "");  // not in that section
    EXPECT_FALSE(r.ChercherSectionNumero(2, true));
    EXPECT_FALSE(r.ChercherSectionNumeroEtSousSection(1, "Param", true));
  }
}

TEST_F(ENFReaderTest, KeySearchGoesOnFromTheCursorAndWraps) {
  CENFReader r(Write("t.enf", kExercises));
  ASSERT_TRUE(r.ChercherSectionNumeroEtSousSection(12, "Texte", true));
  EXPECT_EQ(r.LireValeur("a", true), "1");
  EXPECT_EQ(r.LireValeur("b", false), "2");
  // Not from the top: the next "a" after the cursor.
  EXPECT_EQ(r.LireValeur("a", false), "3");
  // Wraps at the next subsection line ("{ x }" does not stop it, "[Param]" does) back to "[Texte]".
  EXPECT_EQ(r.LireValeur("b", false), "2");
  EXPECT_EQ(r.LireValeur("Titre", false), "");  // [Texte] of section 1 is not reached
  EXPECT_EQ(r.GetLigne(r.GetCurseur()), "b=2\n");  // a miss leaves the cursor where it was
}

TEST_F(ENFReaderTest, SectionAndSubsectionSearchesWrap) {
  CENFReader r(Write("t.enf", kExercises));
  ASSERT_TRUE(r.ChercherSection(" x ", true));
  // From the last section, the section search wraps to the top.
  EXPECT_TRUE(r.ChercherSectionNumero(1, false));
  EXPECT_EQ(r.GetCurseur(), 0);
  ASSERT_TRUE(r.ChercherSection(" x ", true));
  ASSERT_TRUE(r.ChercherSousSection("Texte", true));
  // The subsection search wraps at the end of the file back to the section line.
  EXPECT_TRUE(r.ChercherSousSection("Param", false));
  EXPECT_EQ(r.GetLigne(r.GetCurseur()), "[Param]\n");
}

TEST_F(ENFReaderTest, CursorOutsideItsSectionDoesNotHang) {
  CENFReader r(Write("t.enf", kExercises));
  ASSERT_TRUE(r.ChercherSectionNumero(1, true));
  // Cursor moved into section 12 by a section search that does not change the subsection.
  ASSERT_TRUE(r.ChercherSectionNumero(12, false));
  ASSERT_TRUE(r.ChercherSectionNumero(1, true));
  EXPECT_FALSE(r.ChercherSousSection("Param", false));
  EXPECT_EQ(r.LireValeur("Mode", false), "");
}

TEST_F(ENFReaderTest, EmptyFileReadsNoLine) {
  CENFReader r(Write("empty.enf", ""));
  EXPECT_EQ(r.GetNbLignes(), 0);
  EXPECT_FALSE(r.ChercherSectionNumero(1, true));
  EXPECT_FALSE(r.ChercherSousSection("Texte", true));
  EXPECT_EQ(r.LireValeur("a", true), "");
  EXPECT_EQ(CENFReader::LireEntier(dir_.string() + "/empty.enf", 1, "Texte", "a"), 0);
}

TEST_F(ENFReaderTest, LongLinesAreSplit) {
  std::string longValue(6000, 'v');
  std::string text = "{003}\n[T]\nlong=" + longValue + "\nsuite=1\n";
  // A continuation entry that happens to start with a key is an entry of its own.
  std::string tail = std::string(CENFReader::kLongueurLigneMax - 2, 'w') + "cle=cache\n";
  CENFReader r(Write("long.enf", text + "x=" + tail));
  ASSERT_EQ(r.GetNbLignes(), 7);
  EXPECT_EQ(r.GetLigne(2).size(), CENFReader::kLongueurLigneMax);
  EXPECT_EQ(r.LireValeurSectionNumero(3, "T", "long", true), std::string(CENFReader::kLongueurLigneMax - 5, 'v'));
  EXPECT_EQ(r.LireValeur("suite", true), "1");
  EXPECT_EQ(r.LireValeur("cle", true), "cache");
}

TEST_F(ENFReaderTest, BlankLinesAndCtrlZ) {
  CENFReader r(Write("b.enf", "{004}\n\n[T]\nk=v\n\x1Ak=apres\n"));
  ASSERT_EQ(r.GetNbLignes(), 4);
  EXPECT_EQ(r.GetLigne(1), "\n");
  EXPECT_EQ(r.LireValeurSectionNumero(4, "T", "k", true), "v");
}

TEST_F(ENFReaderTest, ClassLevelReads) {
  std::string p = Write("Type2.enf", "{007}\n[Param]\nNb= \t12\t \nTxt=douze\n");
  EXPECT_EQ(CENFReader::LireEntier(p, 7, "Param", "Nb"), 12);
  EXPECT_EQ(CENFReader::LireChaine(p, 7, "param", "txt"), "douze");
  EXPECT_EQ(CENFReader::LireEntier(p, 7, "Param", "Txt"), 0);
  EXPECT_EQ(CENFReader::LireEntier(p, 8, "Param", "Nb"), 0);
  EXPECT_EQ(CENFReader::LireChaine(dir_.string() + "/missing.enf", 7, "Param", "Nb"), "");
  EXPECT_EQ(CENFReader::LireEntier(dir_.string() + "/missing.enf", 7, "Param", "Nb"), 0);
  // A Windows-style path with other letter case finds the file.
  EXPECT_EQ(CENFReader::LireEntier(dir_.string() + "\\TYPE2.ENF", 7, "Param", "Nb"), 12);
}

TEST_F(ENFReaderTest, MissingFileRaises) {
  try {
    CENFReader r(dir_.string() + "/missing.enf");
    FAIL() << "no exception";
  } catch (const base::FileException& e) {
    EXPECT_EQ(e.m_cause, base::FileException::fileNotFound);
  }
}

}  // namespace
