// AniEcr: encoders, playing, rewriting and damaged animations.
#include "platform/base/Bytes.h"
#include "screens/skin/AniEcr.h"
#include "tests/screens/skin/SkinTestSupport.h"

using namespace skintest;

namespace {

// Four pictures: a base, the same again, one row changed, a block changed.
std::vector<gfx::Img> Sequence(int bpp) {
  // Each picture starts as a copy of the one before, so a change made to v[2] is also in v[3], and
  // neighbours differ only by the latest edit.
  std::vector<gfx::Img> v{Motif(20, 12, bpp, 5)};
  v.push_back(v[0]);
  v.push_back(v[1]);
  // Flipping the lowest bit always changes the value and keeps it in range at each depth, even at
  // 1 bit, where the values are only 0 and 1. Columns 3 to 8 of row 7 change, so the rectangle
  // expected between v[1] and v[2] is (3, 7, 9, 8), right and bottom exclusive.
  for (int x = 3; x < 9; ++x) v[2].SetValue(x, 7, v[2].GetValue(x, 7) ^ 1);
  v.push_back(v[2]);
  // Rows 2 to 4 and columns 10 to 14 give (10, 2, 15, 5). The block lies clear of row 7, so a
  // rectangle measured against v[0] instead of v[2] would be larger and fail the test.
  for (int y = 2; y < 5; ++y)
    for (int x = 10; x < 15; ++x) v[3].SetValue(x, y, v[3].GetValue(x, y) ^ 1);
  return v;
}

// The pointers lead into `v` itself, so the vector has to outlive the list and must not grow while
// the list is in use.
std::vector<const gfx::Img*> Pointeurs(const std::vector<gfx::Img>& v) {
  std::vector<const gfx::Img*> p;
  for (auto& i : v) p.push_back(&i);
  return p;
}

// Writes `v` as stream `nom` with a period of 80 and RGB(9, 9, 9) as the transparent colour; the
// play test expects both back. The stream object is local, so callers open the stream again by
// name to read it.
void Encode(CStorage& st, const std::string& nom, const std::vector<gfx::Img>& v, int niveau, const std::string& titre = "") {
  CStream s;
  s.Creer(st, nom);
  AniEcr::Encoder(s, Pointeurs(v), 80, gfx::RGB(9, 9, 9), niveau, titre);
}

// One depth and compression level per run. The test expects level 0 to give an uncompressed
// animation and any other level, -1 included, a compressed one.
struct Cas {
  int bpp;
  int niveau;
};

class AniEcrPlay : public ::testing::TestWithParam<Cas> {};

TEST_P(AniEcrPlay, EncoderKeepsChangedRectanglesAndPlayingRebuildsThePictures) {
  const Cas c = GetParam();
  Fichier f;
  const auto v = Sequence(c.bpp);
  Encode(f.Racine(), "A", v, c.niveau, "tourne");
  CStream s;
  s.Ouvrir(f.Racine(), "A");
  AniEcr a;
  a.Lire(s);
  ASSERT_EQ(a.GetNombreFrames(), 4);
  EXPECT_EQ(a.GetPeriode(), 80);
  EXPECT_EQ(a.GetNom(), "tourne");
  EXPECT_EQ(a.IsCompresse(), c.niveau != 0);
  const auto& fr = a.GetFrames();
  EXPECT_EQ(fr[0].rect, gfx::Rect(0, 0, 20, 12));
  EXPECT_TRUE(fr[1].rect.IsEmpty()) << "identical pictures";
  // `fin` is where a frame's data ends, so an end equal to that of the frame before means that no
  // bytes were stored.
  EXPECT_EQ(fr[1].fin, fr[0].fin) << "and no data";
  EXPECT_EQ(fr[2].rect, gfx::Rect(3, 7, 9, 8)) << "one row";
  EXPECT_EQ(fr[3].rect, gfx::Rect(10, 2, 15, 5));
  EXPECT_EQ(a.GetImage().GetTransparent(), gfx::RGB(9, 9, 9));
  // The second round begins with the step from frame 3 back to frame 0. It shows that the base
  // picture is restored in full and that the patches apply to it again.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(a.GetFrameCourante(), i);
      EXPECT_TRUE(MemesPixels(a.GetImage(), v[size_t(i)])) << "frame " << i;
      ++a;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, AniEcrPlay,
                         ::testing::Values(Cas{1, 0}, Cas{4, 6}, Cas{8, 0}, Cas{8, -1}, Cas{16, 0}, Cas{24, 0},
                                           Cas{24, 9}, Cas{32, -1}));

TEST(AniEcr, OneFrameKeepsItsPicture) {
  Fichier f;
  const std::vector<gfx::Img> v{Motif(6, 6, 24, 1)};
  Encode(f.Racine(), "A", v, 0);
  CStream s;
  s.Ouvrir(f.Racine(), "A");
  AniEcr a;
  a.Lire(s);
  // With a single frame both forms of the increment wrap straight back to frame 0 and must leave
  // the picture as it was.
  a++;
  ++a;
  EXPECT_EQ(a.GetFrameCourante(), 0);
  EXPECT_TRUE(MemesPixels(a.GetImage(), v[0]));
  EXPECT_EQ(a.GetNom(), "");
}

TEST(AniEcr, LastFrameBackToBaseWithoutReading) {
  Fichier f;
  const auto v = Sequence(8);
  Encode(f.Racine(), "A", v, 0);
  CStream s;
  // The last argument opens the stream for writing, which SetLength needs further down.
  s.Ouvrir(f.Racine(), "A", true);
  AniEcr a;
  a.Lire(s);
  // The move to frame 3 has to come before the cut, since its patches are read from the stream.
  // After the cut, only data already in memory can rebuild frame 0.
  a.AllerA(3);
  s.SetLength(10);  // the kept duplicate sees it: nothing more can be read
  ++a;
  EXPECT_EQ(a.GetFrameCourante(), 0);
  EXPECT_TRUE(MemesPixels(a.GetImage(), v[0]));
  EXPECT_TRUE(a.IsCharge());
}

// The first round decodes the patches while the stream is whole. The stream is then cut to 10
// bytes, so the second round can only succeed with patches kept in memory, which these constructor
// arguments turn on.
TEST(AniEcr, KeptFramesAreDecodedOnce) {
  Fichier f;
  const auto v = Sequence(24);
  Encode(f.Racine(), "A", v, -1);
  CStream s;
  s.Ouvrir(f.Racine(), "A", true);
  AniEcr a(false, 1);
  a.Lire(s);
  for (int i = 0; i < 4; ++i) ++a;  // every patch decoded, back at 0
  s.SetLength(10);
  for (int i = 1; i < 4; ++i) {
    ++a;
    EXPECT_TRUE(MemesPixels(a.GetImage(), v[size_t(i)]));
  }
}

TEST(AniEcr, RewritingGivesTheSameAnimation) {
  Fichier f;
  const auto v = Sequence(8);
  Encode(f.Racine(), "A", v, 0, "nom");
  CStream s;
  s.Ouvrir(f.Racine(), "A");
  AniEcr a;
  a.Lire(s);
  // Writing starts from frame 2 rather than 0, to show that Ecrire copes with any current frame
  // and returns to it afterwards.
  a.AllerA(2);
  {
    // The inner block ends the writing stream before "B" is opened again for reading. The source
    // was stored at level 0 and the copy at level 9, so the data is packed anew while rectangles
    // and pixels must stay equal.
    CStream t;
    t.Creer(f.Racine(), "B");
    a.Ecrire(t, 9, true);
  }
  EXPECT_EQ(a.GetFrameCourante(), 2) << "back where it was";
  CStream t;
  t.Ouvrir(f.Racine(), "B");
  AniEcr b;
  b.Lire(t);
  EXPECT_TRUE(b.IsCompresse());
  EXPECT_EQ(b.GetNom(), "nom");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b.GetFrames()[size_t(i)].rect, a.GetFrames()[size_t(i)].rect);
    EXPECT_TRUE(MemesPixels(b.GetImage(), v[size_t(i)]));
    ++b;
  }
}

TEST(AniEcr, ToleranceIgnoresSmallChanges) {
  auto v = std::vector<gfx::Img>{Motif(16, 16, 24, 2)};
  v.push_back(v[0]);
  const gfx::Color c = v[1].GetColor(5, 5);
  // Flipping bit 2 moves red by exactly 4, up or down, which is under the tolerance of 10 but
  // still a difference for the exact comparison.
  v[1].SetValue(5, 5, v[1].ValueOf(gfx::RGB(gfx::GetRValue(c) ^ 4, gfx::GetGValue(c), gfx::GetBValue(c))));
  v.push_back(v[1]);
  for (int x = 8; x < 12; ++x) v[2].SetValue(x, 9, 0);
  for (int x = 8; x < 12; ++x) v[2].SetValue(x, 10, 0);
  EXPECT_FALSE(AniEcr::Difference(v[0], v[1]).IsEmpty()) << "exact comparison sees it";
  EXPECT_TRUE(AniEcr::Difference(v[0], v[1], 10).IsEmpty());
  // Only the rows are checked exactly: 9 and 10 were painted, so top is 9 and bottom 11. The left
  // and right edges depend on how far the pixels of Motif already were from 0.
  const gfx::Rect r = AniEcr::Difference(v[1], v[2], 10);
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_EQ(r.top, 9);
  EXPECT_EQ(r.bottom, 11);
  Fichier f;
  CStream s;
  s.Creer(f.Racine(), "A");
  AniEcr::EncoderTolerance(s, Pointeurs(v), 50, gfx::Img::COPAQUE, 0, "", 10);
  // The same stream object is read after being written, so its position has to go back to the
  // start first.
  s.SeekToBegin();
  AniEcr a;
  a.Lire(s);
  EXPECT_TRUE(a.GetFrames()[1].rect.IsEmpty());
}

base::Bytes Octets3(int niveau) {
  Fichier f;
  Encode(f.Racine(), "A", Sequence(8), niveau);
  return Octets(f.Racine(), "A");
}

// Visits every frame after reading, because some damage may show only when a patch is decoded. On
// success the animation is left on its last frame, which LongerHeaderIsSkipped relies on when it
// compares with picture 3.
void LireOctets(const base::Bytes& b, AniEcr& a) {
  Fichier f;
  Remplacer(f.Racine(), "A", b);
  CStream s;
  s.Ouvrir(f.Racine(), "A");
  a.Lire(s);
  for (int i = 0; i < a.GetNombreFrames(); ++i) a.AllerA(i);
}

// Byte offsets of an 8-bit animation written with a 24-byte header.
constexpr size_t kTable = 6 + 24 + 3 * 256;
// A record is 20 bytes: the four 32-bit sides of the rectangle, then at +16 the end offset of the
// frame's data. The table starts at 6 + 24 + 768 = 798, so record 3 is at 858.
size_t Record(int i) { return kTable + 20 * size_t(i); }

TEST(AniEcr, LongerHeaderIsSkipped) {
  base::Bytes b = Octets3(0);
  // The header grows from 24 to 28 bytes, with the filler put in at 6 + 24 = 30, just before the
  // colour table. Everything behind it moves by 4, hence the + 4 both in the place of each record
  // and in the end offset it holds.
  base::PutU32(&b[6], 28);
  b.insert(b.begin() + 30, 4, 0xAB);
  for (int i = 0; i < 4; ++i) base::PutU32(&b[Record(i) + 4 + 16], base::GetU32(&b[Record(i) + 4 + 16]) + 4);
  AniEcr a;
  LireOctets(b, a);
  EXPECT_TRUE(MemesPixels(a.GetImage(), Sequence(8)[3]));
}

struct Degat {
  const char* what;
  void (*apply)(base::Bytes&);
  base::FileException::Cause cause;
};

// Each entry breaks one field of a good animation. 0xFFFFFFF0 is -16 as a signed left side.
// Octets3 gives no title, so the last two bytes are the length of the name. The cut at kTable + 30
// leaves record 0 whole and half of record 1.
const Degat kDegats[] = {
    {"magic", [](base::Bytes& b) { b[4] = '0'; }, base::FileException::genericException},
    {"header size", [](base::Bytes& b) { base::PutU32(&b[6], 3); }, base::FileException::genericException},
    {"period 0", [](base::Bytes& b) { base::PutU16(&b[26], 0); }, base::FileException::genericException},
    {"no frames", [](base::Bytes& b) { base::PutU16(&b[28], 0); }, base::FileException::genericException},
    {"huge", [](base::Bytes& b) { base::PutU32(&b[10], 50000); }, base::FileException::genericException},
    {"patch outside the picture", [](base::Bytes& b) { base::PutU32(&b[Record(3) + 8], 400); }, base::FileException::genericException},
    {"negative patch", [](base::Bytes& b) { base::PutU32(&b[Record(3)], 0xFFFFFFF0); }, base::FileException::genericException},
    {"offsets backwards", [](base::Bytes& b) { base::PutU32(&b[Record(2) + 16], 5); }, base::FileException::genericException},
    {"offset past the end", [](base::Bytes& b) { base::PutU32(&b[Record(3) + 16], 1 << 24); }, base::FileException::genericException},
    {"name past the end", [](base::Bytes& b) { base::PutU16(&b[b.size() - 2], 500); }, base::FileException::genericException},
    {"cut", [](base::Bytes& b) { b.resize(kTable + 30); }, base::FileException::genericException},
};

TEST(AniEcr, DamagedAnimationsRaiseTheFileException) {
  const base::Bytes bon = Octets3(0);
  for (const Degat& d : kDegats) {
    base::Bytes b = bon;
    d.apply(b);
    // Declared outside the try block so that its state can be checked after the exception. The
    // file holds a period of 80, so finding 1000 shows that the failed read put the default back.
    AniEcr a;
    try {
      LireOctets(b, a);
      ADD_FAILURE() << d.what << ": accepted";
    } catch (const base::FileException& e) {
      EXPECT_EQ(e.m_cause, d.cause) << d.what;
    }
    EXPECT_FALSE(a.IsCharge()) << d.what;
    EXPECT_EQ(a.GetPeriode(), 1000) << d.what;
  }
  AniEcr a;
  LireOctets(bon, a);
  try {
    // Four frames are numbered 0 to 3, so 4 is the first bad number. Asking for it has its own
    // cause and also unloads the animation, though the data is good.
    a.AllerA(4);
    FAIL();
  } catch (const base::FileException& e) {
    EXPECT_EQ(e.m_cause, base::FileException::fileNotFound) << "a bad frame number is cause 2";
  }
  EXPECT_FALSE(a.IsCharge());
}

TEST(AniEcr, EncoderRefusesBadLists) {
  Fichier f;
  CStream s;
  s.Creer(f.Racine(), "A");
  const gfx::Img a = Motif(4, 4, 8, 1), b = Motif(4, 5, 8, 1);
  // In turn: an empty list, a null first picture, and two pictures whose heights differ (4 and 5).
  EXPECT_THROW(AniEcr::Encoder(s, {}, 10, 0, 0, ""), base::FileException);
  EXPECT_THROW(AniEcr::Encoder(s, {nullptr, &a}, 10, 0, 0, ""), base::FileException);
  EXPECT_THROW(AniEcr::Encoder(s, {&a, &b}, 10, 0, 0, ""), base::FileException);
}

}  // namespace
