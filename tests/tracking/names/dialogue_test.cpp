// The learner-name dialog on the headless desktop: typed names, the confirmation of a new
// learner, and the ways it ends with cancel.
#include <gtest/gtest.h>

#include <map>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/base/MessageSink.h"
#include "screens/msgbox/Information.h"
#include "coursedata/lang/ResourceStrings.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/JeuEcrans.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/screens/msgbox/BoiteFixture.h"
#include "tests/tracking/file/SuiviTemp.h"
#include "tracking/names/NomEleve.h"

namespace {

namespace fs = std::filesystem;

struct Sink : MessageSink {
  std::vector<std::pair<unsigned, std::string>> vus;
  int Afficher(unsigned id, unsigned, const std::optional<std::string>& c) override {
    vus.emplace_back(id, c.value_or(""));
    return msgbox::IDOK;
  }
};

class NomEleveTest : public BoiteTest {
 protected:
  void SetUp() override {
    BoiteTest::SetUp();
    SetMessageSink(&sink);
    SetBeepHandler([this](unsigned s) { sons.push_back(s); });
    SetRepondeurMessages([this](const MessageMontre& m) {
      confirmations.push_back(m.numero);
      const int r = reponses.empty() ? msgbox::IDCANCEL : reponses.front();
      if (!reponses.empty()) reponses.erase(reponses.begin());
      return r;
    });
  }
  void TearDown() override {
    SetRepondeurMessages(nullptr);
    SetBeepHandler(nullptr);
    SetMessageSink(nullptr);
    BoiteTest::TearDown();
  }
  std::string Liste() const { return (d.racine / "Tracking").string(); }

  suivitest::Dossier d{"vls-nom"};
  Sink sink;
  std::vector<unsigned> sons, confirmations;
  std::vector<int> reponses;
};

TEST_F(NomEleveTest, NewLearnerIsAddedAfterTheConfirmation) {
  reponses = {msgbox::IDOK};
  CNomEleve dlg(Liste(), nullptr);
  head->Text("abc-def ghi");
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDOK);
  EXPECT_EQ(confirmations, std::vector<unsigned>{CNomEleve::kTexteAjout});
  EXPECT_EQ(dlg.GetNom(), "abc-def ghi");
  EXPECT_EQ(dlg.GetCode(), "ABC_DE00\\");
  EXPECT_EQ(dlg.GetDossierEleve(), Liste() + "\\ABC_DE00\\");
  EXPECT_TRUE(fs::is_directory(d.racine / "Tracking" / "ABC_DE00"));
  EXPECT_EQ(suivitest::Lire(d / "Tracking/LISTE.TXT"), "[Eleve]\r\nabc-def ghi=ABC_DE00\r\n");
}

TEST_F(NomEleveTest, ListedLearnerIsFoundWhateverTheCase) {
  Eleves::ListeEleves liste(Liste());
  fs::create_directories(d.racine / "Tracking");
  ASSERT_EQ(liste.AjouterEleve("ANNE"), "ANNE00\\");
  CNomEleve dlg(Liste(), nullptr);
  head->Text(" anne  ");
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDOK);
  EXPECT_TRUE(confirmations.empty());
  EXPECT_EQ(dlg.GetNom(), "anne");
  EXPECT_EQ(dlg.GetCode(), "ANNE00\\");
  EXPECT_TRUE(fs::is_directory(d.racine / "Tracking" / "ANNE00"));  // made now
}

TEST_F(NomEleveTest, CancelInTheConfirmationKeepsTheDialogWithTheName) {
  reponses = {msgbox::IDCANCEL, msgbox::IDOK};
  CNomEleve dlg(Liste(), nullptr);
  head->Text("Bob");
  head->Key(ui::VK_RETURN);  // asked, cancelled: still open
  head->Key(ui::VK_RETURN);  // asked again with the same name
  EXPECT_EQ(dlg.DoModal(), msgbox::IDOK);
  EXPECT_EQ(confirmations.size(), 2u);
  EXPECT_EQ(dlg.GetCode(), "BOB00\\");
}

TEST_F(NomEleveTest, TypedTextIsEditedAndKeptInTheInterfaceCodePage) {
  reponses = {msgbox::IDOK};
  CNomEleve dlg(Liste(), nullptr);
  head->Text("\xC3\xA9t\xC3\xA9x");  // "étéx" typed
  head->Key(ui::VK_BACK);
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDOK);
  EXPECT_EQ(dlg.GetNom(), "\xE9t\xE9");
  EXPECT_EQ(dlg.GetCode(), "T00\\");
}

TEST_F(NomEleveTest, EndsWithCancel) {
  struct Cas {
    const char* quoi;
    std::string tape;
    std::function<void(const suivitest::Dossier&)> preparer;
    std::vector<std::pair<unsigned, std::string>> messages;
    size_t confirmations;
  } cas[] = {
      {"empty name", "", nullptr, {}, 0},
      {"only blanks", "   ", nullptr, {}, 0},
      {"damaged SUIVI.SER", "Bob",
       [](const suivitest::Dossier& d) {
         fs::create_directories(d.racine / "Tracking");
         suivitest::Ecrire(d / "Tracking/SUIVI.SER", "\x05");
       },
       {{4803, ""}}, 1},
      {"learner folder taken by a file", "Anne",
       [](const suivitest::Dossier& d) {
         fs::create_directories(d.racine / "Tracking");
         suivitest::Ecrire(d / "Tracking/LISTE.TXT", Eleves::TexteListe({{"ANNE00", "Anne"}}));
         suivitest::Ecrire(d / "Tracking/ANNE00", "x");
       },
       {{4802, ""}}, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    fs::remove_all(d.racine / "Tracking");
    if (c.preparer) c.preparer(d);
    sink.vus.clear();
    confirmations.clear();
    reponses = {msgbox::IDOK};
    CNomEleve dlg(Liste(), nullptr);
    if (!c.tape.empty()) head->Text(c.tape);
    head->Key(ui::VK_RETURN);
    EXPECT_EQ(dlg.DoModal(), msgbox::IDCANCEL);
    EXPECT_EQ(confirmations.size(), c.confirmations);
    ASSERT_EQ(sink.vus.size(), c.messages.size());
    for (size_t i = 0; i < sink.vus.size(); ++i) EXPECT_EQ(sink.vus[i].first, c.messages[i].first);
  }
}

TEST_F(NomEleveTest, ListFolderThatCannotBeMadeCancelsAtOnce) {
  suivitest::Ecrire(d / "Tracking", "a file in the way");
  CNomEleve dlg(Liste(), nullptr);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDCANCEL);
  ASSERT_EQ(sink.vus.size(), 1u);
  EXPECT_EQ(sink.vus[0].first, 4802u);
  EXPECT_TRUE(confirmations.empty());
}

TEST_F(NomEleveTest, NameTheListCannotHoldIsRefusedInPlace) {
  // A name the list cannot hold is refused with a text naming what it cannot hold; the dialog
  // stays with the name as typed, and an allowed one is then taken.
  TheResourceStrings().InitialiserTextesCode("ANG", LanguageLibrary::Load(cfbtest::Bin("ANG45.LAN")));
  std::vector<MessageMontre> refus;
  std::vector<std::string> champs;
  std::vector<bool> derriere;  // the dialog shown behind each box
  CNomEleve* ouvert = nullptr;
  SetRepondeurMessages([&](const MessageMontre& m) {
    refus.push_back(m);
    ui::Window* champ = ouvert ? ouvert->GetDlgItem(CNomEleve::IDC_NOM) : nullptr;
    champs.push_back(champ ? champ->GetWindowText() : "?");
    derriere.push_back(ouvert && ouvert->IsWindowVisible());
    return msgbox::IDOK;
  });
  struct Cas {
    std::string tape;
    unsigned texte;
    std::string nomme;  // in the text shown
  } cas[] = {
      {"=ab", CNomEleve::kTexteNomRefuse, "\"=\""},
      {"[ab", CNomEleve::kTexteNomDebut, "\"[\""},
      {";ab", CNomEleve::kTexteNomDebut, "\";\""},
      // "Łukasz Wąs": outside the English list's code page, named by number, each once.
      {"\xC5\x81ukasz W\xC4\x85s", CNomEleve::kTexteNomRefuse, "U+0141, U+0105"},
      // "李小龙"
      {"\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99", CNomEleve::kTexteNomRefuse, "U+674E, U+5C0F, U+9F99"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.tape);
    refus.clear();
    champs.clear();
    derriere.clear();
    fs::remove_all(d.racine / "Tracking");
    CNomEleve dlg(Liste(), nullptr);
    ouvert = &dlg;
    head->Text(c.tape);
    head->Key(ui::VK_RETURN);  // refused, the dialog stays with the name
    const bool horsPage = c.nomme.rfind("U+", 0) == 0;
    if (horsPage) {
      head->Key(ui::VK_ESCAPE);
    } else {
      head->Key(ui::VK_HOME);
      head->Key(ui::VK_DELETE);  // the character that is not allowed
      head->Text("c");
      head->Key(ui::VK_RETURN);
    }
    const int fin = dlg.DoModal();
    ouvert = nullptr;
    ASSERT_GE(refus.size(), 1u);
    EXPECT_EQ(refus[0].numero, c.texte);
    EXPECT_NE(refus[0].texte.find(c.nomme), std::string::npos) << refus[0].texte;
    EXPECT_EQ(refus[0].style & 0xF0u, unsigned(msgbox::MB_ICONEXCLAMATION));
    EXPECT_EQ(champs[0], c.tape) << "the name stays in the field as typed";
    // A box over the dialog would leave the dialog's frame showing on both sides of it.
    EXPECT_EQ(derriere, std::vector<bool>(refus.size(), false));
    if (horsPage) {
      EXPECT_EQ(fin, msgbox::IDCANCEL);
      EXPECT_EQ(refus.size(), 1u);
      EXPECT_FALSE(fs::exists(d.racine / "Tracking" / "LISTE.TXT")) << "no name changed on the way is kept";
      continue;
    }
    EXPECT_EQ(fin, msgbox::IDOK);
    ASSERT_EQ(refus.size(), 2u);
    EXPECT_EQ(refus[1].numero, CNomEleve::kTexteAjout);  // the allowed name is asked to be added
    EXPECT_EQ(dlg.GetNom(), "c" + c.tape.substr(1));
  }
  TheResourceStrings().InitialiserTextesCode("ANG", nullptr);
}

TEST_F(NomEleveTest, ANameInTheCodePageIsKeptAsTyped) {
  reponses = {msgbox::IDOK};
  CNomEleve dlg(Liste(), nullptr);
  head->Text("Anne-Marie \xC3\x89luard");
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDOK);
  EXPECT_EQ(dlg.GetNom(), "Anne-Marie \xC9luard");
  EXPECT_EQ(dlg.GetCode(), "ANNE_M00\\");
  EXPECT_EQ(suivitest::Lire(d / "Tracking/LISTE.TXT"), "[Eleve]\r\nAnne-Marie \xC9luard=ANNE_M00\r\n");
}

TEST_F(NomEleveTest, ALetterAndTheAccentTypedAfterItAreOneCharacterOfTheList) {
  // "Zoë Åström" as an input method may send it: each accent after its letter.
  reponses = {msgbox::IDOK};
  CNomEleve dlg(Liste(), nullptr);
  head->Text("Zoe\xCC\x88 A\xCC\x8Astro\xCC\x88m");
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDOK);
  EXPECT_EQ(dlg.GetNom(), "Zo\xEB \xC5str\xF6m");
  // A mark no letter of the code page takes is still refused, by its number.
  reponses = {msgbox::IDOK};
  CNomEleve autre(Liste(), nullptr);
  head->Text("x\xCC\x88");
  head->Key(ui::VK_RETURN);
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(autre.DoModal(), msgbox::IDCANCEL);
}

TEST_F(NomEleveTest, FieldShowsWhatIsTyped) {
  // Dark pixels inside the name field, counted while the confirmation is asked.
  CNomEleve dlg(Liste(), nullptr);
  std::vector<int> encre;
  SetRepondeurMessages([&](const MessageMontre&) {
    ui::Window* champ = dlg.GetDlgItem(CNomEleve::IDC_NOM);
    if (!champ) return msgbox::IDCANCEL;
    const gfx::Rect r = champ->GetRectInParent().Offset(dlg.GetRectInParent().left, dlg.GetRectInParent().top);
    int n = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
      for (int x = r.left + 2; x < r.right - 2; ++x) n += desk->Framebuffer().GetColor(x, y) == gfx::RGB(0, 0, 0);
    encre.push_back(n);
    return msgbox::IDCANCEL;
  });
  head->Text("B");
  head->Key(ui::VK_RETURN);
  head->Text("obby");
  head->Key(ui::VK_RETURN);
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDCANCEL);
  ASSERT_EQ(encre.size(), 2u);
  EXPECT_GT(encre[0], 0);
  EXPECT_GT(encre[1], encre[0] * 3);
}

TEST_F(NomEleveTest, ButtonsStandCentredWithTheHelpButtonDisabled) {
  // The picture buttons' middles, looked at while the confirmation is asked; the template's own
  // controls of the same numbers stay behind them, hidden.
  CNomEleve dlg(Liste(), nullptr);
  int boutons = 0, etatAide = -1;
  double milieu = 0, centre = 0;
  SetRepondeurMessages([&](const MessageMontre&) {
    for (ui::Window* w : dlg.Children()) {
      auto* b = dynamic_cast<DibButton*>(w);
      if (!b) continue;
      const gfx::Rect r = b->GetRectInParent();
      milieu += (r.left + r.right) / 2.0;
      ++boutons;
      if (b->GetDlgCtrlID() == CNomEleve::IDC_AIDE) etatAide = b->GetEtat();
    }
    if (boutons) milieu /= boutons;
    centre = dlg.GetClientRect().Width() / 2.0;
    return msgbox::IDCANCEL;
  });
  head->Text("Bob");
  head->Key(ui::VK_RETURN);
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDCANCEL);
  EXPECT_EQ(boutons, 3);
  EXPECT_EQ(etatAide, 3) << "the help button is shown disabled";
  EXPECT_NEAR(milieu, centre, 4);
}

// The right-aligned prompt stands before the field on the field's line, whole: on the 640-pixel
// sets its template place was too narrow for it and cut it after "Please type your".
TEST_F(NomEleveTest, ThePromptStandsWholeBeforeTheFieldOnItsLine) {
  CNomEleve dlg(Liste(), nullptr);
  gfx::Rect invite, champ;
  size_t lignes = 0;
  SetRepondeurMessages([&](const MessageMontre&) {
    invite = dlg.GetRectInvite();
    lignes = dlg.GetInvite().GetLignes().size();
    if (ui::Window* c = dlg.GetDlgItem(CNomEleve::IDC_NOM)) champ = c->GetRectInParent();
    return msgbox::IDCANCEL;
  });
  head->Text("Bob");
  head->Key(ui::VK_RETURN);
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDCANCEL);
  ASSERT_FALSE(champ.IsEmpty());
  EXPECT_EQ(lignes, 1u);
  EXPECT_LE(invite.right, champ.left);
  EXPECT_LT(invite.top, champ.bottom);
  EXPECT_GT(invite.bottom, champ.top);
  EXPECT_GE(champ.Width(), dlg.GetClientRect().Width() / 3) << "room left for a name";
}

// The prompt and the typed name in font 0 of the table, as a new text window takes it: on the
// 1024 x 768 sets they are as large as the screens' texts (1.6 times their 640 x 480 size), where
// the dialogs' own body size left the prompt small beside them. With the real faces, in English
// and French, the prompt still stands whole on the field's line (measured at once, the text was
// narrower than its laid-out words and broke before "name:").
TEST_F(NomEleveTest, ThePromptTakesTheTablesFontOnBothScreenSizes) {
  const int avant = GetLargeurEcranPolices();
  std::map<std::string, std::vector<int>> hauteurs;
  for (const char* langue : {"ANG", "FRA"})
    for (gfx::Size taille : {gfx::Size{640, 480}, gfx::Size{1024, 768}}) {
      SCOPED_TRACE(std::string(langue) + " " + std::to_string(taille.cx));
      // The set as start-up makes it the program's, before the table's fonts are made.
      Ouvrir(16, taille);
      SetPoliceFactory(nullptr);
      BaseConfig config(DisplayMetrics{taille.cx, taille.cy, 16});
      AppliquerJeuEcrans(config, taille.cx, taille.cy, 16);
      SetConfigEcran(&config);
      TheTablePolices().InitialiserInterface(14, 17);
      TheResourceStrings().InitialiserTextesCode(langue, LanguageLibrary::Load(cfbtest::Bin(std::string(langue) + "45.LAN")));
      CNomEleve dlg(Liste(), nullptr);
      int hauteurInvite = 0, hauteurChamp = 0;
      size_t lignes = 0;
      std::string montre;
      gfx::Rect invite, champ;
      SetRepondeurMessages([&](const MessageMontre&) {
        hauteurInvite = dlg.GetInvite().GetPolice().GetHauteur();
        lignes = dlg.GetInvite().GetLignes().size();
        invite = dlg.GetRectInvite();
        for (const auto& l : dlg.GetInvite().GetLignes())
          for (const auto& m : l.mots) montre += m.texte;
        if (auto* c = dynamic_cast<ui::TextField*>(dlg.GetDlgItem(CNomEleve::IDC_NOM))) {
          champ = c->GetRectInParent();
          if (auto f = c->GetFont()) hauteurChamp = f->GetMetrics().ascent + f->GetMetrics().descent;
        }
        return msgbox::IDCANCEL;
      });
      head->Text("Bob");
      head->Key(ui::VK_RETURN);
      head->Key(ui::VK_ESCAPE);
      EXPECT_EQ(dlg.DoModal(), msgbox::IDCANCEL);
      SetConfigEcran(nullptr);
      EXPECT_EQ(hauteurInvite, TheTablePolices()[0].GetHauteur());
      EXPECT_EQ(hauteurChamp, TheTablePolices()[0].GetHauteur());
      EXPECT_EQ(lignes, 1u);
      EXPECT_EQ(montre, ChargerChaine(CNomEleve::kTexteInvite)) << "the whole prompt on its line";
      EXPECT_LE(invite.right, champ.left);
      EXPECT_LE(hauteurChamp, champ.Height()) << "the name fits its field";
      EXPECT_GE(champ.Width(), dlg.GetClientRect().Width() / 3) << "room left for a name";
      hauteurs[langue].push_back(hauteurInvite);
    }
  TheResourceStrings().InitialiserTextesCode("ANG", nullptr);
  SetLargeurEcranPolices(avant);
  SetPoliceFactory(FacesAAvanceFixe());
  TheTablePolices().InitialiserInterface(14, 17);
  for (const auto& [langue, h] : hauteurs) {
    ASSERT_EQ(h.size(), 2u) << langue;
    EXPECT_GE(h[1] * 10, h[0] * 15) << langue;
  }
}

TEST_F(NomEleveTest, EscapeCancelsWithoutTouchingTheList) {
  CNomEleve dlg(Liste(), nullptr);
  head->Text("Bob");
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), msgbox::IDCANCEL);
  EXPECT_TRUE(suivitest::Contenu(d.racine / "Tracking").empty());
  EXPECT_EQ(dlg.GetNom(), "");
}

}  // namespace
