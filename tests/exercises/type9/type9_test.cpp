// The picture-word page inside the exercise screen on the headless desktop: the words kept and
// shown, clicked and spoken answers, the hidden list, the picture, the history form.
#include "exercises/type9/Type9.h"

#include <filesystem>
#include <set>

#include "screens/vue/BoutonDeSprite.h"
#include "tests/exercises/screen/EcranFixture.h"
#include "tests/support/Graine.h"

// Each body writes an exercise file and its picture into the fixture's course folder, opens the
// exercise screen on them through Ouvrir9 and drives the CType9 page it gets back with commands or
// with OnReco. Spoken answers come from RecoEntendu, a fake engine whose heard text the test sets
// itself. The preferences and the installed engine are shared by the whole program, so they are
// set before Ouvrir9, and a body that opens several screens drops the old one with ecran.reset()
// before the next. Words are shuffled, so the tests find them by their number in the file through
// Indice, not by place.
VLS_IMPLEMENT_SERIAL(CTypeEssai, CTypeBase, 1)

namespace ecrantest {
namespace {

// Returns entendu as the heard text whatever index is asked for, and keeps in liste the last list
// the page asked the engine to listen for. The listening call is still handed to RecoFaux, so its
// own handling runs too.
struct RecoEntendu : RecoFaux {
  std::string entendu;
  std::vector<uint16_t> liste;
  std::string GetTexteReconnu(int) override { return entendu; }
  bool EcouterExerciceListe(const std::vector<uint16_t>& l, int item) override {
    liste = l;
    return RecoFaux::EcouterExerciceListe(l, item);
  }
};

class Type9Test : public EcranFixture {
 protected:
  // One type-9 block per body (the lines after "[Type9]"); a 40 x 30 picture "cup" for E10.
  CType9* Ouvrir9(const std::vector<std::string>& blocs, bool image = true) {
    std::string enf;
    for (size_t i = 0; i < blocs.size(); ++i) {
      char s[32];
      // Blocks are numbered from 1 on three digits: blocs[0] goes under "{001}", and Nb in the
      // index below must be the same count.
      std::snprintf(s, sizeof s, "{%03d}\n", int(i + 1));
      enf += std::string(s) + "[Type9]\n" + blocs[i];
    }
    const std::string ex = dir.Dir("course/EXERCICE");
    testsupport::Write(ex + "Type9.enf", enf);
    if (image) {
      std::filesystem::create_directories(ex + "image");
      gfx::Img img(40, 30, 24);
      // The block's SRC carries no prefix, so the same small picture is written under four
      // prefixed names, such as E10cup.png.
      for (const char* set : {"E10", "L10", "E06", "L06"}) gfx::WritePng(img, ex + "image/" + set + "cup.png");
    }
    index = "[Type9]\nNb=" + std::to_string(blocs.size()) + "\n";
    Charger();
    // Type number 9 is tied to CType9 before Ouvrir, which builds the page. The cast below yields
    // null when no page was made, which is how a refused block shows.
    CExercice::SetClassePage(9, VLS_RUNTIME_CLASS(CType9));
    Ouvrir();
    return dynamic_cast<CType9*>(ecran->GetPage(9));
  }
  // Turns a word's number in the file (the n of DESTn) into its place on the page, or -1 when it
  // is not shown. The place is what kFenMot, kBoutonMot and GetCouleurMot count from, and it
  // changes with the shuffle.
  static int Indice(const CType9& p, int numero) {
    for (size_t i = 0; i < p.GetMots().size(); ++i)
      if (p.GetMots()[i].numero == numero) return int(i);
    return -1;
  }
  int Compte(const std::string& classe) const {
    return int(std::count_if(journal.lignes.begin(), journal.lignes.end(),
                             [&](const Journal::Ligne& l) { return l.classe == classe; }));
  }
  // Must run before Ouvrir9, since the mode is settled by the time the page is returned. With
  // liste true the page opens in kRecoListe, with false in kRecoSansListe.
  void Reco(bool liste) {
    SetRecoExercice(&reco);
    ThePreferences().SetBool("MAIN", "RecoEnable", true);
    ThePreferences().SetBool("EXERCISES", "ImageWordMode", liste);
  }
  static gfx::Color Couleur(CType9* p, int i) {
    return p->GetCouleurMot(i);
  }
  RecoEntendu reco;
  // Word 1 is the right answer, words 2 and 3 are wrong ones, and word 3 has difficulty 0. The
  // spaces around cup are deliberate: the page must give the image name back as "cup".
  static constexpr const char* kBloc =
      "RECO=1\nSRC= cup \nDEST1=a cup\nCOMMENT1=\nDIFFICULT1=1\nDEST2=a card\nCOMMENT2=it is\nDIFFICULT2=1\n"
      "DEST3=a cake\nCOMMENT3=\nDIFFICULT3=0\n";
};

TEST_F(Type9Test, TheWordsKeptAndShown) {
  struct Cas {
    const char* nom;
    int nbActif;
    bool reco;
    std::string bloc;
    size_t montres;
  };
  // Five words w1 to w5, all with difficulty 1, so that only the setting limits how many are
  // shown.
  std::string cinq;
  for (int n = 1; n <= 5; ++n) cinq += "DEST" + std::to_string(n) + "=w" + std::to_string(n) + "\nDIFFICULT" +
                                       std::to_string(n) + "=1\n";
  // The setting is a ceiling, not a promise: with 4 asked for, kBloc shows its three words in
  // click mode, and two in recognition once word 3 is dropped.
  const Cas cas[] = {
      {"three of five", 3, false, "SRC=cup\n" + cinq, 3},
      {"two by default", 0, false, "SRC=cup\n" + cinq, 2},
      {"held to four", 9, false, "SRC=cup\n" + cinq, 4},
      // DIFFICULT3 is 0: in a recognition mode only two words are usable.
      {"recognition drops difficulty 0", 4, true, kBloc, 2},
      {"click mode keeps every word", 4, false, kBloc, 3},
      // The right word's difficulty 0 must not drop it.
      {"right word always kept", 4, true, "SRC=cup\nDEST1=a\nDIFFICULT1=0\nDEST2=b\nDIFFICULT2=1\n", 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ThePreferences().SetInt("EXERCISES", "ImageWordNbActif", c.nbActif);
    if (c.reco) Reco(true);
    CType9* p = Ouvrir9({c.bloc});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetMots().size(), c.montres);
    EXPECT_GE(Indice(*p, 1), 0) << "the right word is shown";
    EXPECT_EQ(p->GetMode(), c.reco ? CType9::kRecoListe : CType9::kClic);
    // Level and mode agree in these cases; they part when there is no microphone, where the level
    // falls to 0 and the mode stays.
    EXPECT_EQ(p->GetNiveau(), p->GetMode());
    for (size_t i = 0; i < p->GetMots().size(); ++i) EXPECT_NE(p->GetFenTexte(ui::UINT(CType9::kFenMot + i)), nullptr);
    Quitter();
    ecran.reset();
    // Without this the case after a recognition one would open in a recognition mode too, and the
    // click case that follows would lose word 3.
    ThePreferences().SetBool("MAIN", "RecoEnable", false);
    SetRecoExercice(nullptr);
  }
}

TEST_F(Type9Test, TheShuffleFollowsTheProgramsSeed) {
  // One seed lays the words out the same way every time; other seeds move the right word.
  std::set<int> places;
  for (uint32_t graine = 1; graine <= 8; ++graine) {
    // Both openings happen under one fixed seed, so equal orders mean that each opening starts
    // again from the seed instead of carrying on a running sequence.
    testsupport::GraineFixe fixe(graine);
    std::vector<std::string> ordres;
    for (int fois = 0; fois < 2; ++fois) {
      CType9* p = Ouvrir9({kBloc});
      ASSERT_NE(p, nullptr);
      std::string ordre;
      for (const auto& m : p->GetMots()) ordre += std::to_string(m.numero) + " ";
      ordres.push_back(ordre);
      places.insert(Indice(*p, 1));
      ecran.reset();
    }
    EXPECT_EQ(ordres[0], ordres[1]) << "seed " << graine;
  }
  // A shuffle that always left word 1 where it was would still pass the equality above, so the
  // eight seeds together must give at least two places.
  EXPECT_GE(places.size(), 2u) << "the right word always in one place";
}

TEST_F(Type9Test, FewerThanTwoUsableWordsAreRefused) {
  Reco(true);
  // None of these leaves two usable words: the first has no word, the second has one, and the
  // third loses word 2 to its difficulty 0 because recognition is on.
  for (const char* bloc : {"SRC=cup\n", "SRC=cup\nDEST1=a\nDIFFICULT1=1\n",
                           "SRC=cup\nDEST1=a\nDIFFICULT1=1\nDEST2=b\nDIFFICULT2=0\n"}) {
    messages.clear();
    EXPECT_EQ(Ouvrir9({bloc}), nullptr) << bloc;
    EXPECT_FALSE(messages.empty()) << bloc;
    ecran.reset();
  }
}

TEST_F(Type9Test, AClickDecides) {
  struct Cas {
    int numero;
    uint8_t etat;
    float score;
  };
  // A click is final either way: the wrong word ends the exercise in esSolution with score 0,
  // unlike a wrong spoken word, which allows another take.
  for (const Cas& c : {Cas{1, esReussi, 1.0f}, Cas{2, esSolution, 0.0f}}) {
    journal.lignes.clear();
    ThePreferences().SetInt("EXERCISES", "ImageWordNbActif", 3);
    CType9* p = Ouvrir9({kBloc});
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->GetCheminImage().empty()) << "the picture is shown";
    EXPECT_NE(p->GetSprite(CType9::kSpriteImage), nullptr);
    ASSERT_NE(p->GetBouton(CType9::kBoutonMot), nullptr) << "a button per word in click mode";
    const int i = Indice(*p, c.numero);
    Commande(CType9::kBoutonMot + i);
    EXPECT_EQ(p->GetChoix(), i);
    EXPECT_EQ(p->GetState(), c.etat);
    EXPECT_EQ(p->GetScoreBrut(), c.score);
    EXPECT_EQ(p->GetEtatReponse(), CType9::kFini);
    EXPECT_EQ(Couleur(p, i), c.numero == 1 ? gfx::PALETTERGB(0, 128, 0) : gfx::PALETTERGB(255, 0, 0));
    // Holds for both cases: after a wrong click the chosen word is red and the right one is still
    // pointed out in green.
    EXPECT_EQ(Couleur(p, Indice(*p, 1)), gfx::PALETTERGB(0, 128, 0)) << "the right word is shown green";
    EXPECT_EQ(Compte("Exo9"), 1);
    EXPECT_GE(Compte("FinExo9"), 1);
    // The journal holds a percentage: a score of 1.0 gives 100 and 0.0 gives 0.
    EXPECT_EQ(journal.lignes.back().pourcent, int(c.score * 100));
    // The modulo picks a neighbour that exists: with three words and i = 2 it clicks place 0.
    Commande(CType9::kBoutonMot + (i + 1) % int(p->GetMots().size()));
    EXPECT_EQ(p->GetChoix(), i) << "once ended nothing changes";
    Quitter();
    ecran.reset();
  }
}

TEST_F(Type9Test, TheSolutionWithoutAChoiceFails) {
  CType9* p = Ouvrir9({kBloc});
  ASSERT_NE(p, nullptr);
  Commande(CTypeBase::kCmdSolution);
  EXPECT_EQ(p->GetState(), esSolution);
  // Red here, where a click would have left the right word green, because the user never chose.
  EXPECT_EQ(Couleur(p, Indice(*p, 1)), gfx::PALETTERGB(255, 0, 0)) << "the right word, red";
}

TEST_F(Type9Test, TheSpokenAnswerIsCheckedAgainstTheWordsShown) {
  struct Cas {
    const char* entendu;
    int code;
    bool choisi;
    uint8_t etat;
  };
  // Word 3 has difficulty 0: not shown in a recognition mode, so never an answer.
  for (const Cas& c : {Cas{"1", 0, true, esReussi}, Cas{"2", 0, true, esCommence}, Cas{"3", 0, false, esCommence},
                       Cas{"9", 0, false, esCommence}, Cas{"1x", 0, false, esCommence},
                       Cas{"", 0, false, esCommence}, Cas{"1", 1, false, esMontre}}) {
    SCOPED_TRACE(c.entendu);
    Reco(true);
    CType9* p = Ouvrir9({kBloc});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->GetReco());
    EXPECT_EQ(p->GetBouton(CTypeBase::kCmdVerifier), nullptr) << "no check button for a spoken answer";
    EXPECT_EQ(reco.liste.size(), p->GetMots().size()) << "the engine listens for the words shown";
    reco.entendu = c.entendu;
    // Forgets the listening started when the page opened, so the counts below concern this take
    // only.
    reco.appels.clear();
    p->OnReco(c.code);
    EXPECT_EQ(p->GetChoix() >= 0, c.choisi);
    EXPECT_EQ(p->GetRejet(), !c.choisi);
    EXPECT_EQ(p->GetState(), c.etat);
    // A refused take (nothing heard included) says so and listens again a moment later; a wrong
    // word listens again at once; the right one ends the listening.
    auto vus = [&](const char* appel) { return std::count(reco.appels.begin(), reco.appels.end(), appel); };
    EXPECT_EQ(vus("rejet"), c.choisi ? 0 : 1);
    EXPECT_EQ(vus("liste"), c.choisi && c.etat == esCommence ? 1 : 0);
    // Waits just past the delay before a new take. A refused take gets its one "liste" call during
    // this wait; a wrong word already had its own and must not get a second.
    bureau.Attendre(CTypeBase::kNewTakeDelayMs + 50);
    EXPECT_EQ(vus("liste"), c.etat == esReussi ? 0 : 1);
    EXPECT_EQ(p->GetEtatReco() == 2, c.etat != esReussi);
    // A wrong word leaves the exercise open for another take.
    if (c.choisi && c.etat == esCommence) {
      EXPECT_EQ(p->GetEtatReponse(), CType9::kChoisi);
      reco.entendu = "1";
      p->OnReco(0);
      EXPECT_EQ(p->GetState(), esReussi);
    }
    Quitter();
    ecran.reset();
  }
}

// Without a microphone the words of the hidden list are shown with their buttons and a click
// decides, as without recognition.
TEST_F(Type9Test, WithoutAMicrophoneTheWordsAreShownAndClicked) {
  Reco(false);
  // Set before the page opens, since the missing microphone decides how the words are laid out.
  reco.micro = false;
  CType9* p = Ouvrir9({kBloc});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetMode(), CType9::kRecoSansListe);
  EXPECT_TRUE(p->IsSansMicro());
  // GetMode keeps the mode chosen by the settings while ModeReponse tells how answers are really
  // given, so the two differ here.
  EXPECT_EQ(p->ModeReponse(), CType9::kClic);
  EXPECT_EQ(std::count(reco.appels.begin(), reco.appels.end(), "liste"), 0) << "nothing listens";
  for (size_t i = 0; i < p->GetMots().size(); ++i)
    EXPECT_TRUE(p->GetFenTexte(ui::UINT(CType9::kFenMot + i))->IsVisible()) << i;
  ASSERT_NE(p->GetBouton(CType9::kBoutonMot), nullptr);
  const int i = Indice(*p, 1);
  Commande(CType9::kBoutonMot + i);
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_EQ(p->GetNiveau(), 0);
}

TEST_F(Type9Test, WithoutTheListTheWordsAppearOnlyAtTheEnd) {
  Reco(false);
  CType9* p = Ouvrir9({kBloc});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetMode(), CType9::kRecoSansListe);
  // Counts the word windows that are visible. They exist from the start and are merely hidden, so
  // the pointers can be used at once.
  auto mots = [&] {
    int n = 0;
    for (size_t i = 0; i < p->GetMots().size(); ++i) n += p->GetFenTexte(ui::UINT(CType9::kFenMot + i))->IsVisible();
    return n;
  };
  ASSERT_NE(p->GetSprite(CType9::kInvite), nullptr);
  EXPECT_TRUE(p->GetSprite(CType9::kInvite)->IsVisible());
  EXPECT_EQ(mots(), 0);
  reco.entendu = "2";
  p->OnReco(0);
  CFenTexte* entendu = p->GetFenTexte(CType9::kFenEntendu);
  ASSERT_NE(entendu, nullptr);
  EXPECT_TRUE(entendu->IsVisible());
  // The engine heard the number 2; the page shows the text of that word, DEST2.
  EXPECT_EQ(entendu->GetTexteComplet(), "a card");
  EXPECT_FALSE(p->GetSprite(CType9::kInvite)->IsVisible());
  EXPECT_EQ(mots(), 0) << "a wrong word: still hidden";
  reco.entendu = "1";
  p->OnReco(0);
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_EQ(mots(), int(p->GetMots().size()));
  EXPECT_FALSE(entendu->IsVisible());
}

TEST_F(Type9Test, AMissingPictureIsToldWithItsPath) {
  CType9* p = Ouvrir9({kBloc}, false);
  // A missing picture does not refuse the page: it opens without the sprite and a message names
  // the file.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSprite(CType9::kSpriteImage), nullptr);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().texte.find("cup"), std::string::npos);
}

TEST_F(Type9Test, APageReadBackKeepsItsWordsAndAsksForAReloadWhenTheSettingsChanged) {
  CType9* p = Ouvrir9({kBloc});
  ASSERT_NE(p, nullptr);
  // Writes p to memory and reads it into a new page. The storing archive is closed before the
  // bytes are taken from the stream.
  auto copie = [&] {
    auto c = std::make_unique<CType9>();
    archive::MemoryStream flux;
    {
      archive::Archive ar(flux, archive::Archive::store);
      p->Serialize(ar);
      ar.Close();
    }
    archive::MemoryStream lu(flux.Data(), "UNDO.000");
    archive::Archive ar(lu, archive::Archive::load);
    c->Serialize(ar);
    return c;
  };
  auto c = copie();
  ASSERT_EQ(c->GetMots().size(), p->GetMots().size());
  for (size_t i = 0; i < p->GetMots().size(); ++i) EXPECT_EQ(c->GetMots()[i].mot, p->GetMots()[i].mot);
  EXPECT_EQ(c->GetImage(), "cup");
  EXPECT_EQ(c->GetReload(), 0);
  ThePreferences().SetInt("EXERCISES", "ImageWordNbActif", 4);
  // The same page is copied again and only the setting has changed, so the reload request comes
  // from comparing the stored page with the present settings.
  EXPECT_EQ(copie()->GetReload(), 1) << "another word count";
}

}  // namespace
}  // namespace ecrantest
