/*
 * Checks the WAV reader and writer on images built in memory, where chunk order, declared sizes
 * and sample formats can be set at will. The whole-image functions are tested first against
 * literal samples, then serve as the reference for the piecewise reader and writer. Two kinds of
 * failure are kept apart: WaveError for content that is refused, FileException for a file that
 * cannot be opened.
 */
#include "speech/signal/WaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/File.h"
#include "tests/speech/signal/WaveImage.h"
#include "tests/support/TempDir.h"

namespace {

using base::Bytes;

using wavetest::Image;
using wavetest::Le16;

TEST(WaveFile, RoundTrip) {
  // Both ends of the 16-bit range are included, so clipping or a lost sign would show.
  std::vector<int16_t> s{0, 1, -1, 32767, -32768, 1234};
  Bytes b = wave::MakeWavePcm16(16000, s);
  // A 44-byte header, then six samples of two bytes.
  EXPECT_EQ(b.size(), 44u + 12u);
  auto pcm = wave::DecodeWavePcm16(b.data(), b.size(), "x.wav");
  EXPECT_EQ(pcm.rate, 16000u);
  EXPECT_EQ(pcm.samples, s);
}

TEST(WaveFile, SkipsOtherChunksAndPadding) {
  Image img;
  img.Chunk("LIST", Bytes{1, 2, 3})  // odd size: one pad byte follows
      .Chunk("fmt ", Image::Fmt(1, 1, 22050, 16, 18))
      .Chunk("fact", Bytes(4, 0))
      .Chunk("data", Le16({5, -5, 7}));
  Bytes b = img.Done();
  wave::WaveChunks c;
  ASSERT_TRUE(wave::FindWaveChunks(b.data(), b.size(), c));
  // The longer fmt chunk and the fact chunk after it must be stepped over by their declared sizes;
  // the data size counts bytes, so three samples give 6.
  EXPECT_EQ(c.fmtSize, 18u);
  EXPECT_EQ(c.dataSize, 6u);
  auto pcm = wave::DecodeWavePcm16(b.data(), b.size(), "x.wav");
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{5, -5, 7}));
}

TEST(WaveFile, ConvertsStereoAndEightBit) {
  Image st;
  // Each pair becomes its mean, cut toward zero: (100 + 300) / 2 = 200, and (-100 - 301) / 2 =
  // -200.5 gives -200, where rounding down would give -201.
  st.Chunk("fmt ", Image::Fmt(1, 2, 8000, 16)).Chunk("data", Le16({100, 300, -100, -301}));
  Bytes b = st.Done();
  EXPECT_EQ(wave::DecodeWavePcm16(b.data(), b.size(), "s").samples, (std::vector<int16_t>{200, -200}));
  Image e8;
  // Eight-bit samples are unsigned with 128 as silence, so a byte v becomes (v - 128) * 256: 129
  // gives 256 and 0 gives -32768.
  e8.Chunk("fmt ", Image::Fmt(1, 1, 8000, 8)).Chunk("data", Bytes{128, 255, 0, 129});
  b = e8.Done();
  EXPECT_EQ(wave::DecodeWavePcm16(b.data(), b.size(), "e").samples,
            (std::vector<int16_t>{0, 127 * 256, -128 * 256, 256}));
}

TEST(WaveFile, DataClaimingMoreThanTheFileIsCut) {
  Image img;
  // The last argument replaces the declared size. Added to an offset in 32 bits it would wrap
  // around, so the limit has to come from the bytes that are really there.
  img.Chunk("fmt ", Image::Fmt(1, 1, 8000, 16)).Chunk("data", Le16({1, 2, 3}), 0xFFFFFFFF);
  Bytes b = img.Done();
  EXPECT_EQ(wave::DecodeWavePcm16(b.data(), b.size(), "s").samples, (std::vector<int16_t>{1, 2, 3}));
}

TEST(WaveFile, RefusesBadFiles) {
  struct Case { const char* what; Bytes image; };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // As long as a plain header, so the refusal must come from the missing tags and not from the
  // length.
  cases.push_back({"not riff", Bytes(44, 'x')});
  { Image i; i.Chunk("data", Le16({1})); cases.push_back({"data before fmt", i.Done()}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 8000, 16)); cases.push_back({"no data", i.Done()}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 8000, 16), 1000); cases.push_back({"fmt past end", i.Done()}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 8000, 16, 12)).Chunk("data", Le16({1})); cases.push_back({"short fmt", i.Done()}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 0, 16)).Chunk("data", Le16({1})); cases.push_back({"rate 0", i.Done()}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 0, 8000, 16)).Chunk("data", Le16({1})); cases.push_back({"no channels", i.Done()}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(0x55, 1, 24000, 0)).Chunk("data", Le16({1})); cases.push_back({"mp3", i.Done()}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 8000, 24)).Chunk("data", Le16({1, 2, 3})); cases.push_back({"24-bit", i.Done()}); }
  for (auto& c : cases) {
    // The image is decoded twice: this call proves that it throws, and the one below catches the
    // error to read its text. The second alone would pass silently if nothing were thrown.
    EXPECT_THROW(wave::DecodeWavePcm16(c.image.data(), c.image.size(), "bad.wav"), wave::WaveError) << c.what;
    try {
      wave::DecodeWavePcm16(c.image.data(), c.image.size(), "bad.wav");
    } catch (const wave::WaveError& e) {
      EXPECT_NE(std::string(e.what()).find("bad.wav"), std::string::npos) << c.what;
    }
  }
}

TEST(WaveFile, FileErrorsNameTheFile) {
  const std::string missing = ::testing::TempDir() + "/no_such.wav";
  try {
    wave::ReadWavePcm16(missing);
    FAIL();
  } catch (const base::FileException& e) {
    // The exception carries the path exactly as it was given, not only a message that mentions it.
    EXPECT_EQ(e.m_strFileName, missing);
  }
  const std::string path = ::testing::TempDir() + "/w.wav";
  wave::WriteWavePcm16(path, 11025, {1, 2});
  EXPECT_EQ(wave::ReadWavePcm16(path).samples, (std::vector<int16_t>{1, 2}));
}

// The piecewise reader gives what the whole-image decoder gives, in any piece sizes, and sees 16-bit
// mono data in place; refused images are refused by both, with the file's name.
TEST(WaveFile, PiecewiseReaderMatchesTheDecoder) {
  testsupport::TempDir tmp;
  // inPlace tells whether Map() must give a pointer; stereo and 8-bit data need converting, so for
  // them it must give null.
  struct Case { const char* what; Bytes image; bool inPlace; };
  std::vector<Case> cases;
  std::vector<int16_t> ramp;
  // The ramp wraps past the 16-bit range (885 gives 32745, 886 gives -32754), and neighbours
  // always differ, so a sample skipped or repeated at a piece boundary shows.
  for (int i = 0; i < 70001; ++i) ramp.push_back(int16_t(i * 37));
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 22050, 16)).Chunk("data", Le16(ramp)); cases.push_back({"long mono", i.Done(), true}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 2, 8000, 16)).Chunk("data", Le16({100, 300, -100, -301, 7})); cases.push_back({"stereo, odd tail", i.Done(), false}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 8000, 8)).Chunk("data", Bytes{128, 255, 0, 129}); cases.push_back({"8-bit", i.Done(), false}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 8000, 16)).Chunk("LIST", Bytes{1, 2, 3}).Chunk("data", Le16({1, 2, 3}), 0xFFFFFFFF); cases.push_back({"cut data after an odd chunk", i.Done(), true}); }
  { Image i; i.Chunk("fmt ", Image::Fmt(1, 1, 8000, 16)).Chunk("data", {}); cases.push_back({"no samples", i.Done(), true}); }
  for (const auto& c : cases) {
    const std::string path = tmp / "in.wav";
    testsupport::Write(path, std::string(c.image.begin(), c.image.end()));
    const wave::Pcm16 whole = wave::DecodeWavePcm16(c.image.data(), c.image.size(), path);
    // The smallest piece puts a boundary after every sample; the largest exceeds every case here,
    // so one call meets the end of the data.
    for (size_t piece : {size_t(1), size_t(3), size_t(4096), size_t(1) << 20}) {
      wave::Pcm16Reader in(path);
      EXPECT_EQ(in.Rate(), whole.rate) << c.what;
      ASSERT_EQ(in.Count(), whole.samples.size()) << c.what;
      // The largest piece asks for more than this buffer holds, so the loop relies on Read
      // stopping at Count() samples. The spare places, set to -1, leave room for a small excess to
      // show in the final size.
      std::vector<int16_t> got(in.Count() + 5, -1);
      size_t at = 0;
      for (size_t n; (n = in.Read(got.data() + at, piece)) > 0;) at += n;
      got.resize(at);
      EXPECT_EQ(got, whole.samples) << c.what << ", pieces of " << piece;
      // Reading again after the end must go on giving 0.
      EXPECT_EQ(in.Read(got.data(), 1), 0u) << c.what;
    }
    wave::Pcm16Reader in(path);
    const int16_t* mapped = in.Map();
    // An empty data chunk in 16-bit mono still counts as in place: the pointer must not be null
    // even though Count() is 0.
    EXPECT_EQ(mapped != nullptr, c.inPlace) << c.what;
    if (mapped) {
      EXPECT_EQ(std::vector<int16_t>(mapped, mapped + in.Count()), whole.samples) << c.what;
    }
    EXPECT_EQ(wave::ReadWavePcm16(path).samples, whole.samples) << c.what;
  }
  const std::string bad = tmp / "bad.wav";
  testsupport::Write(bad, std::string(44, 'x'));
  try {
    // The header is checked in the constructor, so a refused file never yields a reader.
    wave::Pcm16Reader in(bad);
    FAIL();
  } catch (const wave::WaveError& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos);
  }
  EXPECT_THROW(wave::Pcm16Reader(tmp / "missing.wav"), base::FileException);
}

// The piecewise writer gives the bytes of the whole-file writer; the name shows nothing until the
// file is finished, and an unfinished file leaves nothing behind.
TEST(WaveFile, PiecewiseWriterMatchesTheWholeWriter) {
  testsupport::TempDir tmp;
  std::vector<int16_t> s;
  for (int i = 0; i < 50000; ++i) s.push_back(int16_t(i * 101 - 7));
  const std::string path = tmp / "out.wav";
  {
    wave::Pcm16Writer w(path, 16000);
    // 50000 is not a multiple of 777: 64 full pieces are followed by one of 272 samples.
    for (size_t at = 0; at < s.size(); at += 777) w.Write(s.data() + at, std::min<size_t>(777, s.size() - at));
    EXPECT_FALSE(std::filesystem::exists(path));
    w.Finir();
  }
  const Bytes expected = wave::MakeWavePcm16(16000, s);
  // The writer was given no length at the start, so equal bytes also prove that the sizes in the
  // header are right after Finir().
  EXPECT_EQ(base::ReadFile(path), expected);
  {
    // This writer goes out of scope without Finir(). Its other rate and its ten samples would
    // change the bytes if they reached the finished file.
    wave::Pcm16Writer w(path, 8000);
    w.Write(s.data(), 10);
  }
  EXPECT_EQ(base::ReadFile(path), expected) << "an unfinished file replaced the old one";
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.p)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "a temporary file was left";
  // The missing folder must be reported by the constructor, before any sample is written.
  EXPECT_THROW(wave::Pcm16Writer(tmp / "no/such/folder/out.wav", 8000), base::FileException);
}

}  // namespace
