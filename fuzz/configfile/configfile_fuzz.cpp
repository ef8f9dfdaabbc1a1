// Hostile CONFIGUR.CFG and settings-hive texts: every getter and macro must answer without
// reading out of bounds, and a hive written back from what was read must read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Navigation.h"
#include "platform/registry/Hive.h"

namespace {

void Configuration(std::string_view text) {
  static CConfiguration config(DisplayMetrics{640, 480, 8});
  config.ChargerTexte(text);
  config.GetNomApplication();
  config.GetTexteVersion();
  config.GetTexteVersionCourte();
  config.GetFormatTitle();
  config.GetPrefixeId();
  config.GetNbQ();
  config.GetStudentTracking();
  config.GetRectVersionIntro();
  config.GetRectIntroText();
  config.GetRectIntroMsg();
  std::vector<std::string> about;
  config.GetAboutText(about);
  // Every value of the file as a macro text and as navigation flags.
  for (const auto& [key, value] : config.GetEntrees()) {
    config.RemplacerMacros(value);
    config.RemplacerMacros(key);
    std::string nav = NormaliserNavigation(value);
    if (nav.size() != 2 * kNbCibles - 1) std::abort();
    for (int k = 0; k < kNbCibles; ++k) FlagNavigation(value, k);
  }
  for (int j = 0; j < kNbModules; ++j) config.GetNavigation(ModuleNames[j]);
}

void Hive(std::string_view text) {
  registry::Hive::ParseReport rep;
  registry::Hive h = registry::Hive::Parse(text, &rep);
  std::string once = h.Serialize();
  registry::Hive::ParseReport again;
  std::string twice = registry::Hive::Parse(once, &again).Serialize();
  if (!again.Clean() || once != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Configuration(text);
  Hive(text);
  return 0;
}
