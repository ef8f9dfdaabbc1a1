// The learner list: codes made from names, lookups, additions shared between program instances,
// and list files that are damaged, busy or edited to lead outside the list folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tuple>

#include "coursedata/base/MessageSink.h"
#include "platform/base/FileException.h"
#include "tests/tracking/file/SuiviTemp.h"
#include "tests/support/Umask.h"
#include "platform/base/Path.h"
#include "tracking/names/ListeEleves.h"

namespace {

using suivitest::Dossier;
using Codes = std::map<std::string, std::string>;
namespace fs = std::filesystem;

struct Messages : MessageSink {
  std::vector<std::pair<unsigned, std::string>> vus;
  Messages() { SetMessageSink(this); }
  ~Messages() override { SetMessageSink(nullptr); }
  int Afficher(unsigned id, unsigned, const std::optional<std::string>& c) override {
    vus.emplace_back(id, c.value_or(""));
    return msgbox::IDOK;
  }
};

TEST(Eleves, CodesMadeFromNames) {
  struct Cas {
    std::string nom, code;
  } cas[] = {
      {"abc-def ghi", "ABC_DE00"}, {"\xE9t\xE9", "T00"},         {"Jo", "JO00"},
      {"a  b", "A__B00"},          {"\xC9milie", "MILIE00"},     {"1234567", "______00"},
      {"O'Brien-Smith", "O_BRIE00"}, {"\xE9\xE8", "00"},
  };
  for (const auto& c : cas) EXPECT_EQ(Eleves::CodeDeNom(c.nom), c.code) << c.nom;
}

TEST(Eleves, OnlyPlainFolderNamesAreCodes) {
  for (const char* bon : {"ABC_DE00", "T00", "00", "abc01", "______00"}) EXPECT_TRUE(Eleves::CodeValable(bon)) << bon;
  for (const char* mauvais : {"", ".", "..", "..\\..\\etc", "../x", "A\\B", "A/B", "C:", "C:\\x", "AB 00", "\xC9T00",
                              "A*", "0123456789012345678901234567890123"})
    EXPECT_FALSE(Eleves::CodeValable(mauvais)) << mauvais;
}

TEST(Eleves, NamesThatFitALineOfTheList) {
  for (const char* bon : {"Anne", "abc-def ghi", "\xE9t\xE9", "O'Brien", "a]b", "x;y"})
    EXPECT_TRUE(Eleves::NomValable(bon)) << bon;
  for (const char* mauvais : {"", "a=b", " Anne", "Anne ", "[Eleve]", ";x", "a\tb", "a\rb", "a\nb"})
    EXPECT_FALSE(Eleves::NomValable(mauvais)) << mauvais;
}

TEST(Eleves, SerieFormAndItsDamage) {
  const Codes codes = {{"ANNE00", "Anne"}, {"BOB00", "Bob"}};
  const std::string s = Eleves::EcrireSerie(codes);
  EXPECT_EQ(s, std::string("\x02\x00\x06" "ANNE00\x04" "Anne\x05" "BOB00\x03" "Bob", 24));
  EXPECT_EQ(Eleves::LireSerie(s, "SUIVI.SER"), codes);
  EXPECT_TRUE(Eleves::LireSerie(Eleves::EcrireSerie({}), "x").empty());
  for (const std::string& abime : {s.substr(0, 20), std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6), std::string("\x01", 1),
                                   std::string()}) {
    try {
      Eleves::LireSerie(abime, "/l/SUIVI.SER");
      ADD_FAILURE() << "read a damaged map";
    } catch (const base::FileException& e) {
      EXPECT_EQ(e.m_strFileName, "/l/SUIVI.SER");
    }
  }
  EXPECT_EQ(Eleves::TexteListe(codes), "[Eleve]\r\nAnne=ANNE00\r\nBob=BOB00\r\n");
}

struct Liste : ::testing::Test {
  Dossier d{"vls-eleves"};
  Messages messages;
  Eleves::ListeEleves liste{d.racine.string()};
  std::string Texte() { return suivitest::Lire(d / "LISTE.TXT"); }
  Codes Serie() { return Eleves::LireSerie(suivitest::Lire(d / "SUIVI.SER"), "SUIVI.SER"); }
};

TEST_F(Liste, FolderGetsItsSeparator) {
  EXPECT_EQ(liste.GetDossier(), d.racine.string() + "\\");
  EXPECT_EQ(Eleves::ListeEleves(d.Chemin()).GetDossier(), d.Chemin());
  EXPECT_EQ(liste.DossierEleve("ANNE00\\"), d.racine.string() + "\\ANNE00\\");
}

TEST_F(Liste, AddingThenFinding) {
  EXPECT_EQ(liste.ChercherEleve("abc-def ghi"), "");  // no list yet
  EXPECT_EQ(liste.AjouterEleve("abc-def ghi"), "ABC_DE00\\");
  EXPECT_EQ(Texte(), "[Eleve]\r\nabc-def ghi=ABC_DE00\r\n");
  EXPECT_EQ(Serie(), (Codes{{"ABC_DE00", "abc-def ghi"}}));
  // Same stem: the next two digits.
  EXPECT_EQ(liste.AjouterEleve("ABC.DEF"), "ABC_DE01\\");
  EXPECT_EQ(liste.ChercherEleve("abc-def ghi"), "ABC_DE00\\");
  EXPECT_EQ(liste.ChercherEleve("ABC-DEF GHI"), "ABC_DE00\\");  // letter case ignored
  EXPECT_EQ(liste.ChercherEleve("abc.def"), "ABC_DE01\\");
  EXPECT_EQ(liste.ChercherEleve("abc"), "");
  EXPECT_TRUE(messages.vus.empty());
  EXPECT_EQ(suivitest::Contenu(d.racine), (std::vector<std::string>{"LISTE.TXT", "SUIVI.SER"}));
}

// A class's list in a folder its group shares: under the usual umask of such a group (002) the
// next account of the class may write it too.
TEST(ListeDeClasse, TheListsFilesTakeTheUmasksMode) {
  for (mode_t mask : {mode_t(002), mode_t(077)}) {
    SCOPED_TRACE(mask);
    testsupport::Umask umask(mask);
    Dossier d{"vls-eleves"};
    Messages messages;
    Eleves::ListeEleves liste{d.racine.string()};
    ASSERT_EQ(liste.AjouterEleve("Ada"), "ADA00\\");
    for (const char* f : {"LISTE.TXT", "SUIVI.SER"})
      EXPECT_EQ(testsupport::ModeOf(d / f), 0666 & ~unsigned(mask)) << f;
    EXPECT_TRUE(messages.vus.empty());
  }
}

TEST_F(Liste, StoredCodesAreLookedUpNotMadeAgain) {
  // A list written elsewhere, with codes of another form, and one with its trailing backslash.
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"Q7", "Anne"}, {"ZED00\\", "Zed"}}));
  EXPECT_EQ(liste.ChercherEleve("anne"), "Q7\\");
  EXPECT_EQ(liste.ChercherEleve("Zed"), "ZED00\\");
}

TEST_F(Liste, EntriesLeadingOutsideTheFolderAreNotLearners) {
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"..\\..\\etc", "Eve"}, {"/tmp", "Bob"}, {"C:\\x", "Al"},
                                                          {"..", "Dot"}, {"", "Nul"}, {"A B", "Sp"}}));
  for (const char* nom : {"Eve", "Bob", "Al", "Dot", "Nul", "Sp"}) EXPECT_EQ(liste.ChercherEleve(nom), "") << nom;
  // Adding Eve gives her a code of her own; the bad entries do not come back.
  EXPECT_EQ(liste.AjouterEleve("Eve"), "EVE00\\");
  EXPECT_EQ(liste.ChercherEleve("Eve"), "EVE00\\");
  EXPECT_EQ(Serie(), (Codes{{"EVE00", "Eve"}}));
}

TEST_F(Liste, UnfitNamesAreRefusedWithoutTouchingAnything) {
  for (const char* nom : {"a=b", "", " x", "[Eleve]"}) {
    EXPECT_EQ(liste.AjouterEleve(nom), "") << nom;
    EXPECT_EQ(liste.ChercherEleve(nom), "") << nom;
  }
  EXPECT_TRUE(suivitest::Contenu(d.racine).empty());
}

TEST_F(Liste, LearnersOnlyTheTextListKnowsStayListed) {
  // No SUIVI.SER: the text list's learners must not vanish, nor lend their codes.
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"ANNE00", "Anne"}, {"ANNE01", "Anneke"}}));
  EXPECT_EQ(liste.AjouterEleve("Anne-Marie"), "ANNE_M00\\");
  EXPECT_EQ(liste.AjouterEleve("Anne"), "ANNE00\\");       // listed already: the learner's own code
  EXPECT_EQ(liste.AjouterEleve("Anne\xE8"), "ANNE02\\");  // another learner of the same stem
  EXPECT_EQ(liste.ChercherEleve("Anneke"), "ANNE01\\");
  EXPECT_EQ(Serie().size(), 4u);
}

TEST_F(Liste, FolderOfALearnerNoLongerListedIsNotHandedOn) {
  fs::create_directories(d.racine / "BOB00");
  EXPECT_EQ(liste.AjouterEleve("Bob"), "BOB01\\");
}

TEST_F(Liste, AllCodesOfAStemTaken) {
  Codes pleins;
  for (int k = 0; k <= 98; ++k) pleins["BOB" + std::string(1, char('0' + k / 10)) + char('0' + k % 10)] = "Bob" + std::to_string(k);
  suivitest::Ecrire(d / "SUIVI.SER", Eleves::EcrireSerie(pleins));
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe(pleins));
  const std::string avant = Texte();
  EXPECT_EQ(liste.AjouterEleve("Bob"), "");
  EXPECT_EQ(Texte(), avant);
  EXPECT_EQ(Serie(), pleins);
  // Said, not a silent cancel.
  EXPECT_EQ(messages.vus, (std::vector<std::pair<unsigned, std::string>>{{4804, "Bob"}}));
}

TEST_F(Liste, NamesCompareWithoutCaseByTheCodePagesCapitals) {
  for (const auto& [a, b, meme] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"\xE9lodie", "\xC9LODIE", true}, {"Zo\xEB", "ZO\xCB", true}, {"\xE9lodie", "elodie", false},
           {"anne", "ANNE", true}, {"ann", "anne", false}, {"\xFF", "\x9F", true},
           // s and z with caron, and the two signs that are no letters
           {"\x9A\xE1rka \x9E\xE1k", "\x8A\xC1RKA \x8E\xC1K", true}, {"Ana\xD7" "Bo", "Ana\xF7" "Bo", false}}) {
    EXPECT_EQ(Eleves::MemeNom(a, b), meme) << a << " " << b;
  }
  // A list of Windows-1251 names: "ёлка" is "ЁЛКА", which the Latin letters would not say.
  EXPECT_TRUE(Eleves::MemeNom("\xB8\xEB\xEA\xE0", "\xA8\xCB\xCA\xC0", 1251));
  EXPECT_FALSE(Eleves::MemeNom("\xB8\xEB\xEA\xE0", "\xA8\xCB\xCA\xC0"));
  const std::string code = liste.AjouterEleve("\xE9lodie");
  EXPECT_EQ(code, "LODIE00\\");
  EXPECT_EQ(liste.ChercherEleve("\xC9LODIE"), code);
  // Adding the same name in other letters gives the one learner its one code.
  EXPECT_EQ(liste.AjouterEleve("\xC9lodie"), code);
  EXPECT_EQ(Serie().size(), 1u);
  Eleves::ListeEleves cyrillique(d.Chemin(), 1251);
  const std::string yolka = cyrillique.AjouterEleve("\xB8\xEB\xEA\xE0");
  EXPECT_EQ(cyrillique.ChercherEleve("\xA8\xCB\xCA\xC0"), yolka);
  EXPECT_EQ(cyrillique.AjouterEleve("\xA8\xCB\xCA\xC0"), yolka);
  EXPECT_EQ(Serie().size(), 2u);
}

TEST_F(Liste, NameAddedByAnotherProgramMeanwhileIsFoundUnderTheLock) {
  // This program looked the name up and found nothing; another one added it before this one got
  // the lock. The second addition must give the learner's code, not a second code.
  EXPECT_EQ(liste.ChercherEleve("Carl"), "");
  Eleves::ListeEleves autre(d.racine.string());
  EXPECT_EQ(autre.AjouterEleve("Carl"), "CARL00\\");
  EXPECT_EQ(liste.AjouterEleve("carl"), "CARL00\\");
  EXPECT_EQ(Serie(), (Codes{{"CARL00", "Carl"}}));
  // Also when only the text list knows the learner.
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"CARL00", "Carl"}, {"Q1", "Dora"}}));
  EXPECT_EQ(liste.AjouterEleve("DORA"), "Q1\\");
}

TEST_F(Liste, UnreadableListIsTriedAgainThenReportedNeverReadAsEmpty) {
  liste.AjouterEleve("Anne");
  const std::string texte = Texte(), serie = suivitest::Lire(d / "SUIVI.SER");
  // As an ordinary user, so that a file without read rights really cannot be read.
  const int code = suivitest::DansUnEnfant(d.racine, [&] {
    int pauses = 0;
    std::vector<unsigned> vus;
    Messages m;
    Eleves::ListeEleves l(d.racine.string());
    l.SetPause([&] { ++pauses; });
    if (::chmod((d / "LISTE.TXT").c_str(), 0) != 0) return 10;
    std::string c;
    if (l.Chercher("Anne", c) != Eleves::ListeEleves::Recherche::illisible) return 1;
    if (pauses != 99) return 2;
    if (m.vus.size() != 1 || m.vus[0].first != 4803) return 3;
    // Adding cannot hold the list either: reported, nothing written.
    if (!l.AjouterEleve("Bob").empty()) return 4;
    if (m.vus.size() != 2 || m.vus[1].first != 4803) return 5;
    return 0;
  });
  EXPECT_EQ(code, 0);
  ::chmod((d / "LISTE.TXT").c_str(), 0644);
  EXPECT_EQ(Texte(), texte);
  EXPECT_EQ(suivitest::Lire(d / "SUIVI.SER"), serie);
}

TEST_F(Liste, ADamagedTextListIsWrittenAgainFromTheMap) {
  // Zeros, or cut short: the learner is not found, is added again, keeps the code the map holds,
  // and the text list knows every learner again.
  for (const std::string& abime : {std::string(40, '\0'), std::string("[Eleve]\r\nAn")}) {
    liste.AjouterEleve("Anne");
    liste.AjouterEleve("Bob");
    suivitest::Ecrire(d / "LISTE.TXT", abime);
    EXPECT_EQ(liste.ChercherEleve("Anne"), "");
    EXPECT_EQ(liste.AjouterEleve("Anne"), "ANNE00\\");
    EXPECT_EQ(liste.ChercherEleve("Anne"), "ANNE00\\");
    EXPECT_EQ(liste.ChercherEleve("Bob"), "BOB00\\");
    EXPECT_EQ(Serie(), (Codes{{"ANNE00", "Anne"}, {"BOB00", "Bob"}}));
  }
  EXPECT_TRUE(messages.vus.empty());
}

TEST_F(Liste, DamagedSerieIsReportedAndNeverWrittenOver) {
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"ANNE00", "Anne"}}));
  const std::string abime = Eleves::EcrireSerie({{"ANNE00", "Anne"}}).substr(0, 6);
  suivitest::Ecrire(d / "SUIVI.SER", abime);
  EXPECT_EQ(liste.AjouterEleve("Bob"), "");
  ASSERT_EQ(messages.vus.size(), 1u);
  EXPECT_EQ(messages.vus[0], (std::pair<unsigned, std::string>{4803, base::NormalizeSeparators(liste.GetDossier() + "SUIVI.SER")}));
  EXPECT_EQ(suivitest::Lire(d / "SUIVI.SER"), abime);
  EXPECT_EQ(liste.ChercherEleve("Anne"), "ANNE00\\");
}

TEST_F(Liste, BusyListIsTriedAHundredTimes) {
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"ANNE00", "Anne"}}));
  // Another instance is adding a learner: it holds the list.
  const int fd = ::open((d / "LISTE.TXT").c_str(), O_RDWR);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  struct Cas {
    const char* quoi;
    int liberer;  // the pause after which the other instance lets go; 0 never
    std::string code;
    int pauses;
  } cas[] = {{"never let go", 0, "", 99}, {"lets go after three pauses", 3, "BOB00\\", 3}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    int pauses = 0;
    int tenu = fd;
    liste.SetPause([&] {
      if (++pauses == c.liberer) {
        ::close(tenu);
        tenu = -1;
      }
    });
    messages.vus.clear();
    EXPECT_EQ(liste.AjouterEleve("Bob"), c.code);
    EXPECT_EQ(pauses, c.pauses);
    if (c.code.empty()) {
      ASSERT_EQ(messages.vus.size(), 1u);
      EXPECT_EQ(messages.vus[0], (std::pair<unsigned, std::string>{4803, base::NormalizeSeparators(liste.GetDossier() + "LISTE.TXT")}));
    } else {
      EXPECT_TRUE(messages.vus.empty());
    }
  }
}

TEST_F(Liste, ListReplacedWhileWaitingIsTakenAgain) {
  // The other instance renamed a new list over the one this one was waiting on.
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"ANNE00", "Anne"}}));
  const int fd = ::open((d / "LISTE.TXT").c_str(), O_RDWR);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  int pauses = 0;
  liste.SetPause([&] {
    if (++pauses == 2) {
      Eleves::ListeEleves autre(d.racine.string());
      autre.SetPause([] {});
      EXPECT_EQ(autre.AjouterEleve("Carl"), "");  // busy for it too: it cannot slip in
      const std::string neuf = d / "neuf";
      suivitest::Ecrire(neuf, Eleves::TexteListe({{"ANNE00", "Anne"}, {"CARL00", "Carl"}}));
      suivitest::Ecrire(d / "SUIVI.SER", Eleves::EcrireSerie({{"ANNE00", "Anne"}, {"CARL00", "Carl"}}));
      fs::rename(neuf, d / "LISTE.TXT");
      ::close(fd);
    }
  });
  messages.vus.clear();
  EXPECT_EQ(liste.AjouterEleve("Carla"), "CARLA00\\");
  EXPECT_EQ(Serie().size(), 3u);
  EXPECT_EQ(liste.ChercherEleve("Carl"), "CARL00\\");
}

TEST_F(Liste, WriteFailureLeavesBothListsAsTheyWere) {
  suivitest::Ecrire(d / "LISTE.TXT", Eleves::TexteListe({{"ANNE00", "Anne"}}));
  suivitest::Ecrire(d / "SUIVI.SER", Eleves::EcrireSerie({{"ANNE00", "Anne"}}));
  const std::string texte = Texte(), serie = suivitest::Lire(d / "SUIVI.SER");
  const std::string dossier = d.racine.string();
  const int code = suivitest::DansUnEnfant(d.racine, [&] {
    Messages vus;
    ::chmod(dossier.c_str(), 0555);
    Eleves::ListeEleves l(dossier);
    l.SetPause([] {});
    if (l.AjouterEleve("Bob") != "") return 1;
    if (vus.vus.size() != 1 || vus.vus[0].first != 4803 || vus.vus[0].second != "SUIVI.SER") return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Texte(), texte);
  EXPECT_EQ(suivitest::Lire(d / "SUIVI.SER"), serie);
  EXPECT_EQ(suivitest::Contenu(d.racine), (std::vector<std::string>{"LISTE.TXT", "SUIVI.SER"}));
}

}  // namespace
