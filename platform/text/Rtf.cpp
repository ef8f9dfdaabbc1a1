/*
 * Turns RTF text into an RtfDocument of fonts, colours and paragraphs made of runs, keeping a
 * subset of the format. ReadRtf drives a single forward pass: the main loop splits the input into
 * groups, control words and plain bytes, and a stack of states holds each open group's character
 * format and the place its bytes go. Results are written straight into the caller's document as
 * they are read, so \ansicpg has to come before the font names and 8-bit text it governs. A broken
 * limit or a malformed escape throws, and ReadRtf turns that into false and an emptied document.
 */
#include "platform/text/Rtf.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/base/CodePage.h"

namespace text {

// The first entry wins when a number occurs twice, and an unknown number falls back to the first
// font of the table. The result is null only for an empty table; it points into `fonts`, so
// changing that vector can invalidate it.
const RtfFont* RtfDocument::Font(int number) const {
  for (const RtfFont& f : fonts)
    if (f.number == number) return &f;
  return fonts.empty() ? nullptr : &fonts.front();
}

// Index 0 gives `automatic` even when the table has an entry there, and so does an index past the
// end.
gfx::Color RtfDocument::Color(int index, gfx::Color automatic) const {
  if (index <= 0 || size_t(index) >= colors.size()) return automatic;
  return colors[size_t(index)];
}

namespace {

// Ends the reading from any depth of calls. ReadRtf catches this type alone, so other exceptions,
// such as a failed allocation, pass on to its caller.
struct Refus : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a group is reading.
enum class Destination { Text, FontTable, ColorTable, Skip };

// What a group inherits from the one around it and gives back at its '}'. Paragraph properties are
// not in here, so they outlast the group that set them.
struct Etat {
  RtfCharFormat format;
  Destination destination = Destination::Text;
  int ucSkip = 1;  // \uc: characters that stand in for a \u
};

class Lecteur {
 public:
  Lecteur(std::string_view in, RtfDocument& doc, const RtfLimits& limits) : in_(in), doc_(doc), lim_(limits) {}

  void Lire() {
    if (in_.size() > lim_.maxInput) throw Refus("the text is larger than " + std::to_string(lim_.maxInput) + " bytes");
    // pos_ stays at 0: the loop reads this '{' and \rtf again as an ordinary group and word, which
    // puts the document's own group on the stack.
    if (in_.substr(0, 5) != "{\\rtf") throw Refus("no {\\rtf header");
    pile_.push_back(Etat{});
    bool ferme = false;
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        if (int(pile_.size()) >= lim_.maxDepth) throw Refus("groups nested deeper than " + std::to_string(lim_.maxDepth));
        pile_.push_back(pile_.back());
        continue;
      }
      if (c == '}') {
        ++pos_;
        // Must run before the pop, since it looks at the destination of the group being closed.
        FinGroupe();
        pile_.pop_back();
        // The base state pushed before the loop is the one left. Stopping here also means that a
        // stray '}' cannot empty the stack.
        if (pile_.size() == 1) {
          // The document's own group is closed: what follows is not read.
          ferme = true;
          break;
        }
        continue;
      }
      if (c == '\\') {
        ControleOuEchappe();
        continue;
      }
      ++pos_;
      // Bare line ends only wrap the source; paragraphs come from \par or from a backslash before
      // the line end.
      if (c == '\r' || c == '\n') continue;
      Octet(uint8_t(c));
    }
    if (!ferme) throw Refus("a group is not closed");
    // Without force, text that ends in \par gets no extra empty paragraph after it.
    FinParagraphe(false);
  }

 private:
  Etat& E() { return pile_.back(); }

  void FinGroupe() {
    Etat& e = E();
    if (e.destination == Destination::FontTable && !nomPolice_.empty()) {
      // An entry without its ';' still names its font.
      FinirPolice();
    }
  }

  // ---- text

  void Octet(uint8_t b) {
    switch (E().destination) {
      case Destination::Skip:
        return;
      case Destination::ColorTable:
        // Each ';' closes one entry, even an empty one, so positions match the \cf numbers. With
        // "{\colortbl;\red255;}" the first ';' stores black as entry 0 and the second stores red
        // as entry 1, which \cf1 selects.
        if (b == ';') {
          if (doc_.colors.size() >= lim_.maxTableEntries) throw Refus("the colour table is too long");
          doc_.colors.push_back(couleurLue_ ? gfx::RGB(rouge_, vert_, bleu_) : gfx::RGB(0, 0, 0));
          rouge_ = vert_ = bleu_ = 0;
          couleurLue_ = false;
        }
        return;
      case Destination::FontTable:
        if (b == ';') {
          FinirPolice();
        } else if (nomPolice_.size() < 128) {
          // Bytes past the 128th are dropped and the name is cut, not refused.
          nomPolice_ += char(b);
        }
        return;
      case Destination::Text:
        break;
    }
    if (b < 0x80) {
      Caractere(char16_t(b));
      return;
    }
    // An 8-bit character of the document's code page (a lead byte takes the next byte along).
    std::string s(1, char(b));
    if (base::IsDoubleByteCodePage(doc_.codePage) && base::IsLeadByte(doc_.codePage, b) && pos_ < in_.size()) {
      s += in_[pos_++];
    }
    Texte(base::ToUtf16(doc_.codePage, s));
  }

  void Texte(const std::u16string& s) {
    for (char16_t c : s) Caractere(c);
  }

  void Caractere(char16_t c) {
    if (E().destination != Destination::Text) {
      if (E().destination == Destination::FontTable && c < 0x80) Octet(uint8_t(c));
      return;
    }
    // Counts UTF-16 units over the whole document, not per paragraph.
    if (++texte_ > lim_.maxText) throw Refus("the text is longer than " + std::to_string(lim_.maxText) + " characters");
    RtfParagraph& p = Paragraphe();
    // A new run starts only when the format really differs, so "{\b a}{\b b}" gives one bold run
    // "ab".
    if (p.runs.empty() || !(p.runs.back().format == E().format)) {
      if (p.runs.size() >= lim_.maxRunsPerParagraph) throw Refus("a paragraph has too many runs");
      p.runs.push_back(RtfRun{E().format, {}});
    }
    p.runs.back().text += c;
  }

  RtfParagraph& Paragraphe() {
    // A paragraph is made at its first character or at its \par, not when the one before it ends.
    // Properties set in between are thus already in proprietes_ when it is copied.
    if (!ouvert_) {
      if (doc_.paragraphs.size() >= lim_.maxParagraphs) throw Refus("more than " + std::to_string(lim_.maxParagraphs) + " paragraphs");
      RtfParagraph p = proprietes_;
      p.runs.clear();
      doc_.paragraphs.push_back(std::move(p));
      ouvert_ = true;
    }
    return doc_.paragraphs.back();
  }

  void FinParagraphe(bool force) {
    // Opens a paragraph if none is open, so that two \par in a row leave an empty paragraph
    // between them.
    if (force) Paragraphe();
    ouvert_ = false;
  }

  void FinirPolice() {
    if (doc_.fonts.size() >= lim_.maxTableEntries) throw Refus("the font table is too long");
    RtfFont f;
    f.number = numeroPolice_;
    f.charset = charsetPolice_;
    // Font names are written in the document's code page.
    f.name = base::ToUtf8(doc_.codePage, nomPolice_);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    while (!f.name.empty() && f.name.front() == ' ') f.name.erase(f.name.begin());
    doc_.fonts.push_back(std::move(f));
    // Clearing the name keeps FinGroupe from adding the same font again when the entry's group
    // closes after its ';'.
    nomPolice_.clear();
    charsetPolice_ = 0;
  }

  // ---- control words

  static bool Lettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool Chiffre(char c) { return c >= '0' && c <= '9'; }
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void ControleOuEchappe() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) throw Refus("the text ends inside a control word");
    const char c = in_[pos_];
    if (!Lettre(c)) {
      ++pos_;
      Symbole(c);
      return;
    }
    const size_t debut = pos_;
    while (pos_ < in_.size() && Lettre(in_[pos_])) {
      if (pos_ - debut >= 32) throw Refus("a control word is longer than 32 letters");
      ++pos_;
    }
    const std::string_view mot = in_.substr(debut, pos_ - debut);
    bool avecParametre = false;
    long parametre = 0;
    bool negatif = false;
    // The minus belongs to the number only when a digit follows: "\li-720" gives -720, while in
    // "\b-x" the "-x" stays text.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && Chiffre(in_[pos_ + 1])) {
      negatif = true;
      ++pos_;
    }
    if (pos_ < in_.size() && Chiffre(in_[pos_])) {
      avecParametre = true;
      const size_t d = pos_;
      while (pos_ < in_.size() && Chiffre(in_[pos_])) {
        if (pos_ - d >= 10) throw Refus("a control word's number is longer than 10 digits");
        parametre = parametre * 10 + (in_[pos_] - '0');
        ++pos_;
      }
      if (negatif) parametre = -parametre;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting blank belongs to the word
    Controle(mot, avecParametre, parametre);
  }

  void Symbole(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Octet(uint8_t(c));
        return;
      case '~':
        Caractere(u'\u00A0');
        return;
      case '_':
        Caractere(u'\u2011');
        return;
      case '-':
        return;  // optional hyphen: nothing to draw
      case '*':
        // Drops the rest of this group and the groups inside it; the state popped at its '}'
        // brings the outer destination back.
        E().destination = Destination::Skip;
        return;
      case '\'': {
        if (pos_ + 2 > in_.size()) throw Refus("a \\' escape is cut short");
        const int h = Hex(in_[pos_]), l = Hex(in_[pos_ + 1]);
        if (h < 0 || l < 0) throw Refus("a \\' escape has no two hexadecimal digits");
        pos_ += 2;
        if (sauter_ > 0) {
          --sauter_;
          return;
        }
        Octet(uint8_t(h * 16 + l));
        return;
      }
      case '\r':
      case '\n':
        // A backslash before a line end is a paragraph end.
        if (E().destination == Destination::Text) FinParagraphe(true);
        return;
      default:
        return;  // other symbols are not part of the subset
    }
  }

  // Clamps while the value is still a long, before narrowing to int: \red300 becomes 255 and
  // \red-5 becomes 0.
  static int Borne(long v, int bas, int haut) { return int(std::clamp<long>(v, bas, haut)); }

  void Controle(std::string_view mot, bool avec, long p) {
    Etat& e = E();
    sauter_ = 0;
    // Raw bytes (pictures, objects): passed over whatever they hold, braces included.
    if (mot == "bin") {
      // Handled before the test for skipped groups, because pictures are skipped groups and a raw
      // '}' among their bytes would otherwise close one. The delimiting blank is already consumed,
      // so the count starts at the first raw byte.
      const size_t n = avec && p > 0 ? size_t(p) : 0;
      if (n > in_.size() - pos_) throw Refus("\\bin runs past the end of the text");
      pos_ += n;
      return;
    }
    // Destinations.
    if (mot == "fonttbl") return void(e.destination = Destination::FontTable);
    if (mot == "colortbl") return void(e.destination = Destination::ColorTable);
    static const char* const kSautees[] = {"stylesheet", "info", "pict", "object", "header", "footer", "headerl",
                                           "headerr", "footerl", "footerr", "footnote", "field", "fldinst",
                                           "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
                                           "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
                                           "datastore", "filetbl", "bkmkstart", "bkmkend", "pn"};
    for (const char* s : kSautees)
      if (mot == s) return void(e.destination = Destination::Skip);
    // From here on words have an effect only in groups that are read; the destination words above
    // had to be seen first.
    if (e.destination == Destination::Skip) return;
    if (e.destination == Destination::ColorTable) {
      if (mot == "red") rouge_ = Borne(p, 0, 255), couleurLue_ = true;
      else if (mot == "green") vert_ = Borne(p, 0, 255), couleurLue_ = true;
      else if (mot == "blue") bleu_ = Borne(p, 0, 255), couleurLue_ = true;
      return;
    }
    if (e.destination == Destination::FontTable) {
      // \f starts a new entry here, while in the document's text it selects a font for the
      // characters that follow.
      if (mot == "f") numeroPolice_ = Borne(p, 0, 1 << 16), nomPolice_.clear();
      else if (mot == "fcharset") charsetPolice_ = Borne(p, 0, 255);
      return;
    }
    // Document.
    if (mot == "ansicpg") {
      // Only the code pages the program's languages use; any other keeps the default.
      static const int kConnues[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
      for (int cp : kConnues)
        if (p == cp) doc_.codePage = unsigned(cp);
      return;
    }
    // Paragraphs.
    if (mot == "par") return FinParagraphe(true);
    if (mot == "line") return Caractere(u'\n');
    if (mot == "tab") return Caractere(u'\t');
    if (mot == "pard") {
      proprietes_ = RtfParagraph{};
      if (ouvert_) Reprendre();
      return;
    }
    if (mot == "li") return Propriete([&](RtfParagraph& q) { q.leftIndent = Borne(p, -31680, 31680); });
    if (mot == "fi") return Propriete([&](RtfParagraph& q) { q.firstIndent = Borne(p, -31680, 31680); });
    if (mot == "ri") return Propriete([&](RtfParagraph& q) { q.rightIndent = Borne(p, -31680, 31680); });
    if (mot == "ql") return Propriete([](RtfParagraph& q) { q.align = RtfAlign::Left; });
    if (mot == "qc") return Propriete([](RtfParagraph& q) { q.align = RtfAlign::Centre; });
    if (mot == "qr") return Propriete([](RtfParagraph& q) { q.align = RtfAlign::Right; });
    if (mot == "qj") return Propriete([](RtfParagraph& q) { q.align = RtfAlign::Justify; });
    if (mot == "tx") {
      return Propriete([&](RtfParagraph& q) {
        if (q.tabs.size() >= lim_.maxTableEntries) throw Refus("a paragraph has too many tab stops");
        const int t = Borne(p, 0, 31680);
        // Keeps the stops in ascending order whatever order they come in: 720 goes between 360 and
        // 1440. Equal stops are both kept.
        q.tabs.insert(std::upper_bound(q.tabs.begin(), q.tabs.end(), t), t);
      });
    }
    // Characters.
    const bool actif = !avec || p != 0;
    if (mot == "plain") return void(e.format = RtfCharFormat{});
    if (mot == "b") return void(e.format.bold = actif);
    if (mot == "i") return void(e.format.italic = actif);
    if (mot == "ul") return void(e.format.underline = actif);
    if (mot == "ulnone") return void(e.format.underline = false);
    if (mot == "fs") return void(e.format.halfPoints = avec ? Borne(p, 2, 3276) : 24);
    if (mot == "cf") return void(e.format.color = Borne(p, 0, 65535));
    if (mot == "f") return void(e.format.font = Borne(p, 0, 1 << 16));
    if (mot == "uc") return void(e.ucSkip = Borne(p, 0, 8));
    if (mot == "u") {
      long v = p;
      if (v < 0) v += 65536;
      if (v >= 0 && v <= 0xFFFF) Caractere(char16_t(v));
      // The stand-in characters that follow are passed over.
      sauter_ = e.ucSkip;
      SauterRemplacants();
      return;
    }
    static const struct {
      const char* mot;
      char16_t c;
    } kNommes[] = {{"lquote", u'\u2018'}, {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
                   {"bullet", u'\u2022'}, {"endash", u'\u2013'}, {"emdash", u'\u2014'},  {"emspace", u' '},
                   {"enspace", u' '}};
    for (const auto& n : kNommes)
      if (mot == n.mot) return Caractere(n.c);
  }

  // Stand-in characters after \u: plain characters or \'hh escapes, as many as \uc says.
  void SauterRemplacants() {
    while (sauter_ > 0 && pos_ < in_.size()) {
      const char c = in_[pos_];
      // The brace is left for the main loop, which has to see it to keep the group stack balanced.
      if (c == '{' || c == '}') break;
      if (c == '\\') {
        if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
          pos_ += 2;
          if (pos_ + 2 > in_.size()) throw Refus("a \\' escape is cut short");
          if (Hex(in_[pos_]) < 0 || Hex(in_[pos_ + 1]) < 0) throw Refus("a \\' escape has no two hexadecimal digits");
          pos_ += 2;
          --sauter_;
          continue;
        }
        break;  // a control word ends the stand-ins
      }
      if (c != '\r' && c != '\n') --sauter_;
      ++pos_;
    }
    sauter_ = 0;
  }

  template <class F>
  void Propriete(F&& f) {
    // Changes both the template for later paragraphs and the open one, because a property may
    // follow the text it applies to: "abc\qc\par" centres "abc".
    f(proprietes_);
    if (ouvert_) f(doc_.paragraphs.back());
  }
  // \pard inside an open paragraph: that paragraph takes the defaults too.
  void Reprendre() {
    // Reset field by field, since assigning a fresh RtfParagraph would lose the runs already read.
    RtfParagraph& q = doc_.paragraphs.back();
    q.leftIndent = q.firstIndent = q.rightIndent = 0;
    q.tabs.clear();
    q.align = RtfAlign::Left;
  }

  std::string_view in_;
  RtfDocument& doc_;
  const RtfLimits& lim_;
  size_t pos_ = 0;
  std::vector<Etat> pile_;
  // Properties for the next paragraph; they carry over \par until \pard resets them.
  RtfParagraph proprietes_;
  // True while the last paragraph of doc_ still takes text.
  bool ouvert_ = false;
  size_t texte_ = 0;
  int sauter_ = 0;
  int rouge_ = 0, vert_ = 0, bleu_ = 0;
  bool couleurLue_ = false;
  int numeroPolice_ = 0, charsetPolice_ = 0;
  std::string nomPolice_;
};

}  // namespace

bool ReadRtf(std::string_view in, RtfDocument& out, std::string* error, const RtfLimits& limits) {
  out = RtfDocument{};
  try {
    Lecteur(in, out, limits).Lire();
    return true;
  } catch (const Refus& e) {
    // Drops what was read before the failure, so the caller gets no half-filled document. `error`
    // may be null and is left untouched on success.
    out = RtfDocument{};
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace text
