// zqdump cours.zq: prints everything a course file holds, in a stable text form. The lines that are
// not comments are a course description that mkcourse reads back into the same file; the comments
// add what the reader derives (numbering, positions, counts).
#include <cstdio>
#include <string>

#include "coursedata/course/CourseFormat.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/base/Bytes.h"
#include "tools/mkcourse/CourseDescription.h"

namespace {

// Prints a loaded course as description lines: Entete for the header, then Questions, which calls
// Locution for each locution. The code page is taken from the language once, at construction, so
// the course must be loaded before and must outlive this object.
class Dump {
 public:
  explicit Dump(CourseIndex& c) : c_(c), cp_(GetCodePageLangue(c.GetLangue())) {}

  void Ligne(const std::string& s) { std::printf("%s\n", s.c_str()); }
  void Ligne(const char* mot, const std::string& valeur) { Ligne(std::string(mot) + " " + valeur); }
  // Titles, questions, locutions and messages pass through here, escaped for the course's own code
  // page, before they go into a line.
  std::string T(const std::string& s) const { return mkcourse::EchapperTexte(s, cp_); }
  static std::string N(long v) { return std::to_string(v); }
  static std::string YN(bool b) { return b ? "yes" : "no"; }
  // The longest result, 0xFFFFFFFF, takes 10 characters and the terminator, so 16 bytes suffice.
  static std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
  }

  void Entete(const std::string& chemin, size_t taille) {
    Ligne("# course file " + chemin + ": " + N(long(taille)) + " bytes, checksum " + Hex(c_.GetChecksum()));
    Ligne("# identifier '" + c_.GetIdentifiant() + "'; " + N(c_.GetNbQuestionsEntete()) + " questions, " +
          N(c_.GetNbLocutionsTotal()) + " locutions, " + N(c_.GetNbMessages()) + " messages, " +
          N(long(c_.GetLocutionsDistinctes().size())) + " distinct locution texts, most answers " +
          N(c_.GetNbReponsesMax()));
    Ligne("version", N(c_.GetVersion()));
    int langue = c_.GetLangue();
    // The bounds keep the code lookup inside the language table; a number outside them is printed
    // as it stands.
    Ligne("language", langue >= 1 && langue < kNbLangues ? std::string(GetCodeLangue(langue)) : N(langue));
    Ligne("charset", N(c_.GetCharset()));
    Ligne("# texts in code page " + N(cp_));
    Ligne("level", N(c_.GetNiveau()));
    Ligne("number", N(c_.GetNumeroCours()));
    Ligne("short-title", T(c_.GetTitreCourt()));
    Ligne("long-title", T(c_.GetTitreLong()));
    Ligne("dates", N(c_.GetDate1()) + " " + N(c_.GetDate2()));
    Ligne("new", YN(c_.IsNouveau()));
    uint32_t a = c_.GetMediasA();
    uint32_t b = c_.GetMediasB();
    Ligne("reserved-flags", Hex(a & 0xFFFF));
    Ligne("style", N(c_.GetStyle()));
    Ligne("extension", CourseIndex::GetNomExtension(c_.GetExtension()));
    // Bits 18 to 20 as one number from 0 to 7: 0x140000 shifted right by 18 gives 5.
    Ligne("scan-flags", N((a >> 18) & 7));
    Ligne("scanned", YN(a & coursefmt::kAVerifie));
    Ligne("exercises", YN(a & coursefmt::kAExercices));
    Ligne("found", YN(b & coursefmt::kBTrouve));
    Ligne("help", YN(b & coursefmt::kBAide));
    Ligne("recognition", N(c_.GetTypeReco()));
    Ligne("word-timing", YN(c_.HasMinutage()));
    Reserve();
  }

  // Header bytes the format leaves unused; shown only when a file fills them.
  void Reserve() {
    const uint8_t* h = c_.GetEntete();
    std::string s;
    // Adds the non-zero bytes of the half-open range from debut to fin, offset in decimal and
    // value in hexadecimal: byte 5 holding 31 gives " 5=0x1F".
    auto voir = [&](size_t debut, size_t fin) {
      for (size_t i = debut; i < fin; ++i)
        if (h[i]) s += " " + N(long(i)) + "=" + Hex(h[i]);
    };
    voir(4, 8);
    voir(13, 14);
    voir(18, 19);
    voir(44, 60);
    voir(68, 69);
    // The two titles share one area, so the unused part starts after their combined length: titles
    // of 10 and 20 bytes put it at kOffTextes + 30.
    voir(coursefmt::kOffTextes + c_.GetTitreCourt().size() + c_.GetTitreLong().size(), coursefmt::kHeaderSize);
    if (base::GetU16(h + coursefmt::kOffHeaderSize) != coursefmt::kHeaderSize)
      s += " header-size=" + N(base::GetU16(h + coursefmt::kOffHeaderSize));
    // Bits 0 to 5 alone print nothing here; once a higher bit is set the whole value is shown, so
    // 0x3F is silent and 0x43 appears.
    if (c_.GetMediasB() >> 6) s += " flags-b=" + Hex(c_.GetMediasB());
    if (!s.empty()) Ligne("# reserved header bytes:" + s);
  }

  void Questions() {
    // Number of the last message a locution carried, updated by Locution; the loop for spare
    // messages starts just after it.
    int message = 0;
    for (int q = 1; q <= c_.GetNbQuestionsEntete(); ++q) {
      Ligne("");
      Ligne("question", T(c_.GetTexteQuestion(q)));
      Ligne("  # question " + N(q) + ": " + N(c_.GetNbLocutions(q)) + " locutions from " +
            N(c_.GetIndexLocutionQuestion(q, 1)) + ", " + N(c_.GetNbReponses(q)) + " answers, reached from question " +
            N(c_.GetQuestionPrecedente(q)));
      Ligne("  attributes " + N(c_.GetAttribut1Question(q)) + " " + N(c_.GetAttributQuestion(q)));
      std::string medias;
      if (c_.HasVideo(q)) medias += " video";
      if (c_.GetDrapeauQuestion(q)) medias += " flag";
      if (c_.HasImage(q, 0)) medias += " picture-320";
      if (c_.HasImage(q, 1)) medias += " picture";
      if (c_.HasImage(q, 2)) medias += " picture-512";
      if (!medias.empty()) Ligne("  media" + medias);
      int n = 1;
      bool ouvert = false;
      for (int i = 1; i <= c_.GetNbLocutions(q); ++i) {
        int l = c_.GetIndexLocutionQuestion(q, i);
        if (!ouvert) {
          // The mark sits on the last locution of a group, but its line must come before the
          // group, hence the look ahead. With marks 0, 0, 3, 1 the first search stops at locution
          // 3 and prints "answer 3"; the next one stops at once on locution 4. Without a mark, fin
          // ends on the question's last locution.
          int fin = i;
          while (fin < c_.GetNbLocutions(q) && c_.GetMarqueFinLocutionQuestion(q, fin) == 0) ++fin;
          int marque = c_.GetMarqueFinLocutionQuestion(q, fin);
          if (marque) {
            Ligne("  answer " + N(marque));
            Ligne("    # answer " + N(n) + ": " + N(c_.GetNbLocutionsReponse(q, n)) + " locutions, next question " +
                  N(c_.GetQuestionSuivante(q, n)) + (c_.ExisteMessage(q, n) ? ", message '" + T(c_.GetTexteMessage(q, n)) + "'" : ""));
          } else {
            Ligne("  group");
            Ligne("    # a last group without a mark: no answer");
          }
          ouvert = true;
        }
        Locution(l, &message);
        // A mark closes the group, so the next locution searches again and n moves to the next
        // answer; an unmarked last group leaves n alone.
        if (c_.GetMarqueFin(l)) {
          ouvert = false;
          ++n;
        }
      }
    }
    // Messages that no locution carries come after the carried ones.
    for (int m = message + 1; m <= c_.GetNbMessages(); ++m) {
      // With 5 messages of which the last carried is 3, this prints 4 and 5; when none is carried
      // it prints them all.
      Ligne("");
      Ligne("spare-message", T(c_.GetTexteMessageIndex(m)));
      Ligne("  # message " + N(m) + ", carried by no locution");
      Ligne("  message-attribute " + N(c_.GetAttributMessage(m)));
    }
  }

  // Takes the locution's index in the whole course, not its place in the question; the position is
  // looked up again for the comment line. *message changes only when the locution carries a
  // message.
  void Locution(int l, int* message) {
    Ligne("    locution", T(c_.GetTexteLocution(l)));
    int q = 0, n = 0, k = 0;
    c_.GetPositionLocution(l, &q, &n, &k);
    Ligne("      # locution " + N(l) + ": question " + N(q) + ", group " + N(n) + ", locution " + N(k) + ", " +
          N(c_.DecouperMots(l)) + " words");
    Ligne("      attribute " + N(c_.GetAttributLocution(l)));
    Ligne("      value " + N(c_.GetValeurLocution(l)));
    // Number 0 means no message, so both message lines are left out and the caller's last number
    // stays.
    if (int m = c_.GetNumeroMessage(l)) {
      *message = m;
      Ligne("      message", T(c_.GetTexteMessageIndex(m)));
      Ligne("        # message " + N(m));
      Ligne("      message-attribute " + N(c_.GetAttributMessage(m)));
    }
    if (c_.HasMinutage() && c_.GetNbMotsMinutes(l) > 0) {
      std::string t = "      timing";
      // Words count from 0 here, unlike questions, answers and locutions, which count from 1. Each
      // word adds one pair such as " 120/35".
      for (int w = 0; w < c_.GetNbMotsMinutes(l); ++w) {
        uint16_t d = 0;
        uint8_t len = 0;
        c_.GetMinutageMot(l, w, &d, &len);
        t += " " + N(d) + "/" + N(len);
      }
      Ligne(t);
    }
  }

 private:
  CourseIndex& c_;
  unsigned cp_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zqdump cours.zq\n");
    return 2;
  }
  CourseIndex c;
  c.SetChemin(argv[1]);
  size_t taille = c.Charger();
  // A size of 0 stands for a failed load, and nothing is dumped. The exit code is then 1, against
  // 2 for wrong arguments.
  if (taille == 0) {
    std::fprintf(stderr, "zqdump: %s is not a readable course file\n", argv[1]);
    return 1;
  }
  Dump d(c);
  d.Entete(argv[1], taille);
  d.Questions();
  return 0;
}
