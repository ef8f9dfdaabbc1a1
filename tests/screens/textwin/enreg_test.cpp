/*
 * Checks that a text window's binary record is decoded field by field, first from bytes in memory
 * and then from numbered streams of a storage file. Enreg36 builds the bytes for both stages. The
 * parameterised tests shorten them to find where each default takes over, while SkinTest writes
 * them to a file that the test must then open for itself. The last tests cover the arithmetic that
 * puts a word number into a context number and the condition for answering a tooltip.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "screens/textwin/EnregFenTexte.h"

namespace {

// The single-byte settings differ from the decoder's defaults (alignment 2 against 0, vertical
// centring 0 against 1), so a test can tell a byte that was read from one that was skipped. Byte
// 35 stays 0.
std::vector<uint8_t> Enreg36(int controle, int texte, gfx::Rect r, uint8_t police, uint8_t points) {
  std::vector<uint8_t> b(36, 0);
  auto p32 = [&](int off, int32_t v) {
    // Low byte first: 4711 is 0x1267 and is stored as 67 12 00 00. The unsigned cast keeps the
    // shift well defined for negative values.
    for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(uint32_t(v) >> (8 * i));
  };
  p32(0, 36);
  p32(4, controle);
  p32(8, texte);
  p32(12, r.left);
  p32(16, r.top);
  p32(20, r.right);
  p32(24, r.bottom);
  b[28] = 2;  // right
  b[29] = 0;
  b[30] = police;
  b[31] = points;
  b[32] = 0;
  b[33] = 1;
  b[34] = 1;
  return b;
}

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture don't remove each other's
    // directory in TearDown.
    dir = std::filesystem::temp_directory_path() /
          ("textwin-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    chemin = (dir / "ecran.ecr").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Stream names count up from `premier`, which lets a test leave out Texte1. A failed ASSERT ends
  // only this helper, not the test that called it.
  void Ecrire(const std::vector<std::vector<uint8_t>>& flux, int premier = 1) {
    CStorage s;
    ASSERT_TRUE(s.CreerFichier(chemin));
    int n = premier;
    for (const auto& f : flux) {
      CStream st;
      st.Creer(s, "Texte" + std::to_string(n++));
      // An empty vector still creates its stream, but with no bytes; its data() may be null.
      if (!f.empty()) st.Write(f.data(), f.size());
      st.Close();
    }
    ASSERT_TRUE(s.Commit());
    s.Fermer();
  }
  std::filesystem::path dir;
  std::string chemin;
};

}  // namespace

TEST(EnregFenTexte, FullRecordReadsEveryField) {
  const auto b = Enreg36(12, 4711, {10, 20, 300, 60}, 9, 14);
  SEnregFenTexte r;
  ASSERT_TRUE(DecoderEnregFenTexte(b.data(), b.size(), r));
  EXPECT_EQ(r.taille, 36u);
  EXPECT_EQ(r.controle, 12);
  EXPECT_EQ(r.texte, 4711);
  EXPECT_EQ(r.rect, gfx::Rect(10, 20, 300, 60));
  EXPECT_EQ(r.alignement, 2);
  EXPECT_EQ(r.centrageVertical, 0);
  EXPECT_EQ(r.police, 9);
  EXPECT_EQ(r.points, 14);
  EXPECT_EQ(r.multiLigne, 0);
  EXPECT_EQ(r.ajuster, 1);
  EXPECT_EQ(r.bordure, 1);
}

// A record cut at `n` bytes keeps the defaults beyond it.
class EnregCourt : public ::testing::TestWithParam<size_t> {};
// A field counts only once its last byte is inside `n`: the bottom fills bytes 24 to 27, so it
// needs n >= 28. The stored size still says 36, so the length passed in decides. Even n = 0
// succeeds, with defaults throughout.
TEST_P(EnregCourt, DefaultsWhereTheRecordStops) {
  const size_t n = GetParam();
  const auto b = Enreg36(12, 4711, {10, 20, 300, 60}, 9, 14);
  SEnregFenTexte r;
  ASSERT_TRUE(DecoderEnregFenTexte(b.data(), n, r));
  EXPECT_EQ(r.controle, n >= 8 ? 12 : 0);
  EXPECT_EQ(r.texte, n >= 12 ? 4711 : 0);
  EXPECT_EQ(r.rect.bottom, n >= 28 ? 60 : 0);
  EXPECT_EQ(r.alignement, n >= 29 ? 2 : 0);
  EXPECT_EQ(r.centrageVertical, n >= 30 ? 0 : 1);
  EXPECT_EQ(r.police, n >= 31 ? 9 : 0);
  EXPECT_EQ(r.points, n >= 32 ? 14 : 0);
  EXPECT_EQ(r.multiLigne, n >= 33 ? 0 : 1);
  EXPECT_EQ(r.ajuster, n >= 34 ? 1 : 0);
  EXPECT_EQ(r.bordure, n >= 35 ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Tailles, EnregCourt, ::testing::Values(0, 4, 8, 12, 28, 29, 30, 31, 32, 33, 34, 35, 36));

TEST(EnregFenTexte, FontIndexOutsideTheTableIsRefused) {
  // 16 is the first index past the table. 200 and 255 would be negative as signed bytes and slip
  // under a plain upper bound.
  for (uint8_t police : {uint8_t(16), uint8_t(200), uint8_t(255)}) {
    const auto b = Enreg36(1, 1, {0, 0, 10, 10}, police, 0);
    SEnregFenTexte r;
    r.controle = -7;
    EXPECT_FALSE(DecoderEnregFenTexte(b.data(), b.size(), r)) << int(police);
    EXPECT_EQ(r.controle, -7);  // untouched
  }
  const auto b = Enreg36(1, 1, {0, 0, 10, 10}, 15, 0);
  SEnregFenTexte r;
  EXPECT_TRUE(DecoderEnregFenTexte(b.data(), b.size(), r));
}

TEST_F(SkinTest, StreamsAreReadInOrderUntilTheFirstMissing) {
  auto court = Enreg36(2, 9, {0, 30, 50, 50}, 3, 0);
  court.resize(20);
  Ecrire({Enreg36(1, 0, {0, 0, 50, 20}, 0, 0), court});
  CStorage s;
  ASSERT_TRUE(s.OuvrirFichier(chemin));
  SEnregFenTexte r;
  ASSERT_EQ(LireEnregFenTexte(s, 1, r), LectureEnreg::kLu);
  EXPECT_EQ(r.controle, 1);
  EXPECT_EQ(r.texte, 0);
  ASSERT_EQ(LireEnregFenTexte(s, 2, r), LectureEnreg::kLu);
  EXPECT_EQ(r.controle, 2);
  EXPECT_EQ(r.rect, gfx::Rect(0, 30, 0, 0));  // cut after the top
  // The first record set this to 0 in the same `r`, so 1 shows that each read starts again from
  // the defaults.
  EXPECT_EQ(r.multiLigne, 1);
  EXPECT_EQ(LireEnregFenTexte(s, 3, r), LectureEnreg::kAbsent);
}

TEST_F(SkinTest, RefusedFontIndexNamesTheStream) {
  Ecrire({Enreg36(1, 0, {0, 0, 50, 20}, 200, 0)});
  CStorage s;
  ASSERT_TRUE(s.OuvrirFichier(chemin));
  SEnregFenTexte r;
  std::string erreur;
  EXPECT_EQ(LireEnregFenTexte(s, 1, r, &erreur), LectureEnreg::kErreur);
  EXPECT_NE(erreur.find("Texte1"), std::string::npos);
  EXPECT_NE(erreur.find("200"), std::string::npos);
}

// A missing number is reported as absent even when a later stream exists; the reader doesn't skip
// ahead to Texte2.
TEST_F(SkinTest, NoStreamOfNumberOne) {
  Ecrire({Enreg36(2, 0, {0, 0, 50, 20}, 0, 0)}, 2);
  CStorage s;
  ASSERT_TRUE(s.OuvrirFichier(chemin));
  SEnregFenTexte r;
  EXPECT_EQ(LireEnregFenTexte(s, 1, r), LectureEnreg::kAbsent);
}

struct MotCas {
  uint32_t contexte;
  int numero;
  bool ok;
  uint32_t attendu;
};
class AjoutMot : public ::testing::TestWithParam<MotCas> {};
// The low byte receives the zero-based number plus one: 0x1205 with 249 gives 5 + 250 = 255, hence
// 0x12FF, while 250 would carry into the next byte and is refused.
TEST_P(AjoutMot, WordFieldNeverSpillsIntoTheQuestion) {
  uint32_t out = 0xDEADBEEF;
  EXPECT_EQ(AjouterMot(GetParam().contexte, GetParam().numero, out), GetParam().ok);
  // `attendu` is a filler in the refused rows, since `out` is compared only on success.
  if (GetParam().ok) {
    EXPECT_EQ(out, GetParam().attendu);
  }
}
INSTANTIATE_TEST_SUITE_P(Cas, AjoutMot,
                         ::testing::Values(MotCas{0x1200, 0, true, 0x1201}, MotCas{0x1200, 253, true, 0x12FE},
                                           MotCas{0x1200, 254, true, 0x12FF}, MotCas{0x1200, 255, false, 0},
                                           MotCas{0x1200, 300, false, 0}, MotCas{0x1205, 249, true, 0x12FF},
                                           MotCas{0x1205, 250, false, 0}, MotCas{0x1200, -1, false, 0}));

// The first flag must be false and the second true; 256 is the lowest number accepted.
TEST(Tooltip, OnlyAbove255AndWhenTheScreenAllows) {
  EXPECT_FALSE(RepondAuTooltip(100, false, true));
  EXPECT_FALSE(RepondAuTooltip(255, false, true));
  EXPECT_TRUE(RepondAuTooltip(256, false, true));
  EXPECT_FALSE(RepondAuTooltip(256, true, true));
  EXPECT_FALSE(RepondAuTooltip(256, false, false));
}
