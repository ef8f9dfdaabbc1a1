/*
 * Checks how the navigation flags of a module decide which targets its screen may open. Flags come
 * as comma-separated strings from CONFIGUR.CFG and from the NAVIGATIONS section of the profile,
 * where '1' allows, '0' switches off and '2' locks. Without a merge, IsNavigationAutorisee asks
 * both sources; after Initialiser has accepted a course root, a merged string answers instead.
 * SetNavigation edits a matrix of states in memory, and SauverNavigations writes it back to the
 * profile.
 */
#include "coursedata/config/Navigation.h"
#include "tests/coursedata/config/Env.h"

using namespace cfgtest;

namespace {
// Spelled with the root key's name, as the hive files and regdump write it.
const char kNav[] = "HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\NAVIGATIONS";
}

TEST(Navigation, TheModuleTableAndTheTargets) {
  EXPECT_EQ(IndexModule("DIAL"), 0);
  EXPECT_EQ(IndexModule("diapo"), 12);
  EXPECT_EQ(IndexModule("Synth"), 6);
  EXPECT_EQ(IndexModule("Credi"), -1);
  // The table ends with an empty name at index kNbModules; an empty search text must not be taken
  // for that entry.
  EXPECT_EQ(IndexModule(""), -1);
  EXPECT_STREQ(ModuleNames[kNbModules], "");
  EXPECT_EQ(CibleCommande(3784), 0);
  EXPECT_EQ(CibleCommande(3796), 10);
  // Two commands may lead to the same target, while a command without one gives -1.
  EXPECT_EQ(CibleCommande(3810), CibleCommande(3790));
  EXPECT_EQ(CibleCommande(3786), -1);
}

TEST(Navigation, AShortStringReadsItsMissingFlagsAsAllowed) {
  EXPECT_EQ(FlagNavigation("0,2", 0), '0');
  EXPECT_EQ(FlagNavigation("0,2", 1), '2');
  EXPECT_EQ(FlagNavigation("0,2", 2), '1');
  // The string stops right after its comma, so flag 1 is missing and counts as allowed; an index
  // of -1 is treated alike.
  EXPECT_EQ(FlagNavigation("0,", 1), '1');
  EXPECT_EQ(FlagNavigation("", 10), '1');
  EXPECT_EQ(FlagNavigation("1,1,1,1,1,1,1,1,1,1,0", 10), '0');
  EXPECT_EQ(FlagNavigation("1,1", -1), '1');
  EXPECT_EQ(NormaliserNavigation("0,2"), "0,2,1,1,1,1,1,1,1,1,1");
}

TEST_F(ConfigEnv, ModuleNamesReachOneValueWhateverTheirCase) {
  prefs.Initialiser("Ver35", false, false, false, false);
  prefs.SetString("NAVIGATIONS", "Dial", "1,0,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(prefs.GetNavigation("DIAL"), "1,0,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(prefs.GetString("navigations", "dial", ""), "1,0,1,1,1,1,1,1,1,1,1");
  // Reading ignores case, but the stored name keeps the spelling of the write that created it.
  EXPECT_EQ(registry::Registry::Default().Get(registry::Root::currentUser,
                                              "Software\\Dovrane\\Velisandro\\Ver35\\NAVIGATIONS", "DIAL")->name,
            "Dial");
  // In CONFIGUR.CFG the key is upper-cased.
  config.ChargerTexte("Dial=0,1,1,1,1,1,1,1,1,1,1\n");
  EXPECT_EQ(config.GetNavigation("DIAL"), "0,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(config.GetNavigation("dial"), "0,1,1,1,1,1,1,1,1,1,1");
}

TEST_F(ConfigEnv, WithoutAMergeTheFileCanOnlySwitchOffAndTheProfileMustAllow) {
  prefs.Initialiser("Ver35", false, false, false, false);
  ASSERT_FALSE(prefs.IsConfigurationFusionnee());
  // Nothing anywhere: every target allowed.
  for (int k = 0; k < kNbCibles; ++k) EXPECT_TRUE(IsNavigationAutorisee(config, prefs, "VIDEO", k)) << k;
  config.ChargerTexte("VIDEO=0,2\n");
  // The same digit weighs differently in the two sources: in the file '0' alone forbids, whereas
  // the profile has to say '1'. Target 1 therefore passes with file '2' and profile '1', and
  // target 3 fails on the profile's '2'.
  prefs.SetString("NAVIGATIONS", "VIDEO", "1,1,0,2");
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "VIDEO", 0));  // file '0'
  EXPECT_TRUE(IsNavigationAutorisee(config, prefs, "VIDEO", 1));   // file '2' does not forbid
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "VIDEO", 2));  // profile '0'
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "VIDEO", 3));  // profile '2'
  EXPECT_TRUE(IsNavigationAutorisee(config, prefs, "VIDEO", 4));   // short strings: '1'
  // The targets run from 0 to 10; an index past them is refused, unlike a missing flag inside the
  // range.
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "VIDEO", 11));
}

// One accepted course root beside the program folder.
class MergedNavigation : public ConfigEnv {
 protected:
  // Writes both files and the hive before Initialiser reads them. The root is accepted because its
  // ConfigKey equals the program's, and that acceptance triggers the merge.
  void Start(const std::string& rootNav, const std::string& profileNav) {
    root = t.Dir("root");
    Write(programme + "CONFIGUR.CFG", "ConfigKey=K\n");
    Write(root + "CONFIGUR.CFG", "ConfigKey=K\n" + rootNav);
    Write(userHive, std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\MAIN]\n"
                                "\"CoursePath\"=\"") +
                        root + "\"\n[" + kNav + "]\n" + profileNav);
    config.Charger(programme);
    prefs.Initialiser("Ver35", false, false, false, false);
    ASSERT_TRUE(prefs.IsConfigurationFusionnee());
  }
  std::string root;
};

TEST_F(MergedNavigation, ARootCanLockButNotSwitchOff) {
  Start("DIAL=2,0,1,1,1,1,1,1,1,1,1\nAIDE=1,1,1,1,1,1,1,1,1,1,2\n",
        "\"DIAL\"=\"1,1,0,1,1,1,1,1,1,1,1\"\n\"PRON\"=\"2,1\"\n");
  // The merged string is the profile's with every lock added.
  EXPECT_EQ(config.GetNavigation("DIAL"), "2,1,0,1,1,1,1,1,1,1,1");
  EXPECT_EQ(prefs.GetNavigationFusionnee("DIAL"), "2,1,0,1,1,1,1,1,1,1,1");
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "DIAL", 0));  // locked by the root
  EXPECT_TRUE(IsNavigationAutorisee(config, prefs, "DIAL", 1));   // the root's '0' changes nothing
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "DIAL", 2));  // the profile's '0'
  // States are numbered differently from flags: state 0 is locked (flag '2'), state 1 is allowed
  // (flag '1') and state 2 is switched off by the user (flag '0').
  EXPECT_EQ(prefs.GetEtatNavigation("DIAL", 0), 0);
  EXPECT_EQ(prefs.GetEtatNavigation("DIAL", 1), 1);
  EXPECT_EQ(prefs.GetEtatNavigation("DIAL", 2), 2);
  // A short profile string: its lock counts, its missing flags are allowed.
  EXPECT_EQ(config.GetNavigation("PRON"), "2,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(prefs.GetEtatNavigation("PRON", 0), 0);
  // The credits screen follows AIDE.
  EXPECT_EQ(prefs.GetNavigation("Credi"), "1,1,1,1,1,1,1,1,1,1,2");
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "Credi", 10));
  // A module outside the table reads the profile.
  prefs.SetString("NAVIGATIONS", "XTRA", "0");
  EXPECT_EQ(prefs.GetNavigation("XTRA"), "0");
}

TEST_F(MergedNavigation, SavingWritesTheMatrixBackAndKeepsTheLocks) {
  Start("DIAL=1,1,2,1,1,1,1,1,1,1,1\n", "\"DIAL\"=\"1,1,1,1,1,1,1,1,1,1,1\"\n");
  // The last argument is a state, so 2 means switched off and is saved as the flag '0'.
  prefs.SetNavigation("DIAL", 0, 2);
  prefs.SetNavigation("DIAL", 1, 2);
  prefs.SetNavigation("dial", 5, 2);
  prefs.SetNavigation("NONE", 5, 2);   // outside the table: nothing
  prefs.SetNavigation("DIAL", 11, 2);  // outside the targets: nothing
  prefs.SauverNavigations();
  // Targets 0 and 1 both off: the first flag is set on again in the profile.
  EXPECT_EQ(prefs.GetString("NAVIGATIONS", "DIAL", ""), "1,0,1,1,1,0,1,1,1,1,1");
  // The merged string keeps the root's lock on target 2.
  EXPECT_TRUE(prefs.IsConfigurationFusionnee());
  // The first flag is '0' here although the profile got '1'; the correction for targets 0 and 1
  // applies to the saved string alone.
  EXPECT_EQ(config.GetNavigation("DIAL"), "0,0,2,1,1,0,1,1,1,1,1");
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "DIAL", 2));
  // Saving covers the untouched modules too, so PRON gains a complete string it did not have
  // before.
  EXPECT_EQ(prefs.GetString("NAVIGATIONS", "PRON", ""), "1,1,1,1,1,1,1,1,1,1,1");
  // Looks into the hive file itself, which shows that the save reached the disk.
  EXPECT_NE(Regdump(userHive, kNav).find("\n\"DIAL\"=\"1,0,1,1,1,0,1,1,1,1,1\"\n"), std::string::npos);
}

TEST_F(ConfigEnv, SavingWithoutAMergeLeavesTheConfigurationUnmerged) {
  prefs.Initialiser("Ver35", false, false, false, false);
  ASSERT_FALSE(prefs.IsConfigurationFusionnee());
  prefs.SetNavigation("EXO", 3, 2);
  prefs.SauverNavigations();
  // Saving must not make the unmerged configuration count as merged, as access checks would then
  // take the other path.
  EXPECT_FALSE(prefs.IsConfigurationFusionnee());
  EXPECT_EQ(prefs.GetNavigation("EXO"), "1,1,1,0,1,1,1,1,1,1,1");
  EXPECT_FALSE(IsNavigationAutorisee(config, prefs, "EXO", 3));
}
