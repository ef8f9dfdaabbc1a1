// The help file: compiled from readable sources, written and read back, damaged files refused as
// a whole, the keyword order and search, and the program's own English help as mkhelp builds it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "shell/help/FichierAide.h"
#include "shell/help/VueHelp.h"
#include "tests/support/Dossiers.h"
#include "tests/support/TempDir.h"

namespace {

std::string Bin() { return testsupport::DossierBin() + "/"; }

// Topic 7 comes before 3 so that file order differs from number order, "start" belongs to both so
// that ties can be tested, and "Écoute" is UTF-8 that must be converted. Topic 3 has no contents
// flag, and its body runs straight into the next @topic without a blank line.
const char* kSources = R"(# two topics and a popup
@topic 7 contents
@title First steps
@keywords start; Écoute; begin
Hello *world* {braces} and \ back.

## A heading
- one
- two

@topic 3 popup
@title A note
@keywords start
Short.
@topic 12 contents helponhelp
@title Using help
@keywords help
Read me.
)";

// Uses EXPECT because gtest's ASSERT macros only work in functions returning void: on a fault the
// test is marked failed but still gets `f` back. The source is named "a.txt" and the target code
// page is 1252.
CFichierAide Compiler(const std::string& texte) {
  CFichierAide f;
  std::string erreur;
  EXPECT_TRUE(CompilerSourcesAide({{"a.txt", texte}}, 1252, f, &erreur)) << erreur;
  return f;
}

TEST(FichierAide, SourcesBecomeTopicsWithTheirFlagsKeywordsAndRichText) {
  const CFichierAide f = Compiler(kSources);
  ASSERT_EQ(f.GetSujets().size(), 3u);
  const SujetAide* s = f.Trouver(7);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->titre, "First steps");
  // Equality, not a bit test: the contents flag must be set and no other with it.
  EXPECT_EQ(s->drapeaux, uint32_t(SujetAide::kSommaire));
  // The two UTF-8 bytes of É become the single byte C9. The literal is split because the "c" of
  // "coute" is a hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(s->motsCles, (std::vector<std::string>{"start", "\xC9" "coute", "begin"})) << "keywords in the code page";
  // Asterisks turn into a bold group, while braces and the backslash, which are RTF syntax, must
  // come out escaped or they would break the group structure.
  EXPECT_NE(s->rtf.find("{\\b world}"), std::string::npos);
  EXPECT_NE(s->rtf.find("\\{braces\\}"), std::string::npos);
  EXPECT_NE(s->rtf.find("\\\\ back"), std::string::npos);
  EXPECT_TRUE(f.Trouver(3)->IsPopup());
  EXPECT_EQ(f.AideSurAide()->numero, 12u);
  // The popup stays out of the contents; topic 12 is listed because it carries the contents flag
  // besides helponhelp.
  ASSERT_EQ(f.Sommaire().size(), 2u);
  EXPECT_EQ(f.Sommaire()[0]->numero, 7u) << "contents in file order";
  EXPECT_EQ(f.Sommaire()[1]->numero, 12u);
  EXPECT_EQ(f.Trouver(99), nullptr);
}

TEST(FichierAide, KeywordsAreSortedAndFoundByTheirStartWithoutCaseOrAccents) {
  const CFichierAide f = Compiler(kSources);
  std::vector<std::pair<std::string, uint32_t>> tous;
  for (const MotCleAide& m : f.MotsCles()) tous.emplace_back(m.mot, m.sujet);
  // É sorts as a plain e, between "begin" and "help"; by byte value C9 would come last. Equal
  // words are ordered by topic number, so 3 precedes 7 although 7 is first in the source.
  EXPECT_EQ(tous, (std::vector<std::pair<std::string, uint32_t>>{
                      {"begin", 7}, {"\xC9" "coute", 7}, {"help", 12}, {"start", 3}, {"start", 7}}));
  struct Cas {
    const char* debut;
    std::vector<uint32_t> sujets;
  };
  // Case and accents are ignored on both sides: a typed lower-case é finds "Écoute". An empty
  // start matches all five entries in sorted order, and "starts" finds nothing because it is
  // longer than the keyword.
  for (const Cas& c : {Cas{"st", {3, 7}}, Cas{"ST", {3, 7}}, Cas{"ecou", {7}}, Cas{"\xE9" "c", {7}}, Cas{"x", {}},
                       Cas{"", {7, 7, 12, 3, 7}}, Cas{"starts", {}}}) {
    std::vector<uint32_t> trouves;
    for (const MotCleAide& m : f.ChercherMotsCles(c.debut)) trouves.push_back(m.sujet);
    EXPECT_EQ(trouves, c.sujets) << c.debut;
  }
}

TEST(FichierAide, FaultsOfTheSourcesNameTheFileAndLine) {
  struct Cas {
    const char* texte;
    const char* erreur;
  };
  const Cas cas[] = {
      {"hello\n", "a.txt:1: text before the first @topic"},
      {"@title x\n", "a.txt:1: '@title' before the first @topic"},
      {"@topic\n", "a.txt:1: a topic needs a number"},
      {"@topic 1x\n", "a.txt:1: a topic needs a number"},
      {"@topic 1234567890\n", "a.txt:1: a topic needs a number"},
      {"@topic 1 shiny\n", "a.txt:1: unknown topic flag 'shiny'"},
      {"@topic 1\n@title a\n@topic 1\n", "a.txt:3: topic number used twice"},
      {"@topic 1\nbody\n@topic 2\n@title b\n", "a.txt:3: topic 1 has no title"},
      {"@topic 1\n@title a\n@colour red\n", "a.txt:3: unknown directive '@colour'"},
      {"@topic 1\n@title \xE6\x97\xA5\n", "a.txt:2: text the code page 1252 cannot hold"},
      {"@topic 1\n@title a\nsee \xE6\x97\xA5\n", "a.txt:3: text the code page 1252 cannot hold"},
      {"# only a comment\n\n", "no topic in the sources"},
  };
  for (const Cas& c : cas) {
    CFichierAide f;
    std::string erreur;
    EXPECT_FALSE(CompilerSourcesAide({{"a.txt", c.texte}}, 1252, f, &erreur)) << c.texte;
    EXPECT_EQ(erreur, c.erreur) << c.texte;
  }
}

TEST(FichierAide, WrittenAndReadBackTheSame) {
  const CFichierAide f = Compiler(kSources);
  CFichierAide relu;
  std::string erreur;
  ASSERT_TRUE(relu.Lire(f.Ecrire(), &erreur)) << erreur;
  // Comparing the written bytes covers whatever the format stores, without listing the fields.
  EXPECT_EQ(relu.Ecrire(), f.Ecrire());
  EXPECT_EQ(relu.GetCodePage(), 1252u);
  ASSERT_EQ(relu.GetSujets().size(), 3u);
  EXPECT_EQ(relu.Trouver(7)->rtf, f.Trouver(7)->rtf);
}

// The bytes with their checksum made right again after an edit by hand.
std::string Recalculer(std::string octets);

TEST(FichierAide, DamagedFilesAreRefusedWholeWithTheirReason) {
  const std::string bon = Compiler(kSources).Ecrire();
  // Every cut is refused, and leaves nothing behind.
  for (size_t n = 0; n < bon.size(); ++n) {
    // Starts from a filled object, so that IsVide() proves the failed read emptied it; a new
    // object would pass anyway.
    CFichierAide f = Compiler(kSources);
    EXPECT_FALSE(f.Lire(bon.substr(0, n))) << n;
    EXPECT_TRUE(f.IsVide()) << n;
  }
  // Every single flipped bit is refused.
  for (size_t i = 0; i < bon.size(); i += 7) {
    // A fresh copy for each position, so that just one bit differs from the good file.
    std::string b = bon;
    b[i] = char(b[i] ^ 0x10);
    CFichierAide f;
    EXPECT_FALSE(f.Lire(b)) << i;
  }
  struct Cas {
    const char* quoi;
    std::string octets;
    const char* raison;
  };
  auto sujet = [](uint32_t numero, uint32_t drapeaux, const std::string& rtf, uint32_t nMots = 0) {
    SujetAide s;
    s.numero = numero;
    s.drapeaux = drapeaux;
    s.titre = "t";
    s.rtf = rtf;
    for (uint32_t i = 0; i < nMots; ++i) s.motsCles.push_back("k");
    return s;
  };
  // Goes round the source compiler to build contents it might not produce. Ecrire writes them with
  // a matching checksum, so the refusal has to come from the checks on the contents.
  auto fichier = [](std::vector<SujetAide> sujets) {
    CFichierAide f;
    for (SujetAide& s : sujets) f.Ajouter(std::move(s));
    return f.Ecrire();
  };
  const std::string rtf = "{\\rtf1 x}";
  // Two topics of one number can only be made by hand: Ajouter refuses the second.
  std::string deux = fichier({sujet(4, 0, rtf), sujet(5, 0, rtf)});
  // Numbers are stored low byte first, so 5 is 05 00 00 00. The explicit length of 4 keeps the
  // zero bytes, which would otherwise end the string. The replacement has the same length, so
  // nothing after it moves, but the checksum no longer matches until Recalculer renews it.
  const size_t p = deux.find(std::string("\x05\0\0\0", 4), 16);
  deux.replace(p, 4, std::string("\x04\0\0\0", 4));
  const Cas cas[] = {
      {"another kind of file", "GIF89a" + std::string(40, '\0'), "not a help file"},
      {"no topic", fichier({}), "bad topic count"},
      {"unknown flags", fichier({sujet(1, 8, rtf)}), "topic 1: unknown flags"},
      {"too many keywords", fichier({sujet(1, 0, rtf, 65)}), "topic 1: too many keywords"},
      {"a body that is not rich text", fichier({sujet(1, 0, "plain")}), "topic 1: "},
      {"unbalanced rich text", fichier({sujet(1, 0, "{\\rtf1 x")}), "topic 1: "},
      {"one number twice", Recalculer(deux), "topic 4 twice"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    CFichierAide f;
    std::string erreur;
    EXPECT_FALSE(f.Lire(c.octets, &erreur));
    // Only the start is compared, so a reason such as "topic 1: " leaves the detail after it free.
    EXPECT_EQ(erreur.substr(0, std::string(c.raison).size()), c.raison) << erreur;
    EXPECT_TRUE(f.IsVide());
  }
  testsupport::TempDir d;
  CFichierAide f;
  std::string erreur;
  EXPECT_FALSE(f.Charger((d / "absent.HLP"), &erreur));
  EXPECT_FALSE(erreur.empty());
}

// The last four bytes are the CRC-32 of all those before them, low byte first: 0x11223344 is
// stored as 44 33 22 11. Needs at least four bytes, or the size would wrap round and resize would
// throw.
std::string Recalculer(std::string octets) {
  octets.resize(octets.size() - 4);
  const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(octets.data()), uInt(octets.size())));
  for (int i = 0; i < 4; ++i) octets.push_back(char((crc >> (8 * i)) & 0xFF));
  return octets;
}

// The English help the build makes: every topic the help screen opens is there, popups where the
// screen asks for popups, the help on help and a contents page.
TEST(FichierAide, TheProgramsEnglishHelpHoldsEveryTopicTheHelpScreenOpens) {
  CFichierAide f;
  std::string erreur;
  ASSERT_TRUE(f.Charger(Bin() + "ANG.HLP", &erreur)) << erreur;
  EXPECT_EQ(f.GetCodePage(), 1252u);
  for (const CVueHelp::Bouton& b : CVueHelp::kBoutons) {
    // 1 and 8 are HELP_CONTEXT and HELP_CONTEXTPOPUP, the requests whose data is a topic number;
    // for other buttons there is no topic to look up.
    if (b.aide != 1 && b.aide != 8) continue;
    const SujetAide* s = f.Trouver(b.donnee);
    ASSERT_NE(s, nullptr) << b.commande;
    // Checked both ways: a topic opened in the viewer must not be marked as a popup either.
    EXPECT_EQ(s->IsPopup(), b.aide == 8) << b.commande;
    EXPECT_FALSE(s->titre.empty());
  }
  ASSERT_NE(f.AideSurAide(), nullptr);
  EXPECT_GE(f.Sommaire().size(), 8u);
  // The topics the program asks for beside the help screen: the default screen topic, the
  // statistics screen's, the message boxes' and the name dialog's.
  for (uint32_t n : {1u, 3794u, 269u, 197u, 205u, 117u, 10u, 11u}) EXPECT_NE(f.Trouver(n), nullptr) << n;
  const std::vector<MotCleAide> micro = f.ChercherMotsCles("micro");
  ASSERT_FALSE(micro.empty());
  EXPECT_EQ(micro[0].mot, "microphone");
}

TEST(FichierAide, TheToolRefusesBadSourcesAndWritesNothing) {
  testsupport::TempDir d;
  const std::string bon = (d / "bon.txt"), mauvais = (d / "mauvais.txt"), sortie = (d / "X.HLP");
  testsupport::Write(bon, kSources);
  testsupport::Write(mauvais, "@topic 1\n@title a\n@colour red\n");
  const std::string outil = Bin() + "mkhelp";
  // std::system returns a wait status with the exit code in its high byte, so 256 means exit code
  // 1. The good source comes first, to show that a fault in a later one still prevents any output.
  EXPECT_EQ(std::system((outil + " --lang ANG " + sortie + " " + bon + " " + mauvais + " 2>/dev/null").c_str()), 256);
  EXPECT_FALSE(base::FileExists(sortie));
  EXPECT_EQ(std::system((outil + " --lang QQQ " + sortie + " " + bon + " 2>/dev/null").c_str()), 256);
  EXPECT_FALSE(base::FileExists(sortie));
  // The same good source and output path now succeed, so the two refusals above came from the bad
  // source and the unknown language.
  ASSERT_EQ(std::system((outil + " --lang ANG " + sortie + " " + bon).c_str()), 0);
  CFichierAide f;
  std::string erreur;
  ASSERT_TRUE(f.Charger(sortie, &erreur)) << erreur;
  EXPECT_EQ(f.GetSujets().size(), 3u);
}

}  // namespace
