#pragma once
// The bilingual dictionary of the reference book: one dictionary loaded for the whole program,
// chosen by a language pair. A pair (learner's language, course language) names the dictionary
// from the course's language into the learner's (platform/dict/Finder.h: "eng-fra" for a French
// learner of English); it is looked for in the settings' dictionary folder (MAIN "Path", when that
// folder exists) else the program's folder, then in /usr/share/dictd (where Debian's
// dict-freedict-* packages put theirs), then in the course's "Dictionary" folder. Only dictionary
// data is read: nothing found there is run.
#include <string>

#include "platform/dict/Dictionary.h"

// True when a dictionary exists for (langue1 = the learner's, langue2 = the course's), else for
// (MAIN "Default", the course's), with its folder and name; both emptied otherwise.
bool FindDictionaryLibrary(int langue1, int langue2, std::string& dossier, std::string& nom);
// Loads the dictionary of (learner's, course) else (interface, course); true when one is loaded
// for that triple. A dictionary loaded before stays when none is found.
bool LoadDictionaryLibrary(int langueEleve, int langueInterface, int langueCours);
bool IsDictionaryLibraryLoaded();
void FreeDictionaryLibrary();
// The loaded dictionary, null when none.
const dict::Provider* GetDictionnaire();
