#pragma once
// What the home, title and credits tests share: a headless desktop of one display set on a manual
// clock, the program's skins and English texts as the build makes them (build/bin), an application
// that answers the screens' questions as each test sets them, and a main window that keeps the
// commands it receives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/gfx/Picture.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/JeuEcrans.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "shell/courses/CoursLst.h"
#include "shell/home/AppAccueil.h"
#include "shell/home/CreditsRoll.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/support/Dossiers.h"
#include "tests/support/FenetreCommandes.h"
#include "tests/support/BureauTest.h"

namespace accueiltest {

struct JeuAffichage {
  const char* nom;
  int largeur, hauteur, profondeur;
  // A place of the 1024 x 768 skins in this set.
  int Echelle(int v) const { return largeur == 640 ? v * 640 / 1024 : v; }
  gfx::Point Point(int x, int y) const { return {Echelle(x), Echelle(y)}; }
};
inline const JeuAffichage kJeux[] = {
    {"E10", 1024, 768, 16}, {"E06", 640, 480, 16}, {"L10", 1024, 768, 8}, {"L06", 640, 480, 8}};

inline std::string DossierProgramme() { return testsupport::DossierBin() + "/"; }
inline std::string DossierSources() { return testsupport::DossierSources() + "/"; }

// The configuration of a display set whose skin files lie in `dossier`.
class ConfigTest : public BaseConfig {
 public:
  ConfigTest(const JeuAffichage& jeu, const std::string& dossier)
      : BaseConfig(DisplayMetrics{jeu.largeur, jeu.hauteur, jeu.profondeur}) {
    m_strDossierDonnees = dossier;
  }
};

// The application as these screens see it.
class AppTest : public AppBase, public AppAccueil {
 public:
  // AppBase
  bool IsCommandEnabled(const std::string&, unsigned commande, CVueBase*) override { return commande != refusee; }
  std::string GetTitreCours() override { return titreCours; }
  // AppAccueil
  CResumeCours* GetCoursCourant() override { return cours; }
  void SetCoursCourant(CResumeCours* c) override {
    cours = c;
    ++changements;
  }
  bool ConstruireListeCours() override {
    ++constructions;
    return true;
  }
  int CompterCours() override { return nombreCours; }
  bool HasFichierAide() override { return aide; }
  bool IsTutorielDisponible() override { return tutoriel; }
  bool HasExercices() override { return exercices; }
  void ArreterSon() override { ++arrets; }
  CreditsRoll* GetCredits() override { return credits; }
  std::string GetTexteIntro() override { return intro; }

  unsigned refusee = 0;
  std::string titreCours;
  CResumeCours* cours = nullptr;
  int changements = 0, constructions = 0, arrets = 0;
  int nombreCours = 2;
  bool aide = true, tutoriel = true, exercices = true;
  CreditsRoll* credits = nullptr;
  std::string intro;
};

// Stands for the main window: keeps the commands it receives.
using Principale = FenetreCommandes;

class Base : public BureauTest {
 protected:
  // The desktop, back buffer, palettes and configuration of `jeu`, skins from `dossier` (the
  // program folder by default). Real fonts unless `facesFixes`.
  void Demarrer(const JeuAffichage& jeu, const std::string& dossier = DossierProgramme(), bool facesFixes = true) {
    jeu_ = jeu;
    if (facesFixes) SetPoliceFactory(FacesAAvanceFixe());
    // The set as start-up makes it the program's, before the table's fonts are made.
    config = std::make_unique<ConfigTest>(jeu, dossier);
    AppliquerJeuEcrans(*config, jeu.largeur, jeu.hauteur, jeu.profondeur);
    TheTablePolices().InitialiserInterface(14, 17);
    TheTablePolices().InitialiserCours(14);
    InitialiserTextesCode("ANG", LanguageLibrary::Load(DossierProgramme() + "ANG45.LAN"));
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m);
      return 1;
    });
    Ouvrir({jeu.largeur, jeu.hauteur}, jeu.profondeur);
    if (jeu.profondeur <= 8) {
      const char* noms[5] = {"palette", "palacc", "palchoix", "palbande", "palphon"};
      std::vector<gfx::Img> images(5);
      for (int i = 0; i < 5; ++i) gfx::AnyDecoder::Read(images[size_t(i)], DossierProgramme() + noms[i]);
      ASSERT_TRUE(CreerPalette(images.data(), 5));
    }
    SetConfigEcran(config.get());
    app = std::make_unique<AppTest>();
    ASSERT_TRUE(principale.Create(&desk->Root(), {0, 0, jeu.largeur, jeu.hauteur}, 0, "main", false));
    app->m_pMainWnd = &principale;
    ASSERT_TRUE(dib.Creer(jeu.largeur, jeu.hauteur, jeu.profondeur));
    if (jeu.profondeur <= 8) dib.SetPaletteImage(&desk->SystemPalette());
  }
  void Arreter() {
    principale.DestroyWindow();
    app.reset();
    SetConfigEcran(nullptr);
    config.reset();
    TablePalettes::Instance().globale.reset();
    TablePalettes::Instance().tables.clear();
    Fermer();
    SetRepondeurMessages(nullptr);
    InitialiserTextesCode("ANG", nullptr);
    SetPoliceFactory(nullptr);
  }
  // Presses and releases the left button at `p` after the mouse rested there.
  void Cliquer(gfx::Point p) {
    Attendre(1000);
    Bouger(p);
    Attendre(250);
    head->MouseDown(p);
    desk->ProcessPending();
    head->MouseUp(p);
    desk->ProcessPending();
  }
  gfx::Img Ecran() {
    desk->ProcessPending();
    desk->UpdateWindows();
    return desk->Snapshot();
  }

  // Keeps the frame as NAME-SET.png in the folder VLS_SNAPSHOT_DIR names, to be looked at.
  void Garder(const gfx::Img& img, const std::string& nom) {
    if (const char* d = std::getenv("VLS_SNAPSHOT_DIR")) gfx::WritePng(img, std::string(d) + "/" + nom + "-" + jeu_.nom + ".png");
  }
  // The program's own faces in place of the fixed ones.
  void VraiesPolices() {
    SetPoliceFactory(nullptr);
    TheTablePolices().InitialiserInterface(14, 17);
    TheTablePolices().InitialiserCours(14);
  }

  JeuAffichage jeu_{};
  std::unique_ptr<ConfigTest> config;
  std::unique_ptr<AppTest> app;
  Principale principale;
  CDibDC dib;
  std::vector<MessageMontre> messages;
};

}  // namespace accueiltest
