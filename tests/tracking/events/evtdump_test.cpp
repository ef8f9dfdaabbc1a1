/*
 * Runs the evtdump program on small logs and checks its text and exit code. The bytes come mostly
 * from the event classes' own storing code, go through Ecrire into a temporary folder, and the
 * returned path becomes part of the command line. A manual clock keeps the event times fixed, and
 * expected offsets are computed from the stored sizes, so they hold for both format versions.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "tests/support/Outil.h"
#include "tests/tracking/events/EventBytes.h"
#include "tracking/events/Evenements.h"
#include "tracking/events/SuiviExo.h"

namespace {

using Sortie = SortieOutil;

Sortie Lancer(const std::string& args) { return LancerOutil("evtdump", args); }

class EvtdumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the test body creates its events; TearDown takes it out again while clock_ still
    // exists.
    base::SetClock(&clock_);
    dir_ = std::filesystem::temp_directory_path() / ("vls_evtdump_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    base::SetClock(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Ecrire(const std::string& name, const base::Bytes& b) {
    std::string p = (dir_ / name).string();
    base::WriteFileAtomic(p, b);
    return p;
  }
  base::ManualClock clock_{0, 1700000000};
  std::filesystem::path dir_;
};

TEST_F(EvtdumpTest, OneLinePerRecord) {
  Evt::Seuil seuil;
  seuil.niveau.Set(3);
  Evt::Exo5 dictee;
  dictee.texte.Set("le \"chat\"");
  Evt::Exo11 grille;
  std::string temps;
  {
    int y, mo, d, h, mi, s;
    // The time text is taken from one event and reused for all three lines, since the manual clock
    // does not move between their constructions.
    ASSERT_TRUE(seuil.GetTemps().GetParts(y, mo, d, h, mi, s));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    temps = buf;
  }
  for (int version : {0, 1}) {
    // At version 1 the unknown code 99 can be stepped over because a length follows it: 1 code
    // byte, 4 length bytes holding 2, and 2 content bytes make the 7 skipped.
    base::Bytes b = evtest::Concat({evtest::StockerEvenement(seuil, version),
                                    evtest::StockerEvenement(dictee, version),
                                    version ? base::Bytes{99, 2, 0, 0, 0, 1, 2} : base::Bytes{},
                                    evtest::StockerEvenement(grille, version)});
    std::string p = Ecrire("log" + std::to_string(version), b);
    Sortie s = Lancer("--version " + std::to_string(version) + " " + p);
    EXPECT_EQ(s.code, 0);
    size_t o2 = evtest::StockerEvenement(seuil, version).size();
    size_t o3 = o2 + evtest::StockerEvenement(dictee, version).size();
    std::string want = "0 20 Seuil " + temps + " niveau=3\n" + std::to_string(o2) + " 64 Exo5 " + temps +
                       " texte=\"le \\\"chat\\\"\" reussi=1 erreurs=0\n";
    if (version) {
      want += std::to_string(o3) + " 99 ? skipped 7 bytes\n";
      o3 += 7;
    }
    want += std::to_string(o3) + " 73 Exo11 " + temps + " grille=1x1 [00]\n";
    EXPECT_EQ(s.texte, want);
  }
}

TEST_F(EvtdumpTest, ExerciseSummaries) {
  SuiviExo4 r;
  r.titre = "T";
  r.texte = "un texte";
  base::Bytes b = evtest::Stocker([&](archive::Archive& ar) {
    // The stream holds the exercise number but not the exercise type, so the command line has to
    // give the type.
    ar << uint8_t(3);
    r.Ecrire(ar, 1);
  });
  Sortie s = Lancer("--exercices 4 " + Ecrire("Exercice04", b));
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.texte, "0 exercise 3 titre=\"T\" texte=\"un texte\"\n");
}

TEST_F(EvtdumpTest, DamagedStreamsEndWithAMessage) {
  Evt::Prononc p;
  base::Bytes b = evtest::StockerEvenement(p, 1);
  b.pop_back();
  Sortie s = Lancer(Ecrire("cut", b));
  EXPECT_EQ(s.code, 1);
  EXPECT_NE(s.texte.find("endOfFile"), std::string::npos) << s.texte;
  // At version 0 an unknown code ends the dump with an error instead of a "skipped" line.
  s = Lancer("--version 0 " + Ecrire("unknown", {99, 1, 2}));
  EXPECT_EQ(s.code, 1);
  EXPECT_NE(s.texte.find("code 99"), std::string::npos) << s.texte;
  s = Lancer((dir_ / "missing").string());
  EXPECT_EQ(s.code, 1);
  EXPECT_NE(s.texte.find("fileNotFound"), std::string::npos) << s.texte;
  EXPECT_EQ(Lancer("").code, 2);
}

}  // namespace
