// The missing-word page inside the exercise screen on the headless desktop.
#include "exercises/type7/Type7.h"

#include <set>

#include "tests/exercises/screen/EcranFixture.h"
#include "tests/support/Graine.h"

// Each test writes a small Type7.enf, opens it through the exercise screen and drives the
// resulting page with commands, posted clicks or a faked speech engine. It then reads back the
// page's choice, state and score, and the events logged in the journal. The candidates are
// shuffled when the page opens, so tests look a word up by its text before pressing its button.
// The engine and the RecoEnable preference have to be in place before the page is opened.
VLS_IMPLEMENT_SERIAL(CTypeEssai, CTypeBase, 1)

namespace ecrantest {
namespace {

// A front whose engine heard `entendu`.
struct RecoEntendu : RecoFaux {
  std::string entendu;
  // The same text answers whichever index is asked for, so a test only sets entendu before calling
  // OnReco.
  std::string GetTexteReconnu(int) override { return entendu; }
};

class Type7Test : public EcranFixture {
 protected:
  // One type-7 block per body (the lines after "[Type7]").
  CType7* Ouvrir7(const std::vector<std::string>& blocs) {
    std::string enf;
    for (size_t i = 0; i < blocs.size(); ++i) {
      char s[32];
      std::snprintf(s, sizeof s, "{%03d}\n", int(i + 1));
      // The next block's header is appended straight after the body, so every body must end with
      // its own newline. Blocks are numbered from 1: the first starts with {001}.
      enf += std::string(s) + "[Type7]\n" + blocs[i];
    }
    testsupport::Write(dir.Dir("course/EXERCICE") + "Type7.enf", enf);
    index = "[Type7]\nNb=" + std::to_string(blocs.size()) + "\n";
    Charger();
    // The class for type 7 has to be registered before Ouvrir, which creates the page.
    CExercice::SetClassePage(7, VLS_RUNTIME_CLASS(CType7));
    Ouvrir();
    // Null when the screen made no type-7 page; the test of refused blocks relies on this.
    return dynamic_cast<CType7*>(ecran->GetPage(7));
  }
  static int Indice(const CType7& p, const std::string& texte) {
    // Gives the position after the shuffle, which is also the offset from kBoutonCandidat. With
    // duplicate texts the first one wins, and an unknown text gives -1.
    for (size_t i = 0; i < p.GetCandidats().size(); ++i)
      if (p.GetCandidats()[i].texte == texte) return int(i);
    return -1;
  }
  int Compte(const std::string& classe) const {
    // Counts over the whole journal, so a test that opens several pages clears the journal before
    // each one.
    return int(std::count_if(journal.lignes.begin(), journal.lignes.end(),
                             [&](const Journal::Ligne& l) { return l.classe == classe; }));
  }
  // PART1 is the right word. RECO=1 alone does not turn recognition on: the RecoEnable preference
  // is needed too. The blanks around TEXT are there to be trimmed, while those next to the gap are
  // kept.
  static constexpr const char* kBloc = "RECO=1\nTEXT= Would you like something to _ with that? \nPART1=eat\nPART2=pay\nPART3=drink\n";
};

TEST_F(Type7Test, TheBlockGivesTheSentenceAroundTheGapAndTheCandidates) {
  CType7* p = Ouvrir7({kBloc});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetAvant(), "Would you like something to ");
  EXPECT_EQ(p->GetApres(), " with that?");
  EXPECT_EQ(p->GetReponse(), "eat");
  EXPECT_EQ(p->GetPlusLong(), "drink");
  // "drink" has five letters, so five marks are shown even though the answer "eat" has three. The
  // gap's width therefore does not give the answer away.
  EXPECT_EQ(p->GetTexteTrou(), "_____") << "as many marks as the longest candidate";
  ASSERT_EQ(p->GetCandidats().size(), 3u);
  for (const char* w : {"eat", "pay", "drink"}) EXPECT_GE(Indice(*p, w), 0) << w;
  EXPECT_FALSE(p->GetReco()) << "recognition is off by default";
  EXPECT_EQ(Compte("DebutExo7"), 1);
}

TEST_F(Type7Test, TheShuffleFollowsTheProgramsSeed) {
  // One seed lays the candidates out the same way every time; other seeds move the right word.
  std::set<int> places;
  for (uint32_t graine = 1; graine <= 8; ++graine) {
    // One fixed seed covers both openings below, so the second page must repeat the order of the
    // first.
    testsupport::GraineFixe fixe(graine);
    std::vector<std::string> ordres;
    for (int fois = 0; fois < 2; ++fois) {
      CType7* p = Ouvrir7({kBloc});
      ASSERT_NE(p, nullptr);
      std::string ordre;
      for (const auto& c : p->GetCandidats()) ordre += c.texte + " ";
      ordres.push_back(ordre);
      places.insert(Indice(*p, "eat"));
      // The screen is destroyed so that the second round builds its page from nothing.
      ecran.reset();
    }
    EXPECT_EQ(ordres[0], ordres[1]) << "seed " << graine;
  }
  // With three candidates the right word can stand at 0, 1 or 2; eight seeds must reach at least
  // two of these places.
  EXPECT_GE(places.size(), 2u) << "the right word always in one place";
}

TEST_F(Type7Test, TheGapAtEitherEndLeavesThatSideEmpty) {
  struct Cas {
    const char* texte;
    const char* avant;
    const char* apres;
  };
  // A text with no underscore is accepted: all of it counts as what follows the gap, and the part
  // before stays empty.
  for (const Cas& c : {Cas{"_ est parti", "", " est parti"}, Cas{"Il est _", "Il est ", ""},
                       Cas{"sans trou", "", "sans trou"}}) {
    CType7* p = Ouvrir7({std::string("TEXT=") + c.texte + "\nPART1=a\n"});
    ASSERT_NE(p, nullptr) << c.texte;
    EXPECT_EQ(p->GetAvant(), c.avant) << c.texte;
    EXPECT_EQ(p->GetApres(), c.apres) << c.texte;
    Quitter();
  }
}

TEST_F(Type7Test, AClickedWordDecides) {
  struct Cas {
    const char* mot;
    uint8_t etat;
    float score;
  };
  // A wrong word ends the exercise just as the right one does, but as esSolution with score 0
  // instead of esReussi with score 1.
  for (const Cas& c : {Cas{"eat", esReussi, 1.0f}, Cas{"drink", esSolution, 0.0f}}) {
    journal.lignes.clear();
    CType7* p = Ouvrir7({kBloc});
    ASSERT_NE(p, nullptr);
    const int i = Indice(*p, c.mot);
    Commande(CType7::kBoutonCandidat + i);
    EXPECT_EQ(p->GetChoix(), i) << c.mot;
    EXPECT_EQ(p->GetState(), c.etat) << c.mot;
    EXPECT_EQ(p->GetScoreBrut(), c.score) << c.mot;
    EXPECT_EQ(p->GetTexteTrou(), "eat") << "the right word fills the gap";
    EXPECT_EQ(Compte("Exo7"), 1) << c.mot;
    EXPECT_EQ(Compte("FinExo7"), 1) << c.mot;
    // One choice decides: another click changes nothing.
    Commande(CType7::kBoutonCandidat + Indice(*p, "pay"));
    EXPECT_EQ(p->GetChoix(), i) << c.mot;
    EXPECT_EQ(Compte("Exo7"), 1) << c.mot;
    Quitter();
  }
}

TEST_F(Type7Test, DuplicatesOfTheRightWordAreRight) {
  CType7* p = Ouvrir7({"TEXT=a _ b\nPART1=x\nPART2=x\n"});
  ASSERT_NE(p, nullptr);
  // Clicks the copy that came from PART2, wherever the shuffle put it. It must succeed although
  // its number is not 1, because the answer is judged by its text.
  Commande(CType7::kBoutonCandidat + (p->GetCandidats()[0].numero == 2 ? 0 : 1));
  EXPECT_EQ(p->GetState(), esReussi);
}

TEST_F(Type7Test, TheCheckBeforeAnyChoiceRecordsNoneAndGoesOn) {
  CType7* p = Ouvrir7({kBloc});
  ASSERT_NE(p, nullptr);
  // Checking with no word chosen logs one answer event but neither ends the exercise nor logs the
  // end event.
  Commande(CTypeBase::kCmdVerifier);
  EXPECT_FALSE(p->IsFinished());
  EXPECT_EQ(Compte("Exo7"), 1);
  EXPECT_EQ(Compte("FinExo7"), 0);
}

TEST_F(Type7Test, ABlockWithoutARightWordIsRefusedNamingTheKey) {
  const std::string texte = ChargerChaine(4752);
  // Three ways to lack a right word: no PART at all, PART1 absent, and PART1 empty. PART2 is not
  // promoted to take its place.
  for (const char* bloc : {"TEXT=a _ b\n", "TEXT=a _ b\nPART2=x\n", "TEXT=a _ b\nPART1=\nPART2=x\n"}) {
    // Cleared for each block, so that front() below is the message of this block and not of an
    // earlier one.
    messages.clear();
    EXPECT_EQ(Ouvrir7({bloc}), nullptr) << bloc;
    ASSERT_FALSE(messages.empty()) << bloc;
    EXPECT_EQ(messages.front().texte, texte + "\n\n[Type7]\nPART1") << bloc;
    Quitter();
  }
}

TEST_F(Type7Test, CandidatesPastTheButtonRangeAreCapped) {
  std::string bloc = "TEXT=_\n";
  for (int n = 1; n <= CType7::kMaxCandidats + 9; ++n) bloc += "PART" + std::to_string(n) + "=w" + std::to_string(n) + "\n";
  CType7* p = Ouvrir7({bloc});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(int(p->GetCandidats().size()), CType7::kMaxCandidats);
  // The words kept are those with the lowest numbers, so the cut cannot drop PART1, the right
  // word, whatever the shuffle does.
  for (const CType7::Candidat& c : p->GetCandidats()) EXPECT_LE(c.numero, CType7::kMaxCandidats);
  // Buttons run from kBoutonCandidat to kBoutonCandidat + kMaxCandidats - 1; this is the first id
  // beyond them.
  Commande(CType7::kBoutonCandidat + CType7::kMaxCandidats);
  EXPECT_EQ(p->GetChoix(), -1) << "no command past the range";
}

TEST_F(Type7Test, TheSpokenAnswerIsCheckedAgainstTheWordsShown) {
  RecoEntendu reco;
  SetRecoExercice(&reco);
  ThePreferences().SetBool("MAIN", "RecoEnable", true);
  struct Cas {
    const char* entendu;
    int code;
    bool choisi;
    uint8_t etat;
  };
  // Candidate numbers: 1 is the right word, 3 a wrong one; 0, 4, 99, "x" and -1 name none.
  for (const Cas& c : {Cas{"1", 0, true, esReussi}, Cas{"3", 0, true, esSolution}, Cas{"4", 0, false, esCommence},
                       Cas{"0", 0, false, esCommence}, Cas{"99", 0, false, esCommence},
                       Cas{"x", 0, false, esCommence}, Cas{"-1", 0, false, esCommence},
                       Cas{"1", 2, false, esMontre}}) {
    CType7* p = Ouvrir7({kBloc});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->GetReco());
    EXPECT_EQ(p->GetNiveau(), 1);
    reco.entendu = c.entendu;
    // Forgets the calls made while the page opened, so that the counts below cover only what
    // follows OnReco.
    reco.appels.clear();
    // The code decides before the text does: "1" with code 0 picks the right word, but "1" with
    // code 2 picks nothing and leaves the page at esMontre.
    p->OnReco(c.code);
    EXPECT_EQ(p->GetChoix() >= 0, c.choisi) << c.entendu << " " << c.code;
    // The rejection flag is also set after an engine error, although no "rejet" call reaches the
    // engine then.
    EXPECT_EQ(p->GetRejet(), !c.choisi) << c.entendu << " " << c.code;
    EXPECT_EQ(p->GetState(), c.etat) << c.entendu << " " << c.code;
    // A refused take says so in the panel and listens again a moment later, so that one press of
    // the microphone button stops it; an engine error does neither.
    auto vus = [&](const char* appel) { return std::count(reco.appels.begin(), reco.appels.end(), appel); };
    // Only a take that came through with code 0 but named no candidate counts as refused: "4"
    // does, "1" with code 2 does not.
    const bool refuse = !c.choisi && c.code == 0;
    EXPECT_EQ(vus("rejet"), refuse ? 1 : 0) << c.entendu << " " << c.code;
    // Waits 50 ms beyond the delay so that the new take, if one is due, has already started when
    // the calls are counted.
    bureau.Attendre(CTypeBase::kNewTakeDelayMs + 50);
    EXPECT_EQ(vus("ecouter 0"), refuse ? 1 : 0) << c.entendu << " " << c.code;
    // After an engine error the take is over and the microphone button shows it.
    EXPECT_EQ(p->GetEtatReco() == 2, refuse) << c.entendu << " " << c.code;
    EXPECT_EQ(ecran->GetMicro(), c.code == 0) << c.entendu << " " << c.code;
    if (c.choisi) {
      // The spoken number is the candidate's PART number, not its row: "3" chooses "drink"
      // wherever the shuffle placed it.
      EXPECT_EQ(p->GetCandidats()[size_t(p->GetChoix())].numero, std::atoi(c.entendu));
    }
    // In recognition mode the buttons do not choose.
    Commande(CType7::kBoutonCandidat);
    // After an accepted answer the choice is already set, so only the refused takes can show that
    // the button was ignored.
    if (!c.choisi) {
      EXPECT_EQ(p->GetChoix(), -1);
    }
    Quitter();
  }
}

// Without a microphone a spoken exercise is answered by its buttons and words, as without
// recognition, and nothing listens.
TEST_F(Type7Test, WithoutAMicrophoneTheWordsAreClicked) {
  RecoEntendu reco;
  reco.micro = false;
  SetRecoExercice(&reco);
  ThePreferences().SetBool("MAIN", "RecoEnable", true);
  CType7* p = Ouvrir7({kBloc});
  ASSERT_NE(p, nullptr);
  // GetReco stays true without a microphone; IsSansMicro is what tells this case apart, so code
  // that asks only GetReco would take the page for a spoken one.
  ASSERT_TRUE(p->GetReco());
  EXPECT_TRUE(p->IsSansMicro());
  // The calls are not cleared after opening, so this also covers a take started by the opening
  // itself.
  EXPECT_EQ(std::count(reco.appels.begin(), reco.appels.end(), "ecouter 0"), 0);
  EXPECT_NE(p->GetBouton(CType7::kBoutonCandidat), nullptr) << "a button per word, as without recognition";
  EXPECT_EQ(p->GetFenTexte(CTypeBase::kTexteMessage)->GetTexteComplet(), ChargerChaine(3091));
  const int i = Indice(*p, "eat");
  Commande(CType7::kBoutonCandidat + i);
  EXPECT_EQ(p->GetChoix(), i);
  EXPECT_EQ(p->GetState(), esReussi);
  // The preference outlives the page, so it is put back for the tests that expect recognition to
  // be off.
  ThePreferences().SetBool("MAIN", "RecoEnable", false);
}

TEST_F(Type7Test, RowsAndSentenceAreLaidOut) {
  struct Cas {
    const char* nom;
    bool reco;
  };
  RecoEntendu reco;
  for (const Cas& c : {Cas{"click", false}, Cas{"voice", true}}) {
    SCOPED_TRACE(c.nom);
    if (c.reco) {
      SetRecoExercice(&reco);
      ThePreferences().SetBool("MAIN", "RecoEnable", true);
    }
    CType7* p = Ouvrir7({kBloc});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetReco(), c.reco);
    EXPECT_GT(p->GetHauteurLigne(), 0);
    // Starts below zero so that a first row at the very top of the desktop would still pass.
    int dernier = -1;
    for (int i = 0; i < 3; ++i) {
      CFenTexte* f = p->GetFenTexte(ui::UINT(CType7::kFenCandidat + i));
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->GetTexteComplet(), p->GetCandidats()[size_t(i)].texte);
      const gfx::Rect r = f->GetWindowRect();
      EXPECT_GT(r.top, dernier) << "rows go down";
      dernier = r.top;
      // Buttons in click mode, markers for a spoken answer.
      EXPECT_EQ(p->GetBouton(CType7::kBoutonCandidat + i) != nullptr, !c.reco);
    }
    EXPECT_EQ(p->GetBouton(3101), nullptr) << "the template goes";
    EXPECT_EQ(p->GetSprite(3100) != nullptr, c.reco);
    ASSERT_NE(p->GetFenTexte(CType7::kFenTrou), nullptr);
    EXPECT_EQ(p->GetFenTexte(CType7::kFenTrou)->GetTexteComplet(), "_____");
    EXPECT_NE(p->GetFenTexte(CType7::kFenAvant)->GetTexteComplet().find("something to"), std::string::npos);
    EXPECT_NE(p->GetFenTexte(CType7::kFenApres)->GetTexteComplet().find("with that?"), std::string::npos);
    EXPECT_FALSE(p->IsCommandEnabled(3789)) << "no reference book while it runs";
    Quitter();
    ecran.reset();
    // The engine is a local of this test, so it is detached before it goes out of scope, and only
    // once the screen that uses it is gone.
    SetRecoExercice(nullptr);
    ThePreferences().SetBool("MAIN", "RecoEnable", false);
  }
}

TEST_F(Type7Test, AClickOnACandidateTextChoosesItAndOnOtherTextsNothing) {
  CType7* p = Ouvrir7({kBloc});
  ASSERT_NE(p, nullptr);
  auto clic = [&](CFenTexte* f) {
    // The message carries the clicked text window as a pointer in its WPARAM. It is posted, not
    // sent, so the queue has to be run before the effect can be seen.
    p->PostMessage(WM_FENTEXTE_CLIC, ui::WPARAM(reinterpret_cast<uintptr_t>(f)), 0);
    bureau.desk->ProcessPending();
  };
  clic(p->GetFenTexte(CTypeBase::kTexteMessage));
  clic(p->GetFenTexte(CType7::kFenAvant));
  EXPECT_EQ(p->GetChoix(), -1);
  const int i = Indice(*p, "eat");
  clic(p->GetFenTexte(ui::UINT(CType7::kFenCandidat + i)));
  EXPECT_EQ(p->GetChoix(), i);
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_EQ(p->GetFenTexte(CType7::kFenTrou)->GetTexteComplet(), "eat");
  EXPECT_TRUE(p->GetBouton(CType7::kBoutonCandidat + i)->IsDesactive()) << "the buttons are off at the end";
}

TEST_F(Type7Test, APageReadBackKeepsItsWordsAndChoice) {
  CType7* p = Ouvrir7({kBloc});
  ASSERT_NE(p, nullptr);
  // A wrong word is chosen so that the choice saved differs from the -1 of a page without one.
  Commande(CType7::kBoutonCandidat + Indice(*p, "pay"));
  const auto candidats = p->GetCandidats();
  CType7 copie;
  {
    archive::MemoryStream flux;
    {
      archive::Archive ar(flux, archive::Archive::store);
      p->Serialize(ar);
      // The storing archive is closed before the stream's bytes are read back below.
      ar.Close();
    }
    archive::MemoryStream lu(flux.Data(), "UNDO.000");
    archive::Archive ar(lu, archive::Archive::load);
    copie.Serialize(ar);
  }
  EXPECT_EQ(copie.GetAvant(), p->GetAvant());
  EXPECT_EQ(copie.GetApres(), p->GetApres());
  EXPECT_EQ(copie.GetReponse(), "eat");
  EXPECT_EQ(copie.GetChoix(), p->GetChoix());
  ASSERT_EQ(copie.GetCandidats().size(), candidats.size());
  // Comparing the numbers in order shows that the shuffled layout itself is stored, so the page
  // comes back with its words in the same rows.
  for (size_t i = 0; i < candidats.size(); ++i) EXPECT_EQ(copie.GetCandidats()[i].numero, candidats[i].numero);
  EXPECT_EQ(copie.GetReload(), 0);
}

}  // namespace
}  // namespace ecrantest
