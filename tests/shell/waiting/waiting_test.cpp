// The waiting dialog on the headless display, with "Att" skins that skinc builds from the
// manifests of this folder (pictures of plain colours drawn here), the program's cursors and
// fixed-advance fonts; the jobs run on real worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "platform/base/FileException.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "shell/waiting/DialogueAttente.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/support/Dossiers.h"

namespace {

using namespace cfbtest;

constexpr int kLargeur = 200, kHauteur = 320;
constexpr int kX = (640 - kLargeur) / 2, kY = (480 - kHauteur) / 2;
constexpr gfx::Point kAnim{50, 40};
constexpr gfx::Color kFond = gfx::RGB(0, 0, 160);
constexpr gfx::Color kBouton = gfx::RGB(128, 128, 128);
constexpr gfx::Color kA = gfx::RGB(0, 200, 0), kB = gfx::RGB(255, 255, 0);
constexpr gfx::Color kNoir = gfx::RGB(0, 0, 0);

gfx::Color En16(gfx::Color c) { return gfx::Unpack565(gfx::Pack565(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c))); }

void Unie(const std::string& chemin, int w, int h, gfx::Color c, gfx::Color milieu = gfx::CLR_INVALID) {
  gfx::Img img(w, h, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect(img.GetRect(), c);
  if (milieu != gfx::CLR_INVALID) dc.FillSolidRect({10, 10, 30, 20}, milieu);
  gfx::WritePng(img, chemin);
}

// The skins of the manifests, compiled once for the whole program, each into a sub-folder of its
// name as that display set's E06Att.ECE.
std::string DossierSkin(const std::string& nom) {
  static ScratchDir dir;
  static const bool compiles = [] {
    struct Image {
      const char* nom;
      int w, h;
      gfx::Color couleur, milieu;
    };
    const Image images[] = {{"fond.png", kLargeur, kHauteur, kFond, gfx::CLR_INVALID},
                            {"n.png", 40, 30, kBouton, gfx::CLR_INVALID},
                            {"a1.png", 40, 30, kA, gfx::CLR_INVALID},
                            {"a2.png", 40, 30, kA, kB}};
    for (const Image& i : images) Unie(dir / i.nom, i.w, i.h, i.couleur, i.milieu);
    const std::string source = testsupport::DossierSources() + "/tests/shell/waiting/";
    bool ok = true;
    for (const std::string m : {"attente", "sansanimation", "sanselement"}) {
      fs::create_directory(dir / m);
      fs::copy_file(source + m + ".txt", dir / (m + ".txt"), fs::copy_options::overwrite_existing);
      const std::string ligne = Quote(Bin("skinc")) + " " + Quote(dir / (m + ".txt")) + " " + Quote(dir / (m + "/E06Att.ECE"));
      ok = RunCommand(ligne) == 0 && ok;
    }
    return ok;
  }();
  EXPECT_TRUE(compiles);
  return dir / (nom + "/");
}

// The display set E06 with its data in a chosen folder.
class ConfigEssai : public BaseConfig {
 public:
  explicit ConfigEssai(std::string dossier) : BaseConfig(DisplayMetrics{640, 480, 16}), dossier_(std::move(dossier)) {}
  std::string GetDossierProgramme() override { return dossier_; }

 private:
  std::string dossier_;
};

class AttenteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock);
    SetPoliceFactory(FacesAAvanceFixe());
    TheTablePolices().InitialiserInterface(14, 17);
    InitialiserTextesCode("ANG", LanguageLibrary::FromBytes(LanguageLibrary::Build({{11181, u"Wait"}})));
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, 16, std::move(b));
    CurseurGlobal().Charger(testsupport::DossierBin() + "/");
    CurseurGlobal().SetType(0);
  }
  void TearDown() override {
    desk.reset();
    InitialiserTextesCode("ANG", nullptr);
    SetPoliceFactory(nullptr);
    base::SetClock(nullptr);
  }
  // The waiting dialog on top of the display, if one is there.
  DialogueAttente* Dialogue() {
    for (ui::Window* w : desk->Root().Children())
      if (auto* d = dynamic_cast<DialogueAttente*>(w)) return d;
    return nullptr;
  }
  gfx::Color Ecran(const gfx::Img& vue, int x, int y) { return vue.GetColor(kX + x, kY + y); }

  ui::Application app;  // the cursor set loads only once an application exists
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  ConfigEssai config{DossierSkin("attente")};
};

// Takes pictures of the display around the first two animation ticks, then ends the wait.
class DialogueEssai : public DialogueAttente {
 public:
  using DialogueAttente::DialogueAttente;
  gfx::Img vues[3];
  int frames[3] = {-1, -1, -1};
  int ticks = 0;

 protected:
  void OnTimer(ui::UINT id) override {
    ui::Desktop* d = ui::Desktop::Current();
    if (ticks == 0) Vue(0, d);
    DialogueAttente::OnTimer(id);
    ++ticks;
    if (ticks <= 2) Vue(ticks, d);
    if (ticks == 2) SignalerFin();
  }

 private:
  void Vue(int i, ui::Desktop* d) {
    d->UpdateWindows();
    vues[i] = d->Snapshot();
    frames[i] = GetAnimation() ? GetAnimation()->GetFrameCourante() : -1;
  }
};

TEST_F(AttenteTest, AnimationEtTexteAuxPointsConnus) {
  DialogueEssai d(nullptr, &config);
  EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(d.GetErreurSkin(), "");
  ASSERT_EQ(d.ticks, 2);
  EXPECT_EQ(d.GetTimer(), 0u);
  gfx::WritePng(d.vues[1], ::testing::TempDir() + "attente.png");
  EXPECT_EQ(d.GetRectTexte(), gfx::Rect(0, 280, kLargeur, 310));
  EXPECT_EQ(d.GetTexte(), "Wait");
  const int images[3] = {0, 1, 0};  // the second tick goes round to the first frame
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const gfx::Img& vue = d.vues[i];
    ASSERT_FALSE(vue.IsEmpty());
    EXPECT_EQ(d.frames[i], images[i]);
    EXPECT_EQ(Ecran(vue, 5, 5), En16(kFond));
    EXPECT_EQ(Ecran(vue, kAnim.x + 2, kAnim.y + 2), En16(kA));
    EXPECT_EQ(Ecran(vue, kAnim.x + 15, kAnim.y + 15), En16(images[i] == 1 ? kB : kA));
    EXPECT_EQ(Ecran(vue, kAnim.x + 40, kAnim.y + 15), En16(kFond));
    EXPECT_EQ(Ecran(vue, kAnim.x - 1, kAnim.y + 15), En16(kFond));
    // 8 points unscaled: cells 11 high, 5 wide; "Wait" is 20 wide at x 90, y 280 + 9.
    EXPECT_EQ(Ecran(vue, 90, 290), kNoir);
    EXPECT_EQ(Ecran(vue, 90 + 3 * 5 + 3, 296), kNoir);  // last box, lower right
    EXPECT_EQ(Ecran(vue, 89, 293), En16(kFond));
    EXPECT_EQ(Ecran(vue, 110, 293), En16(kFond));
    EXPECT_EQ(Ecran(vue, 90, 289), En16(kFond));
    // Around the dialog the desktop shows nothing.
    EXPECT_EQ(vue.GetColor(kX - 1, kY + 5), kNoir);
  }
}

TEST_F(AttenteTest, NiEntreeNiEchapNiFermetureAvantLaFin) {
  struct Vu {
    bool existe = false;
    unsigned drapeaux = 0;
    bool occupe = false;
    bool curseurOccupe = false;
  } vu;
  struct Sonde : ui::Window {
    std::function<void()> f;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
      if (m == ui::WM_USER + 1 && f) f();
      return ui::Window::WindowProc(m, w, l);
    }
  } observe;
  ASSERT_TRUE(observe.Create(nullptr, gfx::Rect{}, 0, {}, false));
  observe.f = [&] {
    DialogueAttente* d = Dialogue();
    vu.existe = d && d->IsCreated();
    if (d) vu.drapeaux = d->GetDrapeaux();
    vu.occupe = CurseurGlobal().IsAttente();
    vu.curseurOccupe = head->CurrentCursor() == CurseurGlobal().Handle(7);
  };
  head->Pause(10);
  head->Key(ui::VK_ESCAPE);
  head->Key(ui::VK_RETURN);
  head->Pause(10);
  int resultat = 0;
  const ui::Hwnd h = observe.GetSafeHwnd();
  ui::Desktop* d = desk.get();
  ui::HeadlessBackend* b = head;
  const bool ok = RunInWaitDialog(
      [d, b, h](uint32_t a) {
        while (!b->ScriptDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        d->Send(h, ui::WM_USER + 1);          // the keys have been handled by now
        d->Post(h, ui::WM_CLOSE);             // a close asked of another window changes nothing
        return int(a) * 2;
      },
      21, THREAD_PRIORITY_BELOW_NORMAL, nullptr, &config, &resultat);
  EXPECT_TRUE(ok);
  EXPECT_EQ(resultat, 42);
  EXPECT_TRUE(vu.existe);
  // The job began once the dialog was on screen.
  EXPECT_EQ(vu.drapeaux, unsigned(DialogueAttente::kInitialise | DialogueAttente::kMontre));
  EXPECT_TRUE(vu.occupe);
  EXPECT_TRUE(vu.curseurOccupe);
  // Closed and gone; the busy cursor ended with it.
  EXPECT_EQ(Dialogue(), nullptr);
  EXPECT_FALSE(CurseurGlobal().IsAttente());
  EXPECT_EQ(head->CurrentCursor(), CurseurGlobal().Handle(0));
}

TEST_F(AttenteTest, EchapEtFermetureRefusesPuisAcceptees) {
  // The same rules asked directly: WM_CLOSE, IDCANCEL, IDOK, then the end of the job.
  struct Essai : DialogueAttente {
    using DialogueAttente::DialogueAttente;
    std::vector<bool> ouvert;
    bool OnInitDialog() override {
      DialogueAttente::OnInitDialog();
      SendMessage(ui::WM_CLOSE);
      SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED));
      SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED));
      ouvert.push_back(IsCreated());
      SignalerFin();  // posts the close
      return true;
    }
  } d(nullptr, &config);
  EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
  ASSERT_EQ(d.ouvert.size(), 1u);
  EXPECT_TRUE(d.ouvert[0]);
  EXPECT_EQ(d.GetDrapeaux(), unsigned(DialogueAttente::kInitialise | DialogueAttente::kTermine));
}

TEST_F(AttenteTest, UnTravailQuiFinitAussitotFermeQuandMeme) {
  const int attentes[] = {0, 0, 0, 1, 3, 20};
  for (int ms : attentes) {
    SCOPED_TRACE(ms);
    int resultat = 0;
    EXPECT_TRUE(RunInWaitDialog(
        [ms](uint32_t a) {
          if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          return int(a) + 1;
        },
        uint32_t(ms), THREAD_PRIORITY_NORMAL, nullptr, &config, &resultat));
    EXPECT_EQ(resultat, ms + 1);
    EXPECT_EQ(Dialogue(), nullptr);
    EXPECT_FALSE(CurseurGlobal().IsAttente());
  }
}

TEST_F(AttenteTest, LaFinAvantLaFenetre) {
  // The job's end is signalled before the dialog exists: it closes once initialised.
  DialogueAttente d(nullptr, &config);
  d.SignalerFin();
  EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
  EXPECT_FALSE(d.IsMarqueAttente());
  EXPECT_EQ(d.GetTimer(), 0u);
}

TEST_F(AttenteTest, SkinsIncompletsOuAbsents) {
  struct Cas {
    const char* quoi;
    std::string dossier;
    bool erreur;
    bool image;
    bool animation;
  };
  const Cas cas[] = {
      {"no animation", DossierSkin("sansanimation"), false, true, false},
      {"no element", DossierSkin("sanselement"), true, false, false},
      {"no skin file", DossierSkin("nulle-part"), true, false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    ConfigEssai cfg(c.dossier);
    DialogueAttente d(nullptr, &cfg);
    std::thread fin([&d] { d.SignalerFin(); });
    EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
    fin.join();
    EXPECT_EQ(!d.GetErreurSkin().empty(), c.erreur) << d.GetErreurSkin();
    EXPECT_EQ(d.GetImage().IsEmpty(), !c.image);
    EXPECT_EQ(d.GetAnimation() != nullptr, c.animation);
    EXPECT_FALSE(d.IsMarqueAttente());
    // The job runs and the caller continues whatever the skin.
    int resultat = 0;
    EXPECT_TRUE(RunInWaitDialog([](uint32_t) { return 7; }, 0, THREAD_PRIORITY_NORMAL, nullptr, &cfg, &resultat));
    EXPECT_EQ(resultat, 7);
  }
  // A missing skin names its file.
  ConfigEssai vide(DossierSkin("nulle-part"));
  DialogueAttente d(nullptr, &vide);
  d.SignalerFin();
  d.DoModal();
  EXPECT_NE(d.GetErreurSkin().find("E06Att.ECE"), std::string::npos) << d.GetErreurSkin();
}

TEST_F(AttenteTest, ErreursDuTravail) {
  int resultat = -1;
  EXPECT_TRUE(RunInWaitDialog(
      [](uint32_t) -> int { throw base::FileException(base::FileException::fileNotFound, -1, "cours.zq"); }, 0,
      THREAD_PRIORITY_NORMAL, nullptr, &config, &resultat));
  EXPECT_EQ(resultat, 0);
  EXPECT_EQ(Dialogue(), nullptr);
  // Anything else reaches the caller, once the dialog has closed.
  EXPECT_THROW(RunInWaitDialog([](uint32_t) -> int { throw std::runtime_error("broken"); }, 0, THREAD_PRIORITY_LOWEST,
                               nullptr, &config),
               std::runtime_error);
  EXPECT_EQ(Dialogue(), nullptr);
  EXPECT_FALSE(CurseurGlobal().IsAttente());
}

TEST_F(AttenteTest, LeParentEstRedessineALaFin) {
  struct Parent : ui::Window {
    int peint = 0;
    void OnPaint() override {
      ui::PaintDC dc(this);
      ++peint;
    }
  } parent;
  ASSERT_TRUE(parent.Create(nullptr, {0, 0, 640, 480}, 0, {}, true));
  desk->UpdateWindows();
  const int avant = parent.peint;
  EXPECT_TRUE(RunInWaitDialog([](uint32_t) { return 0; }, 0, THREAD_PRIORITY_NORMAL, &parent, &config));
  // The dialog's place is drawn again before the caller goes on.
  EXPECT_GT(parent.peint, avant);
  EXPECT_FALSE(parent.GetUpdateRect(nullptr));
  // The dialog disabled its owner while it ran, and gave it back.
  EXPECT_TRUE(parent.IsWindowEnabled());
}


TEST_F(AttenteTest, EnHuitBitsLaPaletteGlobaleReste) {
  desk.reset();
  auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
  head = b.get();
  desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, 8, std::move(b));
  std::vector<gfx::PaletteEntry> e = ui::DefaultSystemPalette().Entries();
  e[20] = gfx::PaletteEntry::From(kFond, gfx::PC_RESERVED);
  e[21] = gfx::PaletteEntry::From(kA, gfx::PC_RESERVED);
  e[22] = gfx::PaletteEntry::From(kB, gfx::PC_RESERVED);
  TablePalettes::Instance().globale = std::make_unique<gfx::Palette>(e);
  desk->ResetSystemPalette();
  DialogueEssai d(nullptr, &config);
  EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(desk->RealizedPalette(), TablePalettes::Instance().globale.get());
  // The skin's colours show through the program's palette, where it holds them exactly.
  EXPECT_EQ(Ecran(d.vues[1], 5, 5), kFond);
  EXPECT_EQ(Ecran(d.vues[1], kAnim.x + 15, kAnim.y + 15), kB);
  EXPECT_EQ(Ecran(d.vues[2], kAnim.x + 15, kAnim.y + 15), kA);
  EXPECT_EQ(Ecran(d.vues[1], 90, 290), kNoir);
  desk.reset();
  TablePalettes::Instance().globale.reset();
}

}  // namespace

namespace {

class ConfigProgramme : public BaseConfig {
 public:
  ConfigProgramme(int largeur, int profondeur) : BaseConfig(DisplayMetrics{largeur, largeur * 3 / 4, profondeur}) {}
  std::string GetDossierProgramme() override { return testsupport::DossierBin() + "/"; }
};

TEST_F(AttenteTest, LesSkinsDuProgramme) {
  // The program's own "Att" of every display set, built from assets/: a background that holds
  // the waiting text's band, and an animation of several frames inside it; the program's text.
  InitialiserTextesCode("ANG", LanguageLibrary::Load(testsupport::DossierBin() + "/ANG45.LAN"));
  const std::pair<int, int> jeux[] = {{640, 8}, {1024, 8}, {640, 16}, {1024, 16}};
  for (const auto& [largeur, profondeur] : jeux) {
    ConfigProgramme cfg(largeur, profondeur);
    SCOPED_TRACE(cfg.GetFichierEcran("Att"));
    DialogueAttente d(nullptr, &cfg);
    d.SignalerFin();
    EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(d.GetErreurSkin(), "");
    ASSERT_FALSE(d.GetImage().IsEmpty());
    EXPECT_GE(d.GetImage().GetHeight(), DialogueAttente::kBasTexte);
    ASSERT_NE(d.GetAnimation(), nullptr);
    EXPECT_GT(d.GetAnimation()->GetNombreFrames(), 1);
    const gfx::Point p = d.GetPositionAnimation();
    const gfx::Rect anim = d.GetAnimation()->GetRectFrame0().Offset(p.x, p.y);
    EXPECT_EQ(d.GetImage().GetRect().Intersect(anim), anim);
    EXPECT_EQ(d.GetTexte(), "Please wait...");
  }
}

}  // namespace
