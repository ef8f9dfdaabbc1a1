// The feedback sounds and the exercise index: sound lists found in a folder, random plays on a
// virtual sound device with a manual clock, settings that silence them, and the index read from
// exercise index files written by the tests.
#include "platform/registry/Registry.h"
#include "exercises/exos/Exos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "coursedata/config/Preferences.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "platform/audio/VirtualDevice.h"
#include "platform/base/Clock.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "tests/platform/audio/AudioTestUtil.h"
#include "tests/support/Dossiers.h"
#include "tests/support/TempDir.h"

namespace {

// Drives CExos through real files in a temporary folder and looks at the results in the global
// sound player, which runs on a virtual device and a manual clock. A test writes its sound files
// first, because the first call of Exos() creates the object and lists the folder; Joue() then
// tells what is playing. The index tests reuse this setup and call LireIndex, whose mode and
// number decide between loading, looking up, choosing, marking and resetting. The clock, device,
// registry and exercise list are global, so setup and teardown have to match.
class ExosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock_);
    CSoundPlayer::Global().SetDevice(&device_);
    setenv("VLS_USER_REGISTRY", (dir_ / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
    for (const char* cle : {"Good", "Bad", "Hangman", "IntroEnable"}) ThePreferences().SetBool("MAIN", cle, true);
  }
  // The player is stopped and loses its device while device_ still exists, and the clock is
  // withdrawn before clock_ is destroyed. Otherwise the globals would keep pointers to dead
  // members.
  void TearDown() override {
    exos_.reset();
    CSoundPlayer::Global().Arreter();
    CSoundPlayer::Global().SetDevice(nullptr);
    registry::Registry::ResetDefault();
    unsetenv("VLS_USER_REGISTRY");
    SetListeExercice(nullptr);
    base::SetClock(nullptr);
  }
  // A short tone file of the sound folder.
  void Son(const std::string& nom) {
    // 2205 samples at 22050 Hz make a tenth of a second; a step of 0.2 radian per sample is a tone
    // of about 700 Hz.
    std::vector<int16_t> s(2205);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(6000 * std::sin(double(i) * 0.2));
    wave::WriteWavePcm16(dossier_ + nom, 22050, s);
  }
  // Created on first use, and the folder is listed only then. A file written after the first call
  // does not enter the lists.
  CExos& Exos() {
    if (!exos_) {
      exos_ = std::make_unique<CExos>();
      exos_->ChargerSons(dossier_);
    }
    return *exos_;
  }
  // Keeps file names without folders. A name with no slash stays whole, since npos + 1 is 0. As a
  // set, the result says nothing about order or duplicates.
  static std::set<std::string> Noms(const std::vector<std::string>& l) {
    std::set<std::string> s;
    for (const std::string& f : l) s.insert(f.substr(f.find_last_of('/') + 1));
    return s;
  }
  // The file the global player plays now, or "".
  static std::string Joue() {
    CSound* s = CSoundPlayer::Global().GetSonCourant();
    if (!s) return {};
    const std::string f = s->GetNomFichier();
    return f.substr(f.find_last_of('/') + 1);
  }

  testsupport::TempDir dir_;
  // Needs dir_ declared above it, as members are initialised in that order. File names are
  // appended to it directly, so it has to end in a slash.
  std::string dossier_ = dir_.Dir("prog");
  // Sleeping moves the time on: a device that refuses to open is retried without waiting.
  audiotest::InstantClock clock_;
  audio::VirtualDevice device_;
  std::unique_ptr<CExos> exos_;
};

// GOOD3 is missing, so GOOD4 is not listed; without PENDU1, PENDU2 does not count either.
TEST_F(ExosTest, ListsEndAtTheFirstMissingNumber) {
  for (const char* n : {"GOOD1.WAV", "GOOD2.WAV", "GOOD4.WAV", "BAD1.WAV", "PENDU2.WAV", "INTRO1.WAV"}) Son(n);
  EXPECT_EQ(Noms(Exos().GetSonsGood()), (std::set<std::string>{"GOOD1.WAV", "GOOD2.WAV"}));
  EXPECT_EQ(Noms(Exos().GetSonsBad()), (std::set<std::string>{"BAD1.WAV"}));
  EXPECT_TRUE(Exos().GetSonsPendu().empty()) << "PENDU1 is missing";
  EXPECT_EQ(Noms(Exos().GetSonsIntro()), (std::set<std::string>{"INTRO1.WAV"}));
  EXPECT_TRUE(Exos().IsIntroWave());
}

// When a MIDI introduction exists, the WAV one is left out of the list, and the closing
// introduction stays silent because it is meant for wave files only.
TEST_F(ExosTest, MidiIntroductionsWinAndTheEndPlaysNothing) {
  Son("INTRO1.WAV");
  testsupport::Write(dossier_ + "INTRO1.MID", "MThd");
  EXPECT_EQ(Noms(Exos().GetSonsIntro()), (std::set<std::string>{"INTRO1.MID"}));
  EXPECT_FALSE(Exos().IsIntroWave());
  Exos().JouerIntroFin();
  EXPECT_EQ(Joue(), "");
  // The start tries the MIDI file, which holds no music: skipped without a word.
  Exos().JouerIntroDebut();
  // The file tried is remembered even though it could not be played. The last 10 characters are
  // exactly "INTRO1.MID".
  EXPECT_EQ(Exos().GetSonCourant().substr(Exos().GetSonCourant().size() - 10), "INTRO1.MID");
  EXPECT_EQ(Joue(), "");
}

TEST_F(ExosTest, AMidiIntroductionIsPlayedThroughTheSynthesiser) {
  // A real MIDI file, made by the project's tool from its readable notes.
  const std::string cmd = std::string("'") + testsupport::DossierBin() + "/mkmidi' '" + testsupport::DossierSources() +
                          "/tests/exercises/exos/intro.notes' '" + dossier_ + "INTRO1.MID'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  setenv("VLS_RUNTIME_DIR", dir_.Dir("run").c_str(), 1);
  Exos().JouerIntroDebut();
  unsetenv("VLS_RUNTIME_DIR");
  EXPECT_EQ(Noms({Exos().GetSonCourant()}), (std::set<std::string>{"INTRO1.MID"}));
  // What plays is the sound the synthesiser made of it: its 3.5 beats at 160 a minute (1.3 s)
  // and the notes' release.
  CSound* s = CSoundPlayer::Global().GetSonCourant();
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->GetNomFichier().find(".wav"), std::string::npos);
  // 3.5 beats at 160 a minute last 3.5 * 60 / 160 = 1.3125 s, so 1300 ms is the lower bound. The
  // upper one is loose because the release time depends on the instrument.
  EXPECT_GE(s->GetDuree(), 1300);
  EXPECT_LE(s->GetDuree(), 10000);
  EXPECT_TRUE(s->IsJoue());
}

TEST_F(ExosTest, WaveIntroductionEndPlaysARandomFile) {
  Son("INTRO1.WAV");
  Exos().JouerIntroFin();
  EXPECT_EQ(Joue(), "INTRO1.WAV");
}

// With no BAD file there is nothing to start, so the praise must not be stopped first. A listed
// file that turns out to be damaged does stop it, as a later test shows.
TEST_F(ExosTest, AnEmptyListLeavesThePlayingSoundAlone) {
  Son("GOOD1.WAV");
  Exos().JouerGood();
  ASSERT_EQ(Joue(), "GOOD1.WAV");
  Exos().JouerBad();
  EXPECT_EQ(Joue(), "GOOD1.WAV");
}

// The clock stands still during the first loop, so the four draws agree. In the second it moves on
// by 1000 ms before each play, and forty draws among five files must give more than one name.
TEST_F(ExosTest, PlaysInTheSameSecondPickTheSameFile) {
  for (const char* n : {"GOOD1.WAV", "GOOD2.WAV", "GOOD3.WAV", "GOOD4.WAV", "GOOD5.WAV"}) Son(n);
  std::set<std::string> tires;
  for (int i = 0; i < 4; ++i) {
    Exos().JouerGood();
    tires.insert(Joue());
  }
  EXPECT_EQ(tires.size(), 1u);
  std::set<std::string> parSeconde;
  for (int i = 0; i < 40; ++i) {
    clock_.Advance(1000);
    Exos().JouerGood();
    parSeconde.insert(Joue());
  }
  EXPECT_GT(parSeconde.size(), 1u) << "other seconds draw other files";
}

TEST_F(ExosTest, SettingsSilenceEachKind) {
  struct Cas {
    const char* cle;
    const char* fichier;
    // A member pointer lets one loop run the three play methods, each with its own setting and
    // file.
    void (CExos::*jouer)();
  };
  const Cas cas[] = {{"Good", "GOOD1.WAV", &CExos::JouerGood},
                     {"Bad", "BAD1.WAV", &CExos::JouerBad},
                     {"Hangman", "PENDU1.WAV", &CExos::JouerPendu}};
  for (const Cas& c : cas) Son(c.fichier);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cle);
    ThePreferences().SetBool("MAIN", c.cle, false);
    // The previous pass leaves its sound playing. Without this stop, Joue() would still return
    // GOOD1.WAV while the silenced Bad case is checked.
    Exos().ArreterSon();
    (Exos().*c.jouer)();
    EXPECT_EQ(Joue(), "");
    // The same CExos object plays again once the setting is back, so the setting has to be read at
    // each play and not kept from loading.
    ThePreferences().SetBool("MAIN", c.cle, true);
    (Exos().*c.jouer)();
    EXPECT_EQ(Joue(), c.fichier);
  }
}

TEST_F(ExosTest, AFileThatCannotBePlayedIsSkippedSilently) {
  testsupport::Write(dossier_ + "BAD1.WAV", "not a wave file at all");
  Son("GOOD1.WAV");
  Exos().JouerGood();
  Exos().JouerBad();
  EXPECT_EQ(Joue(), "") << "the damaged file stopped the praise and played nothing";
  // More refusals than the player has retries. The waits between them only move the manual clock,
  // so the test does not slow down.
  device_.SetFailOpens(1000);
  Exos().JouerGood();
  EXPECT_EQ(Joue(), "") << "a device that does not open plays nothing";
  device_.SetFailOpens(0);
  Exos().JouerGood();
  EXPECT_EQ(Joue(), "GOOD1.WAV");
}

TEST_F(ExosTest, StoppingStopsOnlyItsOwnSound) {
  Son("GOOD1.WAV");
  Son("OTHER.WAV");
  Exos().JouerGood();
  Exos().ArreterSon();
  EXPECT_EQ(Joue(), "");
  EXPECT_EQ(Exos().GetSonCourant(), "");
  // This sound goes through the same global player but was not started by CExos, so ArreterSon
  // must recognise that it is not its own.
  CSound autre(dossier_ + "OTHER.WAV");
  ASSERT_TRUE(autre.Jouer(false));
  Exos().ArreterSon();
  EXPECT_EQ(Joue(), "OTHER.WAV") << "another screen's sound goes on";
}

// ---- index

class IndexTest : public ExosTest {
 protected:
  std::string Index(const std::string& texte, const std::string& nom = "EXERCICE.INI") {
    const std::string chemin = dir_.Dir("course/EXERCICE") + nom;
    testsupport::Write(chemin, texte);
    return chemin;
  }
  // Takes the path by value because LireIndex may overwrite its argument with the name of an
  // exercise file. Tests that need that name call LireIndex directly. numero and type remain
  // references, since the choice comes back through them.
  uint16_t Lire(std::string fichier, uint16_t& numero, uint16_t& type, int mode) {
    return Exos().LireIndex(fichier, numero, type, mode);
  }
};

TEST_F(IndexTest, EntriesAndLinks) {
  // Three exercises of type 2 and one of type 7 give four entries; "Nb" is read like "NB". The
  // links kept are Q4 to 2 and Q7 to 3 in type 2, and Q4 to 1 in type 7.
  const std::string ini = Index("[Type2]\nNB=3\nQ4=2\nQ=1\nQ0=1\nQ5=0\nQ6=4\nQ7=3\n[Type7]\nNb=1\nQ4=1\n");
  uint16_t numero = 0, type = 2;
  // In mode 0 a number of 0 loads the file and draws an exercise, while any other number is a
  // question to follow through its link.
  ASSERT_GT(Lire(ini, numero, type, 0), 0);
  ASSERT_EQ(Exos().GetEntrees().size(), 4u);
  EXPECT_EQ(Exos().GetEntrees()[0].Type(), 2);
  EXPECT_EQ(Exos().GetEntrees()[2].Numero(), 3);
  EXPECT_EQ(Exos().GetEntrees()[3].Type(), 7);
  // "Q", "Q0", a link to 0 and one past NB add nothing.
  EXPECT_EQ(Exos().GetNbLiens(), 3u);
  struct Cas {
    uint16_t question, type;
    uint16_t resultat, numero;
  };
  // A link found returns 1 and replaces the question by the exercise number: question 4 leads to 2
  // in type 2 but to 1 in type 7. Without a link the result is 0 and the number stays as it was.
  for (const Cas& c : {Cas{4, 2, 1, 2}, Cas{7, 2, 1, 3}, Cas{4, 7, 1, 1}, Cas{6, 2, 0, 6}, Cas{4, 9, 0, 4}}) {
    uint16_t n = c.question, t = c.type;
    EXPECT_EQ(Lire(ini, n, t, 0), c.resultat) << c.question << " " << c.type;
    EXPECT_EQ(n, c.numero);
  }
}

TEST_F(IndexTest, RandomChoiceAmongTheExercisesStillToDo) {
  const std::string ini = Index("[Type2]\nNB=3\n[Type9]\nNB=2\n");
  uint16_t numero = 0, type = 0;
  // The result is the number of candidates, 3 + 2 = 5, not the exercise drawn. Type 0 admits every
  // type, and the one drawn is written back.
  EXPECT_EQ(Lire(ini, numero, type, 0), 5) << "any type: every entry";
  EXPECT_TRUE(type == 2 || type == 9);
  // Exercise 2 of type 9 done, then exercise 1: type 9 has nothing left.
  for (uint16_t n : {2, 1}) {
    std::string f = ini;
    uint16_t nn = n, t = 9;
    // Mode 4 looks the entry up, and the call with 0xFFFF below then acts on that last entry. The
    // two calls must therefore stay together and in this order.
    Exos().LireIndex(f, nn, t, 4);
    uint16_t dernier = 0xFFFF, tt = 0;
    EXPECT_EQ(Lire(ini, dernier, tt, 2), 1);
  }
  numero = 0;
  type = 9;
  EXPECT_EQ(Lire(ini, numero, type, 0), 0);
  numero = 0;
  type = 2;
  // Finishing type 9 leaves the three candidates of type 2 as they were.
  EXPECT_EQ(Lire(ini, numero, type, 0), 3);
  EXPECT_GE(numero, 1);
  EXPECT_LE(numero, 3);
}

TEST_F(IndexTest, OneExerciseNamesItsFile) {
  const std::string ini = Index("[Type5]\nNB=2\n");
  dir_.Dir("course/EXERCICE");
  testsupport::Write(dir_ / "course/EXERCICE/Type5.002", "[TYPE5]\nNBPART=2\n");
  uint16_t numero = 0, type = 5;
  ASSERT_GT(Lire(ini, numero, type, 0), 0);
  // The path is set again before each call because a successful lookup replaces it with the
  // exercise file.
  std::string f = ini;
  numero = 2;
  // Entry 2 of type 5 gives the extension .002, the number padded to three digits. Success needs
  // both an entry in the index and the file on disk.
  EXPECT_EQ(Exos().LireIndex(f, numero, type, 1), 1);
  EXPECT_EQ(f.substr(f.size() - 9), "Type5.002");
  f = ini;
  numero = 1;
  EXPECT_EQ(Exos().LireIndex(f, numero, type, 1), 0) << "Type5.001 does not exist";
  f = ini;
  numero = 3;
  EXPECT_EQ(Exos().LireIndex(f, numero, type, 1), 0) << "no such entry";
}

TEST_F(IndexTest, UnknownFilesAndTheReset) {
  uint16_t numero = 0, type = 0;
  EXPECT_EQ(Lire(dir_ / "none.ini", numero, type, 0), 0);
  const std::string ini = Index("[Type2]\nNB=2\n");
  std::string autre = ini;
  numero = 1;
  type = 2;
  EXPECT_EQ(Exos().LireIndex(autre, numero, type, 1), 0) << "another mode does not load a file";
  EXPECT_TRUE(Exos().GetFichiersIndex().empty());
  numero = 0;
  EXPECT_GT(Lire(ini, numero, type, 0), 0);
  EXPECT_EQ(Exos().GetFichiersIndex().size(), 1u);
  numero = 0;
  // Number 0 in mode 1 is the reset: files, entries and the last entry looked up are all
  // forgotten.
  EXPECT_EQ(Lire(ini, numero, type, 1), 1);
  EXPECT_TRUE(Exos().GetFichiersIndex().empty());
  EXPECT_TRUE(Exos().GetEntrees().empty());
  EXPECT_EQ(CExos::GetDerniereEntree(), CExos::kAucune);
  uint16_t dernier = 0xFFFF;
  EXPECT_EQ(Lire(ini, dernier, type, 3), 1) << "no entry looked up: nothing changes";
}

TEST_F(IndexTest, MoreExercisesThanTheNumberFieldHoldsAreCapped) {
  // Of 600 exercises, 511 are kept. The link to 550 points past them and is dropped, while the one
  // to 511, the last number allowed, stays.
  const std::string ini = Index("[Type2]\nNB=600\nQ1=550\nQ2=511\n");
  uint16_t numero = 0, type = 2;
  EXPECT_EQ(Lire(ini, numero, type, 0), ExerciceIndexe::kNumeroMax);
  ASSERT_EQ(Exos().GetEntrees().size(), size_t(ExerciceIndexe::kNumeroMax));
  EXPECT_EQ(Exos().GetEntrees().back().Numero(), 511);
  EXPECT_EQ(Exos().GetNbLiens(), 1u) << "a link past the cap is dropped";
  std::set<int> numeros;
  for (const ExerciceIndexe& e : Exos().GetEntrees()) numeros.insert(e.Numero());
  EXPECT_EQ(numeros.size(), size_t(ExerciceIndexe::kNumeroMax)) << "no two entries share a number";
}

TEST_F(IndexTest, CourseOperations) {
  const std::string ini = Index("[Type2]\nNB=1\n[Type5]\nNB=3\n");
  const std::string ex = dir_.Dir("course/EXERCICE");
  testsupport::Write(ex + "Type5.001", "[TYPE5]\nNBPART=9\n");
  // This file holds two exercises, each with its own section, so it brings 2 + 3 parts. Type5.003
  // is in the index but has no file, which must not upset the count.
  testsupport::Write(ex + "Type5.002", "[TYPE5]\nNBEXO=2\n[Type5_1]\nNBPART=2\n[Type5_2]\nNBPART=3\n");
  EXPECT_EQ(Exos().GetPremierType(), -1) << "no course";
  CListeExercice liste;
  ASSERT_TRUE(liste.Charger(ini));
  SetListeExercice(&liste);
  // The result is a position in the list and not a type number: the first type listed here is 2.
  EXPECT_EQ(Exos().GetPremierType(), 0);
  EXPECT_TRUE(Exos().ExisteExercice());
  EXPECT_EQ(Exos().ChercherExercice(2), 1);
  EXPECT_EQ(Exos().ChercherExercice(9), 0);
  // Gives the counter a value other than zero, so that the 0 expected below proves that counting
  // the parts resets it.
  Exos().AjouterCompteur1(4);
  Exos().CompterPartiesDictee();
  EXPECT_EQ(Exos().GetNbPartiesDictee(), 6 + 2 + 3);
  EXPECT_EQ(Exos().GetCompteur1(), 0);
  // Comes from NB in the index alone, so it is 3 although only two exercise files exist.
  EXPECT_EQ(CExos::GetNbExercices(ini, 5), 3);
}

}  // namespace
