#pragma once
// Localized interface texts by number. `ResourceStrings` is the one process-wide loader: it takes
// text n from the installed language library (LanguageLibrary.h) and converts it from UTF-16 into
// the code page of the library's language, so a Japanese library gives CP932 bytes.
//
// Until a library is installed every text is "?". `ChargerTexte` returns characters from a ring of
// eight slots: the pointer stays valid until the eighth following call *on the same thread* (each
// thread has its own ring, so loads from several threads never overwrite each other's texts).
// Installing a library may happen while other threads load texts.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/LanguageTable.h"

using LanguageModule = std::shared_ptr<const LanguageLibrary>;

class ResourceStrings {
 public:
  static constexpr int kNbSlots = 8;
  enum Flags : unsigned { kGaucheADroite = 1, kDoubleOctet = 2 };

  // Language "ANG", no module.
  ResourceStrings();

  // Installs `module` for the language whose code begins `code` (row 0 when unknown).
  void InitialiserTextesCode(std::string_view code, LanguageModule module);
  // The same by LanguageTable index.
  void InitialiserTextes(int langue, LanguageModule module);

  // Loads text `numero`: true with the text; false with "?" when there is no module, no block,
  // no such text in the block or the block ends before the entry. A text given empty gives "".
  bool Charger(unsigned numero, std::string& texte) const;
  // Next ring slot, filled with text `numero`.
  const char* ChargerTexte(unsigned numero);
  std::string ChargerChaine(unsigned numero) const;

  // Converts UTF-16 text with the language's code page ('?' for what it cannot hold).
  bool ConvertirTexte(const char16_t* chars, size_t count, std::string& out) const;

  bool IsDoubleOctet() const;
  bool IsGaucheADroite() const;
  int GetLangue() const;
  uint8_t GetCharset() const;
  uint16_t GetCodePage() const;
  LanguageModule GetModule() const;

 private:
  struct State {
    int langue = kLangueAnglaisUK;
    uint8_t charset = 0;
    uint16_t codePage = 1252;
    unsigned flags = kGaucheADroite;
    LanguageModule module;
  };
  State Snapshot() const;

  mutable std::mutex mutex_;
  State state_;
  uint64_t epoch_;  // changes at every initialisation; resets the rings of all threads
};

// The process-wide loader.
ResourceStrings& TheResourceStrings();

// Shorthands on the process-wide loader.
const char* ChargerTexte(unsigned numero);
std::string ChargerChaine(unsigned numero);
void InitialiserTextesCode(std::string_view code, LanguageModule module);
void InitialiserTextes(int langue, LanguageModule module);

// The one argument of an '@' format: a number or a text, with its type kept.
class ArgArobase {
 public:
  ArgArobase(int v) : kind_(kEntier), entier_(v) {}
  ArgArobase(long v) : kind_(kEntier), entier_(v) {}
  ArgArobase(long long v) : kind_(kEntier), entier_(v) {}
  ArgArobase(unsigned v) : kind_(kEntier), entier_(v) {}
  ArgArobase(unsigned long v) : kind_(kEntier), entier_(static_cast<long long>(v)) {}
  ArgArobase(double v) : kind_(kReel), reel_(v) {}
  ArgArobase(const char* s) : kind_(kTexte), texte_(s ? s : "") {}
  ArgArobase(std::string_view s) : kind_(kTexte), texte_(s) {}
  ArgArobase(const std::string& s) : kind_(kTexte), texte_(s) {}

  enum Kind { kEntier, kReel, kTexte };
  Kind kind() const { return kind_; }
  long long entier() const { return entier_; }
  double reel() const { return reel_; }
  const std::string& texte() const { return texte_; }

 private:
  Kind kind_;
  long long entier_ = 0;
  double reel_ = 0;
  std::string texte_;
};

// Formats `format` with one argument: every '@' followed by a printf conversion (flags, width,
// precision, length, then one of d i u o x X c s f F e E g G) is replaced by the argument written
// with that conversion. Single pass: the inserted text is never read again as a format, '%' is an
// ordinary character, "@@" gives one '@', and an '@' without a conversion stays as it is. A number
// given to 's' is written in decimal, a text given to a numeric conversion is inserted as it is.
// Width and precision are held to 256.
std::string FormaterArobase(std::string_view format, const ArgArobase& argument);
// ChargerChaine(numero), then FormaterArobase.
std::string FormaterTexte(unsigned numero, const ArgArobase& argument);
