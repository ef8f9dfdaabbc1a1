// The reference book: its tabs, the glossary's letter pages and counter, the grammar contents and
// an item that turns by itself, the dictionary's entry, columns and unknown word, the book without
// dictionary or content, and the tab font's floor.
#include "tests/content/reference/LivreFixture.h"

#include <thread>

#include "platform/archive/Archive.h"
#include "platform/ui/Menu.h"

#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/dict/Finder.h"
#include "platform/text/Rtf.h"

#include "platform/audio/VirtualDevice.h"
#include "speech/sound/CSoundPlayer.h"
#include "tests/platform/audio/AudioTestUtil.h"
#include "tests/support/Dossiers.h"

namespace livretest {
namespace {

std::string DiskFile() { return ::testing::TempDir() + "/livre_disk_audio.raw"; }

const bool kDisque = [] {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", DiskFile().c_str(), 1);
  return true;
}();

int Forme(const std::string& texte) { return GetGlossaire().ChercherTexteForme(texte, true); }

// ---- the book

TEST_F(LivreTest, OpensOnTheGrammarAndShowsThreeLabelledTabs) {
  Ouvrir();
  EXPECT_EQ(livre->GetOngletCourant(), 1);
  ASSERT_NE(Page<CVueGrammaire>(2), nullptr);
  for (int id : {2100, 2101, 2102}) {
    SCOPED_TRACE(id);
    ASSERT_NE(Bouton(id), nullptr);
    ASSERT_NE(Bouton(id)->GetPeintre(), nullptr);
    EXPECT_NE(Bouton(id)->GetEtat(), 3);
  }
  EXPECT_EQ(Bouton(2100)->GetPeintre()->GetTexte(), "Glossary");
  EXPECT_EQ(Bouton(2102)->GetPeintre()->GetTexte(), "Dictionary");
  // The vertical labels fit their rectangles.
  const CPolice& p = livre->GetPoliceOnglets();
  const gfx::Rect r = Bouton(2101)->GetPeintre()->GetRect();
  EXPECT_EQ(p.GetLogFont().lfEscapement, -900);
  EXPECT_EQ(p.GetLogFont().lfWeight, 700);
  for (const char* l : {"Glossary", "Grammar", "Dictionary"}) {
    EXPECT_LT(p.GetHauteur(), r.Width());
    EXPECT_LT(p.Largeur(l), r.Height()) << l;
  }
  Capturer("GraDi-E10-grammar");
}

TEST_F(LivreTest, AGlossaryWordInTheContextOpensTheGlossary) {
  CContexte c;
  c.SetIndexGlossaire(GetGlossaire().ChercherTexteMot("cake", true));
  Ouvrir(&c);
  EXPECT_EQ(livre->GetOngletCourant(), 0);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetSelection(), Forme("cake"));
  EXPECT_EQ(g->GetLettre(), 2);
  ASSERT_NE(g->GetFenetreEntree(Forme("cake")), nullptr);
}

TEST_F(LivreTest, PageKeysGoToTheCurrentPage) {
  Ouvrir();
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  EXPECT_EQ(gr->GetPage(), 1);
  Commande(51);
  EXPECT_EQ(gr->GetPage(), 1);  // seven items: one spread
  Commande(2100);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  Commande(51);
  EXPECT_EQ(g->GetPage(), 1);
  Commande(50);
  EXPECT_EQ(g->GetPage(), 0);
}

// ---- the glossary

TEST_F(LivreTest, GlossaryLetterPagesAndCounter) {
  Ouvrir();
  Commande(2100);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  // Letters a, b, c, h, z: one button each, the current one raised in image set 2.
  for (int i = 0; i < 5; ++i) ASSERT_NE(g->GetBouton(1500 + i), nullptr) << i;
  EXPECT_EQ(g->GetBouton(1505), nullptr);
  EXPECT_EQ(g->GetBouton(1500)->GetJeuImages(), 2);
  EXPECT_EQ(g->GetBouton(1501)->GetJeuImages(), 1);
  ASSERT_EQ(g->GetNombrePages(), 2);
  ASSERT_NE(g->GetCompteur(), nullptr);
  EXPECT_EQ(g->GetCompteur()->GetTexteComplet(), "1/2");
  // Every entry of the letter is on one of its pages, in order.
  EXPECT_EQ(g->GetDebuts()[0], 0);
  EXPECT_EQ(g->GetFins()[1], 29);
  EXPECT_EQ(g->GetDebuts()[1], g->GetFins()[0] + 1);
  EXPECT_EQ(Bouton(2111)->GetEtat(), 3);  // first page of the first letter
  EXPECT_NE(Bouton(2110)->GetEtat(), 3);
  Capturer("GraDi-E10-glossary");

  Commande(2110);
  EXPECT_EQ(g->GetCompteur()->GetTexteComplet(), "2/2");
  EXPECT_NE(Bouton(2111)->GetEtat(), 3);
  // Next on the last page of a letter: the next letter's first page, its button raised.
  Commande(2110);
  EXPECT_EQ(g->GetLettre(), 1);
  EXPECT_EQ(g->GetPage(), 0);
  EXPECT_EQ(g->GetCompteur()->GetTexteComplet(), "1/1");
  EXPECT_EQ(g->GetBouton(1501)->GetJeuImages(), 2);
  EXPECT_EQ(g->GetBouton(1500)->GetJeuImages(), 1);
  // Back: the previous letter's last page.
  Commande(2111);
  EXPECT_EQ(g->GetLettre(), 0);
  EXPECT_EQ(g->GetPage(), 1);
  // A letter button.
  Commande(1504);
  EXPECT_EQ(g->GetLettre(), 4);
  EXPECT_EQ(Bouton(2110)->GetEtat(), 3);  // the last letter's only page
  ASSERT_NE(g->GetFenetreEntree(Forme("zebra")), nullptr);
  EXPECT_EQ(g->GetFenetreEntree(Forme("zebra"))->GetTexteComplet(), "zebra (noun)");
}

TEST_F(LivreTest, TranslationsFillTheRightPageWhateverTheBooksFlag) {
  Ouvrir();
  livre->SetTraductionLivre(true);
  Commande(2100);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  Commande(1502);
  const int cake = Forme("cake");
  ASSERT_NE(g->GetFenetreTraduction(cake), nullptr);
  EXPECT_EQ(g->GetFenetreTraduction(cake)->GetContexte(), cake + 1 + CVueGlossaire::kBaseTraduction);
  // Clicking the translation selects the same row as its entry.
  Cliquer(Centre(g->GetFenetreTraduction(cake)));
  EXPECT_EQ(g->GetSelection(), cake);
  // The spread keeps both pages with the book's translation flag off: the right page is the
  // translations' as long as the translation is allowed.
  livre->SetTraductionLivre(false);
  Commande(1503);
  Commande(1502);
  ASSERT_NE(g->GetFenetreTraduction(cake), nullptr);
  EXPECT_TRUE(g->GetZoneTraductions().Contains(g->GetFenetreTraduction(cake)->GetRectInParent().TopLeft()));
  // Entries are at least the look's size: 20 pixels at 1024 x 768.
  EXPECT_GE(g->GetFenetreEntree(cake)->GetRectInParent().Height(), 20);
}

TEST_F(LivreTest, ClickPlaysTheWordsSoundRange) {
  ASSERT_TRUE(kDisque);
  std::filesystem::remove(DiskFile());
  Ouvrir();
  Commande(2100);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  Commande(1502);
  const int cake = Forme("cake");
  CFenTexte* f = g->GetFenetreEntree(cake);
  ASSERT_NE(f, nullptr);
  Cliquer(Centre(f));
  EXPECT_EQ(g->GetSelection(), cake);
  // The disk driver writes at the pace of real time: 0.2 s of sound. The range is 200 to 400 ms
  // (4410 x 0.045351475 and 8820 x 0.045351475, truncated), that is samples 4410 to 8819.
  const auto ton = Ton();
  auto tranche = [&](int debut, int fin) { return std::vector<int16_t>(ton.begin() + debut, ton.begin() + fin); };
  bool joue = false;
  for (int i = 0; i < 40 && !joue; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    joue = std::filesystem::exists(DiskFile()) && audiotest::HoldsPcm(base::ReadFile(DiskFile()), tranche(kDebutCake, kFinCake));
  }
  EXPECT_TRUE(joue) << "every sample of the range";
  // Exactly the range: not one sample of the recording before or after it.
  const base::Bytes disque = base::ReadFile(DiskFile());
  EXPECT_FALSE(audiotest::HoldsPcm(disque, tranche(kDebutCake - 1, kDebutCake + 100)));
  EXPECT_FALSE(audiotest::HoldsPcm(disque, tranche(kFinCake - 100, kFinCake + 1)));
  EXPECT_FALSE(audiotest::HoldsPcm(disque, tranche(100, 2000)));
  CSoundPlayer::Global().Arreter();
}

// ---- the grammar

class GrammaireTest : public LivreTest {
 protected:
  void SetUp() override {
    LivreTest::SetUp();
    CSoundPlayer::Global().SetDevice(&device);
  }
  void TearDown() override {
    CSoundPlayer::Global().Arreter();
    LivreTest::TearDown();
    CSoundPlayer::Global().SetDevice(nullptr);
  }
  // Time passes in the steps of the player's end check.
  void Avancer(int ms) {
    for (int t = 0; t < ms; t += 50) bureau.Attendre(50);
  }
  audio::VirtualDevice device;
};

TEST_F(GrammaireTest, AQuestionsContextKeepsTheContents) {
  // No file links a question to a grammar item: the book opens on the grammar's contents.
  CContexte question;
  question.SetType(CContexte::typeQuestion);
  question.SetQuestion(2);
  Ouvrir(&question);
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  EXPECT_EQ(gr->GetMode(), 0);
  EXPECT_NE(gr->GetFenetre(1), nullptr);
}

TEST_F(GrammaireTest, ContentsListsTheTitlesWithTheirCounters) {
  Ouvrir();
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  EXPECT_EQ(gr->GetMode(), 0);
  for (int i = 1; i <= 7; ++i) {
    ASSERT_NE(gr->GetFenetre(i), nullptr) << i;
    EXPECT_EQ(gr->GetFenetre(i)->GetTexteComplet(), "Item " + std::to_string(i));
  }
  // Six on the left page, the seventh on the right one.
  const gfx::Rect g = livre->GetRectGauche(), d = livre->GetRectDroite();
  EXPECT_LT(gr->GetFenetre(6)->GetWindowRect().right, d.left);
  EXPECT_GE(gr->GetFenetre(7)->GetWindowRect().left, d.left);
  EXPECT_LE(gr->GetFenetre(1)->GetWindowRect().left, g.left + 1);
  EXPECT_EQ(Bouton(2110)->GetEtat(), 3);
  EXPECT_EQ(Bouton(2111)->GetEtat(), 3);
}

TEST_F(GrammaireTest, AnItemTurnsByItselfAfterItsSound) {
  Ouvrir();
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  Cliquer(Centre(gr->GetFenetre(1)));
  ASSERT_EQ(gr->GetMode(), 1);
  EXPECT_EQ(gr->GetItem(), 1);
  EXPECT_EQ(gr->GetPage(), 1);
  EXPECT_EQ(gr->GetNombrePages(), 2);
  ASSERT_NE(gr->GetImage(), nullptr);
  EXPECT_TRUE(gr->GetBoiteTexte().IsWindowVisible());
  ASSERT_FALSE(gr->GetBoiteTexte().GetDocument().paragraphs.empty());
  EXPECT_EQ(gr->GetBoiteTexte().GetDocument().paragraphs[0].runs.back().text, u"world");
  ASSERT_NE(gr->GetSon(), nullptr);
  EXPECT_FALSE(gr->IsArrete());
  // The picture is drawn centred on the left page.
  const gfx::Rect g = livre->GetRectGauche();
  const gfx::Img img = Image();
  const gfx::Color c = img.GetColor((g.left + g.right) / 2, (g.top + g.bottom) / 2);
  EXPECT_GT(gfx::GetRValue(c), 180);
  EXPECT_LT(gfx::GetGValue(c), 60);
  Capturer("GraDi-E10-item");
  // The page's 2 s are over, its 3 s sound is not: it waits.
  Avancer(2100);
  EXPECT_EQ(gr->GetPage(), 1);
  EXPECT_TRUE(gr->GetSon() && gr->GetSon()->IsJoue());
  Avancer(1500);
  EXPECT_EQ(gr->GetPage(), 2);
  // Page 2 has no sound and stays 1 s; the item's last page then stays.
  Avancer(1100);
  EXPECT_EQ(gr->GetPage(), 2);
  EXPECT_TRUE(gr->IsArrete());
}

// The line that says the item's pages turn by themselves stands on one line across the left
// page (the French one, longer than the page at 640 x 480, lost its end: "Cliquez pour ..."),
// under the page's rule (the rule ran through it).
TEST_F(GrammaireTest, TheTurningPagesLineFitsTheLeftPage) {
  struct Jeu {
    const char* set;
    gfx::Size taille;
  };
  for (const Jeu& jeu : {Jeu{"E10", {1024, 768}}, Jeu{"E06", {640, 480}}}) {
    for (const char* langue : {"ANG", "FRA"}) {
      SCOPED_TRACE(std::string(jeu.set) + " " + langue);
      CSoundPlayer::Global().Arreter();
      LivreTest::TearDown();
      Preparer(jeu.set, jeu.taille);
      SetPoliceFactory(nullptr);
      TheTablePolices().InitialiserInterface(14, 17);
      InitialiserTextesCode(langue, LanguageLibrary::Load(Bin() + "/" + langue + "45.LAN"));
      Ouvrir();
      auto* gr = Page<CVueGrammaire>(2);
      ASSERT_NE(gr, nullptr);
      Cliquer(Centre(gr->GetFenetre(1)));
      ASSERT_EQ(gr->GetMode(), 1);
      CFenTexte* statut = gr->GetFenetreId(CVueGrammaire::kStatut);
      ASSERT_NE(statut, nullptr);
      const std::string texte = statut->GetTexteComplet();
      EXPECT_EQ(texte, ChargerChaine(CVueGrammaire::kTexteEnCours));
      EXPECT_LE(statut->GetPolice().Largeur(texte), statut->GetRectInParent().Width()) << texte;
      const gfx::Rect place = statut->GetRectInParent();
      EXPECT_GE(place.top, gr->TraitDePage().bottom);
      EXPECT_LE(statut->GetPolice().GetAscent() + statut->GetPolice().GetDescent(), place.Height());
    }
  }
}

TEST_F(GrammaireTest, AClickStopsAndResumesTheTiming) {
  Ouvrir();
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  Cliquer(Centre(gr->GetFenetre(2)));
  ASSERT_EQ(gr->GetItem(), 2);
  Cliquer(Centre(&gr->GetBoiteTexte()));
  EXPECT_TRUE(gr->IsArrete());
  bureau.Attendre(3000);
  EXPECT_EQ(gr->GetPage(), 1);
  EXPECT_EQ(gr->GetMode(), 1);
  Cliquer(Centre(&gr->GetBoiteTexte()));
  EXPECT_FALSE(gr->IsArrete());
  // Next on the item's last page returns to the contents.
  Commande(2110);
  EXPECT_EQ(gr->GetMode(), 0);
  EXPECT_EQ(gr->GetPage(), 1);
}

TEST_F(GrammaireTest, TranslationShowsTheLearnersText) {
  Ouvrir();
  livre->SetTraductionLivre(true);
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  gr->Afficher(false);
  EXPECT_EQ(gr->GetFenetre(1)->GetTexteComplet(), "Article 1");
  gr->OuvrirItem(1);
  EXPECT_EQ(gr->GetBoiteTexte().GetDocument().paragraphs.at(0).runs.back().text, u"monde");
  EXPECT_TRUE(livre->IsTraductionLivre());
  // Item 2 has no French text: the plain one, and the book's flag goes down.
  gr->OuvrirItem(2);
  EXPECT_EQ(gr->GetBoiteTexte().GetDocument().paragraphs.at(0).runs.back().text, u"world");
  EXPECT_FALSE(livre->IsTraductionLivre());
}

// ---- the dictionary

TEST_F(LivreTest, DictionaryShowsTheEntryOfTheSelectedWord) {
  CContexte c;
  c.SetIndexGlossaire(GetGlossaire().ChercherTexteMot("cake", true));
  Ouvrir(&c);
  ASSERT_TRUE(IsDictionaryLibraryLoaded());
  Commande(2102);
  auto* d = Page<CVueDico>(3);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetForme(), Forme("cake"));
  EXPECT_EQ(d->GetTexteEntree(), "cake\n  g\xC3\xA2teau\n  un g\xC3\xA2teau");
  EXPECT_EQ(d->GetNombreColonnes(), 1);
  EXPECT_EQ(d->GetFenetreInconnu(), nullptr);
  // The left page shows the word looked up.
  ASSERT_NE(d->GetFenetreTete(), nullptr);
  EXPECT_EQ(d->GetFenetreTete()->GetTexteComplet(), "cake");
  EXPECT_TRUE(d->GetZoneGauche().Contains(d->GetFenetreTete()->GetRectInParent().TopLeft()));
  // One column: on the right page.
  const gfx::Rect droite = livre->GetRectDroite();
  const gfx::Img img = Image();
  bool encre = false;
  for (int y = droite.top; y < droite.top + 30 && !encre; ++y)
    for (int x = droite.left; x < droite.left + 60 && !encre; ++x)
      encre = gfx::GetRValue(img.GetColor(x, y)) < 60 && gfx::GetBValue(img.GetColor(x, y)) < 60;
  EXPECT_TRUE(encre);
  Capturer("GraDi-E10-dictionary");
}

TEST_F(LivreTest, UnknownWordAndLongEntries) {
  CContexte c;
  c.SetIndexGlossaire(GetGlossaire().ChercherTexteMot("zebra", true));
  Ouvrir(&c);
  Commande(2102);
  auto* d = Page<CVueDico>(3);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->GetFenetreInconnu(), nullptr);
  EXPECT_EQ(d->GetFenetreInconnu()->GetTexteComplet(), "This word is not in the dictionary.");
  EXPECT_EQ(d->GetNombreColonnes(), 1);
  ASSERT_NE(d->GetFenetreTete(), nullptr);
  EXPECT_GE(d->GetFenetreInconnu()->GetRectInParent().top, d->GetFenetreTete()->GetRectInParent().bottom)
      << "the unknown-word text under the word";
  // 61 lines: three columns, two spreads.
  Commande(2100);
  Commande(1500);
  auto* g = Page<CVueGlossaire>(1);
  Cliquer(Centre(g->GetFenetreEntree(Forme("apple01"))));
  Commande(2102);
  EXPECT_EQ(d->GetNombreLignes(), 61);
  const int m = d->GetLignesParColonne();
  EXPECT_EQ(m, CVueDico::LignesParColonne(livre->GetRectGauche().Height(), d->GetHauteurColonne() / m));
  EXPECT_EQ(d->GetNombreColonnes(), (61 + m - 1) / m);
  ASSERT_GE(d->GetNombreColonnes(), 3);
  EXPECT_EQ(Bouton(2111)->GetEtat(), 3);
  EXPECT_NE(Bouton(2110)->GetEtat(), 3);
  Commande(2110);
  EXPECT_EQ(d->GetPlanche(), 1);
  EXPECT_NE(Bouton(2111)->GetEtat(), 3);
  EXPECT_EQ(Bouton(2110)->GetEtat() == 3, d->GetNombreColonnes() <= 4);
}

TEST(DicoColonnes, LinesPerColumnAndColumnsNeverDivideByZero) {
  struct Cas {
    int page, ligne, lignes, parColonne, colonnes;
  } cas[] = {{100, 10, 25, 10, 3}, {100, 10, 20, 10, 2}, {100, 0, 5, 1, 5}, {100, 150, 3, 1, 3},
             {100, -4, 2, 1, 2},   {100, 10, 0, 10, 1}};
  for (const auto& c : cas) {
    EXPECT_EQ(CVueDico::LignesParColonne(c.page, c.ligne), c.parColonne);
    EXPECT_EQ(CVueDico::NombreColonnes(c.lignes, CVueDico::LignesParColonne(c.page, c.ligne)), c.colonnes);
  }
}

TEST(DicoMot, EnglishCoursesDropTheInfinitiveMark) {
  struct Cas {
    const char* texte;
    int langue;
    const char* attendu;
  } cas[] = {{"to pay", 14, "pay"}, {"To Go", 15, "Go"}, {"to ", 14, "to "}, {"toast", 14, "toast"},
             {"to pay", 17, "to pay"}};
  for (const auto& c : cas) EXPECT_EQ(CVueDico::MotCherche(c.texte, c.langue), c.attendu) << c.texte;
}

TEST_F(LivreTest, WithoutDictionaryTheTabIsRemoved) {
  appLivre.eleve = GetIndexLangue("RHA");  // no dictionary is named for it
  app->m_nLangueInterface = GetIndexLangue("RHA");
  Ouvrir();
  EXPECT_FALSE(IsDictionaryLibraryLoaded());
  EXPECT_EQ(Bouton(2102), nullptr);
  ASSERT_NE(Bouton(2101), nullptr);
  EXPECT_EQ(Bouton(2101)->GetJeuImages() % 2 == 0 ? Bouton(2101)->GetJeuImages() - 1 : Bouton(2101)->GetJeuImages(), 3);
  // Its command asks for nothing.
  Commande(2102);
  EXPECT_EQ(livre->GetOngletCourant(), 1);
}

TEST_F(LivreTest, TheDefaultLanguageIsTheLastPairTried) {
  // Neither the learner's nor the interface language has a dictionary: MAIN "Default" with the
  // course's language keeps the tab.
  appLivre.eleve = GetIndexLangue("RHA");
  app->m_nLangueInterface = GetIndexLangue("RHA");
  const struct {
    const char* defaut;
    bool onglet;
  } cas[] = {{"FRA", true}, {"", false}, {"RHA", false}, {"../FRA", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.defaut);
    ThePreferences().SetString("MAIN", "Default", c.defaut);
    FreeDictionaryLibrary();
    livre.reset();
    std::string dossier, nom;
    EXPECT_EQ(FindDictionaryLibrary(appLivre.eleve, 14, dossier, nom), c.onglet);
    EXPECT_EQ(nom, c.onglet ? "eng-fra" : "");
    Ouvrir();
    EXPECT_EQ(IsDictionaryLibraryLoaded(), c.onglet);
    EXPECT_EQ(Bouton(2102) != nullptr, c.onglet);
  }
  ThePreferences().SetString("MAIN", "Default", "");
  FreeDictionaryLibrary();
}

TEST_F(LivreTest, LoadingTheSameLanguagesTwiceLoadsOnce) {
  ASSERT_TRUE(LoadDictionaryLibrary(appLivre.eleve, 14, 14));
  const dict::Provider* d = GetDictionnaire();
  ASSERT_TRUE(LoadDictionaryLibrary(appLivre.eleve, 14, 14));
  EXPECT_EQ(GetDictionnaire(), d);
  // The learner's pair has none, the interface language's has one.
  EXPECT_TRUE(LoadDictionaryLibrary(GetIndexLangue("RHA"), GetIndexLangue("FRA"), 14));
  EXPECT_FALSE(LoadDictionaryLibrary(GetIndexLangue("RHA"), GetIndexLangue("RHA"), 14));
  EXPECT_TRUE(IsDictionaryLibraryLoaded());  // the one before stays
}

TEST_F(LivreTest, InstalledFreeDictEntryOfACommonWord) {
  if (!std::filesystem::exists("/usr/share/dictd/freedict-eng-fra.index")) GTEST_SKIP() << "dict-freedict-eng-fra is not installed";
  appLivre.dossierProgramme = racine->Dir("vide-programme");
  appLivre.dossierCours.clear();
  CContexte c;
  c.SetIndexGlossaire(GetGlossaire().ChercherTexteMot("house", true));
  Ouvrir(&c);
  ASSERT_TRUE(IsDictionaryLibraryLoaded());
  EXPECT_NE(GetDictionnaire()->Name().find("eng-fra"), std::string::npos);
  Commande(2102);
  auto* d = Page<CVueDico>(3);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->GetTexteEntree().find("maison"), std::string::npos) << d->GetTexteEntree();
  EXPECT_EQ(d->GetTexteEntree().find("la maison"), std::string::npos);  // not the program folder's
}

// The settings' dictionary folder (MAIN "Path") stands in for the program folder when it exists.
TEST_F(LivreTest, TheSettingsDictionaryFolderStandsInForTheProgramFolder) {
  const fs::path dossier = racine->Dir("dictionnaires");
  Ecrire(dossier / "source.txt", "cake\tun cake\n");
  ASSERT_EQ(Lancer("'" + Bin() + "/mkdictd' '" + (dossier / "source.txt").string() + "' '" + dossier.string() +
                   "' eng-fra"),
            0);
  CContexte c;
  c.SetIndexGlossaire(GetGlossaire().ChercherTexteMot("cake", true));
  const struct {
    std::string path;
    const char* entree;
  } cas[] = {{dossier.string(), "cake\n  un cake"},
             {(dossier / "nowhere").string(), "cake\n  g\xC3\xA2teau\n  un g\xC3\xA2teau"}};
  for (const auto& k : cas) {
    SCOPED_TRACE(k.path);
    ThePreferences().SetString("MAIN", "Path", k.path);
    FreeDictionaryLibrary();
    livre.reset();
    Ouvrir(&c);
    Commande(2102);
    auto* d = Page<CVueDico>(3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetTexteEntree(), k.entree);
  }
  ThePreferences().SetString("MAIN", "Path", "");
  FreeDictionaryLibrary();
}

// ---- empty course, small skins

TEST_F(LivreTest, ACourseWithoutContentShowsNoPage) {
  ChargerCours(false);
  Ouvrir();
  EXPECT_EQ(livre->GetOngletCourant(), -1);
  EXPECT_EQ(Bouton(2100)->GetEtat(), 3);
  EXPECT_EQ(Bouton(2101)->GetEtat(), 3);
}

TEST_F(LivreTest, TabFontStopsAtItsFloor) {
  // The skin's manifest with label rectangles too small for any font.
  const fs::path dossier = racine->Dir("petite");
  const fs::path source = fs::path(testsupport::DossierBuild()) / "assets" / "reference" / "GraDi-10";
  for (const auto& e : fs::directory_iterator(source)) fs::copy_file(e.path(), dossier / e.path().filename(), fs::copy_options::overwrite_existing);
  std::ifstream in(dossier / "gradi.txt");
  std::string texte, ligne;
  while (std::getline(in, ligne)) {
    if (ligne.rfind("rect 2113", 0) == 0) ligne = "rect 2113 0 0 1 1";
    texte += ligne + "\n";
  }
  in.close();
  Ecrire(dossier / "gradi.txt", texte);
  ASSERT_EQ(Lancer("'" + Bin() + "/skinc' --set E10 '" + (dossier / "gradi.txt").string() + "' '" +
                   (dossier / "E10GraDi.ECE").string() + "'"),
            0);
  config->m_fichierForce = (dossier / "E10GraDi.ECE").string();
  Ouvrir();
  // Tenths of a point, rounded through whole pixels: about the floor, never below it by a point.
  EXPECT_GE(livre->GetPoliceOnglets().GetTaille(), (CVueGramDico::kTailleMinimale - 1) * 10);
  EXPECT_LE(livre->GetPoliceOnglets().GetTaille(), (CVueGramDico::kTailleMinimale + 1) * 10);
}

}  // namespace
}  // namespace livretest

namespace livretest {
namespace {

// The demo course's reference part as the build makes it.
TEST(DemoLivre, RichTextsReadAndTheDictionaryKnowsTheGlossary) {
  const fs::path racine = fs::path(testsupport::DossierBuild()) / "demo";
  const fs::path cours = racine / "ANG10001";
  int textes = 0;
  // The grammar lies at the course root, beside the courses.
  for (const auto& e : fs::recursive_directory_iterator(racine / "grammar")) {
    if (e.path().extension() != ".RTF") continue;
    text::RtfDocument d;
    std::string erreur;
    EXPECT_TRUE(text::ReadRtf(base::ReadFileText(e.path().string()), d, &erreur)) << e.path() << ": " << erreur;
    EXPECT_FALSE(d.paragraphs.empty()) << e.path();
    ++textes;
  }
  EXPECT_GE(textes, 2 * 7);
  std::string erreur;
  auto dico = dict::OpenDictionary({(cours / "Dictionary").string()}, "eng-fra", &erreur);
  ASSERT_TRUE(dico) << erreur;
  CGlossaire g;
  ASSERT_TRUE(g.Charger(cours.string() + "/", "ANG", "ANG", 0));
  EXPECT_GE(g.GetNbLettres(), 3);
  // Every word but one left out, so that the demo shows the unknown-word text too.
  for (int f = 0; f < g.GetNbFormes(); ++f) {
    const std::string mot = CVueDico::MotCherche(g.GetTexteFormeNeutre(f), kLangueAnglaisUK);
    EXPECT_EQ(dico->Lookup(base::ToUtf8(1252, mot)).empty(), mot == "milk") << mot;
  }
  // The French learner's glossary is the same one.
  CGlossaire fra;
  ASSERT_TRUE(fra.Charger(cours.string() + "/", "FRA", "FRA", 0));
  EXPECT_EQ(fra.GetMode(), 2);
  EXPECT_EQ(fra.GetNbFormes(), g.GetNbFormes());
}

}  // namespace
}  // namespace livretest

namespace livretest {
namespace {

TEST_F(LivreTest, OneLetterAndARowTallerThanThePage) {
  ChargerGlossaire("UN");
  Ouvrir();
  Commande(2100);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  // A single letter has no neighbour to space from: its button stands at the area's left.
  ASSERT_NE(g->GetBouton(1500), nullptr);
  EXPECT_EQ(g->GetBouton(1501), nullptr);
  EXPECT_EQ(g->GetCompteur()->GetTexteComplet(), "1/1");
  EXPECT_EQ(Bouton(2110)->GetEtat(), 3);
  EXPECT_EQ(Bouton(2111)->GetEtat(), 3);

  ChargerGlossaire("LONG");
  livre.reset();
  Ouvrir();
  Commande(2100);
  g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  // The tall first row has a page of its own; no page is empty.
  ASSERT_EQ(g->GetNombrePages(), 2);
  EXPECT_EQ(g->GetDebuts(), (std::vector<int>{0, 1}));
  EXPECT_EQ(g->GetFins(), (std::vector<int>{0, 1}));
}

TEST_F(GrammaireTest, FourteenItemsMakeTwoSpreads) {
  GetListeGrammaire().Charger((racine->p / "cours14").string(), "ANG");
  Ouvrir();
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  auto compteurs = [&]() {
    std::vector<std::string> r;
    for (CFenTexte* f : gr->GetListeFenTexte().GetFenetres())
      if (f->GetContexte() == 0) r.push_back(f->GetTexteComplet());
    std::sort(r.begin(), r.end());
    return r;
  };
  for (int i = 1; i <= 12; ++i) EXPECT_NE(gr->GetFenetre(i), nullptr) << i;
  EXPECT_EQ(gr->GetFenetre(13), nullptr);
  EXPECT_EQ(compteurs(), (std::vector<std::string>{"1/3", "2/3"}));
  EXPECT_EQ(Bouton(2111)->GetEtat(), 3);
  EXPECT_NE(Bouton(2110)->GetEtat(), 3);
  Commande(2110);
  EXPECT_EQ(gr->GetPage(), 2);
  EXPECT_NE(gr->GetFenetre(13), nullptr);
  EXPECT_NE(gr->GetFenetre(14), nullptr);
  EXPECT_LT(gr->GetFenetre(14)->GetWindowRect().right, livre->GetRectDroite().left);
  // Both on the left page: no counter under the right one.
  EXPECT_EQ(compteurs(), (std::vector<std::string>{"3/3"}));
  EXPECT_EQ(Bouton(2110)->GetEtat(), 3);
}

}  // namespace
}  // namespace livretest

namespace livretest {
namespace {

TEST_F(LivreTest, RightClickSelectsSilentlyAndOffersTheDictionary) {
  ASSERT_TRUE(kDisque);
  Ouvrir();
  Commande(2100);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  Commande(1502);
  const int cake = Forme("cake");
  CFenTexte* f = g->GetFenetreEntree(cake);
  ASSERT_NE(f, nullptr);
  ui::Menu menu;
  g->CompleterMenuContextuel(&menu, {0, 0}, f);
  EXPECT_EQ(g->GetSelection(), cake);
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);  // no sound on a right click
  std::vector<unsigned> ids;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(i));
  EXPECT_NE(std::find(ids.begin(), ids.end(), 2102u), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 3790u), ids.end());  // the glossary has no Tout.ctx sentence file here
  // The dictionary page offers to listen to a word that has a sound.
  Commande(2102);
  auto* d = Page<CVueDico>(3);
  ASSERT_NE(d, nullptr);
  ui::Menu menuDico;
  d->CompleterMenuContextuel(&menuDico, {0, 0}, nullptr);
  ASSERT_GE(menuDico.GetMenuItemCount(), 1);
  EXPECT_EQ(menuDico.GetMenuItemID(0), CVueDico::kCommandeEcouter);
  EXPECT_EQ(menuDico.GetItem(0)->text, "Listen to cake");
}

TEST_F(LivreTest, TheHistoryKeepsTheSelectionsAndTheItem) {
  Ouvrir();
  Commande(2100);
  auto* g = Page<CVueGlossaire>(1);
  ASSERT_NE(g, nullptr);
  Commande(1502);
  Cliquer(Centre(g->GetFenetreEntree(Forme("cake"))));
  livre->Arreter();
  livre->Desactiver();
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    ar.WriteObject(livre.get());
    ar.Close();
  }
  livre.reset();
  archive::MemoryStream lecture(flux.Data(), "UNDO.000");
  archive::Archive ar(lecture, archive::Archive::load);
  std::unique_ptr<CVueGramDico> lu(dynamic_cast<CVueGramDico*>(ar.ReadObject(&CVueBase::classInfo)));
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(lu->GetOngletCourant(), 0);
  auto* g2 = dynamic_cast<CVueGlossaire*>(lu->GetPage(1));
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g2->GetSelection(), Forme("cake"));
}

}  // namespace
}  // namespace livretest
