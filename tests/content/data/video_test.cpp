// Where the course video lies and how many questions its exercise has.
#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "ContentFixture.h"
#include "content/data/VideoCours.h"
#include "platform/base/FileException.h"

using namespace contenttest;

namespace {

// Resolves a path against one root, as the settings would against the course roots.
ChercheurDossier Root(const fs::path& root) {
  // The lambda holds its own copy of root, so it stays valid after the caller's path is gone; p is
  // rewritten only on success.
  return [root](std::string& p) {
    fs::path full = root / p;
    // Only the parent folder has to exist, because VIDEO names a stem and not a file:
    // ANG10001/VIDEO/FILM resolves although only FILMExercice lies there.
    if (!fs::exists(full.parent_path())) return false;
    p = full.string();
    return true;
  };
}

}  // namespace

TEST(CourseVideo, QuestionsOfTheVideoExercise) {
  TempDir t;
  fs::path course = t.p / "ANG10001";
  // The VIDEO value is relative to the root given to the resolver, not to the course folder, hence
  // the repeated ANG10001.
  Write(course / "video.ini", "[MAIN]\nVIDEO=ANG10001/VIDEO/FILM\n");
  // Section 3 is left out on purpose: the expected 2 is neither the number of sections (3) nor the
  // highest one (4), so counting ends at the first gap.
  Write(course / "VIDEO" / "FILMExercice" / "type8.enf", "{001}\n[Q]\nA=1\n{002}\n[Q]\nA=2\n{004}\n[Q]\nA=4\n");
  std::string folder;
  EXPECT_EQ(CompterQuestionsVideo(course.string(), &folder, Root(t.p)), 2) << "sections 1, 2 and 4";
  EXPECT_EQ(folder, (t.p / "ANG10001/VIDEO/FILM").string() + "Exercice");
  EXPECT_EQ(TrouverVideoCours(course.string(), Root(t.p)), (t.p / "ANG10001/VIDEO/FILM").string());
}

// Each new video.ini lets the lookup get one step further before it gives 0.
TEST(CourseVideo, NoVideoMeansNoQuestions) {
  TempDir t;
  std::string folder;
  EXPECT_EQ(CompterQuestionsVideo(t.s(), &folder, Root(t.p)), 0) << "no video.ini";
  Write(t.p / "video.ini", "[MAIN]\nOTHER=1\n");
  EXPECT_EQ(CompterQuestionsVideo(t.s(), &folder, Root(t.p)), 0) << "no VIDEO value";
  Write(t.p / "video.ini", "[MAIN]\nVIDEO=nowhere/at/all\n");
  EXPECT_EQ(CompterQuestionsVideo(t.s(), &folder, Root(t.p)), 0) << "cannot be resolved";
  // The parent of FILM is the root itself, so the path resolves and the 0 comes from the absent
  // exercise file.
  Write(t.p / "video.ini", "[MAIN]\nVIDEO=FILM\n");
  EXPECT_EQ(CompterQuestionsVideo(t.s(), &folder, Root(t.p)), 0) << "no exercise file";
}

// The same two failures that the count turns into 0 reach the caller of the finder as exceptions
// with distinct causes.
TEST(CourseVideo, FindingTheVideoRaisesTheFrameworkCauses) {
  TempDir t;
  try {
    TrouverVideoCours(t.s(), Root(t.p));
    FAIL();
  } catch (const base::FileException& e) {
    EXPECT_EQ(e.m_cause, base::FileException::fileNotFound);
  }
  Write(t.p / "video.ini", "[MAIN]\nVIDEO=nowhere/at/all\n");
  try {
    TrouverVideoCours(t.s(), Root(t.p));
    FAIL();
  } catch (const base::FileException& e) {
    EXPECT_EQ(e.m_cause, base::FileException::badPath);
  }
}

TEST(CourseVideo, WithoutACourseFolderTheCountIs1AndNothingElseHappens) {
  // Settings from empty hives in a scratch folder: no course is recorded for this configuration.
  TempDir t;
  ::setenv("VLS_USER_REGISTRY", (t.p / "user.reg").c_str(), 1);
  registry::Registry::ResetDefault();
  ::setenv("VLS_MACHINE_REGISTRY", (t.p / "machine.reg").c_str(), 1);
  ::setenv("VLS_CONFIG_DIR", t.p.c_str(), 1);
  // A sentinel value, to show that the output string is not even cleared.
  std::string folder = "unchanged";
  bool missing = false;
  // The flag is what tells this fallback 1 from a real count of one question.
  EXPECT_EQ(CountVideoQuestions(&folder, &missing), 1);
  EXPECT_TRUE(missing);
  EXPECT_EQ(folder, "unchanged");
  EXPECT_THROW(TrouverVideoCours(), base::FileException);
  EXPECT_FALSE(fs::exists(t.p / "user.reg")) << "counting writes no setting";
  // EXPECT checks do not return on failure, so a failed one still reaches this cleanup and the
  // process-wide variables do not leak into later tests.
  registry::Registry::ResetDefault();
  for (const char* v : {"VLS_USER_REGISTRY", "VLS_MACHINE_REGISTRY", "VLS_CONFIG_DIR"}) ::unsetenv(v);
}
