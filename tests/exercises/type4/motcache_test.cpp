#include "exercises/type4/MotCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Coup = CMotCache::Coup;

int Cle(const CMotCache& m, char c) {
  const int i = m.ToucheDe(c);
  EXPECT_GE(i, 0) << c;
  return i;
}

TEST(MotCache, MaskBuiltFromTheWordShowsPunctuation) {
  struct Cas {
    std::string mot, masque;
  } cas[] = {
      {"cash", "____"},
      {"l'eau-vive", "_'___-____"},
      {"oui, non!", "___, ___!"},
      {"\xBFqu\xE9?", "\xBF___?"},
      {"a.b:c;d", "_._:_;_"},
  };
  for (const Cas& c : cas) {
    CMotCache m;
    m.Charger(c.mot, "", "");
    EXPECT_EQ(m.GetMasque(), c.masque) << c.mot;
  }
}

TEST(MotCache, GivenMaskIsPaddedOrCutToTheWord) {
  struct Cas {
    std::string masque, attendu;
    int restantes;
  } cas[] = {
      {"c__h", "c__h", 2},
      {"c", "c___", 3},            // too short: the rest stays hidden
      {"ca__h__xyz", "ca__", 2},   // too long: cut
      {"xash", "_ash", 1},         // a shown letter must be the word's own
  };
  for (const Cas& c : cas) {
    CMotCache m;
    m.Charger("cash", c.masque, "");
    EXPECT_EQ(m.GetMasque(), c.attendu) << c.masque;
    EXPECT_EQ(m.Restantes(), c.restantes) << c.masque;
  }
  // Letters already shown count as found: the last one finds the word.
  CMotCache m;
  m.Charger("cash", "cas_", "");
  EXPECT_EQ(m.Jouer(Cle(m, 'h')), Coup::Trouve);
}

TEST(MotCache, EveryOccurrenceRevealedAtOnce) {
  CMotCache m;
  m.Charger("Banana", "", "");
  EXPECT_EQ(m.Jouer(Cle(m, 'a')), Coup::Juste);
  EXPECT_EQ(m.GetMasque(), "_a_a_a");
  EXPECT_EQ(m.Jouer(Cle(m, 'B')), Coup::Juste);  // either case; the word's own case shows
  EXPECT_EQ(m.GetMasque(), "Ba_a_a");
  EXPECT_EQ(m.Jouer(Cle(m, 'n')), Coup::Trouve);
  EXPECT_EQ(m.GetErreurs(), 0);
}

TEST(MotCache, GuessedWithTwoWrongLetters) {
  CMotCache m;
  m.Charger("cash", "", "");
  const struct {
    char c;
    Coup coup;
    int erreurs;
  } coups[] = {{'x', Coup::Faux, 1}, {'c', Coup::Juste, 1}, {'z', Coup::Faux, 2},
               {'A', Coup::Juste, 2}, {'s', Coup::Juste, 2}, {'h', Coup::Trouve, 2}};
  for (const auto& k : coups) {
    EXPECT_EQ(m.Jouer(Cle(m, k.c)), k.coup) << k.c;
    EXPECT_EQ(m.GetErreurs(), k.erreurs) << k.c;
  }
  EXPECT_TRUE(m.Trouve());
  // Once found no key plays any more.
  EXPECT_EQ(m.Jouer(Cle(m, 'q')), Coup::Refuse);
}

TEST(MotCache, SeventhWrongLetterFails) {
  CMotCache m;
  m.Charger("cash", "", "");
  const std::string faux = "bdefgij";
  for (size_t k = 0; k < faux.size(); ++k)
    EXPECT_EQ(m.Jouer(Cle(m, faux[k])), k + 1 < faux.size() ? Coup::Faux : Coup::Echoue);
  EXPECT_EQ(m.GetErreurs(), CMotCache::kEchecs);
  EXPECT_EQ(m.Jouer(Cle(m, 'c')), Coup::Refuse);
  EXPECT_EQ(m.GetMasque(), "____");
}

TEST(MotCache, UsedAndOutOfRangeKeysAreRefused) {
  CMotCache m;
  m.Charger("cash", "", "");
  const int c = Cle(m, 'c');
  EXPECT_EQ(m.Jouer(c), Coup::Juste);
  EXPECT_FALSE(m.Disponible(c));
  EXPECT_EQ(m.Jouer(c), Coup::Refuse);  // counts neither as right nor as wrong
  for (int i : {-1, m.NbTouches(), 1000}) {
    EXPECT_EQ(m.Jouer(i), Coup::Refuse) << i;
    EXPECT_EQ(m.Touche(i), '\0') << i;
  }
  EXPECT_EQ(m.ToucheDe('1'), -1);
  EXPECT_EQ(m.ToucheDe('\0'), -1);
  EXPECT_EQ(m.GetErreurs(), 0);
}

TEST(MotCache, ExtraLettersMatchEitherCaseByWindows1252) {
  CMotCache m;
  m.Charger("\xC9t\xE9", "", "\xE9");  // "Été" with the extra key é
  EXPECT_EQ(m.NbTouches(), 27);
  EXPECT_EQ(m.Touche(26), '\xC9');  // the key shows the capital
  EXPECT_EQ(m.Lettre(26), '\xE9');  // events carry the small letter
  EXPECT_EQ(m.ToucheDe('\xC9'), 26);
  EXPECT_EQ(m.Jouer(26), Coup::Juste);
  EXPECT_EQ(m.GetMasque(), "\xC9_\xE9");
  EXPECT_EQ(m.Jouer(Cle(m, 't')), Coup::Trouve);
}

TEST(MotCache, DoubleByteCharactersStayWhole) {
  // Shift-JIS: 0x82 0x60 is one character whose trail byte is 'a'... of another row: 0x82 0x61.
  const std::string mot = std::string("a\x82\x61") + "b";
  CMotCache m;
  m.Charger(mot, "", "", 932);
  EXPECT_EQ(m.GetMasque(), "___");  // three characters, three blanks
  EXPECT_EQ(m.Jouer(Cle(m, 'a')), Coup::Juste);
  EXPECT_EQ(m.GetMasque(), "a__");  // the trail byte 'a' is not a letter of its own
  // A mask that shows the double-byte character keeps it whole.
  CMotCache n;
  n.Charger(mot, std::string("_\x82\x61_"), "", 932);
  EXPECT_EQ(n.GetMasque(), std::string("_\x82\x61_"));
  EXPECT_EQ(n.Jouer(Cle(n, 'b')), Coup::Juste);
  EXPECT_EQ(n.Jouer(Cle(n, 'a')), Coup::Trouve);
  EXPECT_EQ(n.GetMasque(), mot);
}

TEST(MotCache, RestoredStateBroughtInRange) {
  CMotCache m;
  m.Restaurer("cash", "c___", "", 42, {0, 1, 0}, 1252);
  EXPECT_EQ(m.GetErreurs(), CMotCache::kEchecs);
  EXPECT_FALSE(m.Disponible(0));
  EXPECT_TRUE(m.Disponible(1));
  EXPECT_TRUE(m.Disponible(25));  // missing bytes stay usable
  m.Restaurer("cash", "c___", "", -3, {}, 1252);
  EXPECT_EQ(m.GetErreurs(), 0);
}

}  // namespace
