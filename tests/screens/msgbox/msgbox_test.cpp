#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/gfx/Picture.h"
#include "screens/draw/Teintes.h"
#include "screens/msgbox/Information.h"
#include "tests/screens/msgbox/BoiteFixture.h"

namespace {

struct CasStyle {
  unsigned style;
  int boutons;
  int icone;
  int son;
};

TEST(RèglesBoite, StyleDonneIconeBoutonsEtSon) {
  const CasStyle cas[] = {
      {0x00, 1, 1, 0x30},  // OK without icon bits: exclamation
      {0x01, 2, 1, 0x30},  // OK / Cancel
      {0x02, 1, -1, -1},   // abort / retry / ignore: OK alone, no icon
      {0x03, 1, 3, 0x20},  // yes / no / cancel: question, OK alone
      {0x04, 1, 3, 0x20},  // yes / no
      {0x10, 1, 2, 0x10},
      {0x21, 2, 3, 0x20},
      {0x30, 1, 1, 0x30},
      {0x40, 1, 0, 0x40},
      {0x50, 1, -1, -1},
      {0x70, 1, -1, -1},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(NombreBoutons(c.style), c.boutons);
    EXPECT_EQ(IndexIcone(c.style), c.icone);
    EXPECT_EQ(SonMessage(c.style), c.son);
  }
}

TEST(RèglesBoite, TitreComposé) {
  EXPECT_EQ(ComposerTitre("VLS", ""), "VLS");
  EXPECT_EQ(ComposerTitre("VLS", "Lesson"), "VLS - Lesson");
}

TEST(RèglesBoite, PlacementDesBoutons) {
  // Wide: a 15-pixel gap, the group centred.
  EXPECT_EQ(PlacerBoutons(292, {31, 31}), (std::vector<int>{107, 153}));
  EXPECT_EQ(PlacerBoutons(292, {31}), (std::vector<int>{130}));
  // Narrower than three gaps of 15 plus the buttons: spread evenly.
  EXPECT_EQ(PlacerBoutons(100, {31, 31}), (std::vector<int>{12, 55}));
  EXPECT_EQ(PlacerBoutons(107, {31, 31}), (std::vector<int>{15, 61}));
  EXPECT_TRUE(PlacerBoutons(100, {}).empty());
}

class MessageTest : public BoiteTest {
 protected:
  void SetUp() override {
    BoiteTest::SetUp();
    SetBeepHandler([this](unsigned s) { sons.push_back(s); });
  }
  void TearDown() override {
    SetBeepHandler(nullptr);
    SetRepondeurMessages(nullptr);
    BoiteTest::TearDown();
  }
  // The place of the box and of its buttons, from the template: 292 x 180 client, centred.
  static constexpr int kGauche = (640 - 298) / 2, kHaut = (480 - 210) / 2;
  static gfx::Point Bouton(int x) { return {kGauche + 3 + x + 15, kHaut + 27 + 125 + 16}; }
  std::vector<unsigned> sons;
};

TEST_F(MessageTest, EntreeDonneOKEtEchapAnnuler) {
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(MessageInfoTexte("Hello", msgbox::MB_OKCANCEL), 1);
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(MessageInfoTexte("Hello", msgbox::MB_OKCANCEL), 2);
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(MessageInfoTexte("Hello", msgbox::MB_YESNO), 2);
}

TEST_F(MessageTest, ClicSurOKOuAnnuler) {
  head->Pause(10);
  head->Click(Bouton(130));  // OK alone
  EXPECT_EQ(MessageTitre("t", "Hello", msgbox::MB_OK), 1);
  head->Pause(10);
  head->Click(Bouton(153));  // Cancel, second of two
  EXPECT_EQ(MessageTitre("t", "Hello", msgbox::MB_OKCANCEL), 2);
  head->Pause(10);
  head->Click(Bouton(107));  // OK, first of two
  EXPECT_EQ(MessageTitre("t", "Hello", msgbox::MB_OKCANCEL), 1);
}

TEST_F(MessageTest, IconesEtSonsDeLaBoite) {
  struct Cas {
    unsigned style;
    int icone;
    std::vector<unsigned> sons;
    bool annuler;  // the box has a Cancel button, which the case clicks
  };
  const Cas cas[] = {{0x00, 1, {0x30}, false}, {0x01, 1, {0x30}, true}, {0x21, 3, {0x20}, true},
                     {0x40, 0, {0x40}, false}, {0x50, -1, {}, false},    {0x70, -1, {}, false},
                     {0x04, 3, {0x20}, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.style);
    sons.clear();
    CInformation boite("VLS", "text", c.style, 0);
    if (c.annuler) {
      head->Pause(10);
      head->Click(Bouton(153));  // Cancel, second of two
    } else {
      head->Key(ui::VK_RETURN);
    }
    EXPECT_EQ(boite.DoModal(), c.annuler ? 2 : 1);
    EXPECT_EQ(boite.GetIndexIcone(), c.icone);
    EXPECT_EQ(boite.GetRectIcone().IsEmpty(), c.icone < 0);
    EXPECT_EQ(sons, c.sons);
    EXPECT_FALSE(boite.BoutonOK().IsCreated());       // both destroyed with the box
    EXPECT_FALSE(boite.BoutonAnnuler().IsCreated());
  }
}

TEST_F(MessageTest, TexteAvecFormatsNePlantePas) {
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(MessageInfoTexte("%s%n%s%n%x"), 1);
  // The file name given to the format is only text.
  auto lib = LanguageLibrary::Load(dossier + "ANG45.LAN");
  ASSERT_NE(lib, nullptr);
  InitialiserTextesCode("ANG", lib);
  std::vector<MessageMontre> vus;
  SetRepondeurMessages([&](const MessageMontre& m) { vus.push_back(m); return 1; });
  EXPECT_EQ(MessageErreurFichier("a%s%n.wav"), 1);
  EXPECT_EQ(MessageErreur(-7), 1);
  ASSERT_EQ(vus.size(), 2u);
  EXPECT_EQ(vus[0].numero, 4748u);
  EXPECT_EQ(vus[0].texte, "This file cannot be read: a%s%n.wav");
  EXPECT_EQ(vus[0].style, msgbox::MB_OK);
  EXPECT_EQ(vus[1].texte, "An error occurred (number -7).");
  InitialiserTextesCode("ANG", nullptr);
}

TEST_F(MessageTest, RepondeurDeLEnvironnement) {
  std::string journal = ::testing::TempDir() + "msgbox-journal.txt";
  std::remove(journal.c_str());
  setenv("VLS_MSGBOX_REPONSES", "2,1", 1);
  setenv("VLS_MESSAGE_LOG", journal.c_str(), 1);
  SetRepondeurMessages(nullptr);  // restarts the scripted answers
  EXPECT_EQ(MessageInfo(4802, msgbox::MB_OKCANCEL), 2);
  EXPECT_EQ(MessageIdTitreIdTexte(4001, 4002), 1);
  EXPECT_EQ(MessageTitreIdTexte("", 4003), 1);  // the last answer repeats
  unsetenv("VLS_MSGBOX_REPONSES");
  unsetenv("VLS_MESSAGE_LOG");
  std::ifstream in(journal);
  std::vector<std::string> lignes;
  for (std::string l; std::getline(in, l);) lignes.push_back(l);
  ASSERT_EQ(lignes.size(), 3u);
  EXPECT_EQ(lignes[0], "4802\t1\tVLS\t?");
  EXPECT_EQ(lignes[1], "4002\t0\tVLS - ?\t?");
  EXPECT_EQ(lignes[2], "4003\t0\tVLS\t?");
}

TEST_F(MessageTest, LesMessagesDesDonneesPassentParLesBoites) {
  InstallerBoitesMessages();
  std::vector<MessageMontre> vus;
  SetRepondeurMessages([&](const MessageMontre& m) { vus.push_back(m); return 2; });
  EXPECT_EQ(AfficherMessage(4802, msgbox::MB_OKCANCEL, std::string("/tmp/x")), 2);
  EXPECT_EQ(AfficherMessage(4055), 2);
  SetMessageSink(nullptr);
  ASSERT_EQ(vus.size(), 2u);
  EXPECT_EQ(vus[0].numero, 4802u);
  EXPECT_EQ(vus[0].texte, "? /tmp/x");
  EXPECT_EQ(vus[0].style, 1u);
  EXPECT_EQ(vus[1].texte, "?");
}

TEST_F(MessageTest, InstantanéDUneBoite) {
  gfx::Img vue;
  int crochet = desk->SetMouseHook([&](const ui::MouseHookEvent& e) {
    if (e.message == ui::WM_MOUSEMOVE && vue.IsEmpty()) vue = desk->Snapshot();
    return false;
  });
  head->Pause(10);
  head->MouseMove({5, 5});
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(MessageTitre("Snapshot", "Hello", msgbox::MB_OKCANCEL), 1);
  desk->RemoveMouseHook(crochet);
  ASSERT_FALSE(vue.IsEmpty());
  gfx::WritePng(vue, ::testing::TempDir() + "msgbox.png");
  // The exclamation icon is centred in the icon place: its sun-coloured face.
  const auto vu = [](gfx::Color c) { return gfx::Unpack565(gfx::Pack565(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c))); };
  gfx::Rect icone = UnitesEnPixels(4, 24, 32, 32).Offset(kGauche + 3, kHaut + 27);
  gfx::Point centre{icone.left + (icone.Width() - 32) / 2 + 20, icone.top + (icone.Height() - 32) / 2 + 24};
  EXPECT_EQ(vue.GetColor(centre.x, centre.y), vu(teinte::kSoleil));
  // The frame: the ink caption band with the sky line under it, the ink border, the white body.
  EXPECT_EQ(vue.GetColor(kGauche + 10, kHaut + 5), vu(teinte::kEncre));
  EXPECT_EQ(vue.GetColor(kGauche + 10, kHaut + 26), vu(teinte::kCiel));
  EXPECT_EQ(vue.GetColor(kGauche, kHaut + 100), vu(teinte::kEncre));
  EXPECT_EQ(vue.GetColor(kGauche + 10, kHaut + 100), vu(teinte::kBlanc));
  // OK and Cancel buttons at their places: an ink outline round a white face.
  for (int x : {107, 153}) {
    gfx::Point b = Bouton(x);
    EXPECT_EQ(vue.GetColor(b.x - 15 + 1, b.y), vu(teinte::kEncre)) << x;
    EXPECT_EQ(vue.GetColor(b.x - 15 + 4, b.y), vu(teinte::kBlanc)) << x;
  }
  // Between them, and around the box, something else.
  EXPECT_NE(vue.GetColor(Bouton(107).x + 20, Bouton(107).y - 14), gfx::Unpack565(gfx::Pack565(192, 192, 192)));
  EXPECT_EQ(vue.GetColor(5, 5), gfx::RGB(0, 0, 0));
}

// What the box draws of its own (its icon, its text) goes only where its paint has just laid the
// texture: a paint of another place leaves the text's place as it was, where the text drawn again
// over itself made antialiased letters bolder at every paint.
TEST_F(MessageTest, UnePeintureAilleursLaisseLeTexteTelQuel) {
  gfx::Img avant, apres;
  gfx::Rect boiteEcran, coinEcran;
  int crochet = desk->SetMouseHook([&](const ui::MouseHookEvent& e) {
    if (e.message != ui::WM_MOUSEMOVE || !avant.IsEmpty() || !e.target) return false;
    ui::Window* boite = e.target;
    while (boite->GetParent() && boite->GetParent()->GetParent()) boite = boite->GetParent();
    {
      ui::ClientDC dc(boite);
      dc->FillSolidRect(boite->GetClientRect(), gfx::RGB(255, 0, 0));
    }
    avant = desk->Snapshot();
    const gfx::Rect coin{10, 100, 20, 110};
    boite->InvalidateRect(&coin, true);
    boite->UpdateWindow();
    apres = desk->Snapshot();
    boiteEcran = boite->GetWindowRect();
    coinEcran = boite->ClientToScreen(coin);
    return false;
  });
  head->Pause(10);
  head->MouseMove({kGauche + 150, kHaut + 80});
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(MessageTitre("Paint", "Hello there, a line of text", msgbox::MB_OK), 1);
  desk->RemoveMouseHook(crochet);
  ASSERT_FALSE(avant.IsEmpty());
  int changes = 0;
  for (int y = boiteEcran.top; y < boiteEcran.bottom; ++y)
    for (int x = boiteEcran.left; x < boiteEcran.right; ++x)
      if (!coinEcran.Contains({x, y}) && avant.GetColor(x, y) != apres.GetColor(x, y)) ++changes;
  EXPECT_EQ(changes, 0);
}

}  // namespace

// Early start-up, before any display: the message is only written out, and a question asked then
// is answered by nobody, never by yes.
TEST(MessagesSansAffichage, RepondentMoinsUn) {
  ASSERT_EQ(ui::Desktop::Current(), nullptr);
  SetRepondeurMessages(nullptr);
  unsetenv("VLS_MSGBOX_REPONSES");
  const std::string journal = ::testing::TempDir() + "msgbox-sans-affichage.txt";
  std::remove(journal.c_str());
  setenv("VLS_MESSAGE_LOG", journal.c_str(), 1);
  EXPECT_EQ(MessageInfo(4802, msgbox::MB_YESNO), -1);
  EXPECT_EQ(MessageTitre("VLS", "?", msgbox::MB_OK), -1);
  EXPECT_EQ(MessageErreur(4), -1);
  unsetenv("VLS_MESSAGE_LOG");
  std::ifstream in(journal);
  int lignes = 0;
  for (std::string l; std::getline(in, l);) ++lignes;
  EXPECT_EQ(lignes, 3);
}

// The system's message window takes Unicode: a text in the resources' code page reaches it in
// UTF-8 (a stand-in for the window's program writes down what it was given).
TEST(MessagesSansAffichage, LaFenetreDuSystemeRecoitDeLUnicode) {
  ASSERT_EQ(ui::Desktop::Current(), nullptr);
  SetRepondeurMessages(nullptr);
  unsetenv("VLS_MSGBOX_REPONSES");
  unsetenv("VLS_HEADLESS");
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("msgbox-fenetre-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream p(dir / "vls-message");
    p << "#!/bin/sh\nprintf '%s|%s' \"$2\" \"$3\" > '" << (dir / "vu.txt").string() << "'\nexit 1\n";
  }
  std::filesystem::permissions(dir / "vls-message", std::filesystem::perms::owner_all);
  setenv("VLS_PROGRAM_DIR", (dir.string() + "/").c_str(), 1);
  EXPECT_EQ(MessageTitre("Pr\xE9" "sentation", "L'\xE9t\xE9 \x80 Z\xFC" "rich", msgbox::MB_OK), 1);
  unsetenv("VLS_PROGRAM_DIR");
  std::ifstream in(dir / "vu.txt");
  std::string vu;
  std::getline(in, vu);
  EXPECT_EQ(vu, "VLS - Pr\xC3\xA9" "sentation|L'\xC3\xA9t\xC3\xA9 \xE2\x82\xAC Z\xC3\xBC" "rich");
  std::filesystem::remove_all(dir);
}
