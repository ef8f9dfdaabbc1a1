#pragma once
// Bilingual dictionaries, as the reference book's dictionary page sees them.
//
// Model. A `Provider` answers the entries of a headword in one direction of a language pair
// (from the course's language into the learner's). Entries are UTF-8 texts whose lines are the
// entry's lines, as the dictionary wrote them. Providers are plain data readers: nothing named by
// the settings or a course is ever loaded as code, and a dictionary is named by a bare name (no
// folder, no path) looked for in fixed folders only.
#include <memory>
#include <string>
#include <vector>

namespace dict {

struct Entry {
  std::string headword;    // UTF-8, as the index spells it
  std::string definition;  // UTF-8, lines separated by '\n'
};

class Provider {
 public:
  virtual ~Provider() = default;
  // The dictionary's name ("eng-fra").
  virtual const std::string& Name() const = 0;
  // The entries whose headword equals `word` (UTF-8) without regard to the case of ASCII
  // letters; empty when there is none. Never throws for a damaged entry: it is left out.
  virtual std::vector<Entry> Lookup(const std::string& word) const = 0;
};

}  // namespace dict
