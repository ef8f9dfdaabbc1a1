#pragma once
// The languages the system knows: one constant row each (name, three-letter code, language number,
// GDI character set, Windows code page, writing direction). Courses store a row index, settings
// store codes. Index lookups accept any int; an index outside 0..40 answers for row 0 ("Undefined").
#include <cstdint>
#include <string>
#include <string_view>

struct LanguageRow {
  const char* nom;        // English name, at most 16 characters
  const char* code;       // three letters: names course folders, language libraries, font files
  uint8_t numero;         // language number
  uint8_t charset;        // GDI character set
  uint8_t gaucheADroite;  // 1 left to right, 0 right to left
  uint16_t codePage;      // Windows code page of the language's texts
};

constexpr int kNbLangues = 41;
extern const LanguageRow LanguageTable[kNbLangues];

constexpr int kLangueAnglaisUK = 14;
constexpr int kLangueAnglaisUS = 15;

// The interface texts that name thirteen languages in the learner's language.
struct LanguageTextRow {
  uint16_t texte;    // interface text number (4001..4013)
  uint8_t langue;    // LanguageTable index
  uint8_t langue2;   // second index; nothing reads it
};

constexpr int kNbTextesLangue = 13;
extern const LanguageTextRow LanguageTextTable[kNbTextesLangue];

// Index (1..40) of the row whose code equals the first three characters of `code`, without case;
// 0 when none (row 0 is never matched).
int GetIndexLangue(std::string_view code);
const char* GetNomLangue(int index);   // "Undefined" out of range
const char* GetCodeLangue(int index);  // "XXX" out of range
uint8_t GetNumeroLangue(int index);
uint8_t GetCharsetLangue(int index);
uint16_t GetCodePageLangue(int index);
bool IsLangueGaucheADroite(int index);

// Localized name of the language whose code equals `code` (whole text, without case), loaded
// through ChargerChaine; "?" when the code is not one of the thirteen.
std::string GetTexteLangue(std::string_view code);
// Text number that names the language of `code`; 0 when absent.
unsigned GetIdTexteLangue(std::string_view code);
// Code of the language named by text `texte`; "???" when absent.
const char* GetCodeLangueTexte(unsigned texte);
