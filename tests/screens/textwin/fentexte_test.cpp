#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "screens/draw/DibDC.h"
#include "tests/screens/textwin/FenTexteFixture.h"

namespace {
class FenTexteTest : public textwintest::Base {};
}  // namespace

TEST_F(FenTexteTest, ClickSelectsAWordAndPostsThePress) {
  CFenTexte* f = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  Clic(Centre(f, 1), Centre(f, 1));
  ASSERT_GE(f->GetMotSelectionne().first, 0);
  EXPECT_EQ(f->GetTexte().GetLignes()[0].mots[size_t(f->GetMotSelectionne().first)].texte, "chat");
  EXPECT_EQ(liste.GetSelection(), f);
  ASSERT_EQ(ecran.postes.size(), 1u);
  EXPECT_EQ(ecran.postes[0], std::make_pair(WM_FENTEXTE_CLIC, ui::LPARAM(0x1200)));
  EXPECT_EQ(f->GetMotPresse(), std::make_pair(-1, -1));
}

TEST_F(FenTexteTest, ClickStartingOnOneWordAndEndingOnAnotherSelectsNothing) {
  CFenTexte* f = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  Clic(Centre(f, 0), Centre(f, 2));
  EXPECT_EQ(f->GetMotSelectionne().first, -1);
  EXPECT_EQ(liste.GetSelection(), nullptr);
}

// With and without a screen that drops the group's selection when a press reaches it, as the
// sprite screen does: the second click on the selected word still drops it.
class SelectionGroupe : public textwintest::Base, public ::testing::WithParamInterface<bool> {};
TEST_P(SelectionGroupe, SecondClickDeselectsAndASecondWindowTakesTheSelection) {
  if (GetParam()) ecran.lacherAuClic = &liste;
  CFenTexte* a = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  CFenTexte* b = Fenetre({10, 100, 400, 130}, 2, "un chien blanc");
  Clic(Centre(a, 1), Centre(a, 1));
  EXPECT_EQ(Selection(a), "chat");
  Clic(Centre(a, 1), Centre(a, 1));
  EXPECT_EQ(a->GetMotSelectionne().first, -1);
  EXPECT_EQ(liste.GetSelection(), nullptr);
  Clic(Centre(a, 1), Centre(a, 1));
  EXPECT_EQ(Selection(a), "chat");  // a third click selects it again
  Clic(Centre(a, 2), Centre(a, 2));
  EXPECT_EQ(Selection(a), "noir");  // another word of the same window takes it
  EXPECT_EQ(liste.GetSelection(), a);
  ecran.zones.clear();
  Clic(Centre(b, 0), Centre(b, 0));
  EXPECT_EQ(liste.GetSelection(), b);
  EXPECT_EQ(a->GetMotSelectionne().first, -1);
  EXPECT_EQ(Selection(b), "un");
  // The first window's word was redrawn.
  bool redessine = false;
  for (const gfx::Rect& z : ecran.zones) redessine = redessine || z.Intersects(a->GetRectInParent());
  EXPECT_TRUE(redessine);
}
INSTANTIATE_TEST_SUITE_P(Ecrans, SelectionGroupe, ::testing::Bool());

TEST_F(FenTexteTest, WithoutWordSelectionAClickOnlyPosts) {
  CFenTexte* f = Fenetre({10, 10, 400, 40}, 1, "le chat noir");
  f->SetInteractif(false);
  Clic(Centre(f, 1), Centre(f, 1));
  EXPECT_EQ(f->GetMotSelectionne().first, -1);
  EXPECT_EQ(ecran.postes.size(), 1u);
}

TEST_F(FenTexteTest, ContextOfTheSelectedWordAddsItsNumberToTheWordField) {
  CFenTexte* f = Fenetre({10, 10, 400, 40}, 1, "le chat noir", 0x1203);
  Clic(Centre(f, 2), Centre(f, 2));
  std::unique_ptr<CContexte> c(f->CreerContexteMot());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetMot32(), 0x1206u);
  EXPECT_EQ(c->GetTexte(), "noir");
  CFenTexte* g = Fenetre({10, 100, 400, 130}, 2, "texte", 100);
  EXPECT_EQ(g->CreerContexteMot(), nullptr);  // below 256: no place
}

TEST_F(FenTexteTest, ListDeletesItsWindowsAndForgetsTheSelection) {
  CFenTexte* a = Fenetre({10, 10, 400, 40}, 1, "le chat");
  Fenetre({10, 100, 400, 130}, 2, "un chien");
  Clic(Centre(a, 0), Centre(a, 0));
  ASSERT_EQ(liste.GetSelection(), a);
  liste.SupprimerId(1);
  EXPECT_EQ(liste.GetSelection(), nullptr);
  EXPECT_EQ(liste.GetFenetres().size(), 1u);
  EXPECT_EQ(liste.GetFenetres()[0]->GetDlgCtrlID(), 2u);
}

TEST_F(FenTexteTest, FontCopyIsTheWindowsFont) {
  CFenTexte* f = Fenetre({10, 10, 400, 40}, 1, "le chat");
  CPolice copie;
  EXPECT_EQ(&f->GetPolice(copie), &copie);
  EXPECT_EQ(copie.GetHauteur(), police.GetHauteur());
}

namespace {
std::vector<uint8_t> Enreg(int controle, gfx::Rect r, uint8_t police) {
  std::vector<uint8_t> b(36, 0);
  auto p32 = [&](int off, int32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(uint32_t(v) >> (8 * i));
  };
  p32(0, 36);
  p32(4, controle);
  p32(12, r.left);
  p32(16, r.top);
  p32(20, r.right);
  p32(24, r.bottom);
  b[29] = 1;
  b[30] = police;
  b[32] = 1;
  return b;
}
}  // namespace

// Skins with the records 1 and 2 (fonts 3 and 9), with only a record 2, and with a refused font index.
TEST_F(FenTexteTest, LoadingFromTheSkinStorage) {
  const std::string chemin = (std::filesystem::temp_directory_path() / "textwin-charger.ecr").string();
  struct Cas {
    std::vector<std::vector<uint8_t>> flux;
    int premier;
    bool ok;
    size_t fenetres;
  };
  const std::vector<Cas> cas = {
      {{Enreg(5, {0, 0, 100, 20}, 3), Enreg(6, {0, 30, 100, 50}, 9)}, 1, true, 2},
      {{Enreg(5, {0, 0, 100, 20}, 0)}, 2, false, 0},
      {{Enreg(5, {0, 0, 100, 20}, 0), Enreg(6, {0, 30, 100, 50}, 200)}, 1, false, 1},
  };
  for (const Cas& c : cas) {
    {
      CStorage s;
      ASSERT_TRUE(s.CreerFichier(chemin));
      int n = c.premier;
      for (const auto& f : c.flux) {
        CStream st;
        st.Creer(s, "Texte" + std::to_string(n++));
        st.Write(f.data(), f.size());
        st.Close();
      }
      ASSERT_TRUE(s.Commit());
    }
    CStorage s;
    ASSERT_TRUE(s.OuvrirFichier(chemin));
    CListeFenTexte l;
    std::string erreur;
    EXPECT_EQ(l.Charger(&ecran, s, &erreur), c.ok) << erreur;
    ASSERT_EQ(l.GetFenetres().size(), c.fenetres);
    if (c.fenetres == 2) {
      // Head first: the last record made is at the head; text number 0 gives an empty window.
      EXPECT_EQ(l.GetFenetres()[0]->GetDlgCtrlID(), 6u);
      EXPECT_EQ(l.GetFenetres()[1]->GetRectInParent(), gfx::Rect(0, 0, 100, 20));
      EXPECT_TRUE(l.GetFenetres()[1]->GetTexte().GetLignes().empty() ||
                  l.GetFenetres()[1]->GetTexte().GetLignes()[0].mots.empty());
      // Laid out per character for an interface font of the table (3), not for a course font (9).
      EXPECT_TRUE(l.GetFenetres()[1]->IsParCaractere());
      EXPECT_FALSE(l.GetFenetres()[0]->IsParCaractere());
    }
    if (!c.ok && c.fenetres == 1) {
      EXPECT_NE(erreur.find("Texte2"), std::string::npos);
    }
  }
  std::filesystem::remove(chemin);
}

// Drawing into the screen's buffer: the text at the window's place plus the origin, nothing when
// hidden or outside the clip; an empty window with a border still draws its frame.
TEST_F(FenTexteTest, WindowsDrawIntoTheBuffer) {
  CFenTexte* texte = Fenetre({10, 10, 100, 30}, 1, "ab");
  CFenTexte* vide = liste.CreerFenTexte({10, 50, 60, 70}, 2, &ecran, false, 0, 0, 1, 1);
  ASSERT_NE(vide, nullptr);
  vide->SetTexte("", &police, 0, false, nullptr, true);
  const gfx::Color fond = gfx::RGB(40, 80, 120);
  CDibDC dc;
  ASSERT_TRUE(dc.Creer(200, 100, 24));
  auto compter = [&](gfx::Rect r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += dc.GetImage().GetColor(x, y) != fond;
    return n;
  };
  struct Cas {
    const char* nom;
    bool visible;
    const gfx::Rect* clip;
    int origine;
    bool texteDessine;
  };
  const gfx::Rect loin{150, 80, 160, 90};
  const gfx::Rect dessus{0, 0, 200, 100};
  for (const Cas& c : {Cas{"no clip", true, nullptr, 0, true}, Cas{"clip on it", true, &dessus, 0, true},
                       Cas{"clip elsewhere", true, &loin, 0, false}, Cas{"hidden", false, nullptr, 0, false},
                       Cas{"origin", true, nullptr, 5, true}}) {
    SCOPED_TRACE(c.nom);
    dc.FillSolidRect(dc.GetImage().GetRect(), fond);
    texte->SetVisible(c.visible);
    liste.Dessiner(&dc, c.origine, c.origine, c.clip, nullptr);
    // Two boxes of 8 x 16 from the left margin (2) of the first line.
    const gfx::Rect boites = gfx::Rect{12, 10, 28, 26}.Offset({c.origine, c.origine});
    EXPECT_EQ(compter(boites) > 0, c.texteDessine);
    EXPECT_EQ(compter(gfx::Rect{10, 10, 100, 30}.Offset({c.origine, c.origine})), compter(boites));
    // The empty window's sunken frame around (10, 50, 60, 70).
    EXPECT_EQ(compter(gfx::Rect{8, 48, 61, 71}.Offset({c.origine, c.origine})) > 0, c.clip != &loin);
  }
}
