#pragma once
// Settings of a test's own: user and machine hives in a temporary folder, the product's profile,
// and a settings object over them. `Ouvrir` points the default registry at the folder's hives.
#include <cstdlib>
#include <string>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

struct ReglagesTest {
  void Ouvrir() {
    const std::string user = t / "user.reg", machine = t / "machine.reg";
    ::setenv("VLS_USER_REGISTRY", user.c_str(), 1);
    ::setenv("VLS_MACHINE_REGISTRY", machine.c_str(), 1);
    registry::Registry::ResetDefault();
    profil.SetRegistryKey("Dovrane");
    profil.SetProfileName("Velisandro");
  }
  testsupport::TempDir t;
  registry::Profile profil;  // the default registry, rebuilt by Ouvrir
  CConfiguration config;
  CPreferences prefs{&config, &profil};
};
