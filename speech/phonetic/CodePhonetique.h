#pragma once
// The code points of the phonetic face.
//
// The phonetic symbols are stored, like every text of the system, as bytes: 0x00 to 0x7F are ASCII
// (many symbols are plain letters), 0x80 to 0xE3 are the IPA letters and marks that Latin has not,
// and 0xE4 to 0xFF keep their Latin-1 meaning. Drawing with the phonetic face turns these bytes into
// Unicode for the real font behind it.
#include <string>

// The Unicode text of phonetic-face bytes.
std::u16string PhonetiqueVersUnicode(const std::string& octets);
// Phonetic-face bytes of a UTF-8 text; a character the face lacks becomes '?' and, when `complet`
// is given, sets it to false.
std::string Utf8VersPhonetique(const std::string& utf8, bool* complet = nullptr);
// UTF-8 of phonetic-face bytes (for reading tables and traces).
std::string PhonetiqueVersUtf8(const std::string& octets);
