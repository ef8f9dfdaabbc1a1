/*
 * Turns a line-based course description into a CourseImage, and converts course texts between
 * code-page bytes and escaped UTF-8. The first word of a line picks a branch, and the rest is its
 * value, stored in the image or in the question, locution or message opened last. Order therefore
 * matters: language and code page come before texts, a locution after its answer or group, its
 * details after the locution. A closing step after the last line settles the last answer's mark,
 * the message order and missing word timings. Reading errors are thrown with the source name and
 * line number.
 */
#include "tools/mkcourse/CourseDescription.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "coursedata/lang/LanguageTable.h"
#include "platform/base/CodePage.h"
#include "platform/base/Text.h"

namespace mkcourse {

namespace {

// Gives -1 for anything but a hexadecimal digit, so that DesechapperTexte can reject a malformed
// escape before it computes a byte.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The unsigned type matters: a negative char would be widened and printed with eight digits
// instead of two. Byte 0xE9 gives the four characters \xE9.
std::string Octet(unsigned char c) {
  char b[8];
  std::snprintf(b, sizeof b, "\\x%02X", c);
  return b;
}

// Holds the state of one reading and is used up by it: Lire moves the image out, and nothing
// resets the members for a second text.
class Lecteur {
 public:
  Lecteur(const std::string& nom) : nom_(nom) {}

  CourseImage Lire(const std::string& texte) {
    std::istringstream in(texte);
    std::string ligne;
    while (std::getline(in, ligne)) {
      // Counted before blank and comment lines are skipped, so that messages give the line's place
      // in the source text.
      ++numero_;
      // getline removes just the '\n'. With CRLF ends, a keyword standing alone, such as "group",
      // would keep the '\r' and not be recognised.
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      std::string t = base::TrimLeft(ligne);
      if (t.empty() || t[0] == '#') continue;
      size_t sp = t.find_first_of(" \t");
      std::string mot = t.substr(0, sp);
      // The value loses its outer blanks here, so a text that begins or ends with one must write
      // it as \x20. A '#' inside the value is kept.
      std::string reste = sp == std::string::npos ? "" : base::Trim(t.substr(sp));
      Directive(mot, reste);
    }
    Finir();
    return std::move(im_);
  }

 private:
  // A line of 0 means the current one; FermerGroupe passes the line that opened the group instead.
  // Being noreturn, it lets OuiNon end without a return.
  [[noreturn]] void Erreur(const std::string& pourquoi, int ligne = 0) const {
    throw DescriptionError(nom_ + ":" + std::to_string(ligne ? ligne : numero_) + ": " + pourquoi);
  }

  // Base 0 reads 0x10 as 16 and 010 as 8. An empty value needs its own test, because strtol stops
  // at once on the terminator and it would pass for a complete 0.
  long Nombre(const std::string& s, long min, long max) const {
    char* fin = nullptr;
    long v = std::strtol(s.c_str(), &fin, 0);
    if (s.empty() || *fin != '\0') Erreur("'" + s + "' is not a number");
    if (v < min || v > max) Erreur(s + " is out of range " + std::to_string(min) + " to " + std::to_string(max));
    return v;
  }

  bool OuiNon(const std::string& s) const {
    if (s == "yes" || s == "1" || s == "on") return true;
    if (s == "no" || s == "0" || s == "off") return false;
    Erreur("expected yes or no, got '" + s + "'");
  }

  Question& QuestionCourante() {
    if (im_.questions.empty()) Erreur("no question yet");
    return im_.questions.back();
  }
  // Uses an index because adding locutions can move the vector's elements. A new question sets it
  // back to -1, so a detail line cannot reach a locution of the question before.
  Locution& LocutionCourante() {
    if (derniereLocution_ < 0) Erreur("no locution yet");
    return QuestionCourante().locutions[size_t(derniereLocution_)];
  }
  // Texts are written in the code page known when they are read.
  void Texte(std::string* cible, const std::string& ligne) {
    // DesechapperTexte knows the reason but not the place, so its error is thrown again with name
    // and line.
    try {
      *cible = DesechapperTexte(ligne, cp_);
    } catch (const DescriptionError& e) {
      Erreur(e.what());
    }
    // From now on language and codepage are refused: texts already converted would stay in the
    // former code page.
    texteLu_ = true;
  }
  // Follows the message read last, in whichever list it went, even when a new question has begun
  // since. The reference holds only until that list grows.
  Message& DernierMessage() {
    if (dernierMessage_ < 0) Erreur("no message yet");
    return dernierLibre_ ? libres_[size_t(dernierMessage_)] : portes_[size_t(dernierMessage_)];
  }

  // Ends the current answer, if one is open. The mark can be placed only now, because the last
  // locution is known only when the next answer, group or question begins or the text ends.
  void FermerGroupe() {
    // A group has no mark to place: its locutions keep mark 0, and an empty group is accepted.
    if (groupeOuvert_ && !groupeAMarque_) return;
    if (groupeOuvert_ && debutGroupe_ == int(QuestionCourante().locutions.size()))
      Erreur("answer without a locution", ligneGroupe_);
    // Only the last locution takes the mark: "answer 3" with two locutions gives marks 0 and 3.
    if (groupeOuvert_) QuestionCourante().locutions.back().marque = marque_;
    groupeOuvert_ = false;
  }

  void Directive(const std::string& mot, const std::string& reste) {
    if (mot == "version") {
      im_.version = int(Nombre(reste, 1, 10));
    } else if ((mot == "language" || mot == "codepage") && texteLu_) {
      Erreur(mot + " must come before every text");
    } else if (mot == "language") {
      int i = GetIndexLangue(reste);
      // The lookup result 0 counts as a real index only for the name "XXX"; for any other value it
      // means the value is read as a number from 0 to 255.
      im_.langue = i != 0 || reste == "XXX" ? i : int(Nombre(reste, 0, 255));
      // An explicit charset or codepage wins in either order: given earlier, its flag blocks the
      // language's default; given later, it overwrites that default.
      if (!charset_) im_.charset = GetCharsetLangue(im_.langue);
      if (!codePage_) cp_ = GetCodePageLangue(im_.langue);
    } else if (mot == "charset") {
      im_.charset = int(Nombre(reste, -32768, 32767));
      charset_ = true;
    } else if (mot == "codepage") {
      cp_ = unsigned(Nombre(reste, 1, 65535));
      codePage_ = true;
    } else if (mot == "level") {
      im_.niveau = int(Nombre(reste, 0, 15));
    } else if (mot == "number") {
      im_.numero = int(Nombre(reste, 0, 127));
    } else if (mot == "short-title") {
      Texte(&im_.titreCourt, reste);
    } else if (mot == "long-title") {
      Texte(&im_.titreLong, reste);
    } else if (mot == "dates") {
      auto v = base::Split(reste, ' ');
      if (v.size() != 2) Erreur("dates needs two numbers");
      im_.date1 = uint32_t(Nombre(v[0], 0, 0xFFFFFFFFL));
      im_.date2 = uint32_t(Nombre(v[1], 0, 0xFFFFFFFFL));
    } else if (mot == "new") {
      im_.nouveau = OuiNon(reste);
    } else if (mot == "reserved-flags") {
      im_.reserveA = uint16_t(Nombre(reste, 0, 0xFFFF));
    } else if (mot == "style") {
      im_.style = int(Nombre(reste, 0, 2));
    } else if (mot == "extension") {
      static const char* const kNoms[4] = {"???", "AUD", "WAV", "BM1"};
      int e = -1;
      for (int i = 0; i < 4; ++i)
        if (base::IEqualsAscii(reste, kNoms[i])) e = i;
      // The position in kNoms is the stored value, so "wav" in any letter case gives 2, the same
      // as writing 2.
      im_.extension = e >= 0 ? e : int(Nombre(reste, 0, 3));
    } else if (mot == "scan-flags") {
      im_.bitsScan = int(Nombre(reste, 0, 7));
    } else if (mot == "scanned") {
      im_.verifie = OuiNon(reste);
    } else if (mot == "exercises") {
      im_.exercices = OuiNon(reste);
    } else if (mot == "found") {
      im_.trouve = OuiNon(reste);
    } else if (mot == "help") {
      im_.aide = OuiNon(reste);
    } else if (mot == "recognition") {
      im_.reco = int(Nombre(reste, 0, 7));
    } else if (mot == "word-timing") {
      im_.minutage = OuiNon(reste);
      minutageDit_ = true;
    } else if (mot == "question") {
      // Must come before the new question is added, since FermerGroupe works on the last question
      // in the list.
      if (!im_.questions.empty()) FermerGroupe();
      im_.questions.emplace_back();
      Texte(&im_.questions.back().texte, reste);
      derniereLocution_ = -1;
      groupeOuvert_ = false;
      trailing_ = false;
    } else if (mot == "attributes") {
      auto v = base::Split(reste, ' ');
      if (v.size() != 2) Erreur("attributes needs two numbers");
      QuestionCourante().attribut1 = uint8_t(Nombre(v[0], 0, 15));
      QuestionCourante().attribut2 = uint8_t(Nombre(v[1], 0, 15));
    } else if (mot == "media") {
      Question& q = QuestionCourante();
      static const char* const kMedias[5] = {"video", "flag", "picture-320", "picture", "picture-512"};
      for (const std::string& m : base::Split(reste, ' ')) {
        if (m.empty()) continue;
        int i = -1;
        for (int j = 0; j < 5; ++j)
          if (m == kMedias[j]) i = j;
        if (i < 0) Erreur("unknown media '" + m + "'");
        q.medias[i] = true;
      }
    } else if (mot == "answer" || mot == "group") {
      // Called for its check alone: an answer or group before the first question is an error.
      QuestionCourante();
      // Marks stand at the end of an answer, so a later answer in the same question would take in
      // the group's unmarked locutions.
      if (trailing_) Erreur("nothing may follow a group without a mark in a question");
      FermerGroupe();
      groupeOuvert_ = true;
      groupeAMarque_ = mot == "answer";
      trailing_ = !groupeAMarque_;
      marque_ = groupeAMarque_ ? uint8_t(Nombre(reste, 1, 255)) : 0;
      debutGroupe_ = int(QuestionCourante().locutions.size());
      ligneGroupe_ = numero_;
    } else if (mot == "locution") {
      Question& q = QuestionCourante();
      if (!groupeOuvert_) Erreur("a locution belongs to an answer or a group");
      q.locutions.emplace_back();
      derniereLocution_ = int(q.locutions.size()) - 1;
      Texte(&q.locutions.back().texte, reste);
    } else if (mot == "attribute") {
      LocutionCourante().attribut = uint8_t(Nombre(reste, 0, 15));
    } else if (mot == "value") {
      LocutionCourante().valeur = uint16_t(Nombre(reste, 0, 65535));
    } else if (mot == "message") {
      Locution& l = LocutionCourante();
      if (l.message) Erreur("a locution carries one message only");
      l.message = true;
      // Carried and spare messages are gathered apart, so that spare ones may stand anywhere in
      // the description and still end up behind the carried ones.
      portes_.emplace_back();
      Texte(&portes_.back().texte, reste);
      dernierMessage_ = int(portes_.size()) - 1;
      dernierLibre_ = false;
    } else if (mot == "spare-message") {
      libres_.emplace_back();
      Texte(&libres_.back().texte, reste);
      dernierMessage_ = int(libres_.size()) - 1;
      dernierLibre_ = true;
    } else if (mot == "message-attribute") {
      DernierMessage().attribut = uint8_t(Nombre(reste, 0, 15));
    } else if (mot == "timing") {
      Locution& l = LocutionCourante();
      // "0/166 32767/166" gives two pairs, one per word. A second timing line for the same
      // locution adds to the first.
      for (const std::string& p : base::Split(reste, ' ')) {
        if (p.empty()) continue;
        size_t slash = p.find('/');
        if (slash == std::string::npos) Erreur("timing pairs are START/LENGTH");
        l.minutage.emplace_back(uint16_t(Nombre(p.substr(0, slash), 0, 65535)),
                                uint8_t(Nombre(p.substr(slash + 1), 0, 255)));
      }
      aMinutage_ = true;
    } else {
      Erreur("unknown keyword '" + mot + "'");
    }
  }

  void Finir() {
    if (!im_.questions.empty()) FermerGroupe();
    // A locution records only that it carries a message, not which one. The pairing rests on
    // order, so carried messages go first, in the order of their locutions.
    for (Message& m : portes_) im_.messages.push_back(m);
    for (Message& m : libres_) im_.messages.push_back(m);
    // Without a word-timing line, one timing line anywhere turns the table on for the whole
    // course, and the other locutions are then filled in below.
    if (!minutageDit_) im_.minutage = aMinutage_;
    if (!im_.minutage) return;
    // Locutions without timing get their words laid out letter by letter over the whole width, a
    // blank between two words (the length value is a letter's width), so that no word runs into
    // the next.
    for (Question& q : im_.questions) {
      for (Locution& l : q.locutions) {
        if (!l.minutage.empty()) continue;
        std::vector<std::string> mots = Mots(l.texte);
        // Counts letters in bytes plus one blank between words. "AB CDE" has 6 places: the width
        // is 1000 / 6 = 166, and the words start at 0 and 3 * 65535 / 6 = 32767. A single letter
        // would give 1000 and is held to 255.
        size_t cases = mots.empty() ? 0 : mots.size() - 1;
        for (auto& m : mots) cases += m.size();
        const uint8_t largeur = uint8_t(cases ? std::min<size_t>(255, 1000 / cases) : 0);
        size_t avant = 0;
        for (const std::string& m : mots) {
          l.minutage.emplace_back(uint16_t(cases ? avant * 65535 / cases : 0), largeur);
          avant += m.size() + 1;
        }
      }
    }
  }

  std::string nom_;
  int numero_ = 0;
  CourseImage im_;
  std::vector<Message> portes_, libres_;
  int dernierMessage_ = -1;
  bool dernierLibre_ = false;
  bool texteLu_ = false;
  int derniereLocution_ = -1;
  bool groupeOuvert_ = false, groupeAMarque_ = false, trailing_ = false;
  uint8_t marque_ = 0;
  int debutGroupe_ = 0, ligneGroupe_ = 0;
  bool charset_ = false, codePage_ = false, minutageDit_ = false, aMinutage_ = false;
  unsigned cp_ = 1252;
};

}  // namespace

std::string EchapperTexte(const std::string& s, unsigned cp) {
  std::string out;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t next = base::NextCharPos(cp, s, pos);
    // Forces at least one byte of progress, or the loop would never end.
    if (next <= pos) next = pos + 1;
    std::string ch = s.substr(pos, next - pos);
    unsigned char c0 = static_cast<unsigned char>(ch[0]);
    bool bord = pos == 0 || next == s.size();
    // The length test matters in double-byte code pages, where a byte equal to '\' can be the
    // second half of a character.
    if (ch.size() == 1 && c0 == '\\') {
      out += "\\\\";
    } else if (ch.size() == 1 && (c0 < 0x20 || c0 == 0x7F || (c0 == ' ' && bord))) {
      out += Octet(c0);
    } else if (ch.size() == 1 && c0 < 0x80) {
      out += ch;
    } else {
      std::string u = base::ToUtf8(cp, ch);
      // A "?" here is no real question mark, since ASCII was handled above. The way back must give
      // the same bytes, or the character is written byte by byte.
      if (!u.empty() && u != "?" && base::FromUtf8(cp, u) == ch) {
        out += u;
      } else {
        for (char c : ch) out += Octet(static_cast<unsigned char>(c));
      }
    }
    pos = next;
  }
  return out;
}

std::string DesechapperTexte(const std::string& ligne, unsigned cp) {
  std::string out, run;
  // Converts the plain text gathered so far. Converting back and comparing reveals characters the
  // code page cannot hold, which might otherwise be replaced unnoticed.
  auto vider = [&] {
    if (run.empty()) return;
    std::string b = base::FromUtf8(cp, run);
    if (base::ToUtf8(cp, b) != run) throw DescriptionError("'" + run + "' cannot be written in code page " + std::to_string(cp));
    out += b;
    run.clear();
  };
  for (size_t i = 0; i < ligne.size(); ++i) {
    char c = ligne[i];
    if (c != '\\') {
      run += c;
      continue;
    }
    // Pending text goes out first to keep the order; the escaped byte is then added as it is,
    // without conversion.
    vider();
    if (i + 1 < ligne.size() && ligne[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < ligne.size() && ligne[i + 1] == 'x' && Hex(ligne[i + 2]) >= 0 && Hex(ligne[i + 3]) >= 0) {
      out += char(Hex(ligne[i + 2]) * 16 + Hex(ligne[i + 3]));
      i += 3;
    } else {
      throw DescriptionError("bad escape in '" + ligne + "' (use \\\\ or \\xNN)");
    }
  }
  vider();
  return out;
}

CourseImage LireDescription(const std::string& texte, const std::string& nom) {
  return Lecteur(nom).Lire(texte);
}

}  // namespace mkcourse
