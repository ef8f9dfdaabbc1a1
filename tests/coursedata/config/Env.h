/*
 * Gives each configuration test its own world on disk. ConfigEnv points three environment
 * variables into a temporary folder, drops the cached default registry so that it is opened again
 * from there, and links a CConfiguration with a CPreferences. Tests then write CONFIGUR.CFG files
 * and hives, call Charger and Initialiser, and check the result through the getters, through the
 * registry itself or through a dump of the hive file.
 */
#pragma once
// Temporary folders, hives and program folder for the configuration tests, and a configuration
// with its settings wired to them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/File.h"
#include "platform/registry/Registry.h"
#include "tests/support/Dossiers.h"
#include "tests/support/TempDir.h"

namespace cfgtest {

namespace fs = std::filesystem;

using testsupport::TempDir;
using testsupport::Write;

// Returns what the shell command printed. If popen fails the result is empty and *status keeps its
// old value, so a caller should initialise it.
inline std::string Run(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  int st = ::pclose(f);
  if (status) *status = WEXITSTATUS(st);
  return out;
}

inline void InstallTexts() {
  // Loaded once per process and shared by the tests; the texts are installed again for each one,
  // since a test may have replaced them.
  static LanguageModule lib = LanguageLibrary::Load(LAN_FIXTURE);
  InitialiserTextesCode("ANG", lib);
}

// A program folder, a user hive and a machine hive of their own; a configuration and settings
// wired to them under the profile "Software\Dovrane\Velisandro".
class ConfigEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    programme = t.Dir("prog");
    userHive = t / "user.reg";
    machineHive = t / "machine.reg";
    ::setenv("VLS_PROGRAM_DIR", programme.c_str(), 1);
    ::setenv("VLS_USER_REGISTRY", userHive.c_str(), 1);
    ::setenv("VLS_MACHINE_REGISTRY", machineHive.c_str(), 1);
    // Comes after the variables are set: a registry opened earlier would still hold the hives of
    // the previous test.
    registry::Registry::ResetDefault();
    profil.SetRegistryKey("Dovrane");
    profil.SetProfileName("Velisandro");
    // The link goes both ways: prefs took the address of config when it was built, and config
    // learns of prefs here.
    config.SetPreferences(&prefs);
    InstallTexts();
  }
  void TearDown() override {
    registry::Registry::ResetDefault();
    ::unsetenv("VLS_PROGRAM_DIR");
    ::unsetenv("VLS_USER_REGISTRY");
    ::unsetenv("VLS_MACHINE_REGISTRY");
  }
  // Runs the separate regdump program on the hive file, so the result is what reached the disk and
  // not what the registry holds in memory. An empty key dumps the whole hive.
  std::string Regdump(const std::string& hive, const std::string& key = {}) {
    std::string cmd = testsupport::DossierBin() + "/regdump '" + hive + "'";
    if (!key.empty()) cmd += " '" + key + "'";
    return cfgtest::Run(cmd);
  }
  // The user's value as stored, bypassing the settings.
  std::optional<uint32_t> UserDword(const std::string& section, const std::string& name) {
    return registry::Registry::Default().GetDword(registry::Root::currentUser,
                                                  "Software\\Dovrane\\Velisandro\\Ver35\\" + section, name);
  }
  std::optional<std::string> UserString(const std::string& section, const std::string& name) {
    return registry::Registry::Default().GetString(registry::Root::currentUser,
                                                   "Software\\Dovrane\\Velisandro\\Ver35\\" + section, name);
  }

  // Declared first and so destroyed last, after the objects that work on its files.
  TempDir t;
  std::string programme, userHive, machineHive;
  registry::Profile profil;
  CConfiguration config{DisplayMetrics{640, 480, 8}};
  // Must stay below config and profil: it keeps working with both, so it has to be built after
  // them and destroyed before them.
  CPreferences prefs{&config, &profil};
};

}  // namespace cfgtest
