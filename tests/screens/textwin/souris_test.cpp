// The mouse of a text window: the hook that follows a pressed word, what goes on to the screen,
// the context menu, and windows made with a font of the table.
#include <gtest/gtest.h>

#include <memory>

#include "tests/screens/textwin/FenTexteFixture.h"

namespace {
class SourisTest : public textwintest::Base {};
using Recu = textwintest::Ecran::Recu;
}  // namespace

TEST_F(SourisTest, ReleaseOutsideTheWindowForgetsThePressedWord) {
  CFenTexte* a = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  CFenTexte* b = Fenetre({10, 100, 400, 130}, 2, "un chien blanc");
  clock.Advance(1000);
  head->MouseDown(Centre(a, 1));
  desk->ProcessPending();
  EXPECT_EQ(a->GetMotPresse().first, 2);
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), a);
  // Released on the screen's background: the window never sees the release, the hook does.
  head->MouseUp({500, 300});
  desk->ProcessPending();
  EXPECT_EQ(a->GetMotPresse(), std::make_pair(-1, -1));
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), nullptr);
  EXPECT_EQ(liste.GetSelection(), nullptr);
  // Released on a word of another window of the group: nothing is selected there either.
  Clic(Centre(a, 1), Centre(b, 1));
  EXPECT_EQ(a->GetMotPresse().first, -1);
  EXPECT_EQ(liste.GetSelection(), nullptr);
  EXPECT_EQ(b->GetMotSelectionne().first, -1);
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), nullptr);
  // The next click on the word selects it as usual.
  Clic(Centre(a, 1), Centre(a, 1));
  EXPECT_EQ(Selection(a), "chat");
}

TEST_F(SourisTest, APressOffTheWordsOrWithoutWordSelectionInstallsNoHook) {
  CFenTexte* a = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  clock.Advance(1000);
  head->MouseDown(a->ClientToScreen({380, 15}));  // after the last word
  desk->ProcessPending();
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), nullptr);
  head->MouseUp(a->ClientToScreen({380, 15}));
  a->SetInteractif(false);
  head->MouseDown(Centre(a, 1));
  desk->ProcessPending();
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), nullptr);
  EXPECT_EQ(a->GetMotPresse().first, -1);
  head->MouseUp(Centre(a, 1));
  desk->ProcessPending();
}

// A window destroyed while its word is pressed takes its hook with it: the release that follows
// reaches no dead window.
TEST_F(SourisTest, DestroyingThePressedWindowRemovesTheHook) {
  CFenTexte* a = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  clock.Advance(1000);
  head->MouseDown(Centre(a, 0));
  desk->ProcessPending();
  ASSERT_EQ(CFenTexte::GetFenetreCrochet(), a);
  liste.Supprimer(a);
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), nullptr);
  head->MouseUp({500, 300});
  desk->ProcessPending();
  EXPECT_TRUE(liste.GetFenetres().empty());
}

// One slot for the process: a second window's press takes the hook.
TEST_F(SourisTest, OneHookForTheWholeProcess) {
  CFenTexte* a = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  CFenTexte* b = Fenetre({10, 100, 400, 130}, 2, "un chien blanc");
  clock.Advance(1000);
  head->MouseDown(Centre(a, 0));
  desk->ProcessPending();
  ASSERT_EQ(CFenTexte::GetFenetreCrochet(), a);
  // A second press without a release between (a lost release): the slot moves to b.
  head->MouseDown(Centre(b, 0));
  desk->ProcessPending();
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), b);
  head->MouseUp(Centre(b, 0));
  desk->ProcessPending();
  EXPECT_EQ(CFenTexte::GetFenetreCrochet(), nullptr);
  EXPECT_EQ(Selection(b), "un");
}

TEST_F(SourisTest, PressReleaseMoveAndCursorGoOnToTheScreenInItsCoordinates) {
  CFenTexte* f = Fenetre({30, 50, 400, 80}, 1, "le chat noir");
  const gfx::Point p = Centre(f, 1);  // the screen is at the display's origin
  Bouger(p);
  Clic(p, p);
  ASSERT_EQ(ecran.Compter(ui::WM_LBUTTONDOWN), 1);
  ASSERT_EQ(ecran.Compter(ui::WM_LBUTTONUP), 1);
  ASSERT_GE(ecran.Compter(ui::WM_MOUSEMOVE), 1);
  for (const Recu& r : ecran.recus)
    if (r.msg == ui::WM_LBUTTONDOWN || r.msg == ui::WM_LBUTTONUP || r.msg == ui::WM_MOUSEMOVE) {
      EXPECT_EQ(r.p, p) << r.msg;
    }
  // Cursor requests name the window under the cursor.
  bool curseur = false;
  for (const Recu& r : ecran.recus) curseur = curseur || (r.msg == ui::WM_SETCURSOR && r.w == f->GetSafeHwnd());
  EXPECT_TRUE(curseur);
  // The press is posted with the context number, once.
  ASSERT_EQ(ecran.postes.size(), 1u);
  EXPECT_EQ(ecran.postes[0].first, WM_FENTEXTE_CLIC);
}

TEST_F(SourisTest, DoubleClickPostsAndGoesOnToTheScreen) {
  CFenTexte* f = Fenetre({30, 50, 400, 80}, 1, "le chat noir", 0x1234);
  const gfx::Point p = Centre(f, 2);
  clock.Advance(1000);
  head->Click(p);
  head->Click(p);
  desk->ProcessPending();
  ASSERT_EQ(ecran.postes.size(), 2u);
  EXPECT_EQ(ecran.postes[1], std::make_pair(WM_FENTEXTE_DBLCLIC, ui::LPARAM(0x1234)));
  ASSERT_EQ(ecran.Compter(ui::WM_LBUTTONDBLCLK), 1);
  for (const Recu& r : ecran.recus)
    if (r.msg == ui::WM_LBUTTONDBLCLK) {
      EXPECT_EQ(r.p, p);
    }
}

// Every mouse message is given first to the screen's tooltip, as a message of the screen at the
// same place; double clicks are not. The tooltip is switched on only for a window that is a tool.
TEST_F(SourisTest, MouseMessagesAreRelayedToTheScreensTooltip) {
  CFenTexte* outil = Fenetre({30, 50, 400, 80}, 1, "le chat noir", 0x1200);
  CFenTexte* simple = Fenetre({30, 150, 400, 180}, 2, "un chien", 100);
  struct Cas {
    CFenTexte* f;
    bool active;
  };
  for (const Cas& c : {Cas{outil, true}, Cas{simple, false}}) {
    ecran.relais.clear();
    ecran.activations.clear();
    const gfx::Point p = Centre(c.f, 1);
    Bouger(p);
    clock.Advance(1000);
    head->Click(p);
    head->Click(p);  // the second press is a double click
    head->MouseDown(p, 2);
    head->MouseUp(p, 2);
    desk->ProcessPending();
    std::vector<ui::UINT> vus;  // moves apart: the backend adds its own before each press
    int mouvements = 0;
    for (size_t i = 0; i < ecran.relais.size(); ++i) {
      const ui::MSG& m = ecran.relais[i];
      if (m.message == ui::WM_MOUSEMOVE)
        ++mouvements;
      else
        vus.push_back(m.message);
      EXPECT_EQ(m.hwnd, ecran.GetSafeHwnd());
      EXPECT_EQ((gfx::Point{ui::GET_X_LPARAM(m.lParam), ui::GET_Y_LPARAM(m.lParam)}), p);
      EXPECT_EQ(ecran.activations[i], c.active);
    }
    const std::vector<ui::UINT> attendus = {ui::WM_LBUTTONDOWN, ui::WM_LBUTTONUP, ui::WM_LBUTTONUP, ui::WM_RBUTTONDOWN,
                                            ui::WM_RBUTTONUP};
    EXPECT_EQ(vus, attendus);
    EXPECT_GE(mouvements, 1);
  }
}

TEST_F(SourisTest, ContextMenuSelectsTheWordAndGoesOnToTheScreen) {
  CFenTexte* a = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  CFenTexte* b = Fenetre({10, 100, 400, 130}, 2, "un chien blanc");
  struct Cas {
    CFenTexte* f;
    gfx::Point p;
    bool selectionMots;
    CFenTexte* groupe;  // the group's selected window afterwards
    std::string mot;    // its selected word
  };
  const std::vector<Cas> cas = {
      {a, Centre(a, 1), true, a, "chat"},
      {a, Centre(a, 1), true, a, "chat"},  // not a toggle: it stays selected
      {b, Centre(b, 2), true, b, "blanc"},
      {b, b->ClientToScreen({380, 15}), true, nullptr, ""},  // on no word: the selection goes
      {a, Centre(a, 2), true, a, "noir"},
      {b, Centre(b, 0), false, a, "noir"},  // without word selection nothing changes
  };
  for (size_t i = 0; i < cas.size(); ++i) {
    const Cas& c = cas[i];
    c.f->SetSelectionMots(c.selectionMots);
    ecran.recus.clear();
    ClicDroit(c.p);
    EXPECT_EQ(liste.GetSelection(), c.groupe) << i;
    if (c.groupe) {
      EXPECT_EQ(Selection(c.groupe), c.mot) << i;
    }
    CFenTexte* autre = c.groupe == a ? b : a;
    EXPECT_EQ(autre->GetMotSelectionne().first, -1) << i;
    ASSERT_EQ(ecran.Compter(ui::WM_CONTEXTMENU), 1) << i;
    for (const Recu& r : ecran.recus)
      if (r.msg == ui::WM_CONTEXTMENU) {
        EXPECT_EQ(r.w, c.f->GetSafeHwnd()) << i;
        EXPECT_EQ(r.p, c.p) << i;  // display coordinates
      }
  }
}

// The font index of a window made in a group: a font of the table of 16, nothing else.
TEST_F(SourisTest, FontIndexOutsideTheTableIsRefused) {
  for (int indice : {16, 200, -1}) {
    EXPECT_EQ(liste.CreerFenTexte({10, 10, 200, 40}, 7, &ecran, indice, 0, 1, 0, 1), nullptr) << indice;
    CFenTexte f;
    EXPECT_FALSE(f.Creer({10, 10, 200, 40}, &ecran, 8, indice, nullptr, 0, 1, 0, 1)) << indice;
    EXPECT_FALSE(f.IsCreated());
  }
  EXPECT_TRUE(liste.GetFenetres().empty());
  struct Cas {
    int indice;
    bool parCaractere;
  };
  for (const Cas& c : {Cas{9, false}, Cas{3, true}, Cas{15, false}}) {
    CFenTexte* f = liste.CreerFenTexte({10, 10, 200, 40}, 7, &ecran, c.indice, 0, 1, 0, 1);
    ASSERT_NE(f, nullptr) << c.indice;
    EXPECT_EQ(f->IsParCaractere(), c.parCaractere) << c.indice;
    EXPECT_EQ(f->GetTexte().GetPolice().GetLogFont().lfHeight, TheTablePolices()[c.indice].GetLogFont().lfHeight);
    liste.Supprimer(f);
  }
}

TEST_F(SourisTest, FontCopyAfterFitting) {
  CFenTexte* f = liste.CreerFenTexte({10, 10, 60, 26}, 7, &ecran, 9, 0, 1, 0, 0);
  ASSERT_NE(f, nullptr);
  f->SetTexte("anticonstitutionnellement", &police, 0, true, nullptr, true);
  const CPolice copie = f->GetPolice();
  // Fitting shrank the window's font; the copy is that font, not the one given.
  EXPECT_LT(copie.GetHauteur(), police.GetHauteur());
  EXPECT_EQ(copie.GetHauteur(), f->GetTexte().GetPolice().GetHauteur());
  EXPECT_FLOAT_EQ(copie.GetRatio(), 1.0f);
}
