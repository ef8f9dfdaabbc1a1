// The sentence-ordering and gap-fill pages inside the exercise screen on the headless desktop:
// loading and refusals, the layout of their labels, judging by drags, double clicks and a spoken
// answer, the solution's score, the events and the view-history form.
#include <algorithm>

#include "exercises/wordlabels/Type2.h"
#include "exercises/wordlabels/Type3.h"
#include "tests/exercises/wordlabels/JeuxFixture.h"

VLS_IMPLEMENT_SERIAL(CTypeEssai, CTypeBase, 1)
VLS_IMPLEMENT_SERIAL(CTypeEssai7, CTypeEssai, 1)

namespace ecrantest {
namespace {

std::string Bloc2(const std::vector<std::string>& parties, int reco = 0) {
  std::string s = "{001}\n[Type2]\nRECO=" + std::to_string(reco) + "\n";
  for (size_t i = 0; i < parties.size(); ++i) s += "PART" + std::to_string(i + 1) + "=" + parties[i] + "\n";
  for (size_t i = 0; i < parties.size() && reco; ++i)
    s += "RECOPART" + std::to_string(i + 1) + "=" + parties[i] + "\n";
  return s;
}

class EtiquettesTest : public JeuxFixture {
 protected:
  CType2* Phrase(const std::vector<std::string>& parties, int reco = 0) {
    return Heberger<CType2>(2, Bloc2(parties, reco));
  }
  // Press on the label's centre, move in steps, release at `vers`.
  static void Glisser(CPageEtiquettes* p, int label, gfx::Point vers) {
    const gfx::Point de = p->Etiquettes().GetLabel(label).Centre();
    p->Presser(de);
    p->Deplacer({(de.x + vers.x) / 2, (de.y + vers.y) / 2});
    p->Deplacer(vers);
    p->Relacher(vers);
  }
  // Appends a label at the right end of the answer row.
  static void Poser(CType2* p, int label) {
    const gfx::Rect& z = p->Etiquettes().GetZoneReponse();
    Glisser(p, label, {z.right - 20, (z.top + z.bottom) / 2});
  }
  std::vector<std::string> Textes(CPageEtiquettes* p) {
    std::vector<std::string> t;
    for (int32_t i : p->Etiquettes().GetAnswer())
      t.push_back(i >= 0 ? p->Etiquettes().GetLabel(i).GetTexteAffiche() : "-");
    return t;
  }
};

// ---- sentence ordering: loading

TEST_F(EtiquettesTest, SentencesWithFewerThanTwoPartsAreRefusedNamingTheMissingKey) {
  struct Cas {
    std::vector<std::string> parties;
    std::string cle;
  } cas[] = {{{}, "PART1"}, {{"alone"}, "PART2"}};
  for (const Cas& c : cas) {
    messages.clear();
    CType2* p = Phrase(c.parties);
    EXPECT_EQ(p, nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().texte.find("[Type2]\n" + c.cle), std::string::npos) << messages.back().texte;
    ecran.reset();
  }
}

TEST_F(EtiquettesTest, LabelsNeverStartInTheRightOrderAndFinalPunctuationIsAddedOnlyWhenMissing) {
  struct Cas {
    std::vector<std::string> parties;
    bool ponctuer;
  } cas[] = {{{"a coffee", "please"}, true},
             {{"where is", "the station?"}, false},
             {{"no,", "I will pay", "in cash."}, false},
             {{"one", "two", "three", "four", "five", "six"}, true}};
  for (const Cas& c : cas) {
    for (int essai = 0; essai < 3; ++essai) {
      CType2* p = Phrase(c.parties);
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(p->GetParties().size(), c.parties.size());
      bool enPlace = true;
      for (size_t k = 0; k < c.parties.size(); ++k) {
        EXPECT_EQ(p->GetParties()[size_t(p->GetOrdre()[k])], c.parties[k]);
        enPlace = enPlace && p->GetOrdre()[k] == int32_t(k);
      }
      EXPECT_FALSE(enPlace);
      EXPECT_EQ(p->Etiquettes().GetPunctuateLast(), c.ponctuer);
      EXPECT_EQ(p->ExtraTimeMs(), 250u * c.parties.size());
      ecran.reset();
    }
  }
}

// ---- sentence ordering: layout

TEST_F(EtiquettesTest, LabelsLieInTheirAreaInOneRowOrSmallerOrOnSeveralRowsAtTheFloor) {
  struct Cas {
    std::vector<std::string> parties;
    int lignesMax;
    bool reduit;
  };
  std::vector<std::string> longue;
  for (int i = 1; i <= 12; ++i) longue.push_back("word" + std::to_string(i * 1000));
  const Cas cas[] = {
      {std::vector<std::string>{"A coffee", "with a little", "milk,", "please."}, 1, false},
      {longue, 1, true},
      {std::vector<std::string>{std::string(60, 'w'), std::string(70, 'm'), "end"}, 3, true},
  };
  for (const Cas& c : cas) {
    CType2* p = Phrase(c.parties);
    ASSERT_NE(p, nullptr);
    const CTrackerArray& a = p->Etiquettes();
    EXPECT_LE(a.GetLignes(), c.lignesMax);
    const int nominal = TheTablePolices()[13].GetTaille() / 10;
    if (c.reduit)
      EXPECT_LT(a.GetTaille(), nominal);
    else
      EXPECT_EQ(a.GetTaille(), nominal);
    EXPECT_GE(a.GetTaille(), CTrackerArray::kTailleMinimale);
    for (int i = 0; i < a.GetCount(); ++i) {
      const CRectTrackerTest& l = a.GetLabel(i);
      EXPECT_GE(l.m_rect.left, a.GetZone().left);
      EXPECT_GE(l.m_rect.top, a.GetZone().top);
      if (c.lignesMax == 1) {
        EXPECT_LE(l.m_rect.right, a.GetZone().right);
      }
    }
    ecran.reset();
  }
}

// ---- sentence ordering: judging

TEST_F(EtiquettesTest, TheSummaryHoldsThePartsAndTheSpokenParts) {
  CType2* p = Phrase({"I will pay", "in cash"}, 1);
  ASSERT_NE(p, nullptr);
  std::unique_ptr<SuiviExo> s = p->MakeSuiviExo();
  auto* r = dynamic_cast<SuiviExo2*>(s.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->parties, (std::vector<std::string>{"I will pay", "in cash"}));
  EXPECT_EQ(r->partiesReco, (std::vector<std::string>{"I will pay", "in cash"}));
}

TEST_F(EtiquettesTest, LabelsAreChipsWithRoomBetweenThem) {
  // Each label is its own framed chip: wider than its text, apart from its neighbour, and the
  // page shows a frame of the label's colour round each one with white inside.
  CType2* p = Phrase({"I will pay", "No,", "in cash"});
  ASSERT_NE(p, nullptr);
  const CTrackerArray& a = p->Etiquettes();
  ASSERT_EQ(a.GetCount(), 3);
  std::vector<gfx::Rect> r;
  for (int i = 0; i < 3; ++i) r.push_back(a.GetLabel(i).m_rect);
  std::sort(r.begin(), r.end(), [](const gfx::Rect& x, const gfx::Rect& y) { return x.left < y.left; });
  for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_GE(r[i + 1].left - r[i].right, 4) << i;
  bureau.desk->UpdateWindows();
  const gfx::Img shot = bureau.desk->Snapshot();
  const gfx::Rect page = p->GetWindowRect();
  auto bleu = [&](int x, int y) {
    const gfx::Color k = shot.GetColor(x, y);
    return gfx::GetBValue(k) > 150 && gfx::GetRValue(k) < 100 && gfx::GetGValue(k) < 100;
  };
  int chipsAvecCadre = 0;
  for (const gfx::Rect& c : r) {
    // The first column of the label's colour along its middle row is a frame nearly as tall as
    // the label (a letter's stroke is not), and white room follows it before the text.
    const int y = page.top + (c.top + c.bottom) / 2;
    int x = page.left + c.left;
    while (x < page.left + c.right && !bleu(x, y)) ++x;
    int haut = 0;
    for (int yy = page.top + c.top; yy < page.top + c.bottom; ++yy) haut += bleu(x, yy);
    const bool blanc = shot.GetColor(x + 3, y) == gfx::RGB(255, 255, 255);
    chipsAvecCadre += haut * 10 >= c.Height() * 9 && blanc;
  }
  EXPECT_EQ(chipsAvecCadre, 3);
  Photo("type2-chips-" + config.jeu);
}

TEST_F(EtiquettesTest, DraggingThePartsInOrderSucceedsAtOnce) {
  CType2* p = Phrase({"A coffee", "with a little", "milk,", "please."});
  ASSERT_NE(p, nullptr);
  Photo("type2-debut-E10");
  for (size_t k = 0; k < 4; ++k) Poser(p, p->GetOrdre()[k]);
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_EQ(p->GetNbVerifications(), 0);
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 1.0f);
  EXPECT_EQ(Textes(p), (std::vector<std::string>{"A coffee", "with a little", "milk,", "please."}));
  const Journal::Ligne* fin = Derniere("FinExo2");
  ASSERT_NE(fin, nullptr);
  EXPECT_EQ(fin->pourcent, 100);
  EXPECT_EQ(fin->etat, esReussi);
  EXPECT_EQ(Compter("DebutExo2"), 1);
  EXPECT_EQ(Joue(), "GOOD1.WAV");
  Photo("type2-fin-E10");
}

TEST_F(EtiquettesTest, ACompleteWrongOrderIsMarkedCountedAndCanBeCorrected) {
  CType2* p = Phrase({"no,", "I will pay", "in cash"});
  ASSERT_NE(p, nullptr);
  const std::vector<int32_t> o = p->GetOrdre();
  // Labels 2, 1, 3: complete and wrong.
  for (int k : {1, 0, 2}) Poser(p, o[size_t(k)]);
  EXPECT_EQ(p->GetState(), esCommence);
  EXPECT_EQ(p->GetNbVerifications(), 1);
  EXPECT_TRUE(p->GetMarques());
  // Marked red from the first label that is not the right one on.
  for (int32_t i : p->Etiquettes().GetAnswer()) EXPECT_EQ(p->Etiquettes().GetLabel(i).m_nEtat, CRectTrackerTest::kFaux);
  EXPECT_EQ(Compter("Exo2"), 1);
  EXPECT_EQ(Joue(), "");
  // The capitalised first label and the full stop of a complete answer.
  EXPECT_EQ(Textes(p).front(), "I will pay");
  EXPECT_EQ(Textes(p).back(), "in cash.");
  // The first label dragged to the front: the right order, through the solution command, as succeeded.
  const gfx::Rect& z = p->Etiquettes().GetZoneReponse();
  Glisser(p, o[0], {z.left + 2, (z.top + z.bottom) / 2});
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_EQ(p->GetNbVerifications(), 1);
  EXPECT_EQ(Textes(p), (std::vector<std::string>{"No,", "I will pay", "in cash."}));
}

TEST_F(EtiquettesTest, DoubleClickAppendsTheLabelOrTakesItBack) {
  CType2* p = Phrase({"one", "two", "three"});
  ASSERT_NE(p, nullptr);
  const std::vector<int32_t> o = p->GetOrdre();
  const gfx::Point c = p->Etiquettes().GetLabel(o[1]).Centre();
  p->Presser(c);
  p->Relacher(c);
  p->DoubleClic(c);
  EXPECT_EQ(p->Etiquettes().GetAnswer(), (std::vector<int32_t>{o[1]}));
  EXPECT_EQ(p->GetState(), esCommence);
  const gfx::Point d = p->Etiquettes().GetLabel(o[1]).Centre();
  p->Presser(d);
  p->Relacher(d);
  p->DoubleClic(d);
  EXPECT_TRUE(p->Etiquettes().GetAnswer().empty());
  // Parts 2, 1, 3 double-clicked: complete and wrong, one attempt, although the double click's
  // own release follows; the next click on the wrong answer is one more.
  for (int k : {1, 0, 2}) {
    const gfx::Point e = p->Etiquettes().GetLabel(o[size_t(k)]).Centre();
    p->Presser(e);
    p->Relacher(e);
    p->DoubleClic(e);
    p->Relacher(e);
  }
  EXPECT_EQ(p->GetNbVerifications(), 1);
  EXPECT_TRUE(p->GetMarques());
  p->Presser({1, 1});
  p->Relacher({1, 1});
  EXPECT_EQ(p->GetNbVerifications(), 2);
  // Each taken back by a double click and put in again in order.
  for (int k : {0, 1, 2}) {
    const gfx::Point e = p->Etiquettes().GetLabel(o[size_t(k)]).Centre();
    p->Presser(e);
    p->Relacher(e);
    p->DoubleClic(e);
  }
  for (int k = 0; k < 3; ++k) {
    if (p->IsFinished()) break;
    const gfx::Point e = p->Etiquettes().GetLabel(o[size_t(k)]).Centre();
    p->Presser(e);
    p->Relacher(e);
    p->DoubleClic(e);
  }
  EXPECT_EQ(p->GetState(), esReussi);
}

TEST_F(EtiquettesTest, TheSolutionScoresThePlacedLabelsOnly) {
  struct Cas {
    std::vector<int> poses;  // part numbers placed, in order
    float score;
  } cas[] = {{{0, 1}, 1.0f}, {{0, 2}, 0.5f}, {{}, 0.0f}};
  for (const Cas& c : cas) {
    CType2* p = Phrase({"one", "two", "three", "four", "five"});
    ASSERT_NE(p, nullptr);
    for (int k : c.poses) Poser(p, p->GetOrdre()[size_t(k)]);
    Commande(CTypeBase::kCmdSolution);
    EXPECT_EQ(p->GetState(), esSolution);
    EXPECT_FLOAT_EQ(p->GetScoreBrut(), c.score);
    EXPECT_EQ(Textes(p), (std::vector<std::string>{"One", "two", "three", "four", "five."}));
    EXPECT_EQ(Joue(), "BAD1.WAV");
    ecran.reset();
  }
}

TEST_F(EtiquettesTest, ASpokenAnswerNamesThePartsByTheirNumbers) {
  RecoDit reco;
  SetRecoExercice(&reco);
  ThePreferences().SetBool("MAIN", "RecoEnable", true);
  CType2* p = Phrase({"one", "two", "three"}, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetReco());
  EXPECT_EQ(p->GetNiveau(), 1);
  EXPECT_EQ(p->GetBouton(CTypeBase::kCmdVerifier), nullptr);
  EXPECT_EQ(p->Etiquettes().GetEspacement(), 15);
  // Each take that leaves the sentence unbuilt is followed by a new one; an engine error is not.
  auto ecoutes = [&] { return std::count(reco.appels.begin(), reco.appels.end(), "ecouter 0"); };
  const auto avant = ecoutes();
  EXPECT_GE(avant, 1);
  // A digit naming no part is dropped without a trace.
  reco.dit = "14";
  p->OnReco(0);
  EXPECT_TRUE(p->Etiquettes().GetAnswer().empty());
  EXPECT_EQ(ecoutes(), avant + 1);
  auto rejets = [&] { return std::count(reco.appels.begin(), reco.appels.end(), "rejet"); };
  p->OnReco(3);
  EXPECT_EQ(ecoutes(), avant + 1);
  EXPECT_EQ(rejets(), 0) << "an engine error keeps the front's own message";
  // A take the engine refused, or one where nothing was heard: the panel says so, and a new take
  // starts once the learner had time to read it.
  reco.dit = "";
  p->OnReco(0);
  EXPECT_TRUE(p->Etiquettes().GetAnswer().empty());
  EXPECT_EQ(rejets(), 1);
  EXPECT_EQ(ecoutes(), avant + 1);
  bureau.Attendre(CTypeBase::kNewTakeDelayMs + 50);
  EXPECT_EQ(ecoutes(), avant + 2);
  EXPECT_EQ(p->GetEtatReco(), 2);
  p->OnReco(1);
  EXPECT_EQ(rejets(), 2);
  bureau.Attendre(CTypeBase::kNewTakeDelayMs + 50);
  EXPECT_EQ(ecoutes(), avant + 3);
  reco.dit = "312";
  p->OnReco(0);
  EXPECT_EQ(Textes(p), (std::vector<std::string>{"Three", "one", "two."}));
  EXPECT_EQ(p->GetNbVerifications(), 1);
  EXPECT_EQ(p->GetState(), esCommence);
  EXPECT_EQ(ecoutes(), avant + 4);
  reco.dit = "123";
  p->OnReco(0);
  EXPECT_EQ(p->GetState(), esReussi);
  // Right at once: no further take, and the score counts double (the spoken level).
  EXPECT_EQ(ecoutes(), avant + 4);
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 1.0f);
  EXPECT_FLOAT_EQ(p->ComputeScore(), 2.0f);
  ThePreferences().SetBool("MAIN", "RecoEnable", false);
}

// Without a microphone the spoken sentence is put in order by hand: the labels are dragged, the
// page says so, the microphone button is off and nothing listens; the settings stay.
TEST_F(EtiquettesTest, WithoutAMicrophoneTheSpokenOrderIsDraggedInPlace) {
  RecoDit reco;
  reco.micro = false;
  SetRecoExercice(&reco);
  ThePreferences().SetBool("MAIN", "RecoEnable", true);
  CType2* p = Phrase({"one", "two", "three"}, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetReco());
  EXPECT_TRUE(p->IsSansMicro());
  EXPECT_EQ(std::count(reco.appels.begin(), reco.appels.end(), "ecouter 0"), 0) << "nothing listens";
  EXPECT_GE(std::count(reco.appels.begin(), reco.appels.end(), "sans micro"), 1) << "said in the panel";
  EXPECT_FALSE(ecran->GetMicro());
  EXPECT_EQ(p->GetNiveau(), 0) << "answered by hand, scored by hand";
  EXPECT_EQ(p->GetFenTexte(CTypeBase::kTexteMessage)->GetTexteComplet(), ChargerChaine(4585));
  for (size_t k = 0; k < 3; ++k) Poser(p, p->GetOrdre()[k]);
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_FLOAT_EQ(p->ComputeScore(), 1.0f);
  EXPECT_TRUE(ThePreferences().GetBool("MAIN", "RecoEnable", false));
  ThePreferences().SetBool("MAIN", "RecoEnable", false);
}

// A failed take, or one that finds no microphone, never leaves the page deaf: one press on the
// microphone button listens again (with a microphone found), the page back to spoken answers.
TEST_F(EtiquettesTest, OnePressOnTheMicrophoneListensAgainAfterAFailedTake) {
  RecoDit reco;
  SetRecoExercice(&reco);
  ThePreferences().SetBool("MAIN", "RecoEnable", true);
  CType2* p = Phrase({"one", "two", "three"}, 1);
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->IsSansMicro());
  auto ecoutes = [&] { return std::count(reco.appels.begin(), reco.appels.end(), "ecouter 0"); };
  ASSERT_EQ(p->GetEtatReco(), 2);
  const auto avant = ecoutes();
  // The recording failed: the take is over, the front's message stays, the button shows off.
  p->OnReco(0x03000001);
  EXPECT_EQ(p->GetEtatReco(), 1);
  EXPECT_FALSE(ecran->GetMicro());
  EXPECT_EQ(std::count(reco.appels.begin(), reco.appels.end(), "garder"), 1);
  bureau.Attendre(CTypeBase::kNewTakeDelayMs + 50);
  EXPECT_EQ(ecoutes(), avant) << "no take by itself";
  Commande(CExercice::kCmdMicro);
  EXPECT_EQ(ecoutes(), avant + 1);
  EXPECT_EQ(p->GetEtatReco(), 2);
  EXPECT_TRUE(ecran->GetMicro());
  // A take that finds no microphone: the page goes over to drags.
  reco.micro = false;
  p->OnReco(0x02000001);
  EXPECT_TRUE(p->IsSansMicro());
  EXPECT_FALSE(ecran->GetMicro());
  EXPECT_EQ(p->GetBouton(CTypeBase::kCmdVerifier) != nullptr, true) << "laid out for answers by hand";
  // A press while there is still none says so again and stays off.
  auto dits = [&] { return std::count(reco.appels.begin(), reco.appels.end(), "sans micro"); };
  const auto dit = dits();
  EXPECT_GE(dit, 1);
  Commande(CExercice::kCmdMicro);
  EXPECT_EQ(ecoutes(), avant + 1);
  EXPECT_FALSE(ecran->GetMicro());
  EXPECT_EQ(dits(), dit + 1);
  // With one found, one press listens, and the page takes spoken answers again.
  reco.micro = true;
  Commande(CExercice::kCmdMicro);
  EXPECT_FALSE(p->IsSansMicro());
  EXPECT_EQ(ecoutes(), avant + 2);
  EXPECT_TRUE(ecran->GetMicro());
  EXPECT_EQ(p->GetNiveau(), 1);
  EXPECT_EQ(p->GetBouton(CTypeBase::kCmdVerifier), nullptr);
  reco.dit = "123";
  p->OnReco(0);
  EXPECT_EQ(p->GetState(), esReussi);
  ThePreferences().SetBool("MAIN", "RecoEnable", false);
}

TEST_F(EtiquettesTest, HebrewLabelsWaitAndAnswerFromTheRightEdge) {
  // Hebrew course fonts (character set 177).
  TheTablePolices().InitialiserCours(20);
  ASSERT_EQ(TheTablePolices()[13].GetLogFont().lfCharSet, 177);
  CType2* p = Phrase({"one", "two", "three"});
  ASSERT_NE(p, nullptr);
  const CTrackerArray& a = p->Etiquettes();
  EXPECT_TRUE(a.IsDroiteAGauche());
  EXPECT_EQ(a.GetLabel(0).m_rect.right, a.GetZone().right);
  EXPECT_LT(a.GetLabel(1).m_rect.right, a.GetLabel(0).m_rect.left);
  // Each part dropped at the row's left end comes after those placed.
  const gfx::Rect& z = a.GetZoneReponse();
  for (size_t k = 0; k < 3; ++k) Glisser(p, p->GetOrdre()[k], {z.left + 2, (z.top + z.bottom) / 2});
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_EQ(a.GetLabel(p->GetOrdre()[0]).m_rect.right, z.right);
  ecran.reset();
  // The gap fill's labels wait from the right edge too.
  CType3* t = Heberger<CType3>(3, "{001}\n[Type3]\nTEXT1=_one and _two\nPART1=one\nPART2=two\n");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Etiquettes().IsDroiteAGauche());
  const int premier = t->Etiquettes().GetLabel(0).m_rect.right;
  EXPECT_EQ(premier, t->Etiquettes().GetZone().right);
  ecran.reset();
  TheTablePolices().InitialiserCours(14);
  EXPECT_FALSE(CPageEtiquettes::EstDroiteAGauche(TheTablePolices()[13]));
}

// ---- sentence ordering: view history

TEST_F(EtiquettesTest, TheViewHistoryKeepsTheLabelsAndAsksForANewPageWhenRecognitionChanged) {
  CType2* p = Phrase({"one", "two", "three"});
  ASSERT_NE(p, nullptr);
  Poser(p, p->GetOrdre()[0]);
  std::unique_ptr<CType2> copie = Copie(*p);
  ASSERT_NE(copie, nullptr);
  EXPECT_EQ(copie->GetOrdre(), p->GetOrdre());
  EXPECT_EQ(copie->GetParties(), p->GetParties());
  EXPECT_EQ(copie->Etiquettes().GetAnswer(), p->Etiquettes().GetAnswer());
  EXPECT_EQ(copie->GetState(), esCommence);
  EXPECT_EQ(copie->GetReload(), 0);
  // Recognition switched on since: the page is made again for the same exercise... or, without
  // recognition data, for a new one.
  ThePreferences().SetBool("MAIN", "RecoEnable", true);
  EXPECT_EQ(Copie(*p)->GetReload(), 2);
  ThePreferences().SetBool("MAIN", "RecoEnable", false);
}

// ---- gap fill

class TrousTest : public EtiquettesTest {
 protected:
  CType3* Texte(const std::string& corps) { return Heberger<CType3>(3, "{001}\n[Type3]\n" + corps); }
  void Remplir(CType3* p, int label) {
    const gfx::Point c = p->Etiquettes().GetLabel(label).Centre();
    p->Presser(c);
    p->Relacher(c);
    p->DoubleClic(c);
  }
};

TEST_F(TrousTest, GapsAreTheWordsBeginningWithAnUnderscore) {
  struct Cas {
    std::string texte;
    int trous;
  } cas[] = {{"no gap here", 0}, {"_one", 1}, {"a _b c_d _e\n_f", 3}, {"tab\t_x", 1}, {"__ ____", 2}};
  for (const Cas& c : cas) EXPECT_EQ(CType3::CompterTrous(c.texte), c.trous) << c.texte;
  EXPECT_EQ(CType3::TexteAffiche("_Two tickets, a_b _c.\n_d"), "_ tickets, a_b _\n_");
}

TEST_F(TrousTest, BadBlocksAreRefusedNamingTheKey) {
  struct Cas {
    std::string corps, cle;
  } cas[] = {{"PART1=x\n", "TEXT1"},
             {"TEXT1=a _gap\n", "PART1"},
             {"TEXT1=_a and _b\nPART1=a\n", "PART2"}};
  for (const Cas& c : cas) {
    messages.clear();
    EXPECT_EQ(Texte(c.corps), nullptr) << c.corps;
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().texte.find("[Type3]\n" + c.cle), std::string::npos) << messages.back().texte;
    ecran.reset();
  }
}

TEST_F(TrousTest, TheTextIsLaidOutWithItsGapsAndTheLabelsBelowIt) {
  CType3* p = Texte("TEXT1=Would you like _something to eat?  \nTEXT2=A _slice of cake.\\\n"
                    "PART1=something\nPART2=slice\nUPCASE_BLANK1=0\nUPCASE_BLANK2=0\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetTexte(), "Would you like _something to eat?\nA _slice of cake.\n");
  ASSERT_EQ(p->GetRectsTrous().size(), 2u);
  const gfx::Rect& t1 = p->GetRectsTrous()[0];
  const gfx::Rect& t2 = p->GetRectsTrous()[1];
  EXPECT_FALSE(t1.IsEmpty());
  EXPECT_LT(t1.top, t2.top);
  for (int i = 0; i < p->Etiquettes().GetCount(); ++i)
    EXPECT_TRUE(p->GetZoneEtiquettes().Contains(p->Etiquettes().GetLabel(i).Centre()));
  EXPECT_EQ(p->ExtraTimeMs(), 1000u);
}

TEST_F(TrousTest, TheSummaryAndThePlaceOfAWordOfTheText) {
  CType3* p = Texte("TEXT1=Would you like _something to eat?\nTEXT2=A _slice of cake.\n"
                    "PART1=something\nPART2=slice\nUPCASE_BLANK1=0\nUPCASE_BLANK2=0\n");
  ASSERT_NE(p, nullptr);
  std::unique_ptr<SuiviExo> s = p->MakeSuiviExo();
  auto* r = dynamic_cast<SuiviExo3*>(s.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->textes, (std::vector<std::string>{"Would you like _something to eat?", "A _slice of cake."}));
  EXPECT_EQ(r->parties, (std::vector<std::string>{"something", "slice"}));
  // Nothing chosen: the exercise's place alone.
  std::unique_ptr<CContexte> c{p->GetContexte()};
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsExercice());
  EXPECT_EQ(c->GetTypeExercice(), 3);
  EXPECT_EQ(c->GetMot(), 0);
  // "cake" clicked in the text: sentence 2, numbered within it, with its text.
  CFenTexte* f = p->GetFenTexte(ui::UINT(CType3::kTexte));
  ASSERT_NE(f, nullptr);
  int ligne = -1, mot = -1, rang = 0;
  const auto& lignes = f->GetTexte().GetLignes();
  for (size_t l = 0; l < lignes.size() && mot < 0; ++l) {
    int numerotes = 0;
    for (size_t m = 0; m < lignes[l].mots.size(); ++m) {
      numerotes += lignes[l].mots[m].numero >= 0;
      if (lignes[l].mots[m].texte == "cake") {
        ligne = int(l), mot = int(m), rang = numerotes;
        break;
      }
    }
  }
  ASSERT_GE(mot, 0);
  ASSERT_EQ(ligne, 1) << "the sentences lie on their own lines";
  const gfx::Rect w = f->GetTexte().GetPositionMot(mot, ligne);
  const ui::LPARAM at = ui::LPARAM(uint32_t((w.left + w.right) / 2) | (uint32_t((w.top + w.bottom) / 2) << 16));
  f->SendMessage(ui::WM_LBUTTONDOWN, 0, at);
  f->SendMessage(ui::WM_LBUTTONUP, 0, at);
  bureau.desk->ProcessPending();
  c.reset(p->GetContexte());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetTypeExercice(), 3);
  EXPECT_EQ(c->GetColonne(), 0);
  EXPECT_EQ(c->GetPhrase(), 2);
  EXPECT_EQ(c->GetMot(), rang);
  EXPECT_EQ(c->GetTexte(), "cake");
}

TEST_F(TrousTest, FillingTheGapsRightSucceedsAndAWrongFillIsMarkedWithoutScore) {
  CType3* p = Texte("TEXT1=_Two tickets to the _station.\nPART1=two\nPART2=station\nUPCASE_BLANK1=1\n");
  ASSERT_NE(p, nullptr);
  const std::vector<int32_t> o = p->GetOrdre();
  // The wrong labels first: part 2's word into gap 1, part 1's into gap 2.
  Remplir(p, o[1]);
  Remplir(p, o[0]);
  EXPECT_EQ(p->GetState(), esCommence);
  EXPECT_EQ(p->GetNbVerifications(), 1);
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 0.0f);
  EXPECT_EQ(p->Etiquettes().GetLabel(o[1]).GetTexteAffiche(), "Station");
  EXPECT_EQ(p->Etiquettes().GetLabel(o[0]).m_nEtat, CRectTrackerTest::kFaux);
  const Journal::Ligne* exo = Derniere("Exo3");
  ASSERT_NE(exo, nullptr);
  // Both out again (a double click takes a label back), then in the right order.
  Remplir(p, o[1]);
  Remplir(p, o[0]);
  EXPECT_EQ(p->Etiquettes().GetAnswer(), (std::vector<int32_t>{-1, -1}));
  Remplir(p, o[0]);
  EXPECT_EQ(p->Etiquettes().GetLabel(o[0]).GetTexteAffiche(), "Two");
  Remplir(p, o[1]);
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 1.0f);
  Photo("type3-fin-E10");
}

TEST_F(TrousTest, EqualWordsFillEitherGapAndADropOutsideEveryTargetGoesHome) {
  CType3* p = Texte("TEXT1=_the cat and _the dog\nPART1=the\nPART2=the\nPART3=cat\n");
  ASSERT_NE(p, nullptr);
  const std::vector<int32_t> o = p->GetOrdre();
  const gfx::Point maison = p->Etiquettes().GetLabel(o[2]).m_rect.TopLeft();
  // Dropped on the page's edge: back to its place in the zone.
  Glisser(p, o[2], {2, 2});
  EXPECT_EQ(p->Etiquettes().GetLabel(o[2]).m_rect.TopLeft(), maison);
  EXPECT_EQ(p->Etiquettes().PositionDe(o[2]), -1);
  // The two "the" labels, either way round; the third label stays in the zone.
  Glisser(p, o[1], p->GetEtiquettes3().GetGaps()[0]);
  Glisser(p, o[0], p->GetEtiquettes3().GetGaps()[1]);
  EXPECT_EQ(p->GetState(), esReussi);
}

TEST_F(TrousTest, TheViewHistoryKeepsTheTextAndTheGaps) {
  CType3* p = Texte("TEXT1=a _b _c\nPART1=b\nPART2=c\nUPCASE_BLANK2=1\n");
  ASSERT_NE(p, nullptr);
  Remplir(p, p->GetOrdre()[0]);
  std::unique_ptr<CType3> copie = Copie(*p);
  ASSERT_NE(copie, nullptr);
  EXPECT_EQ(copie->GetTexte(), p->GetTexte());
  EXPECT_EQ(copie->GetMots(), p->GetMots());
  EXPECT_EQ(copie->Etiquettes().GetAnswer(), p->Etiquettes().GetAnswer());
  EXPECT_EQ(copie->GetEtiquettes3().GetGapFlags(), (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace ecrantest
