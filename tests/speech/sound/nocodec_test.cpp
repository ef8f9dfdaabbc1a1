// Before the sound library starts, compressed speech cannot be decoded.
#include <gtest/gtest.h>

#include "platform/base/File.h"
#include "speech/sound/CSound.h"

namespace {

// Opens one 2000-byte file of zeros on both sides of InitialiserSon: an error with no format and
// no duration before, valid after. The decoder must not have been started earlier in this process.
TEST(SoundWithoutDecoder, CompressedSpeechIsAnError) {
  const std::string p = ::testing::TempDir() + "/nocodec.snf";
  base::WriteFileAtomic(p, base::Bytes(2000, 0));
  ASSERT_FALSE(IsDecodeurSon());
  CSound s(p);
  EXPECT_TRUE(s.IsErreur());
  EXPECT_FALSE(s.IsValide());
  EXPECT_TRUE(s.GetFormatFichier().empty());
  EXPECT_EQ(s.GetDuree(), 0);
  EXPECT_FALSE(s.Jouer(false));
  InitialiserSon();
  EXPECT_TRUE(IsDecodeurSon());
  CSound again(p);
  EXPECT_TRUE(again.IsValide());
}

}  // namespace
