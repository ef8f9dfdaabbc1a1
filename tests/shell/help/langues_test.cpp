// The help files of the interface languages: the French help holds the topics of the English one
// with the same kinds, and everything that points into it (keywords, contents, the help screen's
// buttons) finds its topic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "coursedata/lang/LanguageTable.h"
#include "platform/base/FileException.h"
#include "screens/skin/CarteAides.h"
#include "screens/app/AppBase.h"
#include "shell/help/FichierAide.h"
#include "shell/help/VueHelp.h"
#include "tests/support/Dossiers.h"

namespace {

std::string DossierProgrammes() { return testsupport::DossierBin() + "/"; }

CFichierAide Charger(const std::string& nom) {
  CFichierAide f;
  std::string erreur;
  EXPECT_TRUE(f.Charger(DossierProgrammes() + nom, &erreur)) << nom << ": " << erreur;
  return f;
}

CFichierAide CompilerAide(const std::string& texte) {
  CFichierAide f;
  std::string erreur;
  EXPECT_TRUE(CompilerSourcesAide({{"a.txt", texte}}, 1252, f, &erreur)) << erreur;
  return f;
}

// One line per difference: a topic one file has and the other lacks, or a topic of another kind.
std::vector<std::string> Ecarts(const CFichierAide& modele, const CFichierAide& traduction) {
  std::map<uint32_t, uint32_t> a, b;
  for (const SujetAide& s : modele.GetSujets()) a[s.numero] = s.drapeaux;
  for (const SujetAide& s : traduction.GetSujets()) b[s.numero] = s.drapeaux;
  std::vector<std::string> ecarts;
  for (const auto& [n, d] : a) {
    const auto it = b.find(n);
    if (it == b.end())
      ecarts.push_back("topic " + std::to_string(n) + " missing from the translation");
    else if (it->second != d)
      ecarts.push_back("topic " + std::to_string(n) + " flags " + std::to_string(it->second) + " instead of " +
                       std::to_string(d));
  }
  for (const auto& [n, d] : b)
    if (!a.count(n)) ecarts.push_back("topic " + std::to_string(n) + " only in the translation");
  return ecarts;
}

// One line per pointer into the file that finds no topic: a keyword, the help on help, a button
// of the help screen (with the kind that button asks for).
std::vector<std::string> LiensCasses(const CFichierAide& f) {
  std::vector<std::string> casses;
  for (const MotCleAide& m : f.MotsCles())
    if (!f.Trouver(m.sujet)) casses.push_back("keyword '" + m.mot + "' -> " + std::to_string(m.sujet));
  if (!f.AideSurAide()) casses.push_back("no help on help");
  if (f.Sommaire().empty()) casses.push_back("no contents");
  for (const CVueHelp::Bouton& b : CVueHelp::kBoutons) {
    if (b.aide != HELP_CONTEXT && b.aide != HELP_CONTEXTPOPUP) continue;
    const SujetAide* s = f.Trouver(b.donnee);
    if (!s)
      casses.push_back("button " + std::to_string(b.commande) + " -> " + std::to_string(b.donnee));
    else if (s->IsPopup() != (b.aide == HELP_CONTEXTPOPUP))
      casses.push_back("button " + std::to_string(b.commande) + " opens topic " + std::to_string(b.donnee) +
                       " of the wrong kind");
  }
  return casses;
}

const char* kModele = "@topic 1 contents helponhelp\n@title One\n@keywords one\nx\n"
                      "@topic 5000 popup\n@title Note\nx\n";

TEST(AideLangues, TheComparisonCatchesAMissingTopicAKindChangedAndAnExtraTopic) {
  struct Cas {
    const char* traduction;
    std::vector<std::string> ecarts;
  };
  const Cas cas[] = {
      {"@topic 1 contents helponhelp\n@title Un\nx\n@topic 5000 popup\n@title Note\nx\n", {}},
      {"@topic 1 contents helponhelp\n@title Un\nx\n", {"topic 5000 missing from the translation"}},
      {"@topic 1 contents helponhelp\n@title Un\nx\n@topic 5000\n@title Note\nx\n",
       {"topic 5000 flags 0 instead of 1"}},
      {"@topic 1 contents helponhelp\n@title Un\nx\n@topic 5000 popup\n@title Note\nx\n@topic 7\n@title Sept\nx\n",
       {"topic 7 only in the translation"}},
  };
  const CFichierAide modele = CompilerAide(kModele);
  for (const Cas& c : cas) EXPECT_EQ(Ecarts(modele, CompilerAide(c.traduction)), c.ecarts) << c.traduction;
}

TEST(AideLangues, BrokenPointersAreNamed) {
  // Topic 1 alone: no help screen button finds its topic, and keywords are checked against topics.
  const std::vector<std::string> casses = LiensCasses(CompilerAide("@topic 1 contents\n@title Un\n@keywords un\nx\n"));
  ASSERT_GE(casses.size(), 2u);
  EXPECT_EQ(casses[0], "no help on help");
  EXPECT_EQ(casses[1], "button 5000 -> 19701");
}

TEST(AideLangues, TheFrenchHelpHoldsTheEnglishTopicsWithTheirKindsAndSoundPointers) {
  const CFichierAide ang = Charger("ANG.HLP"), fra = Charger("FRA.HLP");
  ASSERT_FALSE(ang.IsVide());
  ASSERT_FALSE(fra.IsVide());
  EXPECT_EQ(fra.GetCodePage(), GetCodePageLangue(GetIndexLangue("FRA")));
  EXPECT_EQ(Ecarts(ang, fra), std::vector<std::string>{});
  EXPECT_EQ(LiensCasses(ang), std::vector<std::string>{});
  EXPECT_EQ(LiensCasses(fra), std::vector<std::string>{});
  // The same contents page, in the same order.
  std::vector<uint32_t> sa, sf;
  for (const SujetAide* s : ang.Sommaire()) sa.push_back(s->numero);
  for (const SujetAide* s : fra.Sommaire()) sf.push_back(s->numero);
  EXPECT_EQ(sf, sa);
  // Written in French: no title left in English, and the keyword page finds French words.
  for (const SujetAide& s : fra.GetSujets()) {
    EXPECT_NE(s.titre, ang.Trouver(s.numero) ? ang.Trouver(s.numero)->titre : "") << s.numero;
    EXPECT_FALSE(s.motsCles.empty()) << s.numero;
  }
  const std::vector<MotCleAide> prononc = fra.ChercherMotsCles("prononc");
  ASSERT_FALSE(prononc.empty());
  EXPECT_EQ(prononc[0].sujet, 2100u);
  const std::vector<MotCleAide> reference = fra.ChercherMotsCles("livre de r\xE9" "f");
  ASSERT_FALSE(reference.empty()) << "keywords in the code page, accents kept";
  EXPECT_EQ(reference[0].mot, "livre de r\xE9" "f\xE9" "rence");
}

// The tool bar's help button and F1 open the topic that the screen's skin names (else topic 1):
// the dialogue, pronunciation, options and course choice named topics the help did not hold, and
// the exercises, reference book and video screens named none.
TEST(AideLangues, EveryScreenOpensItsOwnTopicInEveryLanguage) {
  const CFichierAide ang = Charger("ANG.HLP"), fra = Charger("FRA.HLP");
  const std::map<std::string, uint32_t> ecrans = {
      {"Dial", 2000},  {"DIAPO", 2000}, {"CHOP", 2100},  {"Pron", 2100},  {"Exo", 20005},
      {"VidEx", 20005}, {"VidSy", 20005}, {"GraDi", 19900}, {"Video", 1605}, {"Synth", 3794},
      {"Opt", 1106},   {"ChoC", 3786}};
  for (const char* jeu : {"E10", "E06", "L10", "L06"}) {
    for (const auto& [nom, attendu] : ecrans) {
      const std::string fichier = std::string(jeu) + nom + ".ECE";
      CStorage stockage;
      ASSERT_TRUE(stockage.OuvrirFichier(DossierProgrammes() + fichier)) << fichier;
      skin::CarteAides carte;
      try {
        carte = skin::LireCarteAides(stockage);
      } catch (const base::FileException&) {
        ADD_FAILURE() << fichier << " has no help map";
        continue;
      }
      const auto ecran = carte.controles.find(0);
      ASSERT_NE(ecran, carte.controles.end()) << fichier;
      EXPECT_EQ(ecran->second, attendu) << fichier;
      // Every help id of the skin, the screen's and its buttons', finds a topic.
      for (const auto& [controle, aide] : carte.controles) {
        EXPECT_NE(ang.Trouver(aide), nullptr) << fichier << " control " << controle << " -> " << aide;
        EXPECT_NE(fra.Trouver(aide), nullptr) << fichier << " control " << controle << " -> " << aide;
      }
    }
  }
}

}  // namespace
