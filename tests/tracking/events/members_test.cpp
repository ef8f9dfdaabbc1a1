/*
 * Checks the byte forms of the event member types, how they load and resize, and the Matrice grid
 * that holds the cells of Grille. Stocke and Charger pass a value through an in-memory archive in
 * each direction, with the format version chosen by the caller. Expected bytes are written out by
 * hand, so a change of the stored layout shows up here even if storing and loading still agree
 * with each other.
 */
#include <gtest/gtest.h>

#include "tests/tracking/events/EventBytes.h"
#include "tracking/events/Matrice.h"
#include "tracking/events/Variables.h"

namespace {

using evtest::Stocker;

base::Bytes Stocke(const Evt::VarBase& v, int version) {
  return Stocker([&](archive::Archive& ar) { v.Store(ar, version); });
}

void Charger(Evt::VarBase& v, const base::Bytes& b, int version) {
  archive::MemoryStream m(b);
  archive::Archive ar(m, archive::Archive::load);
  v.Load(ar, version);
  // Leftover bytes would shift whatever is read next from a log, so a load has to consume exactly
  // its own form.
  EXPECT_EQ(ar.Remaining(), 0u);
}

TEST(EvtMembres, StoredFormsAndSizes) {
  Evt::VU8 trois(std::vector<unsigned char>{7, 8, 9});
  Evt::VU8 vide;
  // Counts take 4 bytes at both levels: outer count 2, inner count 2 with the values 1 and 2 in 2
  // bytes each, then inner count 0, 16 bytes in all.
  Evt::VVU16 vv(Evt::VVU16::Tableau{{1, 2}, {}});
  Evt::Texte abc("abc"), rien;
  Evt::Grille grille;
  Evt::I32 n(-2);
  Evt::I8 c(char(-1));
  struct Case {
    const char* what;
    const Evt::VarBase& v;
    int version;
    base::Bytes bytes;
  } cases[] = {
      {"three bytes", trois, 1, {3, 0, 0, 0, 7, 8, 9}},
      {"empty vector", vide, 1, {0, 0, 0, 0}},
      {"vector of vectors", vv, 1, {2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0}},
      {"text at version 1", abc, 1, {3, 0, 'a', 'b', 'c'}},
      {"text at version 0", abc, 0, {3, 'a', 'b', 'c'}},
      {"empty text", rien, 1, {0, 0}},
      {"default grid, its cell zero", grille, 1, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"int", n, 1, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"signed byte", c, 0, {0xFF}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    base::Bytes b = Stocke(k.v, k.version);
    EXPECT_EQ(b, k.bytes);
    // Size() describes the version 1 form: "abc" takes 5 bytes there, but 4 at version 0 where the
    // length is a single byte.
    if (k.version == 1) {
      EXPECT_EQ(k.v.Size(), int(b.size()));
    }
  }
}

TEST(EvtMembres, LoadingReplacesTheContent) {
  Evt::VU8 v(std::vector<unsigned char>{1, 2, 3});
  Charger(v, {0, 0, 0, 0}, 1);
  EXPECT_EQ(v.Count(), 0);
  Evt::VVU16 vv(Evt::VVU16::Tableau{{1}, {2}, {3}});
  Charger(vv, {1, 0, 0, 0, 1, 0, 0, 0, 9, 0}, 1);
  ASSERT_EQ(vv.Count(), 1);
  EXPECT_EQ(vv.At(0), std::vector<unsigned short>{9});
  // A smaller grid keeps the larger store.
  Evt::Grille g;
  g.Get().Redimensionner(4, 4);
  Charger(g, {1, 0, 0, 0, 2, 0, 0, 0, 'x', 'y'}, 1);
  EXPECT_EQ(g.Get().GetCapacite(), 16);
  EXPECT_EQ(g.Get()(0, 1), 'y');
  Evt::Texte t("old");
  // The length says 5 but one character follows; the failed load leaves the text empty, neither
  // "old" nor "a".
  archive::MemoryStream m(base::Bytes{5, 0, 'a'});
  archive::Archive ar(m, archive::Archive::load);
  EXPECT_THROW(t.Load(ar, 1), archive::ArchiveException);
  EXPECT_EQ(t.Get(), "");
}

TEST(EvtMembres, VectorOperations) {
  Evt::VI8 v;
  v.Ajouter(4);
  v.Ajouter(-5);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(v.At(1), -5);
  EXPECT_EQ(v.AtVerifie(0), 4);
  EXPECT_THROW(v.AtVerifie(2), std::out_of_range);
  EXPECT_THROW(v.AtVerifie(-1), std::out_of_range);
  v.Vider();
  EXPECT_EQ(v.Count(), 0);
  Evt::VVU16 vv;
  // Growing fills the new places with the given value; shrinking below ignores it.
  vv.Resize(3, {7});
  EXPECT_EQ(vv.Count(), 3);
  EXPECT_EQ(vv.At(2), std::vector<unsigned short>{7});
  vv.Resize(1, {});
  EXPECT_EQ(vv.Count(), 1);
}

TEST(EvtMembres, LongTextIsCutToItsLengthField) {
  Evt::Texte t(std::string(70000, 'z'));
  base::Bytes b = Stocke(t, 1);
  // The version 1 length field has 2 bytes, so 70000 characters are cut to 65535, and Size() must
  // count the cut form.
  EXPECT_EQ(b.size(), 2u + 65535u);
  EXPECT_EQ(t.Size(), int(b.size()));
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[1], 0xFF);
}

TEST(Matrice, DimensionsCapacityAndCopy) {
  Matrice<char> vide(0, 5);
  // The capacity stays at least 1 even when a dimension is 0.
  EXPECT_EQ(vide.GetCapacite(), 1);
  EXPECT_EQ(vide.Nombre(), 0u);

  Matrice<unsigned> m(12, 12);
  EXPECT_EQ(m.GetCapacite(), 144);
  m(11, 11) = 5;
  const unsigned* store = m.Donnees();
  m.Redimensionner(6, 6);
  EXPECT_EQ(m.GetCapacite(), 144);
  // 144 cells still fit the store kept from the start, so the pointer is unchanged and the last
  // cell keeps its 5.
  m.Redimensionner(12, 12);
  EXPECT_EQ(m.Donnees(), store);
  EXPECT_EQ(m(11, 11), 5u);

  Matrice<char> src(3, 4);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) src(i, j) = char('a' + i * 4 + j);
  Matrice<char> dst;
  EXPECT_EQ(dst.GetCapacite(), 1);
  dst = src;
  EXPECT_EQ(dst.GetCapacite(), 12);
  // Cells lie row by row: (2, 3) in 4 columns is index 2 * 4 + 3 = 11, the 'l'.
  EXPECT_EQ(std::string(dst.Donnees(), 12), "abcdefghijkl");
  EXPECT_EQ(dst(2, 3), 'l');
  EXPECT_EQ(Matrice<char>(1, 1)(0, 0), 0);
}

}  // namespace
