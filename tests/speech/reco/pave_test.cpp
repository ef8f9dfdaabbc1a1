// The recording-state panel on the program's "Pave" skin of the four display sets, painted by a
// screen into its back buffer: the marker of each state at its place, the text colours, the blink
// of the recording light, the timers of a message, and a damaged skin file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/FileException.h"
#include "platform/gfx/Picture.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/JeuEcrans.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "speech/reco/PaveReco.h"
#include "speech/reco/VueAvecReco.h"
#include "tests/support/BureauTest.h"
#include "tests/support/Dossiers.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Jeu {
  const char* nom;
  int largeur, hauteur, profondeur;
  int Echelle(int v) const { return largeur == 640 ? v * 640 / 1024 : v; }
};
const Jeu kJeux[] = {{"E10", 1024, 768, 16}, {"E06", 640, 480, 16}, {"L10", 1024, 768, 8}, {"L06", 640, 480, 8}};

std::string Bin() { return testsupport::DossierBin() + "/"; }

class Config : public BaseConfig {
 public:
  Config(const Jeu& j, const std::string& dossier) : BaseConfig(DisplayMetrics{j.largeur, j.hauteur, j.profondeur}) {
    m_strDossierDonnees = dossier;
  }
};

// A recognising screen that paints the panel with its zone, on a plain white ground.
class EcranPave : public CVueAvecReco {
 public:
  CPaveReco* pave = nullptr;
  void DessinerZone(const gfx::Rect* r) override {
    if (m_pDC) m_pDC->FillSolidRect(r ? r->Offset(m_origine) : GetClientRect().Offset(m_origine), gfx::RGB(255, 255, 255));
    CVueAvecReco::DessinerZone(r);
    if (pave) pave->Afficher(r);
  }
};

// The colours of the program's look a pixel is nearest to, in both depths.
enum class Teinte { Blanc, Noir, Gris, Encre, Soleil, Refus, Brume };
Teinte Classer(gfx::Color c) {
  struct Ref {
    Teinte t;
    int r, g, b;
  };
  static const Ref kRefs[] = {{Teinte::Blanc, 255, 255, 255}, {Teinte::Noir, 0, 0, 0},       {Teinte::Gris, 160, 160, 160},
                              {Teinte::Encre, 27, 73, 101},   {Teinte::Soleil, 255, 209, 102}, {Teinte::Refus, 209, 73, 91},
                              {Teinte::Brume, 202, 233, 255}};
  const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
  Teinte best = Teinte::Blanc;
  long bestD = -1;
  for (const Ref& x : kRefs) {
    const long d = long(r - x.r) * (r - x.r) + long(g - x.g) * (g - x.g) + long(b - x.b) * (b - x.b);
    if (bestD < 0 || d < bestD) best = x.t, bestD = d;
  }
  return best;
}

class PaveFixture : public BureauTest {
 protected:
  void Demarrer(const Jeu& jeu, const std::string& dossier) {
    jeu_ = jeu;
    SetPoliceFactory(FacesAAvanceFixe());
    // The set as start-up makes it the program's, before the table's fonts are made.
    config = std::make_unique<Config>(jeu, dossier);
    AppliquerJeuEcrans(*config, jeu.largeur, jeu.hauteur, jeu.profondeur);
    TheTablePolices().InitialiserInterface(14, 17);
    InitialiserTextesCode("ANG", LanguageLibrary::Load(Bin() + "ANG45.LAN"));
    Ouvrir({jeu.largeur, jeu.hauteur}, jeu.profondeur);
    if (jeu.profondeur <= 8) {
      const char* noms[5] = {"palette", "palacc", "palchoix", "palbande", "palphon"};
      std::vector<gfx::Img> images(5);
      for (int i = 0; i < 5; ++i) gfx::AnyDecoder::Read(images[size_t(i)], Bin() + noms[i]);
      ASSERT_TRUE(CreerPalette(images.data(), 5));
    }
    SetConfigEcran(config.get());
    ASSERT_TRUE(dib.Creer(jeu.largeur, jeu.hauteur, jeu.profondeur));
    if (jeu.profondeur <= 8) dib.SetPaletteImage(&desk->SystemPalette());
    ecran = std::make_unique<EcranPave>();
    ecran->pave = &pave;
    ASSERT_TRUE(ecran->Create(&desk->Root(), {0, 0, jeu.largeur, jeu.hauteur}));
    ecran->Placer(&dib, 0, 0, jeu.largeur, jeu.hauteur, 0, 0);
    ecran->InvaliderTout();
    rect = {E(560), E(480), E(560 + 384), E(480 + 200)};
  }
  void Arreter() {
    pave.Detacher();
    ecran.reset();
    SetConfigEcran(nullptr);
    config.reset();
    TablePalettes::Instance().globale.reset();
    TablePalettes::Instance().tables.clear();
    Fermer();
    InitialiserTextesCode("ANG", nullptr);
    SetPoliceFactory(nullptr);
  }
  int E(int v) const { return jeu_.Echelle(v); }
  gfx::Img Image() {
    desk->ProcessPending();
    desk->UpdateWindows();
    return desk->Snapshot();
  }
  void Garder(const gfx::Img& img, const std::string& nom) {
    if (const char* d = std::getenv("VLS_SNAPSHOT_DIR")) gfx::WritePng(img, std::string(d) + "/" + nom + "-" + jeu_.nom + ".png");
  }
  // The light of marker place `place` (left of its centre, off the dot and the mark inside it)
  // and a point of its band, far right.
  Teinte Lumiere(const gfx::Img& img, int place) {
    const gfx::Rect r = pave.GetPlace(place);
    return Classer(img.GetColor(r.left + r.Height() / 2 - r.Height() * 13 / 48, r.top + r.Height() / 2));
  }
  Teinte Bande(const gfx::Img& img, int place) {
    const gfx::Rect r = pave.GetPlace(place);
    return Classer(img.GetColor(r.right - E(16), r.top + r.Height() / 2));
  }
  // The pixels of text window `id` nearest to `t`, above and below the outline of a message's band.
  int Compter(const gfx::Img& img, int id, Teinte t) {
    CFenTexte* f = pave.GetFenetre(id);
    if (!f) return -1;
    const gfx::Rect r = f->GetRectInParent().Inflate(0, -E(8), 0, -E(8));
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Classer(img.GetColor(x, y)) == t;
    return n;
  }

  Jeu jeu_{};
  std::unique_ptr<Config> config;
  CDibDC dib;
  CPaveReco pave;
  std::unique_ptr<EcranPave> ecran;
  gfx::Rect rect;
};

class PaveTest : public ::testing::TestWithParam<Jeu>, public PaveFixture {
 protected:
  void SetUp() override { Demarrer(GetParam(), Bin()); }
  void TearDown() override { Arreter(); }
};

constexpr int kPlaces[3] = {CPaveReco::kPlacePret, CPaveReco::kPlaceEcoute, CPaveReco::kPlaceMessage};
constexpr int kFenetres[3] = {CPaveReco::kFenPret, CPaveReco::kFenEcoute, CPaveReco::kFenMessage};

TEST_P(PaveTest, EachStateShowsItsMarkerAtItsPlaceAndLightsItsLine) {
  pave.Charger(ecran.get(), &dib, rect, 0);
  EXPECT_EQ(pave.GetFichierCharge(), Bin() + GetParam().nom + "Pave.ECE");
  // The skin's places, moved to the panel and scaled with the display set.
  EXPECT_EQ(pave.GetPlace(CPaveReco::kPlaceEcoute), gfx::Rect(rect.left + E(8), rect.top + E(72), rect.left + E(368), rect.top + E(128)));
  // The message's text stays inside the band outlined around it (57..359 by 137..191 of its line).
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenMessage)->GetRectInParent(),
            gfx::Rect(rect.left + E(80), rect.top + E(141), rect.left + E(352), rect.top + E(189)));
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenPret)->GetTexteComplet(), "Ready");
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenEcoute)->GetTexteComplet(), "Speak now");
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenMessage)->GetTexteComplet(), "Processing...");

  struct Cas {
    int etat;
    int ligne;             // the place of the marker and the lit line, -1 none
    Teinte lumiere, bande;  // of that place
    Teinte texte;           // of that line
  };
  const Cas kCas[] = {
      {CPaveReco::kInactif, -1, Teinte::Blanc, Teinte::Blanc, Teinte::Noir},
      {CPaveReco::kPret, 0, Teinte::Soleil, Teinte::Encre, Teinte::Blanc},
      {CPaveReco::kEcoute, 1, Teinte::Soleil, Teinte::Encre, Teinte::Blanc},
      {CPaveReco::kEnregistrement, 1, Teinte::Soleil, Teinte::Encre, Teinte::Blanc},
      {CPaveReco::kTraitement, 2, Teinte::Soleil, Teinte::Encre, Teinte::Blanc},
      {CPaveReco::kMessage, 2, Teinte::Refus, Teinte::Blanc, Teinte::Refus},
  };
  for (const Cas& c : kCas) {
    pave.SetEtat(c.etat);
    const gfx::Img img = Image();
    Garder(img, "pave" + std::to_string(c.etat));
    for (int i = 0; i < 3; ++i) {
      const bool la = i == c.ligne;
      const std::string ou = "state " + std::to_string(c.etat) + " line " + std::to_string(i);
      // Outside the marker: the ring of an unlit step, white inside, on the white panel.
      EXPECT_EQ(Lumiere(img, kPlaces[i]), la ? c.lumiere : Teinte::Blanc) << ou;
      EXPECT_EQ(Bande(img, kPlaces[i]), la ? c.bande : Teinte::Blanc) << ou;
      const Teinte texte = la ? c.texte : Teinte::Noir;
      EXPECT_GT(Compter(img, kFenetres[i], texte), 0) << ou;
      EXPECT_EQ(pave.GetCouleur(kFenetres[i]), la ? (c.texte == Teinte::Blanc   ? CPaveReco::kBlanc
                                                     : c.texte == Teinte::Refus ? CPaveReco::kRouge
                                                                                : CPaveReco::kNoir)
                                                  : CPaveReco::kNoir)
          << ou;
    }
  }
  // Nothing of the panel outside its rectangle.
  const gfx::Img img = Image();
  for (int x = 0; x < jeu_.largeur; x += 7) {
    ASSERT_EQ(Classer(img.GetColor(x, rect.top - 1)), Teinte::Blanc) << x;
    ASSERT_EQ(Classer(img.GetColor(x, rect.bottom)), Teinte::Blanc) << x;
  }
}

TEST_P(PaveTest, TheRecordingLightBlinksAloneUntilProcessing) {
  pave.Charger(ecran.get(), &dib, rect, 0);
  pave.SetEtat(CPaveReco::kEnregistrement);
  const gfx::Img allume = Image();
  EXPECT_EQ(Lumiere(allume, CPaveReco::kPlaceEcoute), Teinte::Soleil);
  Attendre(CPaveReco::kPeriodeClignotement);
  const gfx::Img eteint = Image();
  EXPECT_EQ(Lumiere(eteint, CPaveReco::kPlaceEcoute), Teinte::Blanc) << "the step's ring shows through";
  EXPECT_EQ(Classer(eteint.GetColor(pave.GetPlace(CPaveReco::kPlaceEcoute).left + 1 + E(4), pave.GetPlace(CPaveReco::kPlaceEcoute).top + E(24))),
            Teinte::Brume);
  // Only the light changed.
  const gfx::Rect lumiere = pave.GetPlace(CPaveReco::kZoneClignotement);
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      if (!lumiere.Contains({x, y})) {
        ASSERT_EQ(eteint.GetColor(x, y), allume.GetColor(x, y)) << x << "," << y;
      }
    }
  Attendre(CPaveReco::kPeriodeClignotement);
  EXPECT_EQ(Lumiere(Image(), CPaveReco::kPlaceEcoute), Teinte::Soleil);
  Attendre(CPaveReco::kPeriodeClignotement);
  EXPECT_EQ(Lumiere(Image(), CPaveReco::kPlaceEcoute), Teinte::Blanc);
  // Processing ends the blink, whatever phase it was in.
  pave.SetEtat(CPaveReco::kTraitement);
  for (int i = 0; i < 3; ++i) {
    Attendre(CPaveReco::kPeriodeClignotement);
    const gfx::Img img = Image();
    EXPECT_EQ(Lumiere(img, CPaveReco::kPlaceMessage), Teinte::Soleil);
    EXPECT_EQ(Lumiere(img, CPaveReco::kPlaceEcoute), Teinte::Blanc);
  }
}

TEST_P(PaveTest, AMessageInReturnModeGoesBackToListeningInHalfASecond) {
  pave.Charger(ecran.get(), &dib, rect, 1);
  EXPECT_EQ(pave.GetCouleur(CPaveReco::kFenPret), CPaveReco::kGris);
  EXPECT_GT(Compter(Image(), CPaveReco::kFenPret, Teinte::Gris), 0);
  pave.AfficherRejet();
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenMessage)->GetTexteComplet(), "That was not one of the answers. Please try again.");
  gfx::Img img = Image();
  EXPECT_EQ(Lumiere(img, CPaveReco::kPlaceMessage), Teinte::Refus);
  EXPECT_GT(Compter(img, CPaveReco::kFenMessage, Teinte::Refus), 0);
  Attendre(CPaveReco::kDelaiRetour - 10);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kMessage);
  Attendre(10);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kEcoute);
  img = Image();
  EXPECT_EQ(Lumiere(img, CPaveReco::kPlaceEcoute), Teinte::Soleil);
  // The message stays to be read in the style of every message (its light, its colour for the
  // first two seconds): the refusal went plain black beside "No microphone..." in its frame.
  EXPECT_TRUE(pave.IsMessageMontre());
  EXPECT_EQ(Lumiere(img, CPaveReco::kPlaceMessage), Teinte::Refus);
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenMessage)->GetTexteComplet(), "That was not one of the answers. Please try again.");
  EXPECT_GT(Compter(img, CPaveReco::kFenMessage, Teinte::Refus), 0);
  EXPECT_GT(Compter(img, CPaveReco::kFenPret, Teinte::Gris), 0);
  Garder(img, "pave-retour");
  Attendre(CPaveReco::kDelaiRestauration - CPaveReco::kDelaiRetour + 10);
  img = Image();
  EXPECT_EQ(Lumiere(img, CPaveReco::kPlaceMessage), Teinte::Refus);
  EXPECT_EQ(Compter(img, CPaveReco::kFenMessage, Teinte::Refus), 0);
  EXPECT_GT(Compter(img, CPaveReco::kFenMessage, Teinte::Noir), 0);
  // A new take ends it; processing takes the line back.
  pave.SetEtat(CPaveReco::kEnregistrement);
  EXPECT_FALSE(pave.IsMessageMontre());
  EXPECT_EQ(Lumiere(Image(), CPaveReco::kPlaceMessage), Teinte::Blanc);
  pave.SetEtat(CPaveReco::kTraitement);
  EXPECT_EQ(Lumiere(Image(), CPaveReco::kPlaceMessage), Teinte::Soleil);
}

// A screen that does not listen again (no microphone, a failed take) keeps its message in return
// mode too; a note says its text in the idle panel.
TEST_P(PaveTest, AMessageWithoutReturnAndANoteStayWhereTheyAre) {
  pave.Charger(ecran.get(), &dib, rect, 1);
  pave.AfficherMessage("No microphone.", false);
  Attendre(CPaveReco::kDelaiRetour + 100);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kMessage);
  EXPECT_EQ(pave.GetCouleur(CPaveReco::kFenMessage), CPaveReco::kRouge);
  // A refusal after it goes back to listening as before.
  pave.AfficherRejet();
  Attendre(CPaveReco::kDelaiRetour + 100);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kEcoute);
  // A pending return can be dropped.
  pave.AfficherRejet();
  pave.AnnulerRetour();
  Attendre(CPaveReco::kDelaiRetour + 100);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kMessage);
  pave.AfficherNote("Click your answer.");
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kInactif);
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenMessage)->GetTexteComplet(), "Click your answer.");
  const gfx::Img img = Image();
  EXPECT_EQ(Compter(img, CPaveReco::kFenMessage, Teinte::Refus), 0);
  EXPECT_GT(Compter(img, CPaveReco::kFenMessage, Teinte::Noir), 0);
  EXPECT_NE(Lumiere(img, CPaveReco::kPlaceMessage), Teinte::Refus) << "no message light for a note";
}

TEST_P(PaveTest, WithTheProgramsFacesTheRefusalFitsItsLine) {
  SetPoliceFactory(nullptr);
  TheTablePolices().InitialiserInterface(14, 17);
  pave.Charger(ecran.get(), &dib, rect, 0);
  pave.AfficherRejet();
  CFenTexte* f = pave.GetFenetre(CPaveReco::kFenMessage);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetTexteComplet(), "That was not one of the answers. Please try again.");
  const CTexte& t = f->GetTexte();
  EXPECT_LE(int(t.GetLignes().size()) * t.GetHauteurPolice(), f->GetRectInParent().Height());
  EXPECT_LE(t.GetLargeur(), f->GetRectInParent().Width());
  const gfx::Img img = Image();
  EXPECT_GT(Compter(img, CPaveReco::kFenMessage, Teinte::Refus), 0);
  Garder(img, "pave-faces");
}

TEST_P(PaveTest, AMessageOutsideReturnModeStaysAndLosesItsColourAfterTwoSeconds) {
  pave.Charger(ecran.get(), &dib, rect, 0);
  pave.AfficherMessage("No microphone was found.");
  Attendre(CPaveReco::kDelaiRestauration - 10);
  EXPECT_EQ(pave.GetCouleur(CPaveReco::kFenMessage), CPaveReco::kRouge);
  Attendre(10);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kMessage);
  EXPECT_EQ(pave.GetCouleur(CPaveReco::kFenMessage), CPaveReco::kNoir);
  const gfx::Img img = Image();
  EXPECT_EQ(Lumiere(img, CPaveReco::kPlaceMessage), Teinte::Refus) << "the message's marker stays";
  EXPECT_EQ(Compter(img, CPaveReco::kFenMessage, Teinte::Refus), 0);
  EXPECT_GT(Compter(img, CPaveReco::kFenMessage, Teinte::Noir), 0);
  // Processing within the two seconds is not darkened by the message's late timer.
  pave.AfficherMessage("Again.");
  pave.SetEtat(CPaveReco::kTraitement);
  Attendre(CPaveReco::kDelaiRestauration + 100);
  EXPECT_EQ(pave.GetCouleur(CPaveReco::kFenMessage), CPaveReco::kBlanc);
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenMessage)->GetTexteComplet(), "Processing...");
}

TEST_P(PaveTest, TheClipLimitsThePaintingAndADetachedPanelPaintsNothing) {
  pave.Charger(ecran.get(), &dib, rect, 0);
  pave.SetEtat(CPaveReco::kEcoute);
  Image();
  // Painting a clip that misses the panel leaves the buffer alone; one that cuts it paints that part.
  dib.FillSolidRect(rect, gfx::RGB(0, 0, 0));
  pave.Afficher(nullptr);
  const gfx::Rect moitie{rect.left, rect.top, rect.left + rect.Width() / 2, rect.bottom};
  dib.FillSolidRect(rect, gfx::RGB(0, 0, 0));
  const gfx::Rect loin{0, 0, E(100), E(100)};
  pave.Afficher(&loin);
  EXPECT_EQ(Classer(dib.GetImage().GetColor(rect.left + E(30), rect.top + E(30))), Teinte::Noir);
  pave.Afficher(&moitie);
  EXPECT_EQ(Classer(dib.GetImage().GetColor(rect.left + E(30), rect.top + E(30))), Teinte::Blanc);
  EXPECT_EQ(Classer(dib.GetImage().GetColor(rect.right - E(30), rect.top + E(30))), Teinte::Noir);
  pave.Detacher();
  EXPECT_EQ(pave.GetFenetre(CPaveReco::kFenPret), nullptr);
  dib.FillSolidRect(rect, gfx::RGB(0, 0, 0));
  pave.Afficher(nullptr);
  EXPECT_EQ(Classer(dib.GetImage().GetColor(rect.left + E(30), rect.top + E(30))), Teinte::Noir);
  pave.SetEtat(CPaveReco::kPret);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kEcoute) << "detached, a state change does nothing";
}

INSTANTIATE_TEST_SUITE_P(Jeux, PaveTest, ::testing::ValuesIn(kJeux), [](const auto& i) { return std::string(i.param.nom); });

// The pictures are read once per display set's file; a damaged file reaches the screen that
// attaches the panel, and the panel stays detached.
class PaveFichierTest : public ::testing::Test, public PaveFixture {
 protected:
  void SetUp() override {
    for (const char* f : {"E10Pave.ECE", "E06Pave.ECE"}) fs::copy_file(Bin() + f, dossier / f);
    Demarrer(kJeux[0], dossier.p.string() + "/");
  }
  void TearDown() override { Arreter(); }
  testsupport::TempDir dossier;
};

TEST_F(PaveFichierTest, PicturesAreReadOncePerFileAndADamagedFileIsRaised) {
  pave.Charger(ecran.get(), &dib, rect, 0);
  ASSERT_EQ(pave.GetFichierCharge(), dossier / "E10Pave.ECE");
  // Once loaded, the same file is not read again: removing it changes nothing for a new attach.
  fs::rename(dossier / "E10Pave.ECE", dossier / "E10Pave.bak");
  EXPECT_NO_THROW(pave.Charger(ecran.get(), &dib, rect, 1));
  pave.SetEtat(CPaveReco::kPret);
  EXPECT_EQ(Lumiere(Image(), CPaveReco::kPlacePret), Teinte::Soleil);
  // Another display set's file is read; a damaged one raises and leaves the panel detached.
  struct Cas {
    const char* nom;
    void (*gater)(const fs::path&);
  };
  const Cas kCas[] = {
      {"missing", [](const fs::path& f) { fs::remove(f); }},
      {"not a compound file", [](const fs::path& f) { std::ofstream(f) << std::string(3000, 'x'); }},
      {"cut short", [](const fs::path& f) { fs::resize_file(f, 1536); }},
  };
  for (const Cas& c : kCas) {
    fs::copy_file(Bin() + "E06Pave.ECE", dossier / "E06Pave.ECE", fs::copy_options::overwrite_existing);
    c.gater(dossier / "E06Pave.ECE");
    config->SetTailleEcran(640, 480);
    EXPECT_THROW(pave.Charger(ecran.get(), &dib, rect, 0), std::exception) << c.nom;
    EXPECT_EQ(pave.GetVue(), nullptr) << c.nom;
    EXPECT_EQ(pave.GetFichierCharge(), "") << c.nom;
    pave.SetEtat(CPaveReco::kPret);
    EXPECT_EQ(pave.GetEtat(), CPaveReco::kInactif) << c.nom;
    dib.FillSolidRect(rect, gfx::RGB(0, 0, 0));
    pave.Afficher(nullptr);
    EXPECT_EQ(Classer(dib.GetImage().GetColor(rect.left + 5, rect.top + 5)), Teinte::Noir) << c.nom;
  }
  // A good file again.
  fs::copy_file(Bin() + "E06Pave.ECE", dossier / "E06Pave.ECE", fs::copy_options::overwrite_existing);
  pave.Charger(ecran.get(), &dib, rect, 0);
  EXPECT_EQ(pave.GetFichierCharge(), dossier / "E06Pave.ECE");
}

}  // namespace
