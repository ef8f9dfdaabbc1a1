#pragma once
// The reference book on the headless desktop: the program's own "GraDi" skins and texts from the
// build, fixed-advance faces, a course made at test time by the project's tools (a glossary by
// mkglossary with a recording written here, grammar items, a dictionary by mkdictd in the program
// folder) and a frame standing for the main window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/data/Glossaire.h"
#include "content/data/ListeGrammaire.h"
#include "content/reference/Dictionnaire.h"
#include "content/reference/Livre.h"
#include "content/reference/VueDico.h"
#include "content/reference/VueGlossaire.h"
#include "content/reference/VueGrammaire.h"
#include "content/reference/VueGramDico.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/registry/Registry.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Frame.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/JeuEcrans.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "screens/vue/BoutonDeSprite.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "tests/support/BureauTest.h"
#include "tests/support/Dossiers.h"
#include "tests/support/TempDir.h"

namespace livretest {

namespace fs = std::filesystem;

inline std::string Bin() { return testsupport::DossierBin(); }
inline int Lancer(const std::string& commande) { return std::system((commande + " >/dev/null 2>&1").c_str()); }
inline void Ecrire(const fs::path& p, const std::string& texte) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << texte;
}

// The display set's skin files of the build.
class ConfigLivre : public BaseConfig {
 public:
  ConfigLivre(std::string set, int largeur) : m_set(std::move(set)), m_largeur(largeur) {}
  std::string GetFichierEcran(const std::string& nom) override { return Bin() + "/" + m_set + nom + ".ECE"; }
  std::string GetResolution() override { return m_largeur <= 640 ? "06" : "10"; }
  int GetLargeurEcran() override { return m_largeur; }
  std::string m_set;
  int m_largeur;
  std::string m_fichierForce;  // a skin of the test's own, when set
};

class ConfigForcee : public ConfigLivre {
 public:
  using ConfigLivre::ConfigLivre;
  std::string GetFichierEcran(const std::string& nom) override {
    return m_fichierForce.empty() ? ConfigLivre::GetFichierEcran(nom) : m_fichierForce;
  }
};

struct AppLivre : IApplicationLivre {
  int eleve = GetIndexLangue("FRA");
  int cours = kLangueAnglaisUK;
  std::string dossierCours, dossierProgramme;
  int GetLangueEleve() override { return eleve; }
  int GetLangueCours() override { return cours; }
  std::string GetDossierCours() override { return dossierCours; }
  std::string GetDossierProgramme() override { return dossierProgramme; }
};

class Cadre : public ui::FrameWindow {
 public:
  std::vector<int> commandes;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_COMMAND) commandes.push_back(ui::LOWORD(w));
    return ui::FrameWindow::WindowProc(msg, w, l);
  }
};

// The recording of the glossary: one second of noise, so that no run of it repeats elsewhere.
inline std::vector<int16_t> Ton() {
  std::vector<int16_t> s(22050);
  uint32_t x = 12345;
  for (auto& v : s) {
    x = x * 1103515245u + 12345u;
    v = int16_t(int((x >> 16) & 0x3FFF) - 8192);
  }
  return s;
}
constexpr int kDebutCake = 4410, kFinCake = 8820;  // 0.2 to 0.4 s

inline void FaireCours(const fs::path& cours, const fs::path& programme) {
  // Glossary: 30 words under A (two pages), two under B, then cake (with a sound), house, zebra.
  std::string tsv;
  for (int i = 1; i <= 30; ++i) {
    char w[16];
    std::snprintf(w, sizeof w, "apple%02d", i);
    tsv += std::string(w) + "\t" + w + "\t(noun)\tpomme " + std::to_string(i) + "\t\t0\t0\t" + std::to_string(0x10100 + i) + "\n";
  }
  tsv += "bread\tbread\t(noun)\tpain\t\t0\t0\t" + std::to_string(0x10200) + "\n";
  tsv += "butter\tbutter\t(noun)\tbeurre\t\t0\t0\t" + std::to_string(0x10300) + "\n";
  tsv += "cake\tcake\t(noun)\tgâteau\tA slice of cake.\t" + std::to_string(kDebutCake) + "\t" + std::to_string(kFinCake) +
         "\t" + std::to_string(0x10400) + "\t30000\t200\n";
  tsv += "house\thouse\t(noun)\tmaison\t\t0\t0\t" + std::to_string(0x10500) + "\n";
  tsv += "zebra\tzebra\t(noun)\tzèbre\t\t0\t0\t" + std::to_string(0x10600) + "\n";
  Ecrire(cours / "glossaire.tsv", tsv);
  ASSERT_EQ(Lancer("'" + Bin() + "/mkglossary' '" + (cours / "glossaire.tsv").string() + "' '" + cours.string() +
                   "' --name ANG"),
            0);
  wave::WriteWavePcm16((cours / "Glossary" / "Tout.wav").string(), 22050, Ton());

  // A glossary of one letter, and one whose first row is taller than a page.
  Ecrire(cours / "un.tsv", "kiwi\tkiwi\t(noun)\tkiwi\t\t0\t0\t" + std::to_string(0x10700) + "\n");
  ASSERT_EQ(Lancer("'" + Bin() + "/mkglossary' '" + (cours / "un.tsv").string() + "' '" + cours.string() + "' --name UN"), 0);
  std::string longue;
  for (int i = 0; i < 400; ++i) longue += "very long complement ";
  Ecrire(cours / "long.tsv", "lemon\tlemon\t" + longue + "\tcitron\t\t0\t0\t" + std::to_string(0x10800) +
                                 "\nlime\tlime\t(noun)\tcitron vert\t\t0\t0\t" + std::to_string(0x10900) + "\n");
  ASSERT_EQ(Lancer("'" + Bin() + "/mkglossary' '" + (cours / "long.tsv").string() + "' '" + cours.string() + "' --name LONG"), 0);
  // A course of fourteen grammar items.
  for (int i = 1; i <= 14; ++i) {
    char nom[16];
    std::snprintf(nom, sizeof nom, "ANG%03d", i);
    Ecrire(cours.parent_path() / "cours14" / "grammar" / nom / (std::string(nom) + ".ini"),
           "[main]\nPageNb=1\nTitle_=Item " + std::to_string(i) + "\nDisplay_time_page01=1\n");
  }

  // Grammar: seven items; the first has two pages, a picture, texts in English and French and a
  // sound of 3 s on a page of 2 s; the second turns after 1 s.
  const std::string rtfEn = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}} Hello {\\b world}\\par}";
  const std::string rtfFr = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}} Bonjour {\\b monde}\\par}";
  for (int i = 1; i <= 7; ++i) {
    char nom[16];
    std::snprintf(nom, sizeof nom, "ANG%03d", i);
    const fs::path d = cours / "grammar" / nom;
    std::string ini = "[main]\nPageNb=" + std::string(i == 1 ? "2" : "1") + "\nTitle_=Item " + std::to_string(i) +
                      "\nTitle_FRA=Article " + std::to_string(i) + "\nDisplay_time_page01=" + (i == 1 ? "2" : "1") +
                      "\nDisplay_time_page02=1\n";
    Ecrire(d / (std::string(nom) + ".ini"), ini);
    for (const char* res : {"10", "06"}) {
      Ecrire(d / (std::string(res) + "01.RTF"), rtfEn);
      Ecrire(d / (std::string(res) + "02.RTF"), rtfEn);
      if (i == 1) Ecrire(d / (std::string(res) + "01FRA.RTF"), rtfFr);
    }
    if (i == 1) {
      gfx::Img image(100, 80, 24);
      gfx::Canvas dc(image);
      dc.FillSolidRect(image.GetRect(), gfx::RGB(200, 30, 30));
      gfx::WritePng(image, (d / "10N01.png").string());
      gfx::WritePng(image, (d / "06N01.png").string());
      std::vector<int16_t> son(3 * 22050, 1000);
      wave::WriteWavePcm16((d / "01.WAV").string(), 22050, son);
    }
  }
  // The dictionary of the program folder, with an entry long enough for three columns.
  std::string source = "cake\tgâteau | un gâteau\nhouse\tla maison\napple01\t";
  for (int i = 1; i <= 60; ++i) source += (i > 1 ? " | " : "") + std::string("line ") + std::to_string(i);
  source += "\n";
  Ecrire(programme / "source.txt", source);
  ASSERT_EQ(Lancer("'" + Bin() + "/mkdictd' '" + (programme / "source.txt").string() + "' '" + programme.string() +
                   "' eng-fra --dz --chunk 64"),
            0);
}

class LivreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    racine = new testsupport::TempDir;
    FaireCours(racine->p / "cours", racine->p / "programme");
    setenv("VLS_CONFIG_DIR", racine->Dir("config").c_str(), 1);
    setenv("VLS_STATE_DIR", racine->Dir("state").c_str(), 1);
  }
  static void TearDownTestSuite() {
    // The settings the suite wrote go to its folder now, not at the program's exit, once the
    // folder is gone (which made it again, left behind in /tmp).
    registry::Registry::ResetDefault();
    delete racine;
    racine = nullptr;
  }

  // A display set and its logical screen.
  void Preparer(const std::string& set = "E10", gfx::Size taille = {1024, 768}, int bpp = 16) {
    ecranTaille = taille;
    SetPoliceFactory(FacesAAvanceFixe());
    // The set as start-up makes it the program's, before the table's fonts are made.
    config = std::make_unique<ConfigForcee>(set, taille.cx);
    AppliquerJeuEcrans(*config, taille.cx, taille.cy, bpp);
    TheTablePolices().InitialiserInterface(14, 14);
    TheTablePolices().InitialiserCours(14);
    InitialiserTextesCode("ANG", LanguageLibrary::Load(Bin() + "/ANG45.LAN"));
    bureau.Ouvrir(taille, bpp);
    if (bpp <= 8) {
      // The program's palettes, as start-up makes them: skins show through them.
      std::vector<gfx::Img> images(5);
      const char* noms[] = {"palette", "palacc", "palchoix", "palbande", "palphon"};
      for (int i = 0; i < 5; ++i) gfx::AnyDecoder::Read(images[size_t(i)], Bin() + "/" + noms[i]);
      ASSERT_TRUE(CreerPalette(images.data(), 5));
      bureau.desk->ResetSystemPalette();
    }
    InitialiserSon();
    SetConfigEcran(config.get());
    app = std::make_unique<AppBase>();
    ASSERT_TRUE(cadre.Create(&bureau.desk->Root(), {0, 0, taille.cx, taille.cy}, 0, "main"));
    app->m_pMainWnd = &cadre;
    dib.Creer(taille.cx, taille.cy, bpp);
    appLivre.dossierCours = (racine->p / "cours").string();
    appLivre.dossierProgramme = (racine->p / "programme").string();
    SetApplicationLivre(&appLivre);
    FreeDictionaryLibrary();
    // Sounds at their own speed, so what is played is the recording itself.
    ThePreferences().SetInt("MAIN", "VoiceSpeed", 7);
    ChargerCours(true);
  }
  void ChargerCours(bool avecContenu) {
    GetGlossaire().Vider();
    if (avecContenu) {
      ASSERT_TRUE(GetGlossaire().Charger((racine->p / "cours").string() + "/", "ANG", "ANG", 0));
      GetListeGrammaire().Charger((racine->p / "cours").string(), "ANG");
    } else {
      GetListeGrammaire().Charger((racine->p / "vide").string(), "ANG");
    }
  }
  void SetUp() override { Preparer(); }
  // Another glossary of the course.
  void ChargerGlossaire(const std::string& nom) {
    GetGlossaire().Vider();
    ASSERT_TRUE(GetGlossaire().Charger((racine->p / "cours").string() + "/", nom, nom, 0));
  }
  void TearDown() override {
    livre.reset();
    cadre.DestroyWindow();
    app.reset();
    SetConfigEcran(nullptr);
    SetApplicationLivre(nullptr);
    FreeDictionaryLibrary();
    CurseurGlobal().FinAttente();
    TerminerSon();
    TablePalettes::Instance().SupprimerGlobale();
    bureau.Fermer();
    SetPoliceFactory(nullptr);
  }

  // What the main window does for command 3789.
  void Ouvrir(CContexte* contexte = nullptr) {
    livre = std::make_unique<CVueGramDico>();
    ASSERT_TRUE(livre->Create(&cadre, {0, 0, ecranTaille.cx, ecranTaille.cy}));
    cadre.SetActiveView(livre.get());
    livre->SetContexte(contexte);
    ASSERT_TRUE(livre->Activer());
    livre->Placer(&dib, 0, 0, ecranTaille.cx, ecranTaille.cy, 0, 0);
    livre->Demarrer();
    Pomper();
  }
  void Pomper() {
    for (int i = 0; i < 5; ++i) bureau.desk->ProcessPending();
  }
  // A command as a button posts it to the main window.
  void Commande(int id) {
    cadre.PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0);
    Pomper();
  }
  void Cliquer(gfx::Point p, int bouton = 1) {
    bureau.clock.Advance(1000);
    bureau.head->MouseMove(p);
    bureau.head->Click(p, bouton);
    for (int i = 0; i < 20 && !bureau.head->ScriptDone(); ++i) bureau.desk->ProcessPending();
    Pomper();
  }
  gfx::Point Centre(ui::Window* w) {
    const gfx::Rect r = w->GetWindowRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  gfx::Img Image() {
    Pomper();
    bureau.desk->UpdateWindows();
    return bureau.desk->Snapshot();
  }
  void Capturer(const std::string& nom) {
    const char* build = std::getenv("VLS_BUILD_DIR");
    if (!build) return;
    fs::create_directories(fs::path(build) / "screenshots");
    gfx::WritePng(Image(), (fs::path(build) / "screenshots" / (nom + ".png")).string());
  }
  template <class T>
  T* Page(int n) {
    return dynamic_cast<T*>(livre->GetPage(n));
  }
  CBoutonDeSprite* Bouton(int id) { return livre->GetBouton(id); }

  static testsupport::TempDir* racine;
  BureauTest bureau;
  gfx::Size ecranTaille;
  std::unique_ptr<ConfigForcee> config;
  std::unique_ptr<AppBase> app;
  Cadre cadre;
  CDibDC dib;
  AppLivre appLivre;
  std::unique_ptr<CVueGramDico> livre;
};

inline testsupport::TempDir* LivreTest::racine = nullptr;

}  // namespace livretest
