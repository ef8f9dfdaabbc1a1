// '@' formats of the interface texts. The texts come from language libraries that translators
// write, and the argument is often a path or a name typed by someone: neither may ever be read as
// a printf format. So the format is walked once, each '@' conversion is checked and handed to
// snprintf with a spec we build ourselves and an argument of the matching C type.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "coursedata/lang/ResourceStrings.h"

namespace {

constexpr int kMaxLargeur = 256;

struct Conversion {
  std::string flags;
  int largeur = -1;
  int precision = -1;
  std::string longueur;  // "", "h", "hh", "l", "ll", "L"
  char type = 0;
  size_t fin = 0;  // index after the conversion
};

bool IsType(char c) {
  switch (c) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c': case 's':
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
      return true;
    default:
      return false;
  }
}

// Reads a conversion after the '@' at `at`; false when what follows is not one.
bool Lire(std::string_view f, size_t at, Conversion& c) {
  size_t i = at + 1;
  while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) c.flags += f[i++];
  auto nombre = [&](int& out) {
    if (i >= f.size() || f[i] < '0' || f[i] > '9') return;
    long v = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
      if (v <= kMaxLargeur) v = v * 10 + (f[i] - '0');
      ++i;
    }
    out = int(std::min<long>(v, kMaxLargeur));
  };
  nombre(c.largeur);
  if (i < f.size() && f[i] == '.') {
    ++i;
    c.precision = 0;
    nombre(c.precision);
  }
  if (i < f.size() && (f[i] == 'h' || f[i] == 'l')) {
    c.longueur += f[i++];
    if (i < f.size() && f[i] == c.longueur[0]) c.longueur += f[i++];
  } else if (i < f.size() && f[i] == 'L') {
    c.longueur = f[i++];
  }
  if (i >= f.size() || !IsType(f[i])) return false;
  c.type = f[i];
  c.fin = i + 1;
  return true;
}

std::string Spec(const Conversion& c, const char* longueur, char type) {
  std::string s = "%" + c.flags;
  if (c.largeur >= 0) s += std::to_string(c.largeur);
  if (c.precision >= 0) s += "." + std::to_string(c.precision);
  return s + longueur + type;
}

template <typename T>
void Ecrire(std::string& out, const std::string& spec, T v) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), v);
  if (n <= 0) return;
  std::vector<char> buf(size_t(n) + 1);
  std::snprintf(buf.data(), buf.size(), spec.c_str(), v);
  out.append(buf.data(), size_t(n));
}

// Keeps only the flags that `allowed` lists (C leaves the others undefined for some conversions).
Conversion Garder(Conversion c, std::string_view allowed) {
  std::erase_if(c.flags, [&](char f) { return allowed.find(f) == std::string_view::npos; });
  return c;
}

void Texte(std::string& out, const Conversion& c, const std::string& s) {
  // The text is the argument, never the format; NUL bytes end it as they would in C.
  Ecrire(out, Spec(Garder(c, "-"), "", 's'), s.c_str());
}

void Inserer(std::string& out, const Conversion& c, const ArgArobase& a) {
  if (a.kind() == ArgArobase::kTexte) {
    Conversion t = c;
    if (c.type != 's') t.precision = -1;  // a text given to a number is inserted whole
    Texte(out, t, a.texte());
    return;
  }
  long long v = a.kind() == ArgArobase::kEntier ? a.entier() : static_cast<long long>(a.reel());
  switch (c.type) {
    case 's': {
      Texte(out, c, a.kind() == ArgArobase::kEntier ? std::to_string(v) : std::to_string(a.reel()));
      return;
    }
    case 'c': {
      Conversion t = Garder(c, "-");
      t.precision = -1;
      Ecrire(out, Spec(t, "", 'c'), int(static_cast<unsigned char>(v)));
      return;
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
      Ecrire(out, Spec(c, "", c.type), a.kind() == ArgArobase::kReel ? a.reel() : double(v));
      return;
    case 'd': case 'i': {
      // The argument was one 32-bit value unless the text asks for more.
      long long w = c.longueur == "ll" ? v
                    : c.longueur == "h" ? (long long)(short)v
                    : c.longueur == "hh" ? (long long)(signed char)v
                                          : (long long)(int32_t)v;
      Ecrire(out, Spec(Garder(c, "-+ 0"), "ll", 'd'), w);
      return;
    }
    default: {
      unsigned long long u = (unsigned long long)v;
      unsigned long long w = c.longueur == "ll" ? u
                             : c.longueur == "h" ? (unsigned short)u
                             : c.longueur == "hh" ? (unsigned char)u
                                                   : (uint32_t)u;
      Ecrire(out, Spec(c.type == 'u' ? Garder(c, "-+ 0") : c, "ll", c.type), w);
      return;
    }
  }
}

}  // namespace

std::string FormaterArobase(std::string_view format, const ArgArobase& argument) {
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '@') {
      out += format[i++];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '@') {
      out += '@';
      i += 2;
      continue;
    }
    Conversion c;
    if (!Lire(format, i, c)) {
      out += format[i++];
      continue;
    }
    Inserer(out, c, argument);
    i = c.fin;
  }
  return out;
}

std::string FormaterTexte(unsigned numero, const ArgArobase& argument) {
  return FormaterArobase(ChargerChaine(numero), argument);
}
