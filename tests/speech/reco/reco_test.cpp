// The recognition front on the scripted engine: the calls it makes and what it answers, the
// hand-over of a finished listening to the screen that asked, the busy rule on the program's clock,
// the result checks and the trimming and normalising of a take.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/asr/AudioCapture.h"
#include "platform/asr/Microphone.h"
#include "platform/asr/ScriptedEngine.h"
#include "screens/draw/ConfigEcran.h"
#include "speech/reco/RecoAl.h"
#include "speech/reco/VueAvecReco.h"
#include "tests/support/BureauTest.h"
#include "tests/support/Dossiers.h"
#include "tools/mkcourse/CourseDescription.h"
#include "tools/mkcourse/CourseWriter.h"

namespace fs = std::filesystem;

namespace {

const char* kCours = R"(version 10
language ANG
level 1
number 7
short-title Reco
long-title Recognition
dates 1700000000 1700000100
style 2
extension WAV
scan-flags 7
reserved-flags 0xF400

question Good morning. Can I help you?
  answer 2
    locution Yes, please.
  answer 2
    locution No, thank you.
question Goodbye.
  answer 1
    locution Bye.
)";

// A screen that keeps the codes it is told.
class Ecran : public CVueAvecReco {
 public:
  std::vector<int> codes;
  void OnReco(int code) override { codes.push_back(code); }
};

// An engine whose start fails, as one without its model does.
class MoteurSansModele : public asr::ScriptedEngine {
 public:
  int Init(const std::string&, const std::string&, asr::IAsrHost*, int) override { return asr::kAsrFailed; }
  int GetErrorCode(uint32_t* code) override {
    *code = asr::kAsrErrNoModel;
    return asr::kAsrOk;
  }
};

// The program's skins as the build makes them: the panel's "Pave" among them.
class ConfigBin : public BaseConfig {
 public:
  ConfigBin() : BaseConfig(DisplayMetrics{640, 480, 16}) { m_strDossierDonnees = testsupport::DossierBin() + "/"; }
};

class RecoTest : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    Ouvrir({640, 480}, 16);
    SetConfigEcran(&config);
    dossier = fs::temp_directory_path() / ("vls-reco-" + std::to_string(::getpid())) / "ANG10007";
    fs::create_directories(dossier);
    const base::Bytes b = mkcourse::Encode(mkcourse::LireDescription(kCours, "reco"));
    std::ofstream(dossier / "cours.zq", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    std::ofstream(dossier / "ASR32.RES") << "x";
    cours.SetChemin((dossier / "cours.zq").string());
    ASSERT_GT(cours.Charger(), 0u);
    front = std::make_unique<CRecoAl>();
    front->SetFabriqueMoteur([this](int type, const std::string& langue) -> std::unique_ptr<asr::AsrControl> {
      types.push_back(type);
      langues.push_back(langue);
      if (aucun) return nullptr;
      if (sansModele) return std::make_unique<MoteurSansModele>();
      auto m = std::make_unique<asr::ScriptedEngine>();
      moteur = m.get();
      return m;
    });
    ASSERT_TRUE(front->Creer());
  }
  void TearDown() override {
    ecran.reset();
    front.reset();
    SetConfigEcran(nullptr);
    Fermer();
    std::error_code ec;
    fs::remove_all(dossier.parent_path(), ec);
  }
  void Initialiser() {
    ASSERT_TRUE(front->Initialiser(cours));
    ASSERT_NE(moteur, nullptr);
  }
  void Montrer() {
    ecran = std::make_unique<Ecran>();
    ASSERT_TRUE(ecran->Create(&desk->Root(), {0, 0, 640, 480}));
    front->AttacherPave(ecran.get(), nullptr, {10, 400, 210, 440}, 0);
  }
  std::string Dernier() const { return moteur->Log().empty() ? "" : moteur->Log().back(); }

  ConfigBin config;
  fs::path dossier;
  CourseIndex cours;
  std::unique_ptr<CRecoAl> front;
  asr::ScriptedEngine* moteur = nullptr;
  std::vector<int> types;
  std::vector<std::string> langues;
  bool sansModele = false;
  bool aucun = false;
  std::unique_ptr<Ecran> ecran;
};

TEST_F(RecoTest, TheCourseKindMakesTheEngineAndItsStartIsNotIgnored) {
  Initialiser();
  EXPECT_EQ(types, std::vector<int>{3});
  EXPECT_EQ(langues, std::vector<std::string>{"ANG"});
  ASSERT_GE(moteur->Log().size(), 2u);
  EXPECT_EQ(moteur->Log()[0].rfind("Init ", 0), 0u);
  EXPECT_EQ(moteur->Log()[0].substr(moteur->Log()[0].size() - 4), "1125");
  EXPECT_EQ(moteur->Log()[1], "SetCourse");

  // An engine that cannot start leaves the course without recognition; its reason stays readable
  // once the engine is gone, for the course opening's message.
  sansModele = true;
  EXPECT_FALSE(front->Initialiser(cours));
  EXPECT_EQ(front->GetMoteur(), nullptr);
  EXPECT_FALSE(front->Ecouter(3, "take.wav"));
  EXPECT_EQ(front->GetErreur(), asr::kAsrErrNoModel);

  // No engine at all for the course's language: the same reason.
  sansModele = false;
  aucun = true;
  EXPECT_FALSE(front->Initialiser(cours));
  EXPECT_EQ(front->GetErreur(), asr::kAsrErrNoModel);
  aucun = false;

  // No recognition file: no engine is asked for.
  sansModele = false;
  fs::remove(dossier / "ASR32.RES");
  cours.VerifierMedias(true);
  types.clear();
  EXPECT_FALSE(front->Initialiser(cours));
  EXPECT_TRUE(types.empty());
  EXPECT_EQ(front->GetErreur(), 0u);
}

TEST_F(RecoTest, WithoutAnEngineEveryCallAnswersNoAndCallsNothing) {
  int16_t reponse = 1;
  int compte = 5;
  EXPECT_FALSE(front->ChargerQuestion(1));
  EXPECT_FALSE(front->SetTentative(1, 1));
  EXPECT_FALSE(front->Ecouter(3, "t.wav"));
  EXPECT_FALSE(front->IsExerciceReconnu());
  EXPECT_FALSE(front->DemarrerMesure());
  EXPECT_FALSE(front->IsOccupe());
  EXPECT_EQ(front->GetResultat(reponse, &compte), 0);
  EXPECT_EQ(compte, 0);
  EXPECT_EQ(front->GetTexteReconnu(3), "");
  EXPECT_EQ(front->GetNiveauBruit(5), 0);
  EXPECT_EQ(front->GetErreur(), 0u);
}

TEST_F(RecoTest, EachCallReachesTheEngineOperationOfItsRole) {
  Initialiser();
  struct Cas {
    const char* nom;
    std::function<bool()> appel;
    const char* journal;
  };
  const Cas cas[] = {
      {"question", [&] { return front->ChargerQuestion(1); }, "LoadQuestion 1"},
      {"attempt", [&] { return front->SetTentative(2, 1); }, "SetAttempt 2 1"},
      {"list", [&] { return front->SetTentativeListe({4, 7}); }, "SetAnswerList 4 7"},
      {"end", [&] { return front->TerminerDialogue() == 0; }, "EndDialogue"},
      {"word", [&] { return front->ChargerMot("a cup", 5, "cup", 2, ""); }, "LoadWord a cup|cup|2"},
      {"locution", [&] { return front->ChargerLocution(3); }, "LoadLocution 3 1"},
      {"reset", [&] { return front->Reinitialiser() == 0; }, "Reset"},
      {"exercise", [&] { return front->ChargerExercice("type2.004", "/x/e.enf"); }, "LoadExercise type2.004 /x/e.enf"},
      {"unload", [&] { return front->DechargerExercice(); }, "UnloadExercise"},
      {"meter", [&] { return front->DemarrerMesure(); }, "StartLevelMeter"},
      {"meter off", [&] { return front->ArreterMesure() == 0; }, "StopLevelMeter"},
      {"noise", [&] { return front->SetNiveauBruit(40); }, "SetNoiseLevel 40"},
      {"noise read", [&] { return front->GetNiveauBruit(5) == 40; }, "GetNoiseLevel 5"},
      {"stop exercise", [&] { return front->ArreterExercice(); }, "StopExercise"},
  };
  for (const Cas& c : cas) {
    EXPECT_TRUE(c.appel()) << c.nom;
    EXPECT_EQ(Dernier(), c.journal) << c.nom;
  }
  EXPECT_TRUE(front->IsExerciceReconnu());
  EXPECT_FALSE(front->IsQcmReconnu());
  moteur->SetExerciseSupported(false);
  EXPECT_FALSE(front->IsExerciceReconnu());
}

TEST_F(RecoTest, AFinishedListeningGoesToTheScreenThatAsked) {
  Initialiser();
  Montrer();
  ASSERT_TRUE(front->ChargerQuestion(1));
  moteur->Queue({asr::kAsrResultReady, 2, 6, "", {}, 16000});
  ASSERT_TRUE(front->Ecouter(3, "take.wav"));
  EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kEcoute);
  desk->ProcessPending();
  EXPECT_EQ(ecran->codes, std::vector<int>{0});
  EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kTraitement);
  int16_t reponse = 0;
  int compte = -1;
  EXPECT_EQ(front->GetResultat(reponse, &compte), 6);
  EXPECT_EQ(reponse, 2);
  EXPECT_EQ(compte, 1);

  // Another screen attaches: the next listening is its own.
  Ecran autre;
  ASSERT_TRUE(autre.Create(&desk->Root(), {0, 0, 640, 480}));
  front->AttacherPave(&autre, nullptr, {0, 0, 100, 40}, 0);
  moteur->Queue({asr::kAsrListenAgain, 0, 0, "", {}, 16000});
  ASSERT_TRUE(front->Ecouter(3, "take.wav"));
  desk->ProcessPending();
  EXPECT_EQ(autre.codes, std::vector<int>{1});
  EXPECT_EQ(ecran->codes, std::vector<int>{0});
  EXPECT_EQ(front->GetResultat(reponse, &compte), 0) << "no result after a listen-again";
}

TEST_F(RecoTest, ALateResultAfterTheScreenHasGoneIsDropped) {
  Initialiser();
  Montrer();
  front->ChargerQuestion(1);
  moteur->Queue({asr::kAsrResultReady, 1, 7, "", {}, 16000});
  ASSERT_TRUE(front->Ecouter(3, "take.wav"));
  ecran.reset();  // the notification is still queued
  EXPECT_FALSE(front->HasVueNotifiee());
  desk->ProcessPending();  // must not reach the destroyed screen
  // A screen whose window is destroyed but whose object lives is not told either.
  Montrer();
  moteur->Queue({asr::kAsrResultReady, 1, 7, "", {}, 16000});
  ASSERT_TRUE(front->Ecouter(3, "take.wav"));
  ecran->DestroyWindow();
  desk->ProcessPending();
  EXPECT_TRUE(ecran->codes.empty());
}

TEST_F(RecoTest, AResultNamingNoReplyOfTheQuestionIsARefusal) {
  Initialiser();
  Montrer();
  front->ChargerQuestion(1);  // two replies
  struct Cas {
    int16_t entendue, score;
    int attendu, reponse;
  };
  const Cas cas[] = {{1, 5, 5, 1}, {2, 7, 7, 2}, {3, 7, 0, 0}, {-1, 6, 0, 0}, {0, 6, 0, 0}, {2, 9, 7, 2}};
  for (const Cas& c : cas) {
    moteur->Queue({asr::kAsrResultReady, c.entendue, c.score, "", {}, 16000});
    ASSERT_TRUE(front->Ecouter(3, "take.wav"));
    desk->ProcessPending();
    int16_t reponse = 0;
    EXPECT_EQ(front->GetResultat(reponse), c.attendu) << c.entendue;
    EXPECT_EQ(reponse, c.reponse) << c.entendue;
  }
  // A take that failed leaves no score of the take before.
  moteur->Queue({asr::kAsrResultReady, 1, 6, "", {}, 16000});
  front->Ecouter(3, "take.wav");
  desk->ProcessPending();
  moteur->Queue({asr::kAsrErrTakeFile, 1, 6, "", {}, 16000});
  front->Ecouter(3, "take.wav");
  desk->ProcessPending();
  int16_t reponse = 1;
  EXPECT_EQ(front->GetResultat(reponse), 0);
  EXPECT_EQ(ecran->codes.back(), int(asr::kAsrErrTakeFile));
  EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kMessage);
}

TEST_F(RecoTest, TheBusyRuleCountsTwoSecondsOfTheProgramsClock) {
  Initialiser();
  moteur->SetBusy(true);
  EXPECT_TRUE(front->IsOccupe());
  clock.Advance(1999);
  EXPECT_TRUE(front->IsOccupe());
  clock.Advance(1);
  EXPECT_FALSE(front->IsOccupe());
  EXPECT_FALSE(front->IsOccupe());
  moteur->SetBusy(false);
  EXPECT_FALSE(front->IsOccupe());
  moteur->SetBusy(true);
  EXPECT_TRUE(front->IsOccupe()) << "a free answer starts the count again";
}

TEST_F(RecoTest, TheTakeIsTrimmedToItsSpeechAndNormalised) {
  Initialiser();
  Montrer();
  // 0.5 s of quiet, 0.5 s of a loud tone, 0.5 s of quiet at 16 kHz, on an offset of 100.
  std::vector<int16_t> s(24000, 100);
  for (int i = 8000; i < 16000; ++i) s[size_t(i)] = int16_t(100 + ((i / 20) % 2 ? 8000 : -8000));
  moteur->Queue({asr::kAsrResultReady, 1, 5, "", s, 16000});
  front->ChargerQuestion(1);
  ASSERT_TRUE(front->Ecouter(3, "take.wav"));
  desk->ProcessPending();
  const std::vector<int16_t>& t = moteur->Samples();
  // The speech and a margin of 2 ms on each side.
  EXPECT_NEAR(double(t.size()), 8000 + 64, 2);
  int crete = 0;
  for (int16_t v : t) crete = std::max(crete, std::abs(int(v)));
  // Every sample of a square wave is at its peak, so both halvings lower the upper bound: the gain
  // is the middle of 70 % of full scale and a quarter of the way to the clipping gain.
  const double bas = 70.0 * 32767 / 100 / 8000, haut = 65534.0 / 8000;
  const double gain = (bas + (bas + (bas + haut) / 2) / 2) / 2;
  EXPECT_NEAR(crete, 8000 * gain, 2);

  // Frames all equally loud: only the mean goes.
  std::vector<int16_t> plat(3200, 50);
  moteur->Queue({asr::kAsrResultReady, 1, 5, "", plat, 16000});
  ASSERT_TRUE(front->Ecouter(3, "take.wav"));
  desk->ProcessPending();
  EXPECT_EQ(moteur->Samples().size(), plat.size());
  for (int16_t v : moteur->Samples()) ASSERT_EQ(v, 0);
}

TEST_F(RecoTest, RecordingErrorsShowTheirTextOrGoHome) {
  Initialiser();
  Montrer();
  front->RecordingError(0x03000007);
  EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kMessage);
  EXPECT_EQ(front->GetTexteErreur(0x12000001), "");
  EXPECT_EQ(front->GetTexteErreur(0x0A000001), "");
  EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kInactif) << "class 10 stops";
  EXPECT_EQ(Dernier(), "GetErrorCode");
}

}  // namespace

// The live microphone on SDL's disk driver: the device is opened once and each take reads what
// arrives while it is open, at the rate it asks for.
TEST(Microphone, TakesReadTheRunningDevice) {
  const fs::path entree = fs::temp_directory_path() / ("vls-micro-" + std::to_string(::getpid()) + ".raw");
  std::vector<int16_t> rampe(48000);
  for (size_t i = 0; i < rampe.size(); ++i) rampe[i] = int16_t(i % 1000);
  std::ofstream(entree, std::ios::binary).write(reinterpret_cast<const char*>(rampe.data()), std::streamsize(rampe.size() * 2));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", entree.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::unique_ptr<asr::IAudioCapture> prise = asr::CreateMicrophoneCapture();
  std::string erreur;
  EXPECT_FALSE(prise->Open(16000, &erreur)) << "no device is open yet";
  ASSERT_TRUE(asr::OpenMicrophone(&erreur)) << erreur;
  EXPECT_TRUE(asr::OpenMicrophone(&erreur)) << "opened once";
  ASSERT_TRUE(prise->Open(16000, &erreur)) << erreur;
  std::vector<int16_t> lu;
  for (int i = 0; i < 200 && lu.size() < 4000; ++i) prise->Read(&lu, 20);
  prise->Close();
  ASSERT_GE(lu.size(), 4000u);
  // Consecutive samples of the ramp, wherever the take began.
  int suites = 0;
  for (size_t i = 1; i < 4000; ++i) suites += lu[i] == int16_t((lu[i - 1] + 1) % 1000);
  EXPECT_GT(suites, 3900);
  asr::CloseMicrophone();
  EXPECT_FALSE(asr::IsMicrophoneOpen());
  std::error_code ec;
  fs::remove(entree, ec);
}

namespace {

// The panel's timers run on the window kit's clock, on the user-interface thread.
TEST_F(RecoTest, ThePanelGoesBackToListeningAndRestoresItsColourOnTimers) {
  CPaveReco& pave = front->GetPave();
  pave.SetEtat(CPaveReco::kPret);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kInactif) << "before any attach nothing changes";
  ecran = std::make_unique<Ecran>();
  ASSERT_TRUE(ecran->Create(&desk->Root(), {0, 0, 640, 480}));
  front->AttacherPave(ecran.get(), nullptr, {10, 400, 210, 440}, 1);
  pave.AfficherRejet();
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kMessage);
  EXPECT_TRUE(pave.IsMessageColore());
  Attendre(600);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kEcoute);
  EXPECT_TRUE(pave.IsMessageColore()) << "the message keeps its style beside the listening step";
  Attendre(CPaveReco::kDelaiRestauration - 600 + 50);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kEcoute);
  EXPECT_FALSE(pave.IsMessageColore()) << "dark after its two seconds";
  // The recording state blinks its marker until processing.
  pave.SetEtat(CPaveReco::kEnregistrement);
  const bool avant = pave.IsMarqueVisible();
  Attendre(300);
  EXPECT_NE(pave.IsMarqueVisible(), avant);
  pave.SetEtat(CPaveReco::kTraitement);
  EXPECT_TRUE(pave.IsMarqueVisible());
  Attendre(300);
  EXPECT_TRUE(pave.IsMarqueVisible());
  // A detached panel ignores states; a destroyed screen detaches it.
  ecran.reset();
  EXPECT_EQ(pave.GetVue(), nullptr);
  pave.SetEtat(CPaveReco::kPret);
  EXPECT_EQ(pave.GetEtat(), CPaveReco::kTraitement);
}

}  // namespace
