#pragma once
// Finding the dictionary of a language pair: the program's own languages (three-letter codes of
// the language table, "ANG", "FRA"...) map to the ISO 639-3 codes that FreeDict's dictionaries are
// named by ("eng", "fra"...), a pair (from, into) to the name "eng-fra", and the name to its files
// in fixed folders: the program's dictionary folder, then /usr/share/dictd. Names are checked to
// be bare (lower-case letters, digits and '-'), so no setting or course can point a reader at
// another file.
#include <memory>
#include <string>
#include <vector>

#include "platform/dict/Dictionary.h"

namespace dict {

// The ISO 639-3 code of one of our language codes (any case); "" when we know none.
std::string IsoCode(const std::string& code);
// "eng-fra" for ("ANG", "FRA"); "" when either code is unknown.
std::string FreeDictName(const std::string& fromCode, const std::string& intoCode);
// True for a name of lower-case letters, digits and '-' of 1 to 32 characters.
bool IsBareName(const std::string& name);

// The folders looked in, in order: `programFolder` (when not empty), then /usr/share/dictd.
std::vector<std::string> DictionaryFolders(const std::string& programFolder);
// The folder holding "freedict-<name>.index" (the name of Debian's packages) or "<name>.index",
// with its data, "" when none; `fileBase` gets the file name found without extension.
std::string FindDictionary(const std::vector<std::string>& folders, const std::string& name,
                           std::string* fileBase = nullptr);
// Opens dictionary `name` ("eng-fra") from the first folder that has it; null when none has it or it is
// damaged (the reason in `error`).
std::unique_ptr<Provider> OpenDictionary(const std::vector<std::string>& folders, const std::string& name,
                                         std::string* error = nullptr);

}  // namespace dict
