/*
 * Holds help topics in memory, saves them as one checksummed block of bytes, reads that block
 * back, and compiles topics from plain text sources. The compiler feeds each source line by line
 * to a `Compilation`, which turns body lines into rich text and adds each finished topic to the
 * output. The result is then written and read back, so compiled topics pass the same checks as a
 * loaded file. Reading is all or nothing: topics are gathered aside and taken over only after the
 * last check.
 */
#include "shell/help/FichierAide.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>

#include "coursedata/lang/Latin1.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/text/Rtf.h"

namespace {

constexpr char kSignature[8] = {'V', 'L', 'S', 'A', 'I', 'D', 'E', '1'};
// A new topic flag has to be added here too, or `Lire` refuses the topics that carry it, and with
// them the compiler's own read-back.
constexpr uint32_t kDrapeauxConnus = SujetAide::kPopup | SujetAide::kSommaire | SujetAide::kAideSurAide;

uint32_t Crc(std::string_view s) {
  return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

// Lowest byte first on every machine: 4718 (0x126E) is written as 6E 12 00 00. `Lire32` rebuilds
// it in the same order.
void Mettre32(std::string& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(char((v >> (8 * i)) & 0xFF));
}

// The length counts bytes and no terminator follows, so a text may contain any byte.
void MettreTexte(std::string& o, const std::string& s) {
  Mettre32(o, uint32_t(s.size()));
  o += s;
}

// Reads forward through the bytes, refusing anything that would go past their end.
class Lecteur {
 public:
  explicit Lecteur(std::string_view s) : m_s(s) {}
  bool Lire32(uint32_t& v) {
    // `m_pos` never exceeds the size, so this subtraction cannot wrap. A failed read leaves both
    // `v` and the position as they were.
    if (m_s.size() - m_pos < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(m_s[m_pos + size_t(i)])) << (8 * i);
    m_pos += 4;
    return true;
  }
  bool LireTexte(std::string& t, size_t max) {
    uint32_t n = 0;
    // The length is compared with the bytes left, not added to the position, so a huge value
    // cannot overflow. Both limits are tested before the text is allocated.
    if (!Lire32(n) || n > max || n > m_s.size() - m_pos) return false;
    t.assign(m_s.substr(m_pos, n));
    m_pos += n;
    return true;
  }
  size_t Reste() const { return m_s.size() - m_pos; }

 private:
  std::string_view m_s;
  size_t m_pos = 0;
};

// Answers false so that a caller can report and leave in one statement; `erreur` may be null.
bool Echec(std::string* erreur, const std::string& raison) {
  if (erreur) *erreur = raison;
  return false;
}

// Keys of the keyword order: no case, no accents.
std::string Cle(const std::string& s) {
  std::string k = s;
  ConvertirCasse(k, 0, false);
  return k;
}

}  // namespace

bool CFichierAide::Ajouter(SujetAide sujet) {
  if (Trouver(sujet.numero)) return false;
  m_sujets.push_back(std::move(sujet));
  return true;
}

// The pointer refers into the topic vector, so it must not be kept across `Ajouter` or `Lire`,
// which can move or replace the topics.
const SujetAide* CFichierAide::Trouver(uint32_t numero) const {
  for (const SujetAide& s : m_sujets)
    if (s.numero == numero) return &s;
  return nullptr;
}

const SujetAide* CFichierAide::AideSurAide() const {
  for (const SujetAide& s : m_sujets)
    if (s.drapeaux & SujetAide::kAideSurAide) return &s;
  return nullptr;
}

std::vector<const SujetAide*> CFichierAide::Sommaire() const {
  std::vector<const SujetAide*> v;
  for (const SujetAide& s : m_sujets)
    if (s.drapeaux & SujetAide::kSommaire) v.push_back(&s);
  return v;
}

// A keyword repeated within one topic, differing at most by case or accents, is listed once in its
// first spelling. The same word in two topics gives two entries, ordered by topic number.
std::vector<MotCleAide> CFichierAide::MotsCles() const {
  std::vector<MotCleAide> v;
  for (const SujetAide& s : m_sujets) {
    std::vector<std::string> vus;
    for (const std::string& m : s.motsCles) {
      if (std::find(vus.begin(), vus.end(), Cle(m)) != vus.end()) continue;
      vus.push_back(Cle(m));
      v.push_back({m, s.numero});
    }
  }
  std::stable_sort(v.begin(), v.end(), [](const MotCleAide& a, const MotCleAide& b) {
    const int c = ComparerSansAccent(a.mot.c_str(), b.mot.c_str(), false);
    return c != 0 ? c < 0 : a.sujet < b.sujet;
  });
  return v;
}

// Both sides are reduced to the same key, so case and accents do not matter. An empty beginning
// matches every keyword, and a keyword shorter than the beginning matches none.
std::vector<MotCleAide> CFichierAide::ChercherMotsCles(const std::string& debut) const {
  const std::string cle = Cle(debut);
  std::vector<MotCleAide> v;
  for (MotCleAide& m : MotsCles())
    if (Cle(m.mot).compare(0, cle.size(), cle) == 0) v.push_back(std::move(m));
  return v;
}

// The order of the fields is the file format and must match `Lire` step by step: signature, code
// page, topic count, the topics, then the checksum.
std::string CFichierAide::Ecrire() const {
  std::string o(kSignature, sizeof kSignature);
  Mettre32(o, m_nCodePage);
  Mettre32(o, uint32_t(m_sujets.size()));
  for (const SujetAide& s : m_sujets) {
    Mettre32(o, s.numero);
    Mettre32(o, s.drapeaux);
    MettreTexte(o, s.titre);
    MettreTexte(o, s.rtf);
    Mettre32(o, uint32_t(s.motsCles.size()));
    for (const std::string& m : s.motsCles) MettreTexte(o, m);
  }
  // The checksum is computed before its own four bytes are appended, so it covers everything ahead
  // of it, signature included.
  Mettre32(o, Crc(o));
  return o;
}

bool CFichierAide::Lire(std::string_view octets, std::string* erreur) {
  m_sujets.clear();
  // The smallest size is 20 bytes: 8 of signature and 4 each for the code page, the topic count
  // and the checksum. That is why the reads of these three numbers below need no test of their
  // own.
  if (octets.size() < sizeof kSignature + 12 || std::memcmp(octets.data(), kSignature, sizeof kSignature) != 0)
    return Echec(erreur, "not a help file");
  const std::string_view corps = octets.substr(0, octets.size() - 4);
  uint32_t crc = 0;
  Lecteur fin(octets.substr(octets.size() - 4));
  fin.Lire32(crc);
  if (crc != Crc(corps)) return Echec(erreur, "damaged (checksum)");
  Lecteur l(corps.substr(sizeof kSignature));
  uint32_t cp = 0, n = 0;
  l.Lire32(cp);
  l.Lire32(n);
  if (n == 0 || n > kMaxSujets) return Echec(erreur, "bad topic count");
  std::vector<SujetAide> sujets;
  for (uint32_t i = 0; i < n; ++i) {
    SujetAide s;
    uint32_t nMots = 0;
    if (!l.Lire32(s.numero) || !l.Lire32(s.drapeaux) || !l.LireTexte(s.titre, kMaxTexte) ||
        !l.LireTexte(s.rtf, kMaxTexte) || !l.Lire32(nMots))
      return Echec(erreur, "topic " + std::to_string(i + 1) + " cut short");
    if (s.drapeaux & ~kDrapeauxConnus) return Echec(erreur, "topic " + std::to_string(s.numero) + ": unknown flags");
    if (nMots > kMaxMotsCles) return Echec(erreur, "topic " + std::to_string(s.numero) + ": too many keywords");
    for (uint32_t k = 0; k < nMots; ++k) {
      std::string m;
      if (!l.LireTexte(m, kMaxTexte)) return Echec(erreur, "topic " + std::to_string(s.numero) + ": keywords cut short");
      s.motsCles.push_back(std::move(m));
    }
    text::RtfDocument doc;
    std::string raison;
    // The parsed document is dropped; parsing here only refuses a topic whose body could not be
    // shown later.
    if (!text::ReadRtf(s.rtf, doc, &raison))
      return Echec(erreur, "topic " + std::to_string(s.numero) + ": " + raison);
    for (const SujetAide& autre : sujets)
      if (autre.numero == s.numero) return Echec(erreur, "topic " + std::to_string(s.numero) + " twice");
    sujets.push_back(std::move(s));
  }
  if (l.Reste() != 0) return Echec(erreur, "bytes after the last topic");
  m_nCodePage = cp;
  m_sujets = std::move(sujets);
  return true;
}

bool CFichierAide::Charger(const std::string& chemin, std::string* erreur) {
  m_sujets.clear();
  std::string octets;
  try {
    std::error_code ec;
    // The limit is 67,108,864 bytes, and a file of exactly that size passes. When the size cannot
    // be read, `file_size` returns the largest possible number, so without the `ec` test such a
    // file would be reported as too large.
    if (std::filesystem::file_size(chemin, ec) > 64u << 20 && !ec) return Echec(erreur, "too large");
    octets = base::ReadFileText(chemin);
  } catch (const std::exception& e) {
    return Echec(erreur, e.what());
  }
  return Lire(octets, erreur);
}

// ---------------------------------------------------------------------------- sources

namespace {

// Removing '\r' lets sources with CRLF line ends compile, since lines are cut at '\n' alone.
std::string Nettoyer(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The body text of one line as rich text: \, { and } escaped, characters beyond ASCII as \u, and
// *words between stars* in bold.
std::string EnRtf(const std::string& utf8) {
  std::string o;
  bool gras = false;
  for (char16_t c : base::Utf8ToUtf16(utf8)) {
    if (c == u'*') {
      // Each star opens or closes a group: "press *F1*" becomes "press {\b F1}". A star left open
      // is closed at the end of the line, so braces stay balanced and bold never runs into the
      // next line.
      o += gras ? "}" : "{\\b ";
      gras = !gras;
    } else if (c == u'\\' || c == u'{' || c == u'}') {
      o += '\\';
      o += char(c);
    } else if (c < 0x80) {
      o += char(c);
    } else {
      o += "\\u" + std::to_string(int(int16_t(c))) + "?";
    }
  }
  if (gras) o += "}";
  return o;
}

// The small empty paragraph between paragraphs.
constexpr const char* kEspace = "\\pard\\plain\\fs10\\par\n";

// The state of compiling one source. `corps` holds the finished paragraphs of the open topic,
// `paragraphe` the one still being joined, already in rich text, and `puce` tells whether that one
// is a list item. `ligne` is advanced by the caller before each line, so messages name the right
// one.
struct Compilation {
  Compilation(unsigned c, CFichierAide& s, std::string* e, std::string n)
      : cp(c), sortie(s), erreur(e), nom(std::move(n)) {}
  unsigned cp;
  CFichierAide& sortie;
  std::string* erreur;
  std::string nom;
  int ligne = 0;
  bool ouvert = false;
  SujetAide sujet;
  std::string corps;
  std::string paragraphe;
  bool puce = false;

  bool Faute(const std::string& raison) {
    return Echec(erreur, nom + ":" + std::to_string(ligne) + ": " + raison);
  }
  // Converts and converts back: a character the code page lacks does not survive the round trip,
  // and the difference reveals it.
  bool EnCodePage(const std::string& utf8, std::string& out) {
    out = base::FromUtf8(cp, utf8);
    if (base::ToUtf8(cp, out) != utf8) return Faute("text the code page " + std::to_string(cp) + " cannot hold");
    return true;
  }
  void FinParagraphe() {
    if (paragraphe.empty()) return;
    // List items get no empty paragraph after them, so they stay close together. The indents place
    // the bullet at 440 - 260 = 180 twips and wrapped lines at 440.
    if (puce) corps += "\\pard\\plain\\li440\\fi-260\\fs26\\cf2 \\u8226? " + paragraphe + "\\par\n";
    else corps += "\\pard\\plain\\fs26\\cf2 " + paragraphe + "\\par\n" + kEspace;
    paragraphe.clear();
    puce = false;
  }
  // Does nothing when no topic is open, so it can be called before the first `@topic` and at the
  // end of any source. Its errors carry the line that ended the topic, not the one that began it.
  bool FinSujet() {
    if (!ouvert) return true;
    FinParagraphe();
    if (sujet.titre.empty()) return Faute("topic " + std::to_string(sujet.numero) + " has no title");
    // `\cf1` (headings) and `\cf2` (body text) count into this colour table, whose empty first
    // entry is colour 0, so the order of the two colours matters.
    sujet.rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}"
                "{\\colortbl;\\red27\\green73\\blue101;\\red20\\green33\\blue61;}\n" + corps + "}";
    if (!sortie.Ajouter(std::move(sujet))) return Faute("topic number used twice");
    // Without this reset, the flags and keywords of the finished topic could pass to the next one.
    sujet = {};
    corps.clear();
    ouvert = false;
    return true;
  }
  bool Directive(const std::string& l) {
    const size_t blanc = l.find_first_of(" \t");
    const std::string mot = l.substr(0, blanc);
    const std::string reste = blanc == std::string::npos ? std::string() : Nettoyer(l.substr(blanc));
    if (mot == "@topic") {
      // The previous topic is closed first, so its number is already in `sortie` when the new
      // number is checked.
      if (!FinSujet()) return false;
      std::vector<std::string> mots;
      for (size_t p = 0; p < reste.size();) {
        const size_t a = reste.find_first_not_of(" \t", p);
        if (a == std::string::npos) break;
        const size_t b = reste.find_first_of(" \t", a);
        mots.push_back(reste.substr(a, b == std::string::npos ? std::string::npos : b - a));
        p = b == std::string::npos ? reste.size() : b;
      }
      // At most nine digits, so the value stays at or below 999999999: `stoul` cannot overflow and
      // the result fits in 32 bits.
      if (mots.empty() || mots[0].empty() || mots[0].size() > 9 ||
          mots[0].find_first_not_of("0123456789") != std::string::npos)
        return Faute("a topic needs a number");
      sujet.numero = uint32_t(std::stoul(mots[0]));
      if (sortie.Trouver(sujet.numero)) return Faute("topic number used twice");
      for (size_t i = 1; i < mots.size(); ++i) {
        if (mots[i] == "popup") sujet.drapeaux |= SujetAide::kPopup;
        else if (mots[i] == "contents") sujet.drapeaux |= SujetAide::kSommaire;
        else if (mots[i] == "helponhelp") sujet.drapeaux |= SujetAide::kAideSurAide;
        else return Faute("unknown topic flag '" + mots[i] + "'");
      }
      ouvert = true;
      return true;
    }
    if (!ouvert) return Faute("'" + mot + "' before the first @topic");
    if (mot == "@title") {
      if (reste.empty()) return Faute("empty title");
      if (reste.size() > 255) return Faute("title longer than 255 bytes");
      return EnCodePage(reste, sujet.titre);
    }
    if (mot == "@keywords") {
      // Pieces that are empty after trimming are skipped, so "sound; ;video" gives two keywords. A
      // second `@keywords` line adds to the first, and the limit below applies to the topic's
      // total.
      for (size_t p = 0; p <= reste.size();) {
        size_t f = reste.find(';', p);
        if (f == std::string::npos) f = reste.size();
        const std::string k = Nettoyer(reste.substr(p, f - p));
        if (!k.empty()) {
          std::string c;
          if (!EnCodePage(k, c)) return false;
          sujet.motsCles.push_back(c);
        }
        p = f + 1;
      }
      if (sujet.motsCles.size() > CFichierAide::kMaxMotsCles) return Faute("too many keywords");
      return true;
    }
    return Faute("unknown directive '" + mot + "'");
  }
  bool Ligne(const std::string& brute) {
    const std::string l = Nettoyer(brute);
    // Only a single '#' in the very first column makes a comment; an indented one is body text,
    // and "##" goes on to the heading test.
    if (!brute.empty() && brute[0] == '#' && (brute.size() < 2 || brute[1] != '#')) return true;
    if (!l.empty() && l[0] == '@') return Directive(l);
    if (!ouvert) {
      if (l.empty()) return true;
      return Faute("text before the first @topic");
    }
    std::string verifie;
    if (!EnCodePage(l, verifie)) return false;
    if (l.empty()) {
      FinParagraphe();
    } else if (l.rfind("## ", 0) == 0) {
      FinParagraphe();
      // A heading after a list gets the space a paragraph leaves after itself.
      if (!corps.empty() && !corps.ends_with(kEspace)) corps += kEspace;
      corps += "\\pard\\plain\\b\\fs28\\cf1 " + EnRtf(Nettoyer(l.substr(3))) + "\\par\n" + kEspace;
    } else if (l.rfind("- ", 0) == 0) {
      FinParagraphe();
      paragraphe = EnRtf(Nettoyer(l.substr(2)));
      puce = true;
    } else {
      // Successive lines join into one paragraph, and this also continues a list item: "- Press"
      // followed by "Enter" gives the single item "Press Enter". A blank line, a heading, another
      // item or the end of the topic closes it.
      if (!paragraphe.empty()) paragraphe += ' ';
      paragraphe += EnRtf(l);
    }
    return true;
  }
};

}  // namespace

bool CompilerSourcesAide(const std::vector<std::pair<std::string, std::string>>& sources, unsigned codePage,
                         CFichierAide& sortie, std::string* erreur) {
  sortie = CFichierAide();
  sortie.SetCodePage(codePage);
  for (const auto& [nom, texte] : sources) {
    // A fresh state for each source, so a topic cannot continue into the next one, while topic
    // numbers must be unique across all sources because they share `sortie`.
    Compilation c(codePage, sortie, erreur, nom);
    size_t p = 0;
    // The `<=` gives the last line its turn even when it is empty. For "a\nb", `p` goes 0, 2, 4
    // and stops past the size of 3.
    while (p <= texte.size()) {
      size_t f = texte.find('\n', p);
      if (f == std::string::npos) f = texte.size();
      ++c.ligne;
      if (!c.Ligne(texte.substr(p, f - p))) return false;
      p = f + 1;
    }
    if (!c.FinSujet()) return false;
  }
  if (sortie.IsVide()) return Echec(erreur, "no topic in the sources");
  // Each body must read back as the viewer will read it.
  std::string raison;
  CFichierAide relu;
  // This also applies the reader's limits on topic count and text length, which the compiler does
  // not check itself.
  if (!relu.Lire(sortie.Ecrire(), &raison)) return Echec(erreur, raison);
  return true;
}
