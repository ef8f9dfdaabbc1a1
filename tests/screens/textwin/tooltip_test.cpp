// Word tooltips of text windows: tools of the screen's tooltip, the answer to the text request
// (word under the cursor, exercise places of types 3 and 9), and the glossary behind it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "content/data/Glossaire.h"
#include "content/data/GlossaireFenetres.h"
#include "screens/textwin/EnregFenTexte.h"
#include "screens/textwin/GlossaireFenTexte.h"
#include "tests/screens/textwin/FenTexteFixture.h"

namespace {

// A glossary that answers every place with "<text>!" unless told to find nothing, and notes
// the places it was asked about.
class Lexique : public IGlossaireFenTexte {
 public:
  std::vector<CContexte> demandes;
  bool trouve = true;
  bool ChercherFormeNeutre(const CContexte& place, int* forme) override {
    demandes.push_back(place);
    *forme = trouve ? int(demandes.size()) - 1 : -1;
    return trouve;
  }
  std::string GetTraductionFormeNeutre(int forme) override {
    if (forme < 0 || forme >= int(demandes.size())) return {};
    return demandes[size_t(forme)].GetTexte() + "!";
  }
};

// The packed word of an exercise place.
uint32_t Place(int type, int numero, int colonne, int phrase, int mot = 0) {
  CContexte c;
  c.SetExercice(type, numero);
  c.SetColonnePhrase(colonne, phrase);
  c.SetMot(mot);
  return c.GetMot32();
}

class TooltipTest : public textwintest::Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    SetGlossaireFenTexte(&lexique);
  }
  void TearDown() override {
    SetGlossaireFenTexte(nullptr);
    Base::TearDown();
  }
  // Puts the cursor on word `n` of `f` and asks `f` for the tooltip text of `pour` (f itself by
  // default), the string holding `avant` on entry.
  bool Demander(CFenTexte* f, int n, std::string& texte, const std::string& avant = "ancien", ui::Window* pour = nullptr) {
    Bouger(Centre(f, n));
    texte = avant;
    return f->SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&texte), ui::LPARAM((pour ? pour : f)->GetSafeHwnd())) != 0;
  }
  Lexique lexique;
};

}  // namespace

TEST_F(TooltipTest, WindowsAboveContext255AreToolsUntilCleared) {
  CFenTexte* outil = Fenetre({10, 10, 400, 40}, 1, "le chat", 0x1200);
  CFenTexte* simple = Fenetre({10, 100, 400, 130}, 2, "le chien", 100);
  CFenTexte* limite = Fenetre({10, 200, 400, 230}, 3, "le loup", 255);
  ASSERT_EQ(ecran.ajoutes.size(), 1u);
  EXPECT_EQ(ecran.ajoutes[0], outil);
  EXPECT_EQ(ecran.textesAjoutes[0], "");  // asked for its text
  EXPECT_TRUE(outil->IsOutilToolTip());
  EXPECT_FALSE(simple->IsOutilToolTip());
  EXPECT_FALSE(limite->IsOutilToolTip());
  outil->Effacer(true);
  ASSERT_EQ(ecran.retires.size(), 1u);
  EXPECT_EQ(ecran.retires[0], outil);
  liste.Supprimer(outil);  // no longer a tool: not removed twice
  EXPECT_EQ(ecran.retires.size(), 1u);
  CFenTexte* autre = Fenetre({10, 300, 400, 330}, 4, "la vache", 0x4000);
  liste.Supprimer(autre);  // destruction removes it
  ASSERT_EQ(ecran.retires.size(), 2u);
  EXPECT_EQ(ecran.retires[1], autre);
}

// Which requests are answered: the window asked about, above 255, not per character, a screen that
// allows word tooltips, a word under the cursor, a word number that fits, a glossary that knows it.
TEST_F(TooltipTest, RequestAnsweredOnlyWhenEveryConditionHolds) {
  struct Cas {
    const char* nom;
    int contexte;
    bool parCaractere;
    bool permis;
    bool glossaire;
    bool trouve;
    int mot;  // -1: the cursor on the blank after word 0
    bool autreFenetre;
    bool repond;
    std::string texte;  // what the string holds afterwards
  };
  const std::vector<Cas> cas = {
      {"answered", 0x1200, false, true, true, true, 1, false, true, "chat!"},
      {"context 100", 100, false, true, true, true, 1, false, false, ""},
      {"context 255", 255, false, true, true, true, 1, false, false, ""},
      {"context 256", 256, false, true, true, true, 1, false, true, "chat!"},
      {"per character", 0x1200, true, true, true, true, 1, false, false, ""},
      {"screen refuses", 0x1200, false, false, true, true, 1, false, false, ""},
      {"no glossary", 0x1200, false, true, false, true, 1, false, false, ""},
      {"no neutral form", 0x1200, false, true, true, false, 1, false, false, ""},
      {"on a blank", 0x1200, false, true, true, true, -1, false, false, ""},
      {"another window", 0x1200, false, true, true, true, 1, true, false, "ancien"},
      {"word field full", 0x12FE, false, true, true, true, 1, false, false, ""},
      {"word field just fits", 0x12FE, false, true, true, true, 0, false, true, "le!"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    CFenTexte* f = c.parCaractere ? liste.CreerFenTexte({10, 10, 400, 40}, 1, &ecran, true, 0, 0, 0, 1)
                                  : liste.CreerFenTexte({10, 10, 400, 40}, 1, &ecran, false, 0, 0, 0, 1);
    ASSERT_NE(f, nullptr);
    f->SetTexte("le chat noir", &police, c.contexte, false, nullptr, true);
    ecran.motsPermis = c.permis;
    lexique.trouve = c.trouve;
    lexique.demandes.clear();
    SetGlossaireFenTexte(c.glossaire ? &lexique : nullptr);
    std::string texte;
    bool r;
    if (c.mot < 0) {
      Bouger(f->ClientToScreen({8 * 2 + 2 + 4, 8}));  // "le" ends at 2 + 16: the blank after it
      texte = "ancien";
      r = f->SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&texte), ui::LPARAM(f->GetSafeHwnd())) != 0;
    } else {
      r = Demander(f, c.mot, texte, "ancien", c.autreFenetre ? &ecran : nullptr);
    }
    EXPECT_EQ(r, c.repond);
    EXPECT_EQ(texte, c.texte);
    if (c.repond) {
      ASSERT_EQ(lexique.demandes.size(), 1u);
      uint32_t attendu = 0;
      ASSERT_TRUE(AjouterMot(uint32_t(c.contexte), c.mot, attendu));
      EXPECT_EQ(lexique.demandes[0].GetMot32(), attendu);
    }
    liste.Supprimer(f);
  }
  ecran.motsPermis = true;
}

// Type-3 texts are counted sentence by sentence (cut at line feeds, font 9): the place names the
// sentence and the word within it. A narrow window that wraps lines counts the same.
TEST_F(TooltipTest, GapTextPlacesNameTheSentenceAndTheWordInIt) {
  const std::string texte = "le chat dort\nun chien noir mange\nfin";
  struct Attendu {
    int numero, phrase, mot;
    const char* texte;
  };
  const std::vector<Attendu> attendus = {{0, 1, 1, "le"},    {1, 1, 2, "chat"},  {2, 1, 3, "dort"},
                                         {3, 2, 1, "un"},    {4, 2, 2, "chien"}, {5, 2, 3, "noir"},
                                         {6, 2, 4, "mange"}, {7, 3, 1, "fin"}};
  for (int largeur : {400, 90}) {
    SCOPED_TRACE(largeur);
    CFenTexte* f = Fenetre({10, 10, 10 + largeur, 200}, 1, texte, int(Place(3, 5, 0, 1)));
    if (largeur == 90) {
      ASSERT_GT(f->GetTexte().GetLignes().size(), 3u);  // wrapped
    }
    for (const Attendu& a : attendus) {
      lexique.demandes.clear();
      std::string t;
      ASSERT_TRUE(Demander(f, a.numero, t)) << a.numero;
      ASSERT_EQ(lexique.demandes.size(), 1u);
      const CContexte& p = lexique.demandes[0];
      EXPECT_EQ(p.GetMot32(), Place(3, 5, 0, a.phrase, a.mot)) << a.numero;
      EXPECT_EQ(p.GetTexte(), a.texte);
    }
    liste.Supprimer(f);
  }
}

TEST(PhraseDuMot, SentenceAndWordsBeforeIt) {
  SetPoliceFactory(FacesAAvanceFixe());
  CPolice p;
  p.Creer(false, FaceEntry{"Arial", 1.0f, 0}, 10, false, false, false);
  struct Cas {
    std::string texte;
    int numero, phrase, avant;
  };
  const std::vector<Cas> cas = {
      {"a b\nc d e\nf", 0, 1, 0}, {"a b\nc d e\nf", 1, 1, 0}, {"a b\nc d e\nf", 2, 2, 2},
      {"a b\nc d e\nf", 4, 2, 2}, {"a b\nc d e\nf", 5, 3, 5}, {"a b\nc d e\nf", 6, 0, 0},
      {"a, b.\n\nc", 2, 3, 2},    {"", 0, 0, 0},             {"a b", -1, 0, 0},
  };
  for (const Cas& c : cas) {
    int avant = -7;
    EXPECT_EQ(PhraseDuMot(c.texte, c.numero, p, &avant), c.phrase) << c.texte << " " << c.numero;
    EXPECT_EQ(avant, c.avant) << c.texte << " " << c.numero;
  }
  SetPoliceFactory(nullptr);
}

// Type-9 places in column 1 hold the comment before the word: column 0 and the word field less
// one; the comment itself has no tooltip. Other columns and types keep their place.
TEST_F(TooltipTest, PictureWordColumnOneDropsTheComment) {
  struct Cas {
    int type, colonne, numero;
    bool repond;
    uint32_t place;
  };
  const std::vector<Cas> cas = {
      {9, 1, 0, false, 0},
      {9, 1, 1, true, Place(9, 4, 0, 2, 1)},
      {9, 0, 1, true, Place(9, 4, 0, 2, 2)},
      {9, 2, 1, true, Place(9, 4, 2, 2, 2)},
      {5, 1, 1, true, Place(5, 4, 1, 2, 2)},
  };
  for (const Cas& c : cas) {
    CFenTexte* f = Fenetre({10, 10, 400, 40}, 1, "petit chat", int(Place(c.type, 4, c.colonne, 2)));
    lexique.demandes.clear();
    std::string t;
    EXPECT_EQ(Demander(f, c.numero, t), c.repond) << c.type << "/" << c.colonne << "/" << c.numero;
    if (c.repond) {
      ASSERT_EQ(lexique.demandes.size(), 1u);
      EXPECT_EQ(lexique.demandes[0].GetMot32(), c.place) << c.type << "/" << c.colonne << "/" << c.numero;
    } else {
      EXPECT_TRUE(lexique.demandes.empty());
    }
    liste.Supprimer(f);
  }
}

namespace {

int Outil(const std::string& nom, const std::string& args) {
  const char* bin = std::getenv("VLS_BIN_DIR");
  const std::string cmd = "'" + std::string(bin ? bin : "") + "/" + nom + "' " + args + " 2>&1";
  const int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The course glossary made by mkglossary, behind the real tooltip of the screen.
class GlossaireTest : public textwintest::Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    dossier = std::filesystem::temp_directory_path() / ("textwin-gloss-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    const std::string tsv = (dossier / "glossaire.tsv").string();
    char id[32];
    std::snprintf(id, sizeof id, "0x%08X", 0x40000302u);  // question 3, word 1
    std::ofstream(tsv) << "# word\theadword\tcomplement\ttranslations\tsentence\tstart\tend\tplaces\n"
                       << "station\tstation\t(noun)\tgare|station de train\t\t0\t0\t" << id << "\n"
                       << "chien\tchien\t(nom)\tdog|hound\t\t0\t0\t" << Place(3, 5, 0, 2, 2) << "\n"
                       << "near\t\t\t\t\t0\t0\t\n";
    ASSERT_EQ(Outil("mkglossary", "'" + tsv + "' '" + dossier.string() + "'"), 0);
    ASSERT_TRUE(glossaire.Charger(dossier.string() + "/", "Default", "Default", 0));
    SetGlossaireFenTexte(&adaptateur);
  }
  void TearDown() override {
    SetGlossaireFenTexte(nullptr);
    liste.SupprimerTout();
    ecran.tip = nullptr;
    tip.reset();
    Base::TearDown();
    std::filesystem::remove_all(dossier);
  }
  std::filesystem::path dossier;
  CGlossaire glossaire;
  CGlossaireFenTexte adaptateur{glossaire};
  std::unique_ptr<ToolTip> tip;
};

}  // namespace

TEST_F(GlossaireTest, TranslationOfTheWordUnderTheCursor) {
  CFenTexte* q = Fenetre({10, 10, 400, 40}, 1, "the station is near", 0x40000300);
  CFenTexte* ex = Fenetre({10, 100, 400, 160}, 2, "le chat dort\nun chien noir", int(Place(3, 5, 0, 1, 0)));
  struct Cas {
    CFenTexte* f;
    int numero;
    bool repond;
    std::string texte;
  };
  for (const Cas& c : {Cas{q, 1, true, "gare, station de train"}, Cas{q, 3, false, ""}, Cas{ex, 4, true, "dog, hound"},
                       Cas{ex, 1, false, ""}}) {
    Bouger(Centre(c.f, c.numero));
    std::string t = "ancien";
    EXPECT_EQ(c.f->SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&t), ui::LPARAM(c.f->GetSafeHwnd())) != 0, c.repond)
        << c.numero;
    EXPECT_EQ(t, c.texte);
  }
}

TEST_F(GlossaireTest, TheScreensTooltipShowsItAfterARest) {
  tip = std::make_unique<ToolTip>(14, 0);
  ASSERT_TRUE(tip->Create(&ecran));
  ecran.tip = tip.get();
  CFenTexte* q = Fenetre({10, 10, 400, 40}, 1, "the station is near", 0x40000300);
  EXPECT_EQ(tip->GetNombreOutils(), 1u);
  Bouger(Centre(q, 1));
  Attendre(250);
  EXPECT_FALSE(tip->IsWindowVisible());
  Attendre(60);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->GetWindowText(), "gare, station de train");
  // A word the glossary does not know: the tip goes, it does not keep the other translation.
  Bouger(Centre(q, 3));
  Attendre(310);
  EXPECT_FALSE(tip->IsWindowVisible());
  q->Effacer(true);
  EXPECT_EQ(tip->GetNombreOutils(), 0u);
}
