/*
 * Holds the constant language tables and the lookups between row index, three-letter code and
 * interface text number. Index getters go through Row, which replaces a bad index by row 0, so
 * they need no check by the caller. Lookups by text go through the smaller LanguageTextTable,
 * whose rows point back into LanguageTable by position; a localized name is then loaded with
 * ChargerChaine.
 */
#include "coursedata/lang/LanguageTable.h"

#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Text.h"

// The values are kept exactly as the courses and settings know them, uneven ones included
// (Arabic and American English share number 1, Bulgarian is Cyrillic on 1250, Vietnamese 1252).
const LanguageRow LanguageTable[kNbLangues] = {
    {"Undefined", "XXX", 0, 0, 1, 1252},     {"Albanian", "ALB", 28, 238, 1, 1250},
    {"Arabic", "ARA", 1, 178, 0, 1256},      {"Bahasa", "BAH", 33, 0, 1, 1252},
    {"Belgian", "BEL", 36, 0, 1, 1252},      {"Brazilian", "BRA", 22, 0, 1, 1252},
    {"Bulgarian", "BUL", 2, 204, 1, 1250},   {"Castilan", "CAS", 10, 0, 1, 1252},
    {"Catalan", "CAT", 3, 0, 1, 1252},       {"Chinese", "CHI", 4, 136, 1, 936},
    {"Croato", "CRO", 26, 238, 1, 1250},     {"Czech", "CZE", 5, 238, 1, 1250},
    {"Danish", "DAN", 6, 0, 1, 1252},        {"Dutch", "DUT", 19, 0, 1, 1252},
    {"EnglishUK", "ANG", 9, 0, 1, 1252},     {"EnglishUS", "AME", 1, 0, 1, 1252},
    {"Finnish", "FIN", 11, 0, 1, 1252},      {"French", "FRA", 12, 0, 1, 1252},
    {"German", "ALL", 7, 0, 1, 1252},        {"Greek", "GRE", 8, 161, 1, 1253},
    {"Hebrew", "HEB", 13, 177, 0, 1255},     {"Hungarian", "HUN", 14, 238, 1, 1250},
    {"Icelandic", "ICE", 15, 0, 1, 1252},    {"Italian", "ITA", 16, 0, 1, 1252},
    {"Japanese", "JPN", 17, 128, 1, 932},    {"Korean", "KOR", 18, 129, 1, 949},
    {"Norwegian", "NOR", 20, 0, 1, 1252},    {"Polish", "POL", 21, 238, 1, 1250},
    {"Portugese", "POR", 35, 0, 1, 1252},    {"Rhaeto", "RHA", 23, 0, 1, 1252},
    {"Romanian", "ROM", 24, 238, 1, 1250},   {"Russian", "RUS", 25, 204, 1, 1251},
    {"Slovak", "SLO", 27, 238, 1, 1250},     {"Spanish", "ESP", 34, 0, 1, 1252},
    {"Swedish", "SWE", 29, 0, 1, 1252},      {"Thai", "THA", 30, 222, 1, 874},
    {"Turkish", "TUR", 31, 162, 1, 1254},    {"Urdu", "URD", 32, 0, 1, 1252},
    {"Vietnamese", "VIE", 37, 163, 1, 1252}, {"ChineseSimp", "CHS", 38, 134, 1, 936},
    {"ChineseTrad", "CHT", 39, 136, 1, 950},
};

// The second column is a row position in LanguageTable, not a language number: 17 is the French
// row, whereas language number 17 belongs to Japanese. Inserting or moving a row there would make
// these entries name the wrong languages. The order here is free, because lookups scan the whole
// table.
const LanguageTextRow LanguageTextTable[kNbTextesLangue] = {
    {4001, 17, 17}, {4002, 14, 14}, {4003, 18, 18}, {4004, 33, 33}, {4005, 23, 23},
    {4006, 15, 14}, {4007, 13, 13}, {4008, 12, 12}, {4009, 24, 24}, {4012, 21, 21},
    {4011, 20, 20}, {4010, 2, 2},   {4013, 25, 25},
};

namespace {

// Negative indexes are caught too, so the reference is always to a real row.
const LanguageRow& Row(int index) {
  return (index >= 0 && index < kNbLangues) ? LanguageTable[index] : LanguageTable[0];
}

// The row of the thirteen whose language code equals `code` as a whole; nullptr when none.
// Codes are ASCII, so a byte-wise case-blind compare is the multibyte-aware one: a lead byte
// can never equal a letter of a code.
const LanguageTextRow* TextRow(std::string_view code) {
  // Each language appears in one row at most, so the first match is the only one.
  for (const LanguageTextRow& r : LanguageTextTable)
    if (base::IEqualsAscii(code, LanguageTable[r.langue].code)) return &r;
  return nullptr;
}

}  // namespace

// Only the first three characters count, so "fra45" gives 17, while TextRow, comparing the whole
// text, finds nothing for it. A code shorter than three characters gives 0, the same answer as an
// unknown one.
int GetIndexLangue(std::string_view code) {
  if (code.size() < 3) return 0;
  std::string_view head = code.substr(0, 3);
  for (int i = 1; i < kNbLangues; ++i)
    if (base::IEqualsAscii(head, LanguageTable[i].code)) return i;
  return 0;
}

// The returned pointers are to string literals: they stay valid for the whole run and must not be
// freed.
const char* GetNomLangue(int index) { return Row(index).nom; }
const char* GetCodeLangue(int index) { return Row(index).code; }
uint8_t GetNumeroLangue(int index) { return Row(index).numero; }
uint8_t GetCharsetLangue(int index) { return Row(index).charset; }
uint16_t GetCodePageLangue(int index) { return Row(index).codePage; }
// Only the Arabic and Hebrew rows answer false; an index out of range counts as left to right.
bool IsLangueGaucheADroite(int index) { return Row(index).gaucheADroite != 0; }

std::string GetTexteLangue(std::string_view code) {
  const LanguageTextRow* r = TextRow(code);
  return r ? ChargerChaine(r->texte) : std::string("?");
}

// 0 can serve as "absent" because the table's text numbers start at 4001.
unsigned GetIdTexteLangue(std::string_view code) {
  const LanguageTextRow* r = TextRow(code);
  return r ? r->texte : 0;
}

// The reverse of GetIdTexteLangue: 4001 leads to row 17 and so to "FRA".
const char* GetCodeLangueTexte(unsigned texte) {
  for (const LanguageTextRow& r : LanguageTextTable)
    if (r.texte == texte) return LanguageTable[r.langue].code;
  return "???";
}
