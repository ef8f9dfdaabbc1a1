// mkprofile PROFILE COURSE_ROOT: the settings a first start needs, as an installer leaves them: the
// profile key of the product in the user's settings hive, with the course root in MAIN/CoursePath
// when none is set yet, and, for a profile made now, the factory settings (recognition on, audible
// sound, the normal voice speed). Existing settings are kept. The hive is $VLS_USER_REGISTRY when
// set.
#include <cstdio>
#include <filesystem>
#include <string>

#include "coursedata/config/Preferences.h"
#include "platform/base/Path.h"
#include "platform/registry/Registry.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkprofile PROFILE COURSE_ROOT\n");
    return 2;
  }
  const std::string profil = argv[1];
  if (!base::IsPlainFileName(profil)) {
    std::fprintf(stderr, "mkprofile: a profile is a plain name\n");
    return 2;
  }
  std::error_code ec;
  const std::string racine = std::filesystem::absolute(base::ResolvePath(argv[2]), ec).lexically_normal().string();
  if (!base::FolderExists(racine)) {
    std::fprintf(stderr, "mkprofile: %s is not a folder\n", argv[2]);
    return 1;
  }
  registry::Registry& reg = registry::Registry::Default();
  const std::string cle = "Software\\Dovrane\\Velisandro\\" + profil;
  const registry::Root u = registry::Root::currentUser;
  const bool nouveau = !reg.KeyExists(u, cle);
  if (!reg.CreateKey(u, cle + "\\MAIN")) {
    std::fprintf(stderr, "mkprofile: the settings cannot be written\n");
    return 1;
  }
  const std::string actuel = reg.GetString(u, cle + "\\MAIN", "CoursePath").value_or("");
  if (actuel.empty() && !reg.SetString(u, cle + "\\MAIN", "CoursePath", base::WithTrailingSeparator(racine))) {
    std::fprintf(stderr, "mkprofile: the settings cannot be written\n");
    return 1;
  }
  if (nouveau) {
    registry::AppProfile().SetRegistryKey("Dovrane");
    registry::AppProfile().SetProfileName("Velisandro");
    CPreferences& prefs = ThePreferences();
    prefs.Initialiser(profil, false, false, false, false);
    prefs.RetablirReglagesPro();
    prefs.RetablirReglages();
    if (prefs.GetInt("MAIN", "RecoEnable", 0) != 1) {
      std::fprintf(stderr, "mkprofile: the settings cannot be written\n");
      return 1;
    }
  }
  std::printf("profile %s: courses in %s\n", profil.c_str(),
              reg.GetString(u, cle + "\\MAIN", "CoursePath").value_or("").c_str());
  return 0;
}
