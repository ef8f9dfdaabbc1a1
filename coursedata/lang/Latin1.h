#pragma once
// Case and accent mapping of Windows-1252 (Latin-1 and the extra letters of 0x80-0x9F), used to
// compare and sort words of Western European languages without regard to case or accents. The C
// run time only knows ASCII, hence these tables. Characters are ints; a negative value stands for
// the byte value plus 256 (a signed char passed on).
#include <string>

int MajusculeLatin1(int c);
int MinusculeLatin1(int c);
int SansAccent(int c);
int MajusculeSansAccent(int c);
int MinusculeSansAccent(int c);

// Changes the case of `s` in place. Unless `garderAccents`, accents are dropped first. Mode 0 or 2:
// all small; 1: first character kept, others small; 3: all capitals; other modes keep the case.
void ConvertirCasse(std::string& s, int mode, bool garderAccents);
// The same on a zero-terminated buffer, except that mode 1 keeps the first character of every word
// (the first of the buffer and each one after a blank). Returns false.
bool ConvertirCasseTexte(char* texte, int mode, bool garderAccents);
// Compares without case or accents (1, 0, -1); on a tie the first difference decides, raw with
// `exact`, else without case but with accents.
int ComparerSansAccent(const char* texte1, const char* texte2, bool exact);

class CLetters {
 public:
  virtual ~CLetters() = default;
};

// Capitals of `texte` by the rules of code page `codePage` (Windows-1252 letters for the single-byte
// Latin pages, ASCII only elsewhere; double-byte characters are left as they are).
std::string MajusculesTexte(const std::string& texte, unsigned codePage = 1252);
