// The help screen, the help viewer and the context popups on the program's own skins, help file
// and texts, on a headless desktop of each display set; and the one road of help requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/archive/Stream.h"
#include "platform/ui/Frame.h"
#include "screens/app/ServiceAide.h"
#include "screens/draw/Teintes.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"
#include "shell/help/PopupAide.h"
#include "shell/help/ServiceAide.h"
#include "shell/help/VueAideTexte.h"
#include "shell/help/VueHelp.h"
#include "tests/shell/home/AccueilFixture.h"
#include "tests/support/TempDir.h"

using namespace accueiltest;

namespace {

// Stands for the main window: commands go to the screen on show first, as the frame routes them,
// and those no screen takes are kept.
class Cadre : public ui::FrameWindow {
 public:
  std::vector<unsigned> commandes;

 protected:
  bool OnFrameCmdMsg(ui::UINT id, ui::CmdUI* ui) override {
    if (ui) return false;
    commandes.push_back(id);
    return true;
  }
};

class EcransAide : public ::testing::TestWithParam<JeuAffichage>, public Base {
 protected:
  void SetUp() override {
    Demarrer(GetParam());
    VraiesPolices();
    ASSERT_TRUE(cadre.Create(&desk->Root(), {0, 0, jeu_.largeur, jeu_.hauteur}, 0, "frame", false));
    app->m_pMainWnd = &cadre;
    service = std::make_unique<CServiceAide>(DossierProgramme() + "ANG.HLP");
    SetServiceAide(service.get());
  }
  void TearDown() override {
    vue.reset();
    service.reset();
    cadre.DestroyWindow();
    Arreter();
  }
  // `ecran` placed above a tool bar of 64 (40) pixels, as the main window places it, and made the
  // frame's view.
  template <class T>
  T& Ouvrir() {
    vue.reset();
    auto* v = new T();
    vue.reset(v);
    const int bas = jeu_.hauteur - jeu_.Echelle(64);
    EXPECT_TRUE(v->Create(&desk->Root(), {0, 0, jeu_.largeur, bas}));
    EXPECT_TRUE(v->Activer());
    placee = v->Placer(&dib, 0, 0, jeu_.largeur, bas, 0, 0);
    EXPECT_TRUE(v->Demarrer());
    cadre.SetActiveView(v);
    desk->ProcessPending();
    return *v;
  }
  gfx::Point Centre(CVueSprite& v, int id) {
    CBoutonDeSprite* b = v.GetBouton(id);
    EXPECT_NE(b, nullptr) << id;
    if (!b || !b->GetSprite()) return {};
    const gfx::Rect r = b->GetSprite()->GetRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Taper(const std::string& s) {
    for (char c : s) {
      desk->Post(desk->GetFocus()->GetSafeHwnd(), ui::WM_CHAR, ui::WPARAM(uint8_t(c)), 0);
      desk->ProcessPending();
    }
  }
  void Touche(int vk) {
    head->KeyDown(vk);
    desk->ProcessPending();
    head->KeyUp(vk);
    desk->ProcessPending();
  }

  Cadre cadre;
  std::unique_ptr<CServiceAide> service;
  std::unique_ptr<CVueBase> vue;
  gfx::Rect placee;
};

TEST_P(EcransAide, EachButtonOfTheHelpScreenOpensItsTopic) {
  CVueHelp& v = Ouvrir<CVueHelp>();
  EXPECT_FALSE(placee.IsEmpty());
  EXPECT_EQ(v.GetTitre(), "Help");
  EXPECT_EQ(v.GetBoutons().size(), 15u);
  EXPECT_EQ(v.GetIdAideEcran(), 11u);
  Garder(Ecran(), "aide");
  const CFichierAide* f = service->GetFichier();
  ASSERT_NE(f, nullptr) << service->GetErreur();
  for (const CVueHelp::Bouton& b : CVueHelp::kBoutons) {
    SCOPED_TRACE(b.commande);
    cadre.commandes.clear();
    service->FermerPopup();
    Cliquer(Centre(v, b.commande));
    Attendre(50);
    if (b.aide == HELP_CONTEXTPOPUP) {
      // A popup over the screen, with the topic's own title; the viewer is not asked for.
      ASSERT_NE(service->GetPopup(), nullptr);
      EXPECT_TRUE(service->GetPopup()->IsOuvert());
      EXPECT_EQ(service->GetPopup()->GetTitre(), f->Trouver(b.donnee)->titre);
      EXPECT_GT(service->GetPopup()->GetTexte().GetHauteur(), 0);
      EXPECT_TRUE(cadre.commandes.empty());
      if (b.commande == 5005) Garder(Ecran(), "popup");
      // Any click closes it, and goes no further.
      Cliquer(Centre(v, 5002));
      EXPECT_FALSE(service->GetPopup() && service->GetPopup()->IsOuvert());
      EXPECT_TRUE(cadre.commandes.empty());
      continue;
    }
    // The viewer screen is asked for, with the page to show.
    EXPECT_EQ(cadre.commandes, std::vector<unsigned>{CServiceAide::kCommandeVisionneuse});
    const DemandeAide d = service->GetDemande();
    switch (b.aide) {
      case HELP_CONTEXT: EXPECT_EQ(d, (DemandeAide{DemandeAide::kSujet, b.donnee})); break;
      case HELP_HELPONHELP: EXPECT_EQ(d, (DemandeAide{DemandeAide::kSujet, f->AideSurAide()->numero})); break;
      case HELP_CONTENTS: EXPECT_EQ(d.mode, DemandeAide::kSommaire); break;
      case HELP_KEY: EXPECT_EQ(d.mode, DemandeAide::kMotsCles); break;
      default: ADD_FAILURE();
    }
  }
}

// Every caption of the help screen and of the viewer's buttons stands inside its place, in
// each interface language: at 640 x 480 French ones ("Regarder une vidéo", "Chercher un mot")
// ran over their pills' edges and the viewer's over the icon.
TEST_P(EcransAide, EveryCaptionFitsItsPlaceInEveryInterfaceLanguage) {
  for (const char* langue : {"ANG", "FRA"}) {
    InitialiserTextesCode(langue, LanguageLibrary::Load(DossierProgramme() + langue + "45.LAN"));
    for (int ecran = 0; ecran < 2; ++ecran) {
      CVueSprite& v = ecran == 0 ? static_cast<CVueSprite&>(Ouvrir<CVueHelp>()) : Ouvrir<CVueAideTexte>();
      int legendes = 0;
      for (CBoutonDeSprite* b : v.GetBoutons()) {
        const CTextePourBt* t = b->GetPeintre();
        if (!t || !t->GetPolice()) continue;
        ++legendes;
        EXPECT_LE(t->GetPolice()->Largeur(t->GetTexte()), t->GetRect().Width()) << langue << " " << t->GetTexte();
      }
      EXPECT_GT(legendes, 3) << langue << " " << ecran;
    }
  }
}

TEST_P(EcransAide, WithoutATutorialProgramTheTutorialButtonIsDisabled) {
  CVueHelp& v = Ouvrir<CVueHelp>();
  ASSERT_NE(v.GetBouton(CVueHelp::kTuteur), nullptr);
  EXPECT_EQ(v.GetBouton(CVueHelp::kTuteur)->GetEtat(), 3);
  EXPECT_EQ(v.GetBouton(5002)->GetEtat() == 3, false);
}

TEST_P(EcransAide, RightClickingAButtonOffersItsContextHelpButNotOnTheBackground) {
  CVueHelp& v = Ouvrir<CVueHelp>();
  struct Cas {
    const char* quoi;
    gfx::Point p;
    bool aide;
  };
  const Cas cas[] = {{"a button", Centre(v, 5004), true},
                     {"the background", jeu_.Point(40, 300), false},
                     {"the tutorial, whose topic is the screen's", Centre(v, CVueHelp::kTuteur), false}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    BaseMenu menu;
    v.CompleterMenuContextuel(&menu, c.p, &v);
    EXPECT_EQ(menu.GetMenuItemCount(), c.aide ? 1 : 0);
    if (c.aide) {
      EXPECT_EQ(menu.GetMenuItemID(0), ID_CONTEXT_HELP);
      unsigned commande = 0;
      EXPECT_EQ(v.GetIdAideCourant(commande), 2000u);
      EXPECT_EQ(commande, HELP_CONTEXTPOPUP);
    }
  }
}

TEST_P(EcransAide, TheViewerShowsATopicTheContentsAndTheKeywordPage) {
  const CFichierAide* f = service->GetFichier();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(service->Aide(2000, HELP_CONTEXT));
  CVueAideTexte& v = Ouvrir<CVueAideTexte>();
  EXPECT_FALSE(placee.IsEmpty());
  EXPECT_EQ(service->GetVisionneuse(), &v);
  EXPECT_EQ(v.GetEntete(), "Spoken dialogues");
  EXPECT_TRUE(v.GetCorps().IsWindowVisible());
  EXPECT_GT(v.GetCorps().GetTexte().GetHauteur(), 0);
  EXPECT_EQ(v.GetBouton(CVueAideTexte::kRetour)->GetEtat(), 3) << "nothing seen before";
  Garder(Ecran(), "sujet");

  // Contents: the titles of the contents topics; a click on one opens it.
  Cliquer(Centre(v, CVueAideTexte::kSommaire));
  EXPECT_EQ(v.GetDemande().mode, DemandeAide::kSommaire);
  ASSERT_EQ(v.GetListe().size(), f->Sommaire().size());
  EXPECT_FALSE(v.GetCorps().IsWindowVisible());
  Garder(Ecran(), "sommaire");
  const gfx::Rect l = v.RectLigne(2);
  Cliquer({l.left + 10, (l.top + l.bottom) / 2});
  EXPECT_EQ(v.GetDemande(), (DemandeAide{DemandeAide::kSujet, f->Sommaire()[2]->numero}));
  EXPECT_EQ(v.GetEntete(), f->Sommaire()[2]->titre);

  // Keywords: typing narrows the list, Back widens it, Return opens the chosen line.
  Cliquer(Centre(v, CVueAideTexte::kMotsCles));
  EXPECT_EQ(v.GetDemande().mode, DemandeAide::kMotsCles);
  EXPECT_EQ(v.GetListe().size(), f->MotsCles().size());
  Taper("MICRO");
  Garder(Ecran(), "motscles");
  EXPECT_EQ(v.GetRecherche(), "MICRO");
  ASSERT_FALSE(v.GetListe().empty());
  for (const auto& ligne : v.GetListe()) EXPECT_EQ(ligne.texte.substr(0, 5), "micro");
  // A character the help's code page cannot hold is not taken.
  desk->Post(desk->GetFocus()->GetSafeHwnd(), ui::WM_CHAR, 0x65E5, 0);
  desk->ProcessPending();
  EXPECT_EQ(v.GetRecherche(), "MICRO");
  Taper("q");
  EXPECT_TRUE(v.GetListe().empty());
  Touche(ui::VK_BACK);
  EXPECT_EQ(v.GetRecherche(), "MICRO");
  // A word longer than the box shows its end and the caret inside the box.
  {
    Taper(std::string(50, 'W'));
    const gfx::Img image = Ecran();
    const gfx::Rect boite = v.GetRectRecherche().Inflate(-3, -3);
    int caret = 0;
    for (int y = boite.top; y < boite.bottom; ++y)
      for (int x = boite.left + boite.Width() / 2; x < boite.right; ++x)
        if (const gfx::Color c = image.ColorOf(image.GetValue(x, y));
            std::abs(int(gfx::GetRValue(c)) - int(gfx::GetRValue(teinte::kEncre))) <= 8 &&
            std::abs(int(gfx::GetGValue(c)) - int(gfx::GetGValue(teinte::kEncre))) <= 8 &&
            std::abs(int(gfx::GetBValue(c)) - int(gfx::GetBValue(teinte::kEncre))) <= 8)
          ++caret;  // the caret's ink, not the text's
    EXPECT_GT(caret, 4) << "no caret in the box's right half";
    for (int i = 0; i < 50; ++i) Touche(ui::VK_BACK);
    EXPECT_EQ(v.GetRecherche(), "MICRO");
  }
  EXPECT_FALSE(v.GetListe().empty());
  // "microphone" is a keyword of two topics: a line each, the second chosen with Down.
  ASSERT_EQ(v.GetListe().size(), 2u);
  EXPECT_EQ(v.GetChoix(), 0);
  Touche(ui::VK_DOWN);
  EXPECT_EQ(v.GetChoix(), 1);
  Touche(ui::VK_RETURN);
  EXPECT_EQ(v.GetDemande(), (DemandeAide{DemandeAide::kSujet, 19711u}));
  EXPECT_EQ(v.GetEntete(), "The microphone");

  // Previous goes back page by page.
  Cliquer(Centre(v, CVueAideTexte::kRetour));
  EXPECT_EQ(v.GetDemande().mode, DemandeAide::kMotsCles);
  Cliquer(Centre(v, CVueAideTexte::kRetour));
  EXPECT_EQ(v.GetDemande().mode, DemandeAide::kSujet);

  // A new request while the viewer shows goes to it, without another screen.
  cadre.commandes.clear();
  ASSERT_TRUE(service->Aide(0, HELP_HELPONHELP));
  EXPECT_TRUE(cadre.commandes.empty());
  EXPECT_EQ(v.GetDemande(), (DemandeAide{DemandeAide::kSujet, f->AideSurAide()->numero}));
  // A topic the help does not hold says so over the contents.
  ASSERT_TRUE(service->Aide(424242, HELP_CONTEXT));
  EXPECT_EQ(v.GetEntete(), "This topic is not in the help. Here are the topics it holds:");
  EXPECT_EQ(v.GetListe().size(), f->Sommaire().size());
  // Leaving the screen leaves the service without a viewer.
  EXPECT_TRUE(v.Desactiver());
  EXPECT_EQ(service->GetVisionneuse(), nullptr);
}

// The ink of the text inside `r` of a frame: how many pixels are darker than the look's grey.
int Encre(const gfx::Img& image, const gfx::Rect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const gfx::Color c = image.ColorOf(image.GetValue(x, y));
      if (gfx::GetRValue(c) + gfx::GetGValue(c) + gfx::GetBValue(c) < 3 * 90) ++n;
    }
  return n;
}

// On E06 the contents showed ten of the eleven topics, "The tool bar" left out, with no scroll
// bar; a list longer than its place scrolls with a bar beside it.
TEST_P(EcransAide, TheContentsShowEveryTopicAndALongerListScrolls) {
  const CFichierAide* f = service->GetFichier();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(service->Aide(0, HELP_CONTENTS));
  CVueAideTexte& v = Ouvrir<CVueAideTexte>();
  ASSERT_EQ(v.GetDemande().mode, DemandeAide::kSommaire);
  const int n = int(v.GetListe().size());
  ASSERT_EQ(n, int(f->Sommaire().size()));
  ASSERT_GE(n, 11);
  EXPECT_GE(v.LignesVisibles(), n);
  EXPECT_FALSE(v.IsDefilable());
  const gfx::Img image = Ecran();
  Garder(image, "sommaire-entier");
  const gfx::Rect derniere = v.RectLigne(n - 1);
  EXPECT_GT(Encre(image, derniere), 20) << "the last topic, " << v.GetListe().back().texte;
  const gfx::Rect premiere = v.RectLigne(0);
  EXPECT_GE(derniere.top - premiere.top, (n - 1) * premiere.Height());
  // The keyboard's choice shows in sun: none at first, then the line Down reached.
  const auto soleil = [](const gfx::Img& im, const gfx::Rect& r) {
    int k = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const gfx::Color c = im.ColorOf(im.GetValue(x, y));
        k += std::abs(gfx::GetRValue(c) - 0xff) + std::abs(gfx::GetGValue(c) - 0xd1) + std::abs(gfx::GetBValue(c) - 0x66) < 24;
      }
    return k;
  };
  EXPECT_EQ(soleil(image, premiere), 0);
  Touche(ui::VK_DOWN);
  Touche(ui::VK_DOWN);
  ASSERT_EQ(v.GetChoix(), 1);
  const gfx::Img choisie = Ecran();
  EXPECT_GT(soleil(choisie, v.RectLigne(1)), v.RectLigne(1).Width() * v.RectLigne(1).Height() / 2);
  EXPECT_EQ(soleil(choisie, premiere), 0);

  // Every keyword: more lines than the place holds, a bar whose handle goes down with the list.
  v.Montrer({DemandeAide::kMotsCles, 0});
  desk->ProcessPending();
  const int mots = int(v.GetListe().size());
  ASSERT_GT(mots, v.LignesVisibles());
  ASSERT_TRUE(v.IsDefilable());
  const gfx::Rect barre = v.RectBarre(), haut = v.RectCurseurBarre();
  ASSERT_FALSE(barre.IsEmpty());
  EXPECT_EQ(haut.top, barre.top);
  EXPECT_LT(v.RectLigne(0).right, barre.left) << "the lines leave the bar its room";
  Garder(Ecran(), "motscles-barre");
  // A click under the handle turns a page; End shows the last line with the handle at the bottom.
  Cliquer({(barre.left + barre.right) / 2, barre.bottom - 2});
  EXPECT_GT(v.GetPremiereLigne(), 0);
  Touche(ui::VK_END);
  EXPECT_EQ(v.GetPremiereLigne() + v.LignesVisibles(), mots);
  EXPECT_EQ(v.RectCurseurBarre().bottom, barre.bottom);
  EXPECT_GT(Encre(Ecran(), v.RectLigne(mots - 1)), 20);
}

TEST_P(EcransAide, EscapeAndBackLeaveTheViewer) {
  struct Cas {
    const char* quoi;
    int touche;
    bool recherche;  // a keyword search typed first
    bool corps;      // the focus in the topic's body
  };
  const Cas cas[] = {{"Escape", ui::VK_ESCAPE, false, false},
                     {"Escape while searching", ui::VK_ESCAPE, true, false},
                     {"Back", ui::VK_BACK, false, false},
                     {"Back in the body", ui::VK_BACK, false, true},
                     {"Back while searching", ui::VK_BACK, true, false}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    ASSERT_TRUE(service->Aide(2000, HELP_CONTEXT));
    CVueAideTexte& v = Ouvrir<CVueAideTexte>();
    if (c.recherche) {
      v.Montrer({DemandeAide::kMotsCles, 0});
      desk->ProcessPending();
      Taper("MI");
    }
    if (c.corps) const_cast<CFenRtf&>(v.GetCorps()).SetFocus();
    cadre.commandes.clear();
    Touche(c.touche);
    Touche(c.touche);  // a second press, or a key held down, leaves once
    if (c.recherche && c.touche == ui::VK_BACK) {
      // Back takes the search back first, a character at a time.
      EXPECT_TRUE(cadre.commandes.empty());
      EXPECT_EQ(v.GetRecherche(), "");
      Touche(c.touche);
    }
    EXPECT_EQ(cadre.commandes, std::vector<unsigned>{unsigned(CVueAideTexte::kQuitter)});
    EXPECT_TRUE(v.Desactiver());
    vue.reset();
  }
}

TEST_P(EcransAide, TheViewerKeepsItsPageInTheHistory) {
  ASSERT_TRUE(service->Aide(1605, HELP_CONTEXT));
  CVueAideTexte& v = Ouvrir<CVueAideTexte>();
  v.Montrer({DemandeAide::kMotsCles, 0});
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    v.Serialize(ar);
    ar.Close();
  }
  // Another request meanwhile: the restored screen shows its own page, not the request.
  ASSERT_TRUE(service->Aide(2100, HELP_CONTEXT));
  auto* restauree = new CVueAideTexte();
  {
    archive::MemoryStream lu(flux.Data(), "UNDO.000");
    archive::Archive ar(lu, archive::Archive::load);
    restauree->Serialize(ar);
  }
  vue.reset(restauree);
  const int bas = jeu_.hauteur - jeu_.Echelle(64);
  ASSERT_TRUE(restauree->Create(&desk->Root(), {0, 0, jeu_.largeur, bas}));
  ASSERT_TRUE(restauree->Activer());
  restauree->Placer(&dib, 0, 0, jeu_.largeur, bas, 0, 0);
  EXPECT_EQ(restauree->GetDemande().mode, DemandeAide::kMotsCles);
  EXPECT_EQ(restauree->GetNombreRetours(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Jeux, EcransAide, ::testing::ValuesIn(kJeux),
                         [](const auto& i) { return std::string(i.param.nom); });

// Damaged or missing help files.
class FichiersAide : public ::testing::Test, public Base {
 protected:
  void SetUp() override { Demarrer(kJeux[0]); }
  void TearDown() override { Arreter(); }
  testsupport::TempDir d;
};

TEST_F(FichiersAide, ADamagedHelpFileIsRefusedOnceWithItsName) {
  const std::string chemin = d / "ANG.HLP";
  testsupport::Write(chemin, "VLSAIDE1 not really");
  CServiceAide s(chemin);
  SetServiceAide(&s);
  EXPECT_FALSE(s.Aide(1, HELP_CONTEXT));
  EXPECT_FALSE(s.Aide(19701, HELP_CONTEXTPOPUP));
  EXPECT_FALSE(s.Aide(0, HELP_KEY));
  ASSERT_EQ(messages.size(), 1u) << "said once";
  EXPECT_EQ(messages[0].numero, CServiceAide::kTexteErreurFichier);
  EXPECT_NE(messages[0].texte.find(chemin), std::string::npos) << messages[0].texte;
  EXPECT_EQ(s.GetPopup(), nullptr);
  EXPECT_TRUE(principale.commandes.empty()) << "no viewer asked for";
}

TEST_F(FichiersAide, WithoutAHelpFileNothingIsShownAndNothingSaid) {
  CServiceAide s("");
  SetServiceAide(&s);
  EXPECT_FALSE(s.Aide(1, HELP_CONTEXT));
  EXPECT_TRUE(messages.empty());
}

// Every help request of the screens goes through the application's help call to the service.
class Espion : public IServiceAide {
 public:
  bool Aide(uint32_t donnee, unsigned commande) override {
    demandes.emplace_back(donnee, commande);
    return true;
  }
  std::vector<std::pair<uint32_t, unsigned>> demandes;
};

TEST(RouteAide, TheApplicationsHelpCallHandsEveryRequestToTheInstalledService) {
  AppBase app;
  Espion espion;
  app.WinHelp(5, HELP_CONTEXT);
  SetServiceAide(&espion);
  app.WinHelp(19701, HELP_CONTEXTPOPUP);
  app.WinHelp(0, HELP_KEY);
  SetServiceAide(nullptr);
  app.WinHelp(7, HELP_CONTEXT);
  EXPECT_EQ(espion.demandes, (std::vector<std::pair<uint32_t, unsigned>>{{19701, HELP_CONTEXTPOPUP}, {0, HELP_KEY}}));
}

}  // namespace
