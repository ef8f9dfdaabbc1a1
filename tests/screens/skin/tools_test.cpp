// The skin compiler and the dump tool on the sample skin of the assets.
#include "platform/gfx/Picture.h"
#include "tests/screens/skin/SkinTestSupport.h"
#include "tests/support/Dossiers.h"

using namespace cfbtest;

namespace {

// Path of a file among the built skins. Without VLS_BUILD_DIR it falls back to "build", relative
// to the directory the test runs in.
std::string Built(const std::string& name) {
  const char* d = std::getenv("VLS_BUILD_DIR");
  return std::string(d ? d : "build") + "/assets/skins/" + name;
}

TEST(SkinTools, SampleSkinIsListedAndItsPictureComesBack) {
  ScratchDir dir;
  // Compile the sample manifest again, next to the pictures the build drew.
  fs::copy_file(testsupport::DossierSources() + "/assets/skins/sample/sample.txt", Built("sample2.txt"),
                fs::copy_options::overwrite_existing);
  // An assertion rather than an expectation, since the commands that follow need the file it
  // makes.
  ASSERT_EQ(RunCommand(Quote(Bin("skinc")) + " " + Quote(Built("sample2.txt")) + " " + Quote(dir / "s.ECE")), 0);
  std::string listing;
  ASSERT_EQ(RunCommand(Quote(Bin("ecedump")) + " " + Quote(dir / "s.ECE"), &listing), 0);
  // Each text is searched for anywhere in the listing, so neither the order of the streams nor
  // what follows on the line is checked. A failure prints the whole listing.
  for (const char* line : {"stream IMAGE: ZBmp 320x240", "stream Bouton-1/Info: button id 1234 text 56 at 20 20, 1 image sets",
                           "stream Bouton-1/Ani-0-2: AniEcr 64x32", "stream Bouton-1/Image-0: ZBmp 64x32",
                           "stream 2021: rectangle 10 10 100 50", "stream 12: I sprite", "stream Texte1: text window control 2001",
                           "  20 150 300 220 102", "stream Page1/IMAGE: ZBmp 320x240"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;

  ASSERT_EQ(RunCommand(Quote(Bin("ecedump")) + " " + Quote(dir / "s.ECE") + " --png IMAGE " + Quote(dir / "out.png")), 0);
  gfx::Img source, back;
  gfx::AnyDecoder::Read(source, Built("fond.png"));
  gfx::AnyDecoder::Read(back, dir / "out.png");
  // The size is compared apart from the pixels. ToRgb on both sides compares colours only, so the
  // depth of the two files is not part of the check.
  EXPECT_EQ(source.GetSize(), back.GetSize());
  EXPECT_EQ(source.ToRgb(), back.ToRgb()) << "pixel for pixel";

  // A picture inside a sub-storage is named by its path, with a slash between storage and stream.
  ASSERT_EQ(RunCommand(Quote(Bin("ecedump")) + " " + Quote(dir / "s.ECE") + " --png Bouton-1/Image-0 " + Quote(dir / "b.png")), 0);
  gfx::AnyDecoder::Read(source, Built("bouton0.png"));
  gfx::AnyDecoder::Read(back, dir / "b.png");
  EXPECT_EQ(source.ToRgb(), back.ToRgb());
}

TEST(SkinTools, BadManifestsAndSkinsAreReported) {
  ScratchDir dir;
  base::WriteFileAtomic(dir / "m.txt", std::string("image\nfrob 1 2\n"));
  std::string err;
  // 2>&1 sends the error output into the captured text, where the message is looked for. The last
  // command drops it instead, as only its exit code counts.
  EXPECT_EQ(RunCommand(Quote(Bin("skinc")) + " " + Quote(dir / "m.txt") + " " + Quote(dir / "o.ECE") + " 2>&1", &err), 1);
  EXPECT_NE(err.find("line 1"), std::string::npos) << err;
  base::WriteFileAtomic(dir / "bad.ECE", std::string("not a skin"));
  EXPECT_EQ(RunCommand(Quote(Bin("ecedump")) + " " + Quote(dir / "bad.ECE") + " 2>/dev/null"), 1);
}

}  // namespace
