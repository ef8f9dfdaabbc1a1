/*
 * Checks CPreferences from start-up to the factory settings. Initialiser brings stored numbers
 * within their limits, splits CoursePath into roots, keeps those whose ConfigKey the program
 * accepts and merges their CONFIGUR.CFG entries into the configuration. The getters apply limits
 * once more, and values from the machine hive override the user's in the administrator's sections.
 * Since the registry reads its hives once, a test writes its hive files before the first access or
 * resets the registry afterwards.
 */
#include <chrono>
#include <thread>

#include "tests/coursedata/config/Env.h"

using namespace cfgtest;

namespace {
// Has no closing bracket or section, so tests can append "\\MAIN]" or "\\PRO]" to form key lines.
const char kProfil[] = "HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35";
}

TEST_F(ConfigEnv, TheFirstStartWritesExactlyTheNormalisedValues) {
  config.Charger(programme);
  prefs.Initialiser("Ver35", false, false, false, false);
  // Compares the complete dump, so a value added, dropped or reordered at start-up shows up here.
  // AcceptLevel 1 and Timing 2 are the lower limits of their ranges, reached because nothing was
  // stored.
  EXPECT_EQ(Regdump(userHive),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Dovrane]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\MAIN]\n"
            "\"AcceptLevel\"=dword:00000001\n"
            "\"Volume\"=dword:00000000\n"
            "\"Noise\"=dword:00000000\n"
            "\"VoiceSpeed\"=dword:00000000\n"
            "\"RecoEnable\"=dword:00000000\n"
            "\"ToneEnable\"=dword:00000000\n"
            "\"Timing\"=dword:00000002\n"
            "\"VideoType\"=dword:00000000\n\n"
            "[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"
            "\"AcceptLevelMini\"=dword:00000001\n"
            "\"VideoDriver\"=\"\"\n\n");
  EXPECT_EQ(prefs.GetProfil(), "Ver35");
  // One more than the highest module index, 12.
  EXPECT_EQ(prefs.GetNbModules(), 13);
  EXPECT_EQ(prefs.GetNiveauSuivi(), 0);
  EXPECT_FALSE(prefs.IsCoursDisponibles());
}

struct NormCase {
  const char* what;
  const char* before;   // the user hive's body: key lines and values
  const char* section;
  const char* name;
  int expected;         // -1000: not written
};

class Normalisation : public ConfigEnv, public ::testing::WithParamInterface<NormCase> {};

TEST_P(Normalisation, StartUpHoldsValuesToTheirLimits) {
  const NormCase& c = GetParam();
  // The hive has to be in place before Initialiser, which makes the first access to the registry
  // in this test.
  Write(userHive, std::string("REGEDIT4\n\n") + c.before);
  prefs.Initialiser("Ver35", false, false, false, false);
  // Reads the stored number directly; a getter would apply its own limits and hide whether
  // start-up had corrected the hive.
  auto v = UserDword(c.section, c.name);
  if (c.expected == -1000) {
    EXPECT_FALSE(v.has_value()) << c.what;
  } else {
    ASSERT_TRUE(v.has_value()) << c.what;
    EXPECT_EQ(int(*v), c.expected) << c.what;
  }
}

// Each macro is a key line that joins with the string literals next to it, so one case can fill
// both sections.
#define MAINK "[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\MAIN]\n"
#define PROK "[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"

// The dword digits are hexadecimal: timing 32 means 50 and is held to 20, volume f means 15 and is
// held to 10, noise fa0 means 4000 and stays. fffffffe is -2 as a signed number and rises to the
// minimum 1. An acceptance level of 3 under a minimum of 5 is stored as 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalisation,
    ::testing::Values(
        NormCase{"level raised to the minimum", MAINK "\"AcceptLevel\"=dword:3\n" PROK "\"AcceptLevelMini\"=dword:5\n",
                 "MAIN", "AcceptLevel", 5},
        NormCase{"level above 7", MAINK "\"AcceptLevel\"=dword:9\n", "MAIN", "AcceptLevel", 7},
        NormCase{"minimum above 7", PROK "\"AcceptLevelMini\"=dword:12\n", "PRO", "AcceptLevelMini", 7},
        NormCase{"negative minimum", PROK "\"AcceptLevelMini\"=dword:fffffffe\n", "PRO", "AcceptLevelMini", 1},
        NormCase{"voice speed -1 becomes 7", MAINK "\"VoiceSpeed\"=dword:ffffffff\n", "MAIN", "VoiceSpeed", 7},
        NormCase{"voice speed kept", MAINK "\"VoiceSpeed\"=dword:4\n", "MAIN", "VoiceSpeed", 4},
        NormCase{"timing above 20", MAINK "\"Timing\"=dword:32\n", "MAIN", "Timing", 20},
        NormCase{"volume held", MAINK "\"Volume\"=dword:f\n", "MAIN", "Volume", 10},
        NormCase{"volume not written without mixer", MAINK "\"AdaptMixer\"=dword:0\n", "MAIN", "Volume", -1000},
        NormCase{"reco only when exactly 1", MAINK "\"RecoEnable\"=dword:2\n", "MAIN", "RecoEnable", 0},
        NormCase{"tone on", MAINK "\"ToneEnable\"=dword:1\n", "MAIN", "ToneEnable", 1},
        NormCase{"noise unchanged", MAINK "\"Noise\"=dword:fa0\n", "MAIN", "Noise", 4000},
        NormCase{"a text where a number belongs reads as absent", MAINK "\"Timing\"=\"9\"\n", "MAIN", "Timing", 2}));

TEST_F(ConfigEnv, CourseRootsAreSplitTrimmedAndFiltered) {
  std::string a = t.Dir("A"), b = t.Dir("B");
  std::string sa = a.substr(0, a.size() - 1), sb = b.substr(0, b.size() - 1);
  // Both ';' and ',' separate roots. The blanks around the names are trimmed, the empty pieces
  // between the commas are skipped, and the folder that does not exist is dropped, leaving two.
  prefs.DecouperCheminsCours(" " + sa + " ; " + sb + " ,," + (t / "missing"));
  ASSERT_EQ(prefs.GetRacinesCours().size(), 2u);
  EXPECT_EQ(prefs.GetRacinesCours()[0], sa + "/");
  EXPECT_EQ(prefs.GetRacinesCours()[1], sb + "/");
  // Windows-style names keep their separator.
  prefs.DecouperCheminsCours(sa + "\\");
  EXPECT_EQ(prefs.GetRacinesCours(), std::vector<std::string>{sa + "\\"});
}

// A classroom: the program's ConfigKey "K1;K2"; roots with K1, K3 and K2.
class Classroom : public ConfigEnv {
 protected:
  void SetUp() override {
    ConfigEnv::SetUp();
    r1 = t.Dir("net/r1");
    r3 = t.Dir("net/r3");
    r2 = t.Dir("net/r2");
    Write(programme + "CONFIGUR.CFG",
          "ConfigKey=K1;K2\nLAN_File=FRA45.LAN\nIntroPicture=BASE\nName=Lab\nOPT=1,1,1,1,1,1,1,1,1,1,1\n");
    // Differs from r2 on purpose: NbQ and IntroPicture are set in both, Id, StudentTracking and
    // the flags here alone, so the merge has to choose entry by entry.
    Write(r1 + "CONFIGUR.CFG",
          "ConfigKey=K1\nIntroPicture=PIC1\nNbQ=12\nStudentTracking=1\nId=R1\nDIAL=1,1,1,2,1,1,1,1,1,1,1\n"
          "PRON=1,0,1,1,1,1,1,1,1,1,1\n");
    // K3 is not among the program's keys. Its PIC3, its NbQ 3 and its locks on DIAL would be plain
    // to see if this root were merged by mistake.
    Write(r3 + "CONFIGUR.CFG", "ConfigKey=K3\nIntroPicture=PIC3\nNbQ=3\nDIAL=2,2,2,2,2,2,2,2,2,2,2\n");
    // The key is written in lower case and still matches K2.
    Write(r2 + "CONFIGUR.CFG", "ConfigKey=k2\nIntroPicture=PIC2\nNbQ=8\nIntroText=Welcome\nPostVersion=BASE\n");
    Write(userHive, std::string("REGEDIT4\n\n[") + kProfil + "\\MAIN]\n\"CoursePath\"=\"" + r1 + ";" + r3 + ";" + r2 +
                        "\"\n");
    // Loads the program's own file, which supplies the accepted keys and the baseline that the
    // roots are compared with.
    config.Charger(programme);
  }
  std::string r1, r2, r3;
};

TEST_F(Classroom, AcceptedRootsAreMergedAndTheOthersDropped) {
  prefs.Initialiser("Ver35", true, false, false, false);
  // r3 is gone and the order of CoursePath is kept, so r2 moves up to index 1.
  EXPECT_EQ(prefs.GetRacinesCours(), (std::vector<std::string>{r1, r2}));
  EXPECT_TRUE(prefs.IsCoursDisponibles());
  ASSERT_TRUE(prefs.IsConfigurationFusionnee());
  // The later root's own value wins; K3's never counts.
  EXPECT_EQ(config.GetIntroPicture(), "PIC2");
  // r1 says 12 and r2 says 8; the later accepted root decides. Id stays R1 because r2 has none.
  EXPECT_EQ(config.GetNbQ(), 8);
  EXPECT_EQ(config.GetId(), "R1");
  EXPECT_EQ(config.GetIntroText(), "Welcome");
  // "BASE" in r2 equals the program's own value of another text: only the same text's baseline counts.
  EXPECT_EQ(config.GetPostVersion(), "BASE");
  // r1 has no Name: its title is the default name, which differs from the program's "Lab".
  EXPECT_EQ(config.GetNomApplication(), "Velisandro");
  // The other keys come from the program folder's file.
  EXPECT_EQ(config.GetLanFile(), "FRA45.LAN");
  // r1 asks for tracking; the profile's TrackingMode 0 counts as 1.
  EXPECT_EQ(config.GetStudentTracking(), 1);
  // Test mode needs the merge and the command-line flag.
  EXPECT_TRUE(config.IsModeTest());
  // r1 locks DIAL target 3; its '0' for PRON target 1 changes nothing.
  EXPECT_EQ(config.GetNavigation("DIAL"), "1,1,1,2,1,1,1,1,1,1,1");
  EXPECT_EQ(config.GetNavigation("Pron"), "1,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(prefs.GetEtatNavigation("DIAL", 3), 0);
  EXPECT_EQ(prefs.GetEtatNavigation("PRON", 1), 1);
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "DIAL", 3));
  EXPECT_TRUE(IsNavigationAutorisee(config, prefs, "PRON", 1));
  // GetCheminCours by index.
  EXPECT_EQ(prefs.GetCheminCours(1), r2);
  // An index past the last root gives the stored CoursePath text unchanged, including the refused
  // r3.
  EXPECT_EQ(prefs.GetCheminCours(5), r1 + ";" + r3 + ";" + r2);
}

TEST_F(Classroom, AProgramWithoutConfigKeyAcceptsNoRoot) {
  Write(programme + "CONFIGUR.CFG", "IntroPicture=BASE\n");
  // The fixture has already loaded the earlier file with its keys, so the new one must be loaded
  // explicitly.
  config.Charger(programme);
  prefs.Initialiser("Ver35", true, false, false, false);
  EXPECT_TRUE(prefs.GetRacinesCours().empty());
  EXPECT_FALSE(prefs.IsConfigurationFusionnee());
  EXPECT_FALSE(prefs.IsCoursDisponibles());
  // An empty key is no match even when the program's own list is empty; otherwise folders without
  // a ConfigKey would be accepted here.
  EXPECT_FALSE(prefs.IsConfigKeyAcceptee(""));
  // The test-mode flag was passed to Initialiser, but without a merge it has no effect.
  EXPECT_FALSE(config.IsModeTest());
  EXPECT_EQ(prefs.GetNbQFusionne(), 0);
}

TEST_F(Classroom, ARootThatRepeatsTheBaselineChangesNothing) {
  Write(r2 + "CONFIGUR.CFG", "ConfigKey=K2\nIntroPicture=BASE\n");
  prefs.Initialiser("Ver35", false, false, false, false);
  // r2 comes later, but its BASE equals the program's own picture and so counts as not set; PIC1
  // from r1 remains. NbQ is missing in r2, which leaves r1's 12.
  EXPECT_EQ(config.GetIntroPicture(), "PIC1");
  EXPECT_EQ(config.GetNbQ(), 12);
}

TEST_F(Classroom, TheProgramFolderFileIsReadWhateverTheCurrentFolder) {
  std::string elsewhere = t.Dir("elsewhere");
  Write(elsewhere + "CONFIGUR.CFG", "ConfigKey=K3\n");
  auto old = fs::current_path();
  // If the file of the current folder were read, K3 would become the accepted key and r3 the
  // remaining root.
  fs::current_path(elsewhere);
  prefs.Initialiser("Ver35", false, false, false, false);
  // Restored before the check, so the working folder is back in place for the tests that follow.
  fs::current_path(old);
  EXPECT_EQ(prefs.GetRacinesCours(), (std::vector<std::string>{r1, r2}));
}

TEST_F(Classroom, ALocalCopyIsMergedAndServesTheCourses) {
  std::string local = t.Dir("local");
  Write(local + "CONFIGUR.CFG", "ConfigKey=K2\nIntroPicture=LOCAL\n");
  // Replaces the fixture's hive, which drops CoursePath; the registry has not been opened yet, so
  // no reset is needed.
  Write(userHive, std::string("REGEDIT4\n\n[") + kProfil + "\\PRO]\n\"LocalCopyEnable\"=dword:1\n\"LocalPath\"=\"" +
                      local + "\"\n");
  prefs.Initialiser("Ver35", false, false, false, false);
  // No CoursePath: the local copy is the only root besides the program folder, and comes first.
  EXPECT_EQ(prefs.GetRacinesCours(), std::vector<std::string>{local});
  EXPECT_TRUE(prefs.IsConfigurationFusionnee());
  EXPECT_EQ(config.GetIntroPicture(), "LOCAL");
  EXPECT_EQ(prefs.GetCheminCours(0), local);
  EXPECT_TRUE(prefs.IsCoursDisponibles());
}

TEST_F(ConfigEnv, TheMachineHiveFixesTheAdministratorsSettings) {
  Write(userHive, std::string("REGEDIT4\n\n[") + kProfil + "\\PRO]\n\"AcceptLevelMini\"=dword:2\n\"TrackingPath\"=\"mine\"\n[" +
                      kProfil + "\\MAIN]\n\"AcceptLevel\"=dword:3\n[" + kProfil +
                      "\\NAVIGATIONS]\n\"DIAL\"=\"1,1,1,1,1,1,1,1,1,1,1\"\n");
  Write(machineHive,
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n\"AcceptLevelMini\"=dword:6\n"
        "\"TrackingPath\"=\"/srv/tracking\"\n[HKEY_LOCAL_MACHINE\\Software\\Dovrane\\Velisandro\\Ver35\\MAIN]\n"
        "\"AcceptLevel\"=dword:1\n[HKEY_LOCAL_MACHINE\\Software\\Dovrane\\Velisandro\\Ver35\\NAVIGATIONS]\n"
        "\"dial\"=\"0,1,1,1,1,1,1,1,1,1,1\"\n");
  prefs.Initialiser("Ver35", false, false, false, false);
  // The machine's 6 beats the user's 2 for an administrator's setting in PRO.
  EXPECT_EQ(prefs.GetInt("PRO", "AcceptLevelMini", 0), 6);
  EXPECT_EQ(prefs.GetString("PRO", "TrackingPath", ""), "/srv/tracking");
  // The learner's own section is not overridden; start-up raised it to the fixed minimum.
  EXPECT_EQ(prefs.GetInt("MAIN", "AcceptLevel", 0), 6);
  EXPECT_EQ(prefs.GetSeuilAcceptation(), 6);
  // The machine hive spells the name "dial"; the override finds it regardless of case.
  EXPECT_EQ(prefs.GetNavigation("DIAL"), "0,1,1,1,1,1,1,1,1,1,1");
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "DIAL", 0));
  // The learner's write lands in the user hive and does not beat the machine's value.
  prefs.SetString("NAVIGATIONS", "DIAL", "1,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(prefs.GetNavigation("Dial"), "0,1,1,1,1,1,1,1,1,1,1");
}

// A school's machine hive is held to the same limits as the learner's: a minimum above the 0..7
// score would refuse every spoken reply.
struct MachineCase {
  const char* what;
  const char* machineMini;  // dword text, null: not set
  int learnerLevel;
  // The minimum after its limits 1 to 7, and the threshold in force, which is the higher of that
  // minimum and the learner's level.
  int mini, seuil;
};

TEST_F(ConfigEnv, TheMachineHiveIsHeldToTheLimits) {
  const MachineCase cases[] = {
      {"minimum 8", "8", 3, 7, 7},
      {"minimum 255", "ff", 5, 7, 7},
      {"minimum 0", "0", 3, 1, 3},
      {"negative minimum", "fffffffb", 2, 1, 2},
      {"minimum 7 kept", "7", 1, 7, 7},
      {"minimum 4 under a higher level", "4", 6, 4, 6},
  };
  for (const MachineCase& c : cases) {
    // The level is written in decimal although dword text is hexadecimal; for the single digits
    // used here both read the same.
    Write(userHive, std::string("REGEDIT4\n\n[") + kProfil + "\\MAIN]\n\"AcceptLevel\"=dword:" +
                        std::to_string(c.learnerLevel) + "\n");
    Write(machineHive, std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n") +
                           "\"AcceptLevelMini\"=dword:" + c.machineMini + "\n");
    // The previous round has loaded the old hives; without the reset the new files would go
    // unread.
    registry::Registry::ResetDefault();
    prefs.Initialiser("Ver35", false, false, false, false);
    // ff is 255 and comes down to 7, while fffffffb is -5 and goes up to 1.
    EXPECT_EQ(prefs.GetInt("PRO", "AcceptLevelMini", 0), c.mini) << c.what;
    // With minimum 4 and level 6 the threshold is 6; with a minimum held at 7 and level 3 it is 7.
    EXPECT_EQ(prefs.GetSeuilAcceptation(), c.seuil) << c.what;
    EXPECT_LE(prefs.GetSeuilAcceptation(), 7) << c.what;
  }
}

TEST_F(ConfigEnv, GettersHoldTheirLimits) {
  // The flags after the profile are test mode, recognition test, wait in and wait out; the mixed
  // values would expose two of them being swapped.
  prefs.Initialiser("Ver35", false, true, true, false);
  EXPECT_TRUE(prefs.IsModeTestReco());
  EXPECT_TRUE(prefs.IsWaitIn());
  EXPECT_FALSE(prefs.IsWaitOut());
  // SetInt stores the number as given, so the limit seen in the next line is applied by the
  // getter.
  prefs.SetInt("MAIN", "VoiceSpeed", 8);
  EXPECT_EQ(prefs.GetVoiceSpeed(), 7);
  prefs.SetTiming(1);
  EXPECT_EQ(prefs.GetTiming(), 2);
  prefs.SetInt("MAIN", "Timing", 99);
  EXPECT_EQ(prefs.GetTiming(), 20);
  prefs.SetDialogNbFalse(9);
  // Here the setter applies the limits, 1 to 4, before storing: 9 becomes 4 and -3 becomes 1.
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogNbFalse", 0), 4);
  prefs.SetDialogNbFalse(-3);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogNbFalse", 0), 1);
  prefs.SetInt("MAIN", "Volume", -4);
  EXPECT_EQ(prefs.GetVolume(), 0);
  prefs.SetInt("MAIN", "RecoEnable", 2);
  // Exactly 1 switches recognition on; any other number counts as off.
  EXPECT_FALSE(prefs.GetRecoEnable());
  prefs.SetRecoEnable(true);
  EXPECT_TRUE(prefs.GetRecoEnable());
  EXPECT_TRUE(prefs.GetHangman());
  EXPECT_TRUE(prefs.GetAdaptMixer());
  prefs.SetInt("MAIN", "AcceptLevel", 0);
  prefs.SetInt("PRO", "AcceptLevelMini", 0);
  // Level and minimum are both 0 at this point, and the threshold still does not fall below 1.
  EXPECT_EQ(prefs.GetSeuilAcceptation(), 1);
  prefs.SetNoise(1234);
  EXPECT_EQ(prefs.GetNoise(), 1234);
  prefs.SetString("MAIN", "StudentLang", "FRA");
  prefs.SetString("MAIN", "Default", "ESP");
  EXPECT_EQ(prefs.GetStudentLang(), "FRA");
  EXPECT_EQ(prefs.GetDefault(), "ESP");
  prefs.SetVideoDriver("MPEGVIDEO");
  EXPECT_EQ(prefs.GetVideoDriver(), "MPEGVIDEO");
  // The dictionary folder: MAIN/Path when it exists, else the program folder.
  EXPECT_EQ(prefs.GetDossierDictionnaires(), programme);
  std::string dico = t.Dir("dico");
  // Stored without its final separator; the getter has to add it, since callers append file names.
  prefs.SetString("MAIN", "Path", dico.substr(0, dico.size() - 1));
  EXPECT_EQ(prefs.GetDossierDictionnaires(), dico);
  // Sections live under the profile name.
  EXPECT_EQ(UserDword("MAIN", "Noise").value_or(0), 1234u);
}

TEST_F(ConfigEnv, ChercherDossierTakesTheLocalCopyThenTheNewestRoot) {
  std::string r1 = t.Dir("r1"), r2 = t.Dir("r2"), local = t.Dir("local");
  for (const std::string& r : {r1, r2}) Write(r + "CONFIGUR.CFG", "ConfigKey=K\n");
  Write(programme + "CONFIGUR.CFG", "ConfigKey=K\n");
  Write(userHive, std::string("REGEDIT4\n\n[") + kProfil + "\\MAIN]\n\"CoursePath\"=\"" + r1 + ";" + r2 + "\"\n");
  t.Dir("r1/ANG10001");
  // The newer of two equally named course folders is chosen by its time, so the pause keeps the
  // two times apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  t.Dir("r2/ANG10001");
  t.Dir("r1/FRA10001");
  prefs.Initialiser("Ver35", false, false, false, false);
  std::string chemin = "ANG10001\\";
  ASSERT_TRUE(prefs.ChercherDossier(chemin));
  // The name is passed by reference and replaced with the full path; the final backslash of the
  // request becomes a single slash.
  EXPECT_EQ(chemin, r2 + "ANG10001/");
  chemin = "FRA10001";
  ASSERT_TRUE(prefs.ChercherDossier(chemin));
  // r2 is the newer root but has no such course, so the search settles for r1.
  EXPECT_EQ(chemin, r1 + "FRA10001/");
  chemin = "None";
  EXPECT_FALSE(prefs.ChercherDossier(chemin));
  // When nothing is found the caller's text is left as it was.
  EXPECT_EQ(chemin, "None");
  t.Dir("local/FRA10001");
  // Enabled after Initialiser, so the local copy takes effect without another start-up.
  prefs.SetInt("PRO", "LocalCopyEnable", 1);
  prefs.SetString("PRO", "LocalPath", local);
  chemin = "FRA10001";
  ASSERT_TRUE(prefs.ChercherDossier(chemin));
  EXPECT_EQ(chemin, local + "FRA10001/");
}

// Every value of both factory settings, each first stored as something else, so that what is read
// back was written by the factory settings.
TEST_F(ConfigEnv, FactorySettingsWriteTheirValues) {
  struct Valeur {
    const char* section;
    const char* nom;
    uint32_t usine;
  };
  // Values that RetablirReglages must write. The acceptance level is the one entry that depends on
  // another setting.
  const Valeur utilisateur[] = {
      {"MAIN", "AcceptLevel", 6},  // PRO/AcceptLevelMini 6 is above the 4 of the factory
      {"MAIN", "Volume", 8},
      {"MAIN", "VoiceSpeed", 7},
      {"MAIN", "VideoType", 0},
      {"EXERCISES", "SubTitleEnable", 1},
      {"EXERCISES", "ImageWordMode", 1},
      {"EXERCISES", "ImageWordNbActif", 3},
      {"EXERCISES", "DictationMode", 0},
      {"EXERCISES", "CrossWordMode", 0},
      {"EXERCISES", "CrossWordDim", 10},
      {"EXERCISES", "DialogMode", 0},
      {"EXERCISES", "DialogQCMEnable", 0},
      {"EXERCISES", "DialogNbFalse", 1},
      {"MAIN", "TimingEnable", 0},
      {"MAIN", "IntroEnable", 1},
      {"MAIN", "ToneEnable", 1},
      {"MAIN", "RecoEnable", 1},
      {"MAIN", "Timing", 20},
  };  // and PRO/VideoDriver "AVIVIDEO", a string
  const Valeur administrateur[] = {
      {"PRO", "AcceptLevelMini", 1}, {"PRO", "TrackingTime", 5},      {"PRO", "LocutionEnable", 1},
      {"PRO", "QuestionMOEnable", 1}, {"PRO", "TranslationEnable", 1}, {"PRO", "VideoTranslation", 0},
      {"PRO", "GramTranslation", 1},  {"MAIN", "Bad", 1},              {"MAIN", "Good", 1},
      {"MAIN", "Hangman", 1},         {"PRO", "LocalCopyEnable", 0},   {"MAIN", "Noise", 4000},
  };
  prefs.Initialiser("Ver35", false, false, false, false);
  const auto Brouiller = [&](const auto& valeurs) {
    // Two above the factory value, so each number differs from the expected one before the reset;
    // a setting that was skipped would be noticed.
    for (const Valeur& v : valeurs) prefs.SetInt(v.section, v.nom, int(v.usine) + 2);
  };
  const auto Verifier = [&](const auto& valeurs) {
    // Reads the user hive alone, which shows that the factory settings are stored there and not
    // merely answered as defaults.
    for (const Valeur& v : valeurs) EXPECT_EQ(UserDword(v.section, v.nom), v.usine) << v.section << "/" << v.nom;
  };

  Brouiller(utilisateur);
  prefs.SetString("PRO", "VideoDriver", "MPEGVIDEO");
  // Set after the scrambling and before the reset, because the reset takes the higher of 4 and
  // this minimum: 6 here, and 4 further down where the minimum is 2.
  prefs.SetInt("PRO", "AcceptLevelMini", 6);
  prefs.RetablirReglages();
  Verifier(utilisateur);
  EXPECT_EQ(UserString("PRO", "VideoDriver"), std::string("AVIVIDEO"));
  EXPECT_EQ(prefs.GetTiming(), 20);
  // Without the mixer's adaptation the volume is left as it is.
  prefs.SetInt("MAIN", "AdaptMixer", 0);
  prefs.SetInt("MAIN", "Volume", 3);
  prefs.RetablirReglages();
  // The 3 stored just before survives; with the adaptation on, the same call wrote 8.
  EXPECT_EQ(UserDword("MAIN", "Volume"), 3u);
  // Below 4, the factory acceptance level is 4.
  prefs.SetInt("PRO", "AcceptLevelMini", 2);
  prefs.RetablirReglages();
  EXPECT_EQ(UserDword("MAIN", "AcceptLevel"), 4u);

  Brouiller(administrateur);
  prefs.RetablirReglagesPro();
  Verifier(administrateur);
  // No accepted configuration asked for tracking: TrackingMode is not written.
  EXPECT_FALSE(UserDword("PRO", "TrackingMode").has_value());
  // Targets 0 to 9 of OPT are locked and target 10 stays open, which the two states below confirm
  // as 0 and 1.
  EXPECT_EQ(prefs.GetString("NAVIGATIONS", "OPT", ""), "2,2,2,2,2,2,2,2,2,2,1");
  // SYNTH locks the neighbouring targets 7 and 8 and leaves the rest allowed.
  EXPECT_EQ(prefs.GetNavigation("SYNTH"), "1,1,1,1,1,1,1,2,2,1,1");
  EXPECT_EQ(prefs.GetEtatNavigation("OPT", 0), 0);
  EXPECT_EQ(prefs.GetEtatNavigation("OPT", 10), 1);
}
