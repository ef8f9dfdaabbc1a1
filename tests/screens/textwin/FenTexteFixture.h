#pragma once
// What the text-window tests share: a headless desktop with fixed-advance faces (12 points at 640
// pixels: 16 pixels high, 8 a character), a screen that records everything its text windows hand
// it, and helpers that find words and drive the mouse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "screens/textwin/EcranTexte.h"
#include "screens/textwin/FenTexte.h"
#include "screens/widgets/ToolTip.h"
#include "tests/support/BureauTest.h"

namespace textwintest {

// A screen as its text windows see it. With `tip` set, tools and relayed messages go to that
// tooltip, as on a sprite screen.
class Ecran : public ui::Window, public CInvalidable, public IEcranTexte {
 public:
  struct Recu {
    ui::UINT msg;
    ui::WPARAM w;
    gfx::Point p;  // client point; the display point for WM_CONTEXTMENU
  };
  std::vector<gfx::Rect> zones;
  std::vector<std::pair<ui::UINT, ui::LPARAM>> postes;
  std::vector<Recu> recus;
  std::vector<ui::MSG> relais;
  std::vector<bool> activations;
  std::vector<ui::Window*> ajoutes, retires;
  std::vector<std::string> textesAjoutes;
  bool motsPermis = true;
  // Like a sprite screen, a press that reaches it drops the group's selected word.
  CListeFenTexte* lacherAuClic = nullptr;
  ToolTip* tip = nullptr;

  void Invalider(const gfx::Rect& r) override { zones.push_back(r); }
  void AjouterOutil(ui::Window* f, const std::string& t) override {
    ajoutes.push_back(f);
    textesAjoutes.push_back(t);
    if (tip) tip->AddToolAsk(f);
  }
  void RetirerOutil(ui::Window* f) override {
    retires.push_back(f);
    if (tip) tip->RemoveTool(f);
  }
  void RelayerToolTip(const ui::MSG& m, bool activer) override {
    relais.push_back(m);
    activations.push_back(activer);
    if (!tip) return;
    if (activer) tip->Activate(true);
    if (tip->IsCreated()) tip->RelayEvent(m);
  }
  bool IsWordToolTipEnabled() override { return motsPermis; }

  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    const gfx::Point p{ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)};
    if (msg == WM_FENTEXTE_CLIC || msg == WM_FENTEXTE_DBLCLIC) {
      postes.emplace_back(msg, l);
      return 0;
    }
    if (msg == ui::WM_LBUTTONDOWN || msg == ui::WM_LBUTTONUP || msg == ui::WM_MOUSEMOVE ||
        msg == ui::WM_LBUTTONDBLCLK || msg == ui::WM_CONTEXTMENU || msg == ui::WM_SETCURSOR)
      recus.push_back({msg, w, p});
    if (msg == ui::WM_LBUTTONDOWN && lacherAuClic)
      if (CFenTexte* s = lacherAuClic->GetSelection()) s->Deselectionner(true);
    return Window::WindowProc(msg, w, l);
  }
  int Compter(ui::UINT msg) const {
    int n = 0;
    for (const Recu& r : recus) n += r.msg == msg;
    return n;
  }
};

class Base : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    SetPoliceFactory(FacesAAvanceFixe());
    SetLargeurEcranPolices(640);
    Ouvrir({640, 480});
    ASSERT_TRUE(ecran.Create(nullptr, {0, 0, 640, 480}));
    police.Creer(false, FaceEntry{"Arial", 1.0f, 0}, 12, false, false, false);
    // Exercise texts are counted in font 9; 9 is a course font here, 3 an interface font.
    TheTablePolices()[9].Creer(false, FaceEntry{"Arial", 1.0f, 0}, 10, false, false, false);
    TheTablePolices()[3].Creer(true, FaceEntry{"Arial", 1.0f, 0}, 14, false, false, false);
  }
  void TearDown() override {
    liste.SupprimerTout();
    ecran.DestroyWindow();
    Fermer();
    SetPoliceFactory(nullptr);
  }
  CFenTexte* Fenetre(gfx::Rect r, int id, const std::string& texte, int contexte = 0x1200) {
    CFenTexte* f = liste.CreerFenTexte(r, static_cast<ui::UINT>(id), &ecran, false, 0, 0, 0, 1);
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    f->SetTexte(texte, &police, contexte, false, nullptr, true);
    f->SetSelectionMots(true);
    return f;
  }
  // The centre of the numbered word `n` of a window, in display coordinates.
  static gfx::Point Centre(CFenTexte* f, int n) {
    for (size_t l = 0; l < f->GetTexte().GetLignes().size(); ++l) {
      const auto& mots = f->GetTexte().GetLignes()[l].mots;
      for (size_t m = 0; m < mots.size(); ++m)
        if (mots[m].numero == n) {
          const gfx::Rect r = f->GetTexte().GetPositionMot(int(m), int(l));
          return f->ClientToScreen(gfx::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }
    }
    ADD_FAILURE() << "no word " << n;
    return {};
  }
  // The text of the selected word of a window, "" without one.
  static std::string Selection(CFenTexte* f) {
    const auto [m, l] = f->GetMotSelectionne();
    if (m < 0) return {};
    return f->GetTexte().GetLignes()[size_t(l)].mots[size_t(m)].texte;
  }
  void Clic(gfx::Point down, gfx::Point up) {
    clock.Advance(1000);  // apart enough not to make a double click
    head->MouseDown(down);
    head->MouseUp(up);
    desk->ProcessPending();
  }
  void ClicDroit(gfx::Point p) {
    clock.Advance(1000);
    head->MouseDown(p, 2);
    head->MouseUp(p, 2);
    desk->ProcessPending();
  }
  Ecran ecran;
  CListeFenTexte liste;
  CPolice police;
};

}  // namespace textwintest
