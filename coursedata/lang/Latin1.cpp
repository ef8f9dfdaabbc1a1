/*
 * Maps the case and accents of single Windows-1252 bytes by arithmetic, and offers string case
 * conversion, a two-level comparison and capitals for other code pages through Unicode. The
 * character functions bring their argument to 0-255 with Octet but return an unmapped one as it
 * was passed, so a negative value can come back negative. The string functions built on them
 * therefore apply Octet again before storing or comparing a result.
 */
#include "coursedata/lang/Latin1.h"

#include <cctype>
#include <clocale>
#include <cwctype>

#include "platform/base/CodePage.h"

namespace {

int Octet(int c) { return c < 0 ? c + 256 : c; }

// Capital without accent of a letter of 0xC0-0xFF (either case), 0 when it has none.
int LettreDeBase(int b) {
  // The capital of 0xFF lies outside the row, at 0x9F. Both are settled here because folding 0xFF
  // by 32 would give 0xDF, which has no base letter.
  if (b == 0x9F || b == 0xFF) return 'Y';
  if (b < 0xC0) return 0;
  if (b >= 0xE0 && b != 0xF7) b -= 32;  // fold to the capitals' row first
  if (b >= 0xC0 && b <= 0xC5) return 'A';
  if (b == 0xC7) return 'C';
  if (b >= 0xC8 && b <= 0xCB) return 'E';
  if (b >= 0xCC && b <= 0xCF) return 'I';
  if (b == 0xD1) return 'N';
  if ((b >= 0xD2 && b <= 0xD6) || b == 0xD8) return 'O';
  if (b >= 0xD9 && b <= 0xDC) return 'U';
  if (b == 0xDD) return 'Y';
  return 0;
}

}  // namespace

// Small letters sit 32 above their capitals, so -23 becomes 233 (0xE9), then 201 (0xC9). The pairs
// 0xFF/0x9F and 0x9C/0x8C do not follow that rule.
int MajusculeLatin1(int c) {
  int b = Octet(c);
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE)) return b - 32;
  if (b == 0xFF) return 0x9F;
  if (b == 0x9C) return 0x8C;
  return c;
}

int MinusculeLatin1(int c) {
  int b = Octet(c);
  // The range stops at 0xDE: 0xDF (sharp s) has no partner here, and adding 32 would turn it into
  // 0xFF.
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE)) return b + 32;
  if (b == 0x9F) return 0xFF;
  if (b == 0x8C) return 0x9C;
  return c;
}

int SansAccent(int c) {
  int b = Octet(c);
  bool petite = b >= 0xE0;
  if (b == 0xD7 || b == 0xF7) return c;  // multiplication and division signs
  int base = LettreDeBase(b);
  if (!base) return c;
  return petite ? base + 32 : base;
}

int MajusculeSansAccent(int c) {
  int b = Octet(c);
  if (b == 0xD7 || b == 0xF7) return c;
  if (int base = LettreDeBase(b)) return base;
  // Ligatures, eth and thorn have no base letter, so they only change case and stay distinct from
  // plain letters.
  switch (b) {
    case 0xE6: return 0xC6;
    case 0xF0: return 0xD0;
    case 0xFE: return 0xDE;
    case 0x9C: return 0x8C;
  }
  return (b < 128) ? std::toupper(b) : c;
}

int MinusculeSansAccent(int c) {
  int b = Octet(c);
  if (b == 0xD7 || b == 0xF7) return c;
  if (int base = LettreDeBase(b)) return base + 32;
  switch (b) {
    case 0xC6: return 0xE6;
    case 0xD0: return 0xF0;
    case 0xDE: return 0xFE;
    case 0x8C: return 0x9C;
  }
  return (b < 128) ? std::tolower(b) : c;
}

namespace {

char Car(int v) { return static_cast<char>(static_cast<unsigned char>(Octet(v))); }

}  // namespace

void ConvertirCasse(std::string& s, int mode, bool garderAccents) {
  for (size_t i = 0; i < s.size(); ++i) {
    int c = static_cast<unsigned char>(s[i]);
    if (!garderAccents) c = SansAccent(c);
    if (mode == 0 || mode == 2 || (mode == 1 && i > 0)) c = MinusculeLatin1(c);
    else if (mode == 3) c = MajusculeLatin1(c);
    s[i] = Car(c);
  }
}

// With mode 1 "LE CHAT" becomes "Le Chat" here but "Le chat" in ConvertirCasse. Only a space opens
// a word, so "JEAN-PAUL" gives "Jean-paul".
bool ConvertirCasseTexte(char* texte, int mode, bool garderAccents) {
  if (!texte) return false;
  bool debutMot = true;
  for (char* p = texte; *p; ++p) {
    int c = static_cast<unsigned char>(*p);
    bool blanc = c == ' ';
    if (!garderAccents) c = SansAccent(c);
    if (mode == 0 || mode == 2 || (mode == 1 && !debutMot && !blanc)) c = MinusculeLatin1(c);
    else if (mode == 3) c = MajusculeLatin1(c);
    *p = Car(c);
    debutMot = blanc;
  }
  return false;
}

// The first pass ignores case and accents and settles length, a prefix sorting first; the second
// runs only on a tie. "cote" ties with the same word spelt with 0xF4 for the o; then, without
// `exact`, 'O' (79) meets 0xD4 read as -44, and the result is 1. A null text counts as empty.
int ComparerSansAccent(const char* texte1, const char* texte2, bool exact) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(texte1 ? texte1 : "");
  const unsigned char* b = reinterpret_cast<const unsigned char*>(texte2 ? texte2 : "");
  // Characters compared as signed values, as the run time's char is.
  auto signe = [](int v) { return int(static_cast<signed char>(static_cast<unsigned char>(Octet(v)))); };
  size_t i = 0;
  for (;; ++i) {
    if (!a[i] || !b[i]) {
      if (a[i]) return 1;
      if (b[i]) return -1;
      break;
    }
    int x = signe(MajusculeSansAccent(a[i])), y = signe(MajusculeSansAccent(b[i]));
    if (x != y) return x > y ? 1 : -1;
  }
  // Equal without case and accents: same length; the first second-level difference decides.
  for (size_t k = 0; k < i; ++k) {
    int x = exact ? signe(a[k]) : signe(MajusculeLatin1(a[k]));
    int y = exact ? signe(b[k]) : signe(MajusculeLatin1(b[k]));
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

std::string MajusculesTexte(const std::string& texte, unsigned codePage) {
  if (codePage == 1252) {
    // Windows-1252 capitals; unlike MajusculeLatin1 the division sign stays.
    std::string s = texte;
    for (char& ch : s) {
      int b = static_cast<unsigned char>(ch);
      if (b == 0xF7) continue;
      if (b == 0x9A || b == 0x9E) b -= 0x10;  // s and z with caron
      else b = Octet(MajusculeLatin1(b));
      ch = Car(b);
    }
    return s;
  }
  // Other code pages: through Unicode, one character at a time, so nothing changes length.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  std::string out;
  for (size_t i = 0; i < texte.size();) {
    size_t next = base::NextCharPos(codePage, texte, i);
    std::string ch = texte.substr(i, next - i);
    if (ch.size() == 1 && utf8) {
      std::u16string u = base::ToUtf16(codePage, ch);
      if (u.size() == 1) {
        wint_t up = towupper_l(wint_t(u[0]), utf8);
        std::string back = base::FromUtf16(codePage, std::u16string(1, char16_t(up)));
        // The capital is taken only if it fits one byte of the same code page. "?" stands for one
        // the page cannot hold, and then the original byte is kept.
        if (back.size() == 1 && back != "?") ch = back;
      }
    }
    out += ch;
    i = next;
  }
  return out;
}
