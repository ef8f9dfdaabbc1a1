// The word labels: layout, dragging, double clicks, spoken digits, judging and the stored form,
// on a measure of one pixel per byte and point (height two pixels per point).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exercises/labels/DessinEtiquettes.h"
#include "exercises/labels/TrackerArray.h"
#include "platform/gfx/Img.h"
#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"

namespace {

gfx::Size Mesure(const std::string& s, int points) { return {int(s.size()) * points, 2 * points}; }

const gfx::Rect kZone{0, 100, 400, 200};
const gfx::Rect kReponse{0, 300, 400, 360};

CTrackerArray Rangee(const std::vector<std::string>& textes, bool ponctuer = false) {
  CTrackerArray a(false);
  for (const std::string& t : textes) a.AddLabel(t);
  a.SetPunctuateLast(ponctuer);
  a.Layout(kZone, kReponse, 14, Mesure);
  return a;
}

gfx::Point Centre(const CTrackerArray& a, int i) { return a.GetLabel(i).Centre(); }

// A drag of label i from its centre to p.
bool Tirer(CTrackerArray& a, int i, gfx::Point p) {
  const gfx::Point c = Centre(a, i);
  if (a.BeginDrag(c) != i) return false;
  a.MoveDrag({(c.x + p.x) / 2, (c.y + p.y) / 2});
  return a.EndDrag(p);
}

TEST(Etiquettes, VariantesDuTexte) {
  struct Cas { std::string texte, majuscule, ponctue; };
  for (const Cas& c : std::vector<Cas>{{"milk", "Milk", "milk."}, {"please?", "Please?", "please?"},
                                         {"", "", ""}, {"in cash-", "In cash-", "in cash-"},
                                         {"\x82" "a", "\x82" "a", "\x82" "a."}}) {
    CRectTrackerTest l(c.texte);
    EXPECT_EQ(l.m_strMajuscule, c.majuscule) << c.texte;
    EXPECT_EQ(l.m_strPonctue, c.ponctue) << c.texte;
  }
  EXPECT_EQ(CRectTrackerTest::Couleur(3), 0x008000u);
  EXPECT_EQ(CRectTrackerTest::Couleur(4), 0x0000FFu);
  EXPECT_EQ(CRectTrackerTest::Couleur(5), 0xFF00FFu);
  EXPECT_EQ(CRectTrackerTest::Couleur(9), 0u);
}

TEST(Etiquettes, MiseEnPage) {
  struct Cas {
    const char* nom;
    std::vector<std::string> textes;
    bool droite;
    int taille, lignes;
  };
  const std::string long60(60, 'w');  // 480 px at the floor
  const std::vector<Cas> cas{
      {"fits at once", {"A coffee", "with", "milk"}, false, 14, 1},
      {"shrinks to one row", {"A coffee with a little", "milk, please, and", "some sugar"}, false, 7 + 1, 2},
      {"one long word stops at the floor", {long60}, false, CTrackerArray::kTailleMinimale, 1},
      {"many labels take several rows at the floor",
       std::vector<std::string>(30, "word"), false, CTrackerArray::kTailleMinimale, 4},
      {"right to left", {"abc", "de"}, true, 14, 1},
      {"right to left shrinks to one row", {"A coffee with a little", "milk, please, and", "some sugar"}, true,
       7 + 1, 2},
      {"right to left long word at the floor", {long60}, true, CTrackerArray::kTailleMinimale, 1},
      {"right to left rows at the floor", std::vector<std::string>(30, "word"), true, CTrackerArray::kTailleMinimale,
       4},
  };
  for (const Cas& c : cas) {
    CTrackerArray a(false);
    for (const std::string& t : c.textes) a.AddLabel(t);
    a.SetDroiteAGauche(c.droite);
    a.Layout(kZone, kReponse, 14, Mesure);
    EXPECT_EQ(a.GetLignes(), c.lignes) << c.nom;
    if (c.lignes == 1) {
      EXPECT_EQ(a.GetTaille(), c.taille) << c.nom;
    }
    EXPECT_GE(a.GetTaille(), CTrackerArray::kTailleMinimale) << c.nom;
    for (int i = 0; i < a.GetCount(); ++i) {
      const CRectTrackerTest& l = a.GetLabel(i);
      EXPECT_GE(l.m_rect.top, kZone.top) << c.nom;
      // A row starts at the edge its text starts from; each next label lies further in.
      const bool debutLigne = i == 0 || a.GetLabel(i - 1).m_rect.top != l.m_rect.top;
      if (debutLigne && c.droite)
        EXPECT_EQ(l.m_rect.right, kZone.right) << c.nom << " " << i;
      else if (debutLigne)
        EXPECT_EQ(l.m_rect.left, kZone.left) << c.nom << " " << i;
      else if (c.droite)
        EXPECT_LT(l.m_rect.right, a.GetLabel(i - 1).m_rect.left) << c.nom << " " << i;
      else
        EXPECT_GT(l.m_rect.left, a.GetLabel(i - 1).m_rect.right) << c.nom << " " << i;
      // A word wider than the area is the only thing allowed past its edges.
      if (l.m_nLargeur <= kZone.Width()) {
        EXPECT_GE(l.m_rect.left, kZone.left) << c.nom << " " << i;
        EXPECT_LE(l.m_rect.right, kZone.right) << c.nom << " " << i;
      }
    }
  }
  // The widest variant counts: "milk." is one byte longer than "milk".
  CTrackerArray a = Rangee({"milk"});
  EXPECT_EQ(a.GetLabel(0).m_nLargeur, 5 * 14);
  // Right to left: the first label sits at the right edge, the next to its left.
  CTrackerArray r;
  r.AddLabel("abc");
  r.AddLabel("de");
  r.SetDroiteAGauche(true);
  r.Layout(kZone, kReponse, 14, Mesure);
  EXPECT_EQ(r.GetLabel(0).m_rect.right, kZone.right);
  EXPECT_LT(r.GetLabel(1).m_rect.right, r.GetLabel(0).m_rect.left);
}

TEST(Etiquettes, GlisserDansLOrdre) {
  CTrackerArray a = Rangee({"milk", "a coffee", "with"}, true);
  // Right order: "a coffee", "with", "milk".
  const std::vector<int32_t> ordre{1, 2, 0};
  EXPECT_TRUE(Tirer(a, 1, {20, 320}));
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{1}));
  EXPECT_EQ(a.GetLabel(1).m_nEtat, CRectTrackerTest::kPlace);
  EXPECT_TRUE(a.GetLabel(1).m_bMajuscule);
  EXPECT_EQ(a.GetLabel(1).GetTexteAffiche(), "A coffee");
  // Snapped to its place: the answer row at one third of its height.
  EXPECT_EQ(a.GetLabel(1).m_rect.left, kReponse.left);
  EXPECT_EQ(a.GetLabel(1).m_rect.top, (2 * 300) / 3 + 360 / 3);
  EXPECT_TRUE(Tirer(a, 0, {390, 320}));
  bool complet = true;
  EXPECT_FALSE(a.IsRight(ordre, complet));
  EXPECT_FALSE(complet);
  // Dropped between the two: inserted there, and the complete answer ends with a full stop.
  const gfx::Point entre{(a.GetLabel(1).m_rect.right + a.GetLabel(0).m_rect.left) / 2, 320};
  EXPECT_TRUE(Tirer(a, 2, entre));
  EXPECT_EQ(a.GetAnswer(), ordre);
  EXPECT_TRUE(a.IsRight(ordre, complet));
  EXPECT_TRUE(complet);
  EXPECT_EQ(a.GetLabel(0).GetTexteAffiche(), "milk.");
  EXPECT_FLOAT_EQ(a.GetScore(ordre), 1.0f);
  // Dragged out again: no full stop, incomplete.
  EXPECT_TRUE(Tirer(a, 0, {200, 150}));
  EXPECT_FALSE(a.GetLabel(0).m_bPonctue);
  EXPECT_EQ(a.GetLabel(0).m_nEtat, CRectTrackerTest::kNormal);
  EXPECT_EQ(a.GetLabel(0).Centre(), (gfx::Point{200, 150}));
  EXPECT_FALSE(a.IsRight(ordre, complet));
}

TEST(Etiquettes, DeDroiteAGaucheLaReponseSeLitDepuisLaDroite) {
  CTrackerArray a(false);
  for (const char* t : {"milk", "a coffee", "with"}) a.AddLabel(t);
  a.SetPunctuateLast(true);
  a.SetDroiteAGauche(true);
  a.Layout(kZone, kReponse, 14, Mesure);
  const std::vector<int32_t> ordre{1, 2, 0};
  // The first part dropped anywhere in the row takes the right edge.
  EXPECT_TRUE(Tirer(a, 1, {20, 320}));
  EXPECT_EQ(a.GetLabel(1).m_rect.right, kReponse.right);
  EXPECT_TRUE(a.GetLabel(1).m_bMajuscule);
  // Left of it comes after it; right of it would come before.
  EXPECT_TRUE(Tirer(a, 0, {20, 320}));
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{1, 0}));
  EXPECT_LT(a.GetLabel(0).m_rect.right, a.GetLabel(1).m_rect.left);
  const gfx::Point entre{(a.GetLabel(0).m_rect.right + a.GetLabel(1).m_rect.left) / 2, 320};
  EXPECT_TRUE(Tirer(a, 2, entre));
  EXPECT_EQ(a.GetAnswer(), ordre);
  bool complet = false;
  EXPECT_TRUE(a.IsRight(ordre, complet));
  EXPECT_TRUE(complet);
  EXPECT_EQ(a.GetLabel(0).GetTexteAffiche(), "milk.");
  // The solution lays the parts out from the right edge too.
  CTrackerArray b(false);
  for (const char* t : {"milk", "a coffee", "with"}) b.AddLabel(t);
  b.SetDroiteAGauche(true);
  b.Layout(kZone, kReponse, 14, Mesure);
  b.ShowSolution(ordre);
  EXPECT_EQ(b.GetLabel(1).m_rect.right, kReponse.right);
  EXPECT_LT(b.GetLabel(2).m_rect.right, b.GetLabel(1).m_rect.left);
  EXPECT_LT(b.GetLabel(0).m_rect.right, b.GetLabel(2).m_rect.left);
}

TEST(Etiquettes, LacherHorsDesCiblesRameneALaMaison) {
  CTrackerArray a = Rangee({"one", "two"});
  const gfx::Rect maison = a.GetLabel(0).m_rect;
  EXPECT_TRUE(Tirer(a, 0, {200, 250}));  // between the two areas
  EXPECT_EQ(a.GetLabel(0).m_rect, maison);
  EXPECT_EQ(a.GetLabel(0).m_nEtat, CRectTrackerTest::kNormal);
  EXPECT_TRUE(a.GetAnswer().empty());
  // A press beside every label takes nothing; a press without a move is no drag.
  EXPECT_EQ(a.BeginDrag({399, 199}), -1);
  EXPECT_FALSE(a.EndDrag({10, 10}));
  EXPECT_EQ(a.BeginDrag(Centre(a, 1)), 1);
  EXPECT_FALSE(a.EndDrag(Centre(a, 1)));
  EXPECT_EQ(a.GetSelected(), 1);
}

TEST(Etiquettes, DoubleClicEtChiffres) {
  CTrackerArray a = Rangee({"b", "c", "a"}, true);
  a.ToggleAnswer(2);
  a.ToggleAnswer(0);
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{2, 0}));
  a.ToggleAnswer(2);  // out again, home
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{0}));
  EXPECT_TRUE(a.GetLabel(0).m_bMajuscule);
  a.ToggleAnswer(7);  // no such label
  a.ToggleAnswer(-1);
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{0}));

  struct Cas { std::string chiffres; std::vector<int32_t> reponse; };
  for (const Cas& c : std::vector<Cas>{{"201", {2, 0, 1}}, {"00", {0}}, {"1x2", {1}}, {"9", {}}, {"20", {2, 0}}}) {
    CTrackerArray d = Rangee({"b", "c", "a"}, true);
    d.SetAnswerDigits(c.chiffres);
    EXPECT_EQ(d.GetAnswer(), c.reponse) << c.chiffres;
  }
  CTrackerArray d = Rangee({"b", "c", "a"}, true);
  d.SetAnswerDigits("201");
  EXPECT_TRUE(d.GetLabel(1).m_bPonctue);
  EXPECT_TRUE(d.GetLabel(2).m_bMajuscule);
  // A new take on a complete answer starts again.
  d.SetAnswerDigits("1");
  EXPECT_EQ(d.GetAnswer(), (std::vector<int32_t>{1}));
}

TEST(Etiquettes, RegleDeJugement) {
  struct Cas {
    const char* nom;
    std::vector<std::string> textes;
    std::vector<int32_t> ordre;
    std::string chiffres;
    bool juste, complet;
    float score;
    std::vector<int> etats;  // per label after MarkAnswer
  };
  const std::vector<Cas> cas{
      {"right", {"a", "b", "c"}, {0, 1, 2}, "012", true, true, 1.0f, {3, 3, 3}},
      {"wrong from the first", {"a", "b", "c"}, {0, 1, 2}, "201", false, true, 0.0f, {4, 4, 4}},
      {"wrong from the second", {"a", "b", "c"}, {0, 1, 2}, "021", false, true, 1.0f / 3, {3, 4, 4}},
      {"equal words interchangeable", {"the", "x", "the"}, {0, 1, 2}, "210", true, true, 1.0f, {4, 4, 4}},
      {"incomplete", {"a", "b", "c"}, {0, 1, 2}, "01", false, false, 1.0f, {3, 3, 1}},
  };
  for (const Cas& c : cas) {
    CTrackerArray a = Rangee(c.textes);
    a.SetAnswerDigits(c.chiffres);
    bool complet = false;
    EXPECT_EQ(a.IsRight(c.ordre, complet), c.juste) << c.nom;
    EXPECT_EQ(complet, c.complet) << c.nom;
    EXPECT_FLOAT_EQ(a.GetScore(c.ordre), c.score) << c.nom;
    a.MarkAnswer(c.ordre);
    for (int i = 0; i < a.GetCount(); ++i) {
      const int attendu = c.etats[size_t(i)] == 1 ? CRectTrackerTest::kNormal : c.etats[size_t(i)];
      EXPECT_EQ(a.GetLabel(i).m_nEtat, attendu) << c.nom << " " << i;
    }
  }
}

TEST(Etiquettes, Solution) {
  // Five parts, two placed rightly: the score of what was placed is 1, then everything in place.
  CTrackerArray a = Rangee({"e", "a", "d", "b", "c"}, true);
  const std::vector<int32_t> ordre{1, 3, 4, 2, 0};
  a.SetAnswerDigits("13");
  EXPECT_FLOAT_EQ(a.GetScore(ordre), 1.0f);
  EXPECT_FALSE(a.ShowSolution(ordre));
  EXPECT_EQ(a.GetAnswer(), ordre);
  EXPECT_TRUE(a.IsSolutionShown());
  EXPECT_EQ(a.GetLabel(1).m_nEtat, CRectTrackerTest::kJuste);
  EXPECT_EQ(a.GetLabel(0).m_nEtat, CRectTrackerTest::kPlace);
  EXPECT_TRUE(a.GetLabel(0).m_bPonctue);
  // One of two wrong: half; the wrong one goes home red and comes back into its right place.
  CTrackerArray b = Rangee({"e", "a", "d", "b", "c"}, true);
  b.SetAnswerDigits("14");
  EXPECT_FLOAT_EQ(b.GetScore(ordre), 0.5f);
  b.ShowSolution(ordre);
  EXPECT_EQ(b.GetAnswer(), ordre);
  EXPECT_EQ(b.GetLabel(4).m_nEtat, CRectTrackerTest::kFaux);
}

TEST(Etiquettes, Trous) {
  CTrackerArray3 a;
  for (const char* t : {"slice", "something", "slice"}) a.AddLabel(t);
  a.SetGapFlags({true, false});
  a.Layout(kZone, {0, 300, 400, 400}, 14, Mesure);
  a.SetGaps({{100, 320}, {300, 380}}, {60, 20});
  // Gap k belongs to part k + 1: "something" (label 1) then "slice".
  const std::vector<int32_t> ordre{1, 0, 2};
  EXPECT_TRUE(Tirer(a, 0, {290, 375}));
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{-1, 0}));
  EXPECT_EQ(a.GetLabel(0).Centre(), (gfx::Point{300, 380}));
  EXPECT_FALSE(a.GetLabel(0).m_bMajuscule);
  // Double click: into the first free gap, capitalised there; the whole gap with its underline
  // is drawn again, not only the word.
  a.PrendreARepeindre();
  a.ToggleAnswer(2);
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{2, 0}));
  const std::vector<gfx::Rect> repeints = a.PrendreARepeindre();
  EXPECT_NE(std::find(repeints.begin(), repeints.end(), gfx::Rect{70, 310, 130, 330}), repeints.end());
  EXPECT_EQ(a.GetLabel(2).GetTexteAffiche(), "Slice");
  a.ToggleAnswer(1);  // no gap free: stays home
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{2, 0}));
  bool complet = false;
  EXPECT_FALSE(a.IsRight(ordre, complet));
  EXPECT_TRUE(complet);
  EXPECT_FALSE(a.MarkAnswer(ordre));
  EXPECT_EQ(a.GetLabel(2).m_nEtat, CRectTrackerTest::kFaux);
  EXPECT_EQ(a.GetLabel(0).m_nEtat, CRectTrackerTest::kJuste);  // an equal word fills either gap
  EXPECT_FLOAT_EQ(a.GetScore(ordre), 0.5f);
  // Out of its gap by a drop on nothing: home, the gap empty again.
  EXPECT_TRUE(Tirer(a, 2, {200, 250}));
  EXPECT_EQ(a.GetAnswer(), (std::vector<int32_t>{-1, 0}));
  a.ToggleAnswer(1);
  EXPECT_TRUE(a.IsRight(ordre, complet));
  EXPECT_TRUE(a.MarkAnswer(ordre));
  EXPECT_TRUE(a.ShowSolution(ordre));
}

TEST(Etiquettes, FormeStockee) {
  CTrackerArray3 a;
  for (const char* t : {"one", "two", "three"}) a.AddLabel(t);
  a.SetGapFlags({true, false, true});
  a.SetPunctuateLast(true);
  a.Layout(kZone, kReponse, 14, Mesure);
  a.SetGaps({{10, 320}, {100, 320}, {200, 320}}, {40, 20});
  a.ToggleAnswer(2);
  a.GetLabel(1).m_nEtat = CRectTrackerTest::kFaux;
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    a.Serialize(ar);
    ar.Close();
  }
  CTrackerArray3 b;
  {
    archive::MemoryStream lu(flux.Data(), "UNDO");
    archive::Archive ar(lu, archive::Archive::load);
    b.Serialize(ar);
  }
  ASSERT_EQ(b.GetCount(), 3);
  EXPECT_EQ(b.GetLabel(2).GetTexteAffiche(), "Three");
  EXPECT_EQ(b.GetLabel(1).m_nEtat, CRectTrackerTest::kFaux);
  EXPECT_EQ(b.GetAnswer(), (std::vector<int32_t>{2, -1, -1}));
  EXPECT_EQ(b.GetGapFlags(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(b.GetPunctuateLast());
  EXPECT_EQ(b.GetLabel(0).m_pProprietaire, &b);

  // An answer naming a label that is not there, or one twice, is refused.
  for (const std::vector<int32_t>& reponse : {std::vector<int32_t>{5}, std::vector<int32_t>{0, 0}, std::vector<int32_t>{-2}}) {
    archive::MemoryStream f;
    {
      archive::Archive ar(f, archive::Archive::store);
      ar.WriteCount(1);
      ar << std::string("x") << int32_t(1) << int32_t(0) << int32_t(0);
      ar.WriteCount(reponse.size());
      for (int32_t i : reponse) ar << i;
      ar << int32_t(0);
      ar.Close();
    }
    archive::MemoryStream lu(f.Data(), "UNDO");
    archive::Archive ar(lu, archive::Archive::load);
    CTrackerArray c;
    EXPECT_THROW(c.Serialize(ar), archive::ArchiveException);
  }
}

}  // namespace

namespace {

TEST(Etiquettes, Melange) {
  // Two parts always come out exchanged, a single one stays (and the shuffle ends).
  uint32_t graine = 1;
  auto tirage = [&graine] {
    graine = graine * 1103515245u + 12345u;
    return int((graine / 65536) & 0x7FFF);
  };
  for (int essai = 0; essai < 20; ++essai) EXPECT_EQ(Melanger(2, tirage), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(Melanger(1, tirage), (std::vector<int32_t>{0}));
  EXPECT_TRUE(Melanger(0, tirage).empty());
  // A generator that would never move anything alone cannot end the shuffle: it draws equal pairs
  // first, then one exchange.
  int appels = 0;
  auto lent = [&appels] { return appels++ < 40 ? 0 : appels; };
  const std::vector<int32_t> o = Melanger(3, lent);
  EXPECT_NE(o, (std::vector<int32_t>{0, 1, 2}));
  std::vector<int32_t> tri = o;
  std::sort(tri.begin(), tri.end());
  EXPECT_EQ(tri, (std::vector<int32_t>{0, 1, 2}));
}

}  // namespace

namespace {

// The labels drawn in a course font on a 24-bit picture: each label's colour shows inside it.
TEST(Etiquettes, DessinDansLaPolice) {
  TheTablePolices().InitialiserInterface(14, 17);
  TheTablePolices().InitialiserCours(14);
  const CPolice& police = TheTablePolices()[13];
  CTrackerArray a(true);
  for (const char* t : {"coffee", "milk"}) a.AddLabel(t);
  a.Layout({10, 10, 300, 60}, {10, 100, 300, 160}, 14, MesurePolice(police));
  ASSERT_GT(a.GetLabel(0).m_nLargeur, 0);
  a.SetAnswerDigits("1");
  a.MarkAnswer({0});  // "milk" where "coffee" belongs: red
  gfx::Img img(320, 200, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect({0, 0, 320, 200}, gfx::RGB(255, 255, 255));
  DessinerEtiquettes(a, dc, police);
  auto contient = [&](const gfx::Rect& r, gfx::Color c) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((dc.GetPixel(x, y) & 0xFFFFFF) == c) return true;
    return false;
  };
  EXPECT_TRUE(contient(a.GetLabel(0).m_rect, gfx::RGB(0, 0, 255)));
  EXPECT_TRUE(contient(a.GetLabel(1).m_rect, gfx::RGB(255, 0, 0)));
  EXPECT_FALSE(contient(a.GetLabel(0).m_rect, gfx::RGB(255, 0, 0)));
}

}  // namespace
