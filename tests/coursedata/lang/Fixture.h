#pragma once
// The language library built by mklan from texts.txt, installed on a loader for a language.
#include "coursedata/lang/ResourceStrings.h"

inline LanguageModule FixtureLibrary() {
  static LanguageModule lib = LanguageLibrary::Load(LAN_FIXTURE);
  return lib;
}
