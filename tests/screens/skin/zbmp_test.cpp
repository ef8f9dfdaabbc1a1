// ZBmp: frames of every depth, raw and compressed, header variants and damaged containers.
#include "platform/base/Bytes.h"
#include "screens/skin/ZBmp.h"
#include "tests/screens/skin/SkinTestSupport.h"

using namespace skintest;

namespace {

struct Depth {
  int bpp;
  bool compresse;
};

class ZBmpRoundTrip : public ::testing::TestWithParam<Depth> {};

TEST_P(ZBmpRoundTrip, FramesComeBackAsWritten) {
  const Depth d = GetParam();
  Fichier f;
  // 37 pixels do not fill whole bytes at 1 or 4 bits (4 bytes and 5 bits, 18 bytes and a half), so
  // the ends of the rows are tested too.
  const gfx::Img a = Motif(37, 11, d.bpp, 1), b = Motif(37, 11, d.bpp, 2);
  {
    CStream s;
    s.Creer(f.Racine(), "IMAGE");
    // A null picture after the first writes an empty frame, which is not an error. The first one
    // cannot be null, as WriterRefusesMixedPictures shows.
    ZBmp::Ecrire(s, {&a, nullptr, &b}, gfx::RGB(1, 2, 3), d.compresse);
  }
  CStream s;
  s.Ouvrir(f.Racine(), "IMAGE");
  ZBmp z;
  z.Lire(s);
  EXPECT_EQ(z.GetNombreFrames(), 3);
  EXPECT_EQ(z.IsCompresse(), d.compresse);
  EXPECT_TRUE(MemesPixels(z.GetImage(), a));
  EXPECT_EQ(z.GetImage().GetTransparent(), gfx::RGB(1, 2, 3));
  gfx::Img out;
  z.GetFrame(2, out);
  EXPECT_TRUE(MemesPixels(out, b));
  // Frame 2 is made current first, so that the empty frame 1 is seen to give frame 0 and not
  // whatever frame is current.
  z.SetFrame(2);
  z.GetFrame(1, out);
  EXPECT_TRUE(MemesPixels(out, a)) << "an empty frame is frame 0";
  // Four bytes of magic, 24 of header and three 4-byte offsets make 40. The frames fetched in
  // between have not moved the caller's stream.
  EXPECT_EQ(s.GetPosition(), 4u + 24u + 12u) << "left after the table";
}

INSTANTIATE_TEST_SUITE_P(Depths, ZBmpRoundTrip,
                         ::testing::Values(Depth{1, false}, Depth{1, true}, Depth{4, false}, Depth{4, true},
                                           Depth{8, false}, Depth{8, true}, Depth{16, false}, Depth{16, true},
                                           Depth{24, false}, Depth{24, true}, Depth{32, false}, Depth{32, true}));

// A ZBmp of two frames as bytes.
base::Bytes Ecrit(bool compresse, int bpp = 8) {
  Fichier f;
  // Seeds 3 and 4 mark frames 0 and 1; the tests below build the same motifs again to compare.
  const gfx::Img a = Motif(9, 5, bpp, 3), b = Motif(9, 5, bpp, 4);
  {
    CStream s;
    s.Creer(f.Racine(), "Z");
    ZBmp::Ecrire(s, {&a, &b}, gfx::Img::COPAQUE, compresse);
  }
  return Octets(f.Racine(), "Z");
}

// Reads `bytes` starting at `debut`; rethrows the reader's exception.
void Lire(const base::Bytes& bytes, ZBmp& z, size_t debut = 0) {
  // The file and the stream are local, yet callers fetch frames after the return. That works
  // because the ZBmp reads from its own duplicate of the stream.
  Fichier f;
  Remplacer(f.Racine(), "Z", bytes);
  CStream s;
  s.Ouvrir(f.Racine(), "Z");
  s.Seek(int64_t(debut), cfb::StreamFile::begin);
  z.Lire(s);
}

// A longer header: `extra` bytes after the 24, every offset moved along.
base::Bytes EnteteLongue(base::Bytes b, uint32_t extra) {
  // The size field is at 4, the frame count at 24 and the offset table at 28. With `extra` = 8 the
  // header size becomes 32, the table moves to 36, and each offset grows by 8 because the data
  // behind it has moved as well.
  base::PutU32(&b[4], 24 + extra);
  const uint16_t n = base::GetU16(&b[24]);
  b.insert(b.begin() + 28, extra, 0xEE);
  for (uint16_t i = 0; i < n; ++i) base::PutU32(&b[28 + extra + 4 * i], base::GetU32(&b[28 + extra + 4 * i]) + extra);
  return b;
}

TEST(ZBmp, HeaderVariantsAreRead) {
  const base::Bytes bon = Ecrit(true);
  ZBmp z;
  Lire(EnteteLongue(bon, 8), z);  // header size 32
  gfx::Img out;
  z.GetFrame(1, out);
  EXPECT_TRUE(MemesPixels(out, Motif(9, 5, 8, 4)));
  base::Bytes m = bon;
  m[3] = 'A';
  EXPECT_NO_THROW(Lire(m, z)) << "the fourth character only has to be >= '0'";
}

TEST(ZBmp, AfterASpritePrefix) {
  base::ByteWriter w;
  // The prefix is 1 + 4 + 4 = 9 bytes, the start given to Lire. The offsets in the table are not
  // adjusted for it, so they must count from the start of the ZBmp and not from that of the
  // stream.
  w.U8('I');
  w.I32(100);
  w.I32(200);
  // Pointer and size come from two separate calls, so this needs Ecrit to give the same length
  // each time. Both temporaries live until Raw returns.
  w.Raw(Ecrit(false).data(), Ecrit(false).size());
  ZBmp z;
  Lire(w.Data(), z, 9);
  gfx::Img out;
  z.GetFrame(1, out);
  EXPECT_TRUE(MemesPixels(out, Motif(9, 5, 8, 4)));
}

struct Damage {
  const char* what;
  void (*apply)(base::Bytes&);
};

// Each entry breaks one field: width at 8, height at 12, depth at 16, compression flag at 17,
// frame count at 24, offsets from 28. 100000 x 100000 pixels overflow 32 bits, while 4000 x 4000
// would fit but asks for 16,000,000 bytes that the stream lacks. The last entry flips a byte 20
// before the first offset, inside the packed data.
const Damage kDamages[] = {
    {"third magic character '0'", [](base::Bytes& b) { b[2] = '0'; }},
    {"wrong magic", [](base::Bytes& b) { b[0] = 'X'; }},
    {"header size 23", [](base::Bytes& b) { base::PutU32(&b[4], 23); }},
    {"header past the stream", [](base::Bytes& b) { base::PutU32(&b[4], 0x7FFFFFF0); }},
    {"width 0", [](base::Bytes& b) { base::PutU32(&b[8], 0); }},
    {"negative height", [](base::Bytes& b) { base::PutU32(&b[12], 0xFFFFFFFE); }},
    {"huge picture", [](base::Bytes& b) { base::PutU32(&b[8], 100000); base::PutU32(&b[12], 100000); }},
    {"large but short", [](base::Bytes& b) { base::PutU32(&b[8], 4000); base::PutU32(&b[12], 4000); }},
    {"depth 7", [](base::Bytes& b) { b[16] = 7; }},
    {"compressed 2", [](base::Bytes& b) { b[17] = 2; }},
    {"no frames", [](base::Bytes& b) { base::PutU16(&b[24], 0); }},
    {"many frames", [](base::Bytes& b) { base::PutU16(&b[24], 60000); }},
    {"offset backwards", [](base::Bytes& b) { base::PutU32(&b[32], base::GetU32(&b[28]) - 10); }},
    {"offset past the stream", [](base::Bytes& b) { base::PutU32(&b[32], 1 << 20); }},
    {"cut short", [](base::Bytes& b) { b.erase(b.end() - 10, b.end()); }},
    {"cut in the header", [](base::Bytes& b) { b.resize(20); }},
    {"damaged block", [](base::Bytes& b) { b[base::GetU32(&b[28]) - 20] ^= 0xFF; }},
};

TEST(ZBmp, DamagedContainersRaiseTheFileException) {
  const base::Bytes bon = Ecrit(true);
  for (const Damage& d : kDamages) {
    base::Bytes b = bon;
    d.apply(b);
    ZBmp z;
    try {
      Lire(b, z);
      gfx::Img out;
      z.GetFrame(1, out);  // some damage shows only in a later frame
      ADD_FAILURE() << d.what << ": accepted";
    } catch (const base::FileException& e) {
      EXPECT_EQ(e.m_cause, base::FileException::genericException) << d.what;
    }
    // Whether Lire or the later GetFrame failed, the object must be as good as new: no frames and
    // a picture of 1 x 1.
    EXPECT_EQ(z.GetNombreFrames(), 0) << d.what;
    EXPECT_EQ(z.GetImage().GetSize(), gfx::Size(1, 1)) << d.what << ": the object is empty again";
  }
}

TEST(ZBmp, TheCurrentFrameIsCopiedWithoutReading) {
  Fichier f;
  Remplacer(f.Racine(), "Z", Ecrit(false));
  CStream s;
  s.Ouvrir(f.Racine(), "Z", true);
  ZBmp z;
  z.Lire(s);
  // Cut the stream under the ZBmp's own duplicate.
  CStream t;
  t.Ouvrir(f.Racine(), "Z");
  s.Close();
  // 30 bytes keep the magic, the header and half of the first offset, so no pixel data is left to
  // read.
  ASSERT_NO_THROW(t.SetLength(30)) << "the file was opened for writing";
  gfx::Img out;
  EXPECT_NO_THROW(z.GetFrame(0, out));
  EXPECT_TRUE(MemesPixels(out, Motif(9, 5, 8, 3)));
  // Frame 1 is not the current one and has to be read, which fails. The failure empties the
  // object, so frame 0, copied from memory just before, is gone too.
  EXPECT_THROW(z.GetFrame(1, out), base::FileException);
  EXPECT_THROW(z.GetFrame(0, out), base::FileException) << "emptied by the failure";
}

TEST(ZBmp, WriterRefusesMixedPictures) {
  Fichier f;
  CStream s;
  s.Creer(f.Racine(), "Z");
  const gfx::Img a = Motif(4, 4, 8, 1), b = Motif(5, 4, 8, 1), c = Motif(4, 4, 24, 1);
  EXPECT_THROW(ZBmp::Ecrire(s, {}, gfx::Img::COPAQUE, false), base::FileException);
  EXPECT_THROW(ZBmp::Ecrire(s, {nullptr}, gfx::Img::COPAQUE, false), base::FileException);
  // `b` differs from `a` only in width and `c` only in depth: all the frames of a container share
  // one size and one depth.
  EXPECT_THROW(ZBmp::Ecrire(s, {&a, &b}, gfx::Img::COPAQUE, false), base::FileException);
  EXPECT_THROW(ZBmp::Ecrire(s, {&a, &c}, gfx::Img::COPAQUE, false), base::FileException);
}

}  // namespace
