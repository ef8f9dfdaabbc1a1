// The video exercise: its rules as tables (reading a question, the evaluation, the clock, the
// summary's columns and cut texts, the totals) and the screen on the headless desktop.
#include "exercises/videoex/VueVideoEx.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <set>

#include "exercises/suivi/SuiviProgramme.h"
#include "platform/ui/Menu.h"
#include "screens/textwin/FenTexte.h"
#include "tests/exercises/screen/EcranFixture.h"
#include "tests/support/Graine.h"
#include "tests/tracking/recorder/SuiviFixture.h"
#include "tracking/file/Enregistrements.h"

// The rule tests feed SVideoEx questions built by hand to the free functions of videoex, without a
// screen. The VideoExTest bodies write a question file with Fichier, open the view on it with
// Ouvrir, and act through commands, clicks or direct calls, then read the question back with
// GetQuestionEx. Answers are shuffled onto the buttons, so Bouton finds the button of a given
// answer. The view must be stopped, deactivated and destroyed in that order, which Fermer does.
// The last test follows the questions into the tracking file on disk.
VLS_IMPLEMENT_SERIAL(CTypeEssai, CTypeBase, 1)

namespace ecrantest {
namespace {

// A question with `bonnes` right answers and `mauvaises` wrong ones, ticked as `coches` (answer
// numbers), without shuffling: button i shows answer i + 1.
SVideoEx Question(int bonnes, int mauvaises, std::vector<int> coches, uint32_t echecs = 0) {
  SVideoEx q;
  q.texte = "q";
  for (int i = 0; i < bonnes; ++i) q.reponses.push_back("g" + std::to_string(i + 1));
  for (int i = 0; i < mauvaises; ++i) q.reponses.push_back("b" + std::to_string(i + 1));
  // The right answers come first in the list, so answer k is right exactly when k is at most
  // justes.
  q.justes = uint32_t(bonnes);
  // A state's absolute value is the answer shown by that button, and its sign tells whether it is
  // ticked: 2 is answer 2 unticked, -2 the same answer ticked.
  for (int i = 0; i < q.NbReponses(); ++i) q.etats[size_t(i)] = i + 1;
  for (int k : coches) q.etats[size_t(k - 1)] = -k;
  q.echecs = echecs;
  // Comes last because the score is worked out from the ticks and the number of right answers set
  // above.
  q.Evaluer();
  return q;
}

TEST(RulesVideoEx, EvaluationOfTheTicks) {
  struct Cas {
    int bonnes, mauvaises;
    std::vector<int> coches;
    int score;
    bool juste;
  };
  // Each right tick adds one and each wrong tick takes one away: answers 1 and 3 of two right ones
  // give 1 - 1 = 0, and all four ticked with one right give 1 - 3 = -2. Being right takes the full
  // score, so one of two right answers is not enough.
  for (const Cas& c : {Cas{2, 1, {1, 2}, 2, true}, Cas{2, 1, {1, 3}, 0, false}, Cas{2, 1, {1}, 1, false},
                       Cas{1, 3, {1}, 1, true}, Cas{1, 3, {}, 0, false}, Cas{1, 3, {1, 2, 3, 4}, -2, false}}) {
    SVideoEx q = Question(c.bonnes, c.mauvaises, c.coches);
    EXPECT_EQ(q.score, c.score);
    EXPECT_EQ(q.IsJuste() && q.ACoche(), c.juste);
  }
}

TEST(RulesVideoEx, TheClockLimit) {
  struct Cas {
    int questions;
    bool actif;
    int timing;
    uint32_t limite;
  };
  // The limit is questions x timing x 1000: 3 x 7 gives 21000. It is held between bounds: 5 x 1
  // would give 5000 but comes out as 10000, and 5 x 30 would give 150000 but comes out as 100000.
  // With the clock off it is 0.
  for (const Cas& c : {Cas{5, true, 1, 10000}, Cas{5, true, 30, 100000}, Cas{5, false, 10, 0}, Cas{3, true, 7, 21000}})
    EXPECT_EQ(videoex::LimiteTemps(c.questions, c.actif, c.timing), c.limite) << c.questions << " " << c.timing;
}

TEST(RulesVideoEx, SummaryColumnsAndCutTexts) {
  struct Colonnes {
    int n;
    std::vector<int> attendu;
  };
  // One column up to 9 questions, two from 10 to 20, three from 21. Each column but the last takes
  // the quotient plus the remainder and the last takes what is left: 23 over three columns is 7 +
  // 2 = 9, 9, then 5, and not 8, 8, 7.
  for (const Colonnes& c : {Colonnes{9, {9}}, Colonnes{10, {5, 5}}, Colonnes{11, {6, 5}}, Colonnes{20, {10, 10}},
                            Colonnes{21, {7, 7, 7}}, Colonnes{22, {8, 8, 6}}, Colonnes{23, {9, 9, 5}}})
    EXPECT_EQ(videoex::Colonnes(c.n), c.attendu) << c.n;
  struct Coupe {
    std::string texte;
    int max;
    std::string attendu;
  };
  const std::string trente(30, 'a');
  // A text of exactly the maximum stays whole. A longer one is cut to its first 26 characters for
  // a maximum of 30, then back to the last space if there is one, and gets three dots: "What did
  // the waiter bring " loses its final space. A space in first place does not count, or nothing
  // would be left of the text.
  for (const Coupe& c : {Coupe{trente, 30, trente},
                         Coupe{"What did the waiter bring to the table at last?", 30, "What did the waiter bring..."},
                         Coupe{std::string(40, 'x'), 30, std::string(26, 'x') + "..."},
                         Coupe{" " + std::string(39, 'y'), 30, std::string(1, ' ') + std::string(25, 'y') + "..."}})
    EXPECT_EQ(videoex::Couper(c.texte, c.max), c.attendu) << c.texte;
  // The maximum of 30 used in the cases above is the one given for 3.
  EXPECT_EQ(videoex::LongueurMax(3), 30);
  EXPECT_EQ(videoex::LongueurMax(2), 75);
  EXPECT_EQ(videoex::LongueurMax(1), 94);
}

TEST(RulesVideoEx, TotalsAndBonus) {
  // Two right at the first check, one right after two failures, one wrong, one untouched.
  const std::vector<SVideoEx> q = {Question(1, 1, {1}), Question(1, 1, {1}), Question(1, 1, {1}, 2),
                                   Question(1, 1, {2}, 1), Question(1, 1, {})};
  const videoex::Totaux t = videoex::Calculer(q);
  // The first three questions are right whatever their failures; the fourth is answered but wrong,
  // and the fifth, with no tick, is left out of repondues.
  EXPECT_EQ(t.justes, 3);
  EXPECT_EQ(t.repondues, 4);
  EXPECT_EQ(t.bonus, 1);
  // Many failures: the bonus goes no lower than 0 and the failures saturate at 255.
  const videoex::Totaux u = videoex::Calculer({Question(1, 1, {1}, 300)});
  EXPECT_EQ(u.bonus, 0);
  EXPECT_EQ(u.echecs, 255);
}

class VideoExTest : public EcranFixture {
 protected:
  // Must be called before Ouvrir, which reads the questions from this same folder.
  void Fichier(const std::string& contenu) {
    testsupport::Write(dir.Dir("course/FILM/Exercice") + "type8.enf", contenu);
  }
  CVueVideoEx* Ouvrir() {
    // The view is owned by vue and the returned pointer is only good until Fermer. The folder is
    // set before the view starts, and the pending messages are run at the end so that the caller
    // finds the screen settled.
    vue = std::make_unique<CVueVideoEx>();
    vue->SetDossier(dir.Dir("course/FILM/Exercice"));
    EXPECT_TRUE(vue->Create(&cadre, {0, 0, largeur, hauteur}));
    cadre.SetActiveView(vue.get());
    vue->Activer();
    vue->Placer(&dib, 0, 0, largeur, hauteur, 0, 0);
    vue->Demarrer();
    bureau.desk->ProcessPending();
    return vue.get();
  }
  void Fermer() {
    // Does nothing when the view is already gone, so a test may close it by itself and TearDown
    // can still call this.
    if (!vue) return;
    vue->Arreter();
    vue->Desactiver();
    vue->DestroyWindow();
    vue.reset();
  }
  void TearDown() override {
    // The view is a child of the fixture's frame, so it goes before the fixture takes its own
    // parts down.
    Fermer();
    EcranFixture::TearDown();
  }
  // The button showing answer k of the current question.
  int Bouton(int k) const {
    // Compares absolute values, so a button is found whether or not its answer is ticked. Returns
    // -1 when no button shows answer k, and callers add the result to kBouton0 without testing it.
    const SVideoEx& q = vue->GetQuestionEx(vue->GetCourante());
    for (int i = 0; i < SVideoEx::kMaxReponses; ++i)
      if (std::abs(q.etats[size_t(i)]) == k) return i;
    return -1;
  }
  int Compte(const std::string& classe) const {
    return int(std::count_if(journal.lignes.begin(), journal.lignes.end(),
                             [&](const Journal::Ligne& l) { return l.classe == classe; }));
  }
  std::unique_ptr<CVueVideoEx> vue;
  // Question 1 has one right answer out of three, question 2 has two. Numbering puts the right
  // ones first, so in question 1 answer 1 is right and answers 2 and 3 are wrong.
  static constexpr const char* kQuestions =
      "{001}\n[Type8]\nTEXT=What does the woman order?\nGOOD1=A coffee\nBAD1=A tea\nBAD2=A cake\n"
      "{002}\n[Type8]\nTEXT=Where are they?\nGOOD1=In a cafe\nGOOD2=In the town\nBAD1=On a train\n";
};

TEST_F(VideoExTest, QuestionsAreReadWithTheirAnswersInRandomOrder) {
  Fichier(std::string(kQuestions) + "{003}\n[Type8]\nTEXT=No right answer\nBAD1=x\n{004}\n[Type8]\nTEXT=After\nGOOD1=y\n");
  CVueVideoEx* v = Ouvrir();
  ASSERT_EQ(v->GetNbQuestions(), 2) << "a question without a right answer ends the list";
  for (int n = 1; n <= 2; ++n) {
    const SVideoEx& q = v->GetQuestionEx(n);
    // Sorted, the states must be exactly 1 to n. That shows no answer lost or doubled by the
    // shuffle, and also none ticked, since a tick would make its state negative.
    std::vector<int> vus;
    for (int i = 0; i < q.NbReponses(); ++i) vus.push_back(q.etats[size_t(i)]);
    std::sort(vus.begin(), vus.end());
    std::vector<int> attendu(size_t(q.NbReponses()));
    std::iota(attendu.begin(), attendu.end(), 1);
    EXPECT_EQ(vus, attendu) << "every answer once";
  }
  EXPECT_EQ(Compte("DebutVideoEx"), 1);
  EXPECT_GE(Compte("QuestionVideo"), 1);
  ASSERT_NE(v->GetFenTexte(CVueVideoEx::kFenQuestion), nullptr);
  EXPECT_EQ(v->GetFenTexte(CVueVideoEx::kFenQuestion)->GetTexteComplet(), "What does the woman order?");
  for (int i = 0; i < 3; ++i) EXPECT_NE(v->GetBouton(CVueVideoEx::kBouton0 + i), nullptr) << i;
  // The first question has three answers, so there is no fourth button.
  EXPECT_EQ(v->GetBouton(CVueVideoEx::kBouton0 + 3), nullptr);
}

TEST_F(VideoExTest, TheAnswersOrderFollowsTheProgramsSeed) {
  // One seed gives the answers one order every time the screen reads them; other seeds others.
  Fichier(kQuestions);
  std::set<std::string> ordres;
  for (uint32_t graine = 1; graine <= 6; ++graine) {
    testsupport::GraineFixe fixe(graine);
    std::string premier;
    for (int fois = 0; fois < 2; ++fois) {
      // Each opening reads the file and shuffles anew; Fermer at the end of the round lets the
      // next one start from nothing.
      CVueVideoEx* v = Ouvrir();
      ASSERT_EQ(v->GetNbQuestions(), 2);
      std::string ordre;
      for (int n = 1; n <= 2; ++n)
        for (int i = 0; i < 3; ++i) ordre += std::to_string(v->GetQuestionEx(n).etats[size_t(i)]) + " ";
      if (fois == 0)
        premier = ordre;
      else
        EXPECT_EQ(ordre, premier) << "seed " << graine;
      Fermer();
    }
    ordres.insert(premier);
  }
  EXPECT_GE(ordres.size(), 2u);
}

TEST_F(VideoExTest, ThePlaceIsTheMenusWordElseTheOneGivenAndAnswersShowTheHand) {
  Fichier(kQuestions);
  CVueVideoEx* v = Ouvrir();
  ASSERT_EQ(v->GetNbQuestions(), 2);
  // Untimed questions show no clock at all.
  EXPECT_EQ(v->GetChrono().GetMode(), CChrono::kFond);
  // Without a menu, a word or a place given: none.
  EXPECT_EQ(std::unique_ptr<CContexte>(v->GetContexte()), nullptr);
  // This place stands in for a menu's word: it is what GetContexte falls back on whenever no word
  // has been chosen.
  CContexte donne;
  donne.SetVideo(3);
  v->SetContexte(&donne);
  std::unique_ptr<CContexte> c{v->GetContexte()};
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsVideo());
  // A word of the question chosen and the menu asked for on it: its place is that word.
  CFenTexte* q = v->GetFenTexte(CVueVideoEx::kFenQuestion);
  ASSERT_NE(q, nullptr);
  int ligne = -1, mot = -1;
  const auto& lignes = q->GetTexte().GetLignes();
  // The question may be wrapped over several lines, so the word is searched for instead of assumed
  // at a fixed line and rank. The outer loop stops after the line where it was found.
  for (size_t l = 0; l < lignes.size() && mot < 0; ++l)
    for (size_t m = 0; m < lignes[l].mots.size(); ++m)
      if (lignes[l].mots[m].texte == "woman") ligne = int(l), mot = int(m);
  ASSERT_GE(mot, 0);
  // The right click's place is in the screen's coordinates.
  const gfx::Rect w = q->GetTexte().GetPositionMot(mot, ligne).Offset(q->GetRectInParent().left, q->GetRectInParent().top);
  ui::Menu menu;
  v->CompleterMenuContextuel(&menu, {(w.left + w.right) / 2, (w.top + w.bottom) / 2}, q);
  c.reset(v->GetContexte());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsExercice());
  // Type 8 and number 1 come from the question shown, not from the video place given earlier,
  // which the chosen word now hides.
  EXPECT_EQ(c->GetTypeExercice(), 8);
  EXPECT_EQ(c->GetNumeroExercice(), 1);
  EXPECT_GT(c->GetMot(), 0);
  EXPECT_EQ(c->GetTexte(), "woman");
  // The reference book and the trainer take that place; any other choice forgets it.
  for (unsigned commande : {3789u, 3790u}) {
    v->OnChoixMenuContextuel(commande);
    c.reset(v->GetContexte());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetTexte(), "woman") << commande;
  }
  unsigned rien = 0;
  v->OnChoixMenuContextuel(rien);
  c.reset(v->GetContexte());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsVideo());
  // A window that is not one of the screen's texts has no menu of its own.
  v->CompleterMenuContextuel(&menu, {0, 0}, v);
  c.reset(v->GetContexte());
  EXPECT_TRUE(c && c->IsVideo());
  // The hand over an answer (before its solution), the arrow elsewhere.
  CFenTexte* r = v->GetFenTexte(ui::UINT(CVueVideoEx::kModeleReponse));
  ASSERT_NE(r, nullptr);
  const gfx::Rect ri = r->GetRectInParent();
  auto bouger = [&](gfx::Point p) {
    // The mouse message packs x in the low 16 bits and y in the high 16 bits. The cursor's type is
    // read right after: 3 is the hand and 0 the arrow.
    v->SendMessage(ui::WM_MOUSEMOVE, 0, ui::LPARAM(uint32_t(p.x) | (uint32_t(p.y) << 16)));
    return CurseurGlobal().GetType();
  };
  EXPECT_EQ(bouger({(ri.left + ri.right) / 2, (ri.top + ri.bottom) / 2}), 3);
  EXPECT_EQ(bouger({2, 2}), 0);
  v->OnSolution();
  // The window is looked up again after the solution instead of trusting the earlier pointer, as
  // showing the solution may replace the texts.
  r = v->GetFenTexte(ui::UINT(CVueVideoEx::kModeleReponse));
  ASSERT_NE(r, nullptr);
  const gfx::Rect rs = r->GetRectInParent();
  EXPECT_EQ(bouger({(rs.left + rs.right) / 2, (rs.top + rs.bottom) / 2}), 0) << "nothing to tick after the solution";
}

TEST_F(VideoExTest, TickingAnotherAnswerAfterAWrongCheckOpensTheCheckAgain) {
  // The second answer ticked by its command, by a click on its text and by one on its box.
  for (int par : {0, 1, 2}) {
    SCOPED_TRACE(par == 0 ? "command" : par == 1 ? "text" : "box");
    Fichier(kQuestions);
    CVueVideoEx* v = Ouvrir();
    ASSERT_EQ(v->GetNbQuestions(), 2);
    // Answer 2 is wrong, so this first check counts one failure and leaves its tick in place.
    Commande(CVueVideoEx::kBouton0 + Bouton(2));
    Commande(CVueVideoEx::kCmdVerifier);
    ASSERT_TRUE(v->GetQuestionEx(1).repondue);
    ASSERT_NE(v->GetBouton(CVueVideoEx::kCmdVerifier), nullptr);
    EXPECT_TRUE(v->GetBouton(CVueVideoEx::kCmdVerifier)->IsDesactive()) << "checked: nothing new to check";
    if (par == 0) {
      Commande(CVueVideoEx::kBouton0 + Bouton(1));
    } else {
      // The text and the box are separate targets, and a click on either must do the same as the
      // button's command.
      gfx::Rect r;
      if (par == 1) {
        CFenTexte* f = v->GetFenTexte(ui::UINT(CVueVideoEx::kModeleReponse + Bouton(1)));
        ASSERT_NE(f, nullptr);
        r = f->GetRectInParent();
      } else {
        CBoutonDeSprite* b = v->GetBouton(CVueVideoEx::kBouton0 + Bouton(1));
        ASSERT_TRUE(b && b->GetSprite());
        r = b->GetSprite()->GetRect();
      }
      const gfx::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      bureau.Bouger(centre);
      bureau.head->Click(centre);
      bureau.desk->ProcessPending();
      bureau.desk->ProcessPending();
    }
    const SVideoEx& q = v->GetQuestionEx(1);
    // Ticks add up: the wrong answer stays ticked beside the new one. The next check therefore
    // scores 1 - 1 = 0, which is wrong, and brings the failures to 2.
    EXPECT_EQ(std::count_if(q.etats.begin(), q.etats.end(), [](int32_t e) { return e < 0; }), 2);
    EXPECT_FALSE(q.repondue);
    ASSERT_NE(v->GetBouton(CVueVideoEx::kCmdVerifier), nullptr);
    EXPECT_FALSE(v->GetBouton(CVueVideoEx::kCmdVerifier)->IsDesactive()) << "the new ticks can be checked";
    // The mark of the wrong check goes as soon as the ticks change, since it no longer describes
    // them.
    EXPECT_EQ(v->GetSprite(CVueVideoEx::kSpriteFaux), nullptr);
    Commande(CVueVideoEx::kCmdVerifier);
    EXPECT_TRUE(v->GetQuestionEx(1).repondue);
    EXPECT_EQ(v->GetQuestionEx(1).echecs, 2u) << "one right and one wrong is wrong";
    Fermer();
  }
}

TEST_F(VideoExTest, MoreThanEightAnswersAreCapped) {
  std::string f = "{001}\n[Type8]\nTEXT=Many\n";
  for (int k = 1; k <= 6; ++k) f += "GOOD" + std::to_string(k) + "=g" + std::to_string(k) + "\n";
  for (int k = 1; k <= 7; ++k) f += "BAD" + std::to_string(k) + "=b" + std::to_string(k) + "\n";
  Fichier(f);
  CVueVideoEx* v = Ouvrir();
  ASSERT_EQ(v->GetNbQuestions(), 1);
  EXPECT_EQ(v->GetQuestionEx(1).NbReponses(), SVideoEx::kMaxReponses);
  // Thirteen answers are offered and eight kept: all six right ones, then room for two wrong ones.
  EXPECT_EQ(v->GetQuestionEx(1).justes, 6u);
}

TEST_F(VideoExTest, OneWrongTickThenOneRightTheSummaryAndTheResults) {
  Fichier(kQuestions);
  CVueVideoEx* v = Ouvrir();
  ASSERT_EQ(v->GetNbQuestions(), 2);
  // Question 1: the wrong answer ticked and checked, then the right one.
  Commande(CVueVideoEx::kBouton0 + Bouton(2));
  Commande(CVueVideoEx::kCmdVerifier);
  EXPECT_EQ(v->GetQuestionEx(1).echecs, 1u);
  EXPECT_TRUE(v->GetQuestionEx(1).repondue);
  EXPECT_NE(v->GetSprite(CVueVideoEx::kSpriteFaux), nullptr);
  // The same command a second time takes the tick off. Without this step answer 2 would stay
  // ticked and the next check would fail.
  Commande(CVueVideoEx::kBouton0 + Bouton(2));
  EXPECT_FALSE(v->GetQuestionEx(1).repondue) << "a new tick reopens the question";
  Commande(CVueVideoEx::kBouton0 + Bouton(1));
  Commande(CVueVideoEx::kCmdVerifier);
  EXPECT_TRUE(v->GetQuestionEx(1).IsJuste());
  EXPECT_NE(v->GetSprite(CVueVideoEx::kSpriteJuste), nullptr);
  // One entry for each check, the wrong one and the right one.
  EXPECT_EQ(Compte("FinQuestionVideo"), 2);
  // Question 2: the solution with nothing ticked counts no failure.
  Commande(CVueVideoEx::kCmdSuivante);
  EXPECT_EQ(v->GetCourante(), 2);
  // Taking the solution marks the question repondue like a check does, but adds no failure.
  Commande(CVueVideoEx::kCmdSolution);
  EXPECT_TRUE(v->GetQuestionEx(2).solution);
  EXPECT_TRUE(v->GetQuestionEx(2).repondue);
  EXPECT_EQ(v->GetQuestionEx(2).echecs, 0u);
  Commande(CVueVideoEx::kBouton0);
  EXPECT_FALSE(v->GetQuestionEx(2).ACoche()) << "no ticks once the solution is shown";
  // Past the last question: the summary; a row opens its question again.
  Commande(CVueVideoEx::kCmdSuivante);
  EXPECT_TRUE(v->IsSynthese());
  ASSERT_NE(v->GetFenTexte(ui::UINT(CVueVideoEx::kModeleTexteSynthese)), nullptr);
  EXPECT_NE(v->GetSprite(CVueVideoEx::kStatutApres), nullptr) << "question 1: right after a failure";
  EXPECT_NE(v->GetSprite(CVueVideoEx::kStatutFaux), nullptr) << "question 2: solution taken";
  // Posts the message a row's text sends when clicked, with the window itself as its parameter.
  // Row index 1 is question 2.
  v->PostMessage(WM_FENTEXTE_CLIC,
                 ui::WPARAM(reinterpret_cast<uintptr_t>(v->GetFenTexte(ui::UINT(CVueVideoEx::kModeleTexteSynthese + 1)))),
                 0);
  bureau.desk->ProcessPending();
  EXPECT_FALSE(v->IsSynthese());
  EXPECT_EQ(v->GetCourante(), 2);
  // Leaving the screen is what hands the totals over, so they are read only after this call.
  v->Desactiver();
  int justes = 0, repondues = 0, questions = 0;
  liste.GetResultatsVideo(justes, repondues, questions);
  EXPECT_EQ(justes, 1);
  // Question 2 is not counted although its repondue flag is set: its solution was taken with
  // nothing ticked.
  EXPECT_EQ(repondues, 1);
  ASSERT_GE(Compte("FinVideoEx"), 1);
  // Desactiver has already run here, so the window is destroyed by hand; vue is then null and
  // Fermer in TearDown has nothing to do.
  vue->DestroyWindow();
  vue.reset();
}

TEST_F(VideoExTest, TheMouseOnASummaryRowOpensItsQuestion) {
  Fichier(kQuestions);
  CVueVideoEx* v = Ouvrir();
  Commande(CVueVideoEx::kCmdSynthese);
  ASSERT_TRUE(v->IsSynthese());
  // On the row's text (whose window goes with the summary while it handles the click), then on
  // its number.
  struct Cas {
    int fenetre, question;
  } cas[] = {{CVueVideoEx::kModeleTexteSynthese + 1, 2}, {CVueVideoEx::kModeleNumero, 1}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fenetre);
    // The first click left the summary for question 2, so it is shown again before the second
    // case.
    if (!v->IsSynthese()) Commande(CVueVideoEx::kCmdSynthese);
    // Looked up in every round, because the summary's windows do not outlive it.
    CFenTexte* f = v->GetFenTexte(ui::UINT(c.fenetre));
    ASSERT_NE(f, nullptr);
    bureau.clock.Advance(3000);  // no double click
    const gfx::Rect r = f->GetWindowRect();
    bureau.head->Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    bureau.desk->ProcessPending();
    EXPECT_FALSE(v->IsSynthese());
    EXPECT_EQ(v->GetCourante(), c.question);
  }
}

// The longest question sets the summary's font: its text filled the cell and touched the status
// icon beside it.
TEST_F(VideoExTest, EachSummaryRowKeepsItsTextClearOfItsStatusIcon) {
  Fichier("{001}\n[Type8]\nTEXT=Which drink does the woman order\nGOOD1=A coffee\nBAD1=A tea\n"
          "{002}\n[Type8]\nTEXT=Where are they?\nGOOD1=In a cafe\nBAD1=On a train\n");
  CVueVideoEx* v = Ouvrir();
  Commande(CVueVideoEx::kCmdSynthese);
  ASSERT_TRUE(v->IsSynthese());
  for (int a = 1; a <= 2; ++a) {
    SCOPED_TRACE(a);
    CFenTexte* f = v->GetFenTexte(ui::UINT(CVueVideoEx::kModeleTexteSynthese + a - 1));
    ASSERT_NE(f, nullptr);
    const gfx::Rect place = f->GetRectInParent();
    // Right edge of the widest line, measured from the left of the text box, which is why
    // place.left is added when it is compared with the icon.
    int fin = 0;
    for (const auto& ligne : f->GetTexte().GetLignes())
      for (const auto& mot : ligne.mots) fin = std::max(fin, mot.x + mot.largeur);
    ASSERT_GT(fin, 0);
    // The row's icon is not known by number here: it is a sprite with the same top as the text and
    // not to its left.
    const CSprite* icone = nullptr;
    for (const CSprite* s : v->GetListeSprite().GetSprites())
      if (s->GetRect(false).top == place.top && s->GetRect(false).left >= place.left) icone = s;
    ASSERT_NE(icone, nullptr);
    // At least 4 pixels must stay free between the end of the words and the icon, even on the row
    // with the longest question.
    EXPECT_GE(icone->GetRect(false).left - (place.left + fin), 4);
    // Its number stands in its box (at 19 points it was higher than the row and not drawn).
    CFenTexte* numero = v->GetFenTexte(ui::UINT(CVueVideoEx::kModeleNumero + a - 1));
    ASSERT_NE(numero, nullptr);
    EXPECT_FALSE(numero->GetTexte().GetLignes().empty());
    EXPECT_LE(numero->GetPolice().GetHauteur(), numero->GetRectInParent().Height());
  }
}

TEST_F(VideoExTest, TimeRunningOutShowsEverySolutionAndTheSummary) {
  Fichier(kQuestions);
  CVueVideoEx* v = Ouvrir();
  Commande(CVueVideoEx::kBouton0 + Bouton(1));
  // Called directly instead of letting the clock run. Question 1 is ticked but not checked at this
  // point, and it gets its solution shown like the untouched one.
  v->OnTempsEcoule();
  EXPECT_TRUE(v->IsSynthese());
  EXPECT_FALSE(v->IsEnCours());
  for (int n = 1; n <= 2; ++n) EXPECT_TRUE(v->GetQuestionEx(n).solution) << n;
  // A question can still be opened from the summary to be read, but its buttons no longer change
  // anything.
  v->OuvrirQuestion(2);
  Commande(CVueVideoEx::kBouton0);
  EXPECT_FALSE(v->GetQuestionEx(2).ACoche()) << "nothing can be ticked after the time";
}

TEST_F(VideoExTest, NoQuestionGoesBack) {
  // The block has a right answer but no TEXT, so no question is read from it and the view sends
  // its return command to the frame.
  Fichier("{001}\n[Type8]\nGOOD1=x\n");
  Ouvrir();
  EXPECT_EQ(vue->GetNbQuestions(), 0);
  EXPECT_NE(std::find(cadre.commandes.begin(), cadre.commandes.end(), CVueVideoEx::kCmdRetour), cadre.commandes.end());
}

TEST_F(VideoExTest, ARestoredScreenKeepsItsQuestions) {
  Fichier(kQuestions);
  CVueVideoEx* v = Ouvrir();
  // The tick is stored only as the sign of a state, so finding it in the copy shows that the
  // states travel with the questions.
  Commande(CVueVideoEx::kBouton0 + Bouton(1));
  Commande(CVueVideoEx::kCmdSuivante);
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    v->Serialize(ar);
    ar.Close();
  }
  // The copy never gets a window: the questions and the current number must come back from the
  // stream alone.
  CVueVideoEx copie;
  archive::MemoryStream lu(flux.Data(), "UNDO.000");
  archive::Archive ar(lu, archive::Archive::load);
  copie.Serialize(ar);
  ASSERT_EQ(copie.GetNbQuestions(), 2);
  EXPECT_EQ(copie.GetCourante(), 2);
  EXPECT_TRUE(copie.GetQuestionEx(1).ACoche());
  EXPECT_EQ(copie.GetQuestionEx(2).texte, "Where are they?");
}

// A page whose summary says who made it.
class PageResumee : public CTypeBase {
 public:
  std::unique_ptr<SuiviExo> MakeSuiviExo() override {
    auto s = std::make_unique<SuiviExo5>();
    s->parties = {"made by the page"};
    return s;
  }
};

TEST_F(VideoExTest, TheProgramsTrackingStoresTheQuestionsShownAndThePagesSummaries) {
  Fichier(kQuestions);
  const std::string base = dir.Dir("suivi");
  {
    // The two functions supply the course index and the glossary; both give null here, which these
    // steps must manage without.
    CSuiviProgramme programme(liste, [] { return static_cast<CourseIndex*>(nullptr); },
                              [] { return static_cast<const CGlossaire*>(nullptr); });
    PageResumee page;
    // The program's tracker asks the page for its summary, so the override in PageResumee is what
    // comes back. A null page gives a null summary.
    std::unique_ptr<SuiviExo> resume = programme.exercices.MakeSuiviExo(&page);
    auto* r5 = dynamic_cast<SuiviExo5*>(resume.get());
    ASSERT_NE(r5, nullptr) << "the page's own summary";
    EXPECT_EQ(r5->parties, std::vector<std::string>{"made by the page"});
    EXPECT_EQ(programme.exercices.MakeSuiviExo(nullptr), nullptr);

    // The base folder is set before the tracking is opened, and a course is opened before the view
    // starts, so that the questions shown have somewhere to go.
    programme.suivi.SetDossierBase(base);
    ASSERT_TRUE(programme.suivi.Ouvrir(0, "", false));
    programme.suivi.OuvrirCours("ANG10001", "Title");
    CVueVideoEx* v = Ouvrir();
    ASSERT_EQ(v->GetNbQuestions(), 2);
    Commande(CVueVideoEx::kBouton0 + Bouton(1));
    Commande(CVueVideoEx::kCmdVerifier);
    Commande(CVueVideoEx::kCmdSuivante);
    Commande(CVueVideoEx::kCmdPrecedente);  // a question shown again is stored once
    v->Arreter();
    v->Desactiver();
    vue->DestroyWindow();
    vue.reset();
    // The course is closed and the tracker destroyed at the end of this block, before the file is
    // searched for and read.
    programme.suivi.FermerCours();
  }
  std::string fup;
  // The tracking file is found by its extension anywhere under the base folder, so the test does
  // not depend on its name.
  for (const auto& e : std::filesystem::recursive_directory_iterator(base))
    if (e.path().extension() == ".fup") fup = e.path().string();
  ASSERT_FALSE(fup.empty());
  suivitest::Disque disque(fup);
  std::optional<std::string> octets = disque.Flux("ANG10001/Suivi/Video");
  ASSERT_TRUE(octets.has_value());
  archive::MemoryStream flux(base::Bytes(octets->begin(), octets->end()), "Video");
  std::vector<Suivi::QuestionVideo> lues;
  // The stream is a plain run of records without a count in front, so reading goes on to its end.
  // Each record has its own archive, closed before the position is tested again.
  while (flux.GetPosition() < flux.GetLength()) {
    archive::Archive ar(flux, archive::Archive::load);
    Suivi::QuestionVideo q;
    q.Lire(ar);
    ar.Close();
    lues.push_back(q);
  }
  ASSERT_EQ(lues.size(), 2u);
  // A record holds the question's number, its text, how many answers are right, and the answers in
  // the file's order, right ones first, whatever order the buttons had.
  EXPECT_EQ(lues[0], (Suivi::QuestionVideo{1, "What does the woman order?", 1, {"A coffee", "A tea", "A cake"}}));
  EXPECT_EQ(lues[1], (Suivi::QuestionVideo{2, "Where are they?", 2, {"In a cafe", "In the town", "On a train"}}));
}

}  // namespace
}  // namespace ecrantest
