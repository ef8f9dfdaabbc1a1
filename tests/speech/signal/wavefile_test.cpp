#include "speech/signal/WaveFile.h"

#include <gtest/gtest.h>

#include "platform/base/File.h"
#include "tests/speech/signal/WaveImage.h"

namespace {

using base::Bytes;

using wavetest::Image;
using wavetest::Le16;

TEST(WaveFile, RoundTrip) {
  std::vector<int16_t> s{0, 1, -1, 32767, -32768, 1234};
  Bytes b = wave::MakeWavePcm16(16000, s);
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
  EXPECT_EQ(c.fmtSize, 18u);
  EXPECT_EQ(c.dataSize, 6u);
  auto pcm = wave::DecodeWavePcm16(b.data(), b.size(), "x.wav");
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{5, -5, 7}));
}

TEST(WaveFile, ConvertsStereoAndEightBit) {
  Image st;
  st.Chunk("fmt ", Image::Fmt(1, 2, 8000, 16)).Chunk("data", Le16({100, 300, -100, -301}));
  Bytes b = st.Done();
  EXPECT_EQ(wave::DecodeWavePcm16(b.data(), b.size(), "s").samples, (std::vector<int16_t>{200, -200}));
  Image e8;
  e8.Chunk("fmt ", Image::Fmt(1, 1, 8000, 8)).Chunk("data", Bytes{128, 255, 0, 129});
  b = e8.Done();
  EXPECT_EQ(wave::DecodeWavePcm16(b.data(), b.size(), "e").samples,
            (std::vector<int16_t>{0, 127 * 256, -128 * 256, 256}));
}

TEST(WaveFile, DataClaimingMoreThanTheFileIsCut) {
  Image img;
  img.Chunk("fmt ", Image::Fmt(1, 1, 8000, 16)).Chunk("data", Le16({1, 2, 3}), 0xFFFFFFFF);
  Bytes b = img.Done();
  EXPECT_EQ(wave::DecodeWavePcm16(b.data(), b.size(), "s").samples, (std::vector<int16_t>{1, 2, 3}));
}

TEST(WaveFile, RefusesBadFiles) {
  struct Case { const char* what; Bytes image; };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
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
    EXPECT_EQ(e.m_strFileName, missing);
  }
  const std::string path = ::testing::TempDir() + "/w.wav";
  wave::WriteWavePcm16(path, 11025, {1, 2});
  EXPECT_EQ(wave::ReadWavePcm16(path).samples, (std::vector<int16_t>{1, 2}));
}

}  // namespace
