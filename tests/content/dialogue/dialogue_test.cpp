// The spoken dialogue screen and its comprehension form on the headless desktop: a small course
// with sounds and a picture, the screen's own skin, the recognition front on the scripted engine,
// sounds on the virtual device, time on a manual clock. The takes are fed one by one; the events,
// the saved session and the recordings are checked as the learner's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "content/compre/DialogueCompre.h"
#include "content/data/Glossaire.h"
#include "content/data/Qcm.h"
#include "content/data/SessionDialogue.h"
#include "content/dialogue/Dialogue.h"
#include "content/dialogue/DispositionDialogue.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/archive/Archive.h"
#include "platform/asr/ScriptedEngine.h"
#include "platform/audio/VirtualDevice.h"
#include "platform/base/File.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/vue/Sprite.h"
#include "screens/widgets/BaseMenu.h"
#include "speech/reco/PaveReco.h"
#include "speech/reco/RecoAl.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "speech/sound/MinuterieSon.h"
#include "tests/support/BureauTest.h"
#include "tests/support/Dossiers.h"
#include "tests/support/FenetreCommandes.h"
#include "tests/support/Outil.h"
#include "tests/support/TempDir.h"
#include "tests/content/video/VideoFixture.h"
#include "tools/mkcourse/CourseDescription.h"
#include "tools/mkcourse/CourseWriter.h"
#include "tracking/events/Enregistreur.h"

namespace fs = std::filesystem;

namespace {

// The course file's header in a language.
std::string Entete(const std::string& langue) {
  return "version 10\nlanguage " + langue + R"(
level 1
number 9
short-title Dial
long-title Dialogue
dates 1700000000 1700000100
style 2
extension WAV
scan-flags 7
reserved-flags 0xF400
)";
}

// Three questions: the first branches to the second or the third, the second ends the dialogue
// or goes to the third, the third ends it; question 2 has no picture.
const std::string kCours = Entete("ANG") + R"(
question Hello. Tea or coffee?
  answer 2
    locution Tea, please.
      message Here is your tea.
  answer 3
    locution Coffee.
    locution With milk.
      message Coffee with milk, then.
question Anything else?
  answer 4
    locution No, thank you.
      message Goodbye.
  answer 3
    locution Some cake.
question Enjoy it!
  answer 9
    locution Thanks.
)";

// The same course in the learner's language.
const std::string kTraduction = Entete("FRA") + R"(
question Bonjour. The ou cafe ?
  answer 2
    locution Un the, s'il vous plait.
      message Voici votre the.
  answer 3
    locution Un cafe.
    locution Avec du lait.
      message Un cafe au lait, alors.
question Autre chose ?
  answer 4
    locution Non, merci.
      message Au revoir.
  answer 3
    locution Du gateau.
question Bon appetit !
  answer 9
    locution Merci.
)";

// A mono 16-bit wave of `ms` milliseconds of a tone.
base::Bytes Wave(int ms, int hz = 440) {
  const int rate = 11025, n = rate * ms / 1000;
  base::Bytes b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF"); u32(uint32_t(36 + 2 * n)); tag("WAVE");
  tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  tag("data"); u32(uint32_t(2 * n));
  for (int i = 0; i < n; ++i) u16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * hz * i / rate))));
  return b;
}

// A 24-bit picture of one colour.
base::Bytes Bmp(int w, int h, uint8_t r, uint8_t g, uint8_t bl) {
  const int ligne = (w * 3 + 3) / 4 * 4;
  base::Bytes b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  b.push_back('B'); b.push_back('M'); u32(uint32_t(54 + ligne * h)); u32(0); u32(54);
  u32(40); u32(uint32_t(w)); u32(uint32_t(h)); u16(1); u16(24); u32(0); u32(uint32_t(ligne * h)); u32(2835); u32(2835); u32(0); u32(0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) { b.push_back(bl); b.push_back(g); b.push_back(r); }
    for (int x = w * 3; x < ligne; ++x) b.push_back(0);
  }
  return b;
}

void Ecrire(const fs::path& p, const base::Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::string Lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The engine writes a take's bytes into the file it records into, as the real one does, and a
// listening waits until the test gives its take.
class MoteurEnregistreur : public asr::ScriptedEngine {
 public:
  int n = 0;
  int Listen(int threshold, const std::string& file) override {
    std::ofstream(file, std::ios::binary) << "take " << ++n;
    if (m_prises == 0) {
      m_attente = true;
      m_seuil = threshold;
      m_fichier = file;
      return asr::kAsrOk;
    }
    --m_prises;
    return ScriptedEngine::Listen(threshold, file);
  }
  int Stop() override {
    m_attente = false;
    return ScriptedEngine::Stop();
  }
  void Donner(asr::ScriptedTake p) {
    Queue(std::move(p));
    if (!m_attente) {
      ++m_prises;
      return;
    }
    m_attente = false;
    ScriptedEngine::Listen(m_seuil, m_fichier);
  }
  bool IsEnAttente() const { return m_attente; }
  int Seuil() const { return m_seuil; }

 private:
  int m_prises = 0;
  bool m_attente = false;
  int m_seuil = 0;
  std::string m_fichier;
};

using Principale = FenetreCommandes;

struct Evenement {
  int type;
  std::vector<int> valeurs;
};

class Enregistreur : public IEnregistreurSuivi {
 public:
  std::vector<Evenement> evenements;
  void EnregistrerEvenement(Evt::Base& e) override {
    Evenement v{e.TypeCode(), {}};
    if (auto* q = dynamic_cast<Evt::QuestionDialogue*>(&e)) {
      v.valeurs.push_back(q->question.Get());
      for (const auto& r : q->locutions.Get()) v.valeurs.push_back(int(r.size()));
    }
    if (auto* r = dynamic_cast<Evt::ReponseDialogue*>(&e))
      v.valeurs = {r->reponse.Get(), r->etape.Get(), r->pourcent.Get()};
    evenements.push_back(v);
  }
  std::vector<Evenement> DeType(int t) const {
    std::vector<Evenement> r;
    for (const auto& e : evenements)
      if (e.type == t) r.push_back(e);
    return r;
  }
};

// The exercise screen is allowed only when the test says so.
class AppTest : public AppBase {
 public:
  bool exercices = true;
  bool IsCommandEnabled(const std::string& m, unsigned c, CVueBase* e) override {
    return (c != 3791 || exercices) && AppBase::IsCommandEnabled(m, c, e);
  }
};

// The screens' skins of the display set, from the build's program folder.
class ConfigTest : public BaseConfig {
 public:
  ConfigTest(gfx::Size taille, int bpp) : BaseConfig(DisplayMetrics{taille.cx, taille.cy, bpp}) {
    jeu = std::string(bpp < 16 ? "L" : "E") + (taille.cx > 640 ? "10" : "06");
  }
  std::string GetFichierEcran(const std::string& nom) override {
    return testsupport::DossierBin() + "/" + jeu + nom + ".ECE";
  }
  std::string jeu;
};

class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VLS_USER_REGISTRY", (t.p / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
    SetPoliceFactory(FacesAAvanceFixe());
    for (int i : {9, 11}) TheTablePolices()[i].SetHauteur(16);
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m.texte);
      return 1;
    });
    SetEnregistreurSuivi(&suivi);
    cours = t.p / "ANG10009";
    Ecrire(cours / "cours.zq", mkcourse::Encode(mkcourse::LireDescription(kCours, "dial")));
    Ecrire(cours / "ASR32.RES", base::Bytes{'x'});
    Ecrire(cours / "QUESTION" / "001.WAV", Wave(400));
    Ecrire(cours / "QUESTION" / "002.WAV", Wave(300));
    Ecrire(cours / "QUESTION" / "003.WAV", Wave(300));
    for (const char* l : {"00111", "00121", "00122", "00211", "00221", "00311"})
      Ecrire(cours / "LOCU" / (std::string(l) + ".WAV"), Wave(200, 600));
    for (const char* m : {"0011", "0012", "0021"}) Ecrire(cours / "REPONSE" / (std::string(m) + ".WAV"), Wave(250, 300));
    Ecrire(cours / "image" / "001_512.bmp", Bmp(512, 384, 200, 120, 40));
    Ecrire(cours / "image" / "003_512.bmp", Bmp(512, 384, 40, 120, 200));
    Ecrire(cours / "image" / "001_320.bmp", Bmp(320, 240, 200, 120, 40));
    Ecrire(cours / "image" / "003_320.bmp", Bmp(320, 240, 40, 120, 200));
    index.SetChemin((cours / "cours.zq").string());
    ASSERT_GT(index.Charger(), 0u);
    dossier = t.Dir("suivi/ada");
    SetSourcesDialogue({[this] { return &index; }, {}, [this] { return dossier; }, {}});
    ThePreferences().SetInt("MAIN", "AcceptLevel", 4);
    ThePreferences().SetInt("PRO", "AcceptLevelMini", 0);
    ThePreferences().SetInt("MAIN", "VoiceSpeed", 7);
    ThePreferences().SetBool("MAIN", "ToneEnable", false);
    ThePreferences().SetBool("EXERCISES", "DialogMode", false);
  }
  void TearDown() override {
    Fermer();
    SetRecoAl(nullptr);
    front.reset();
    if (principale.IsCreated()) principale.DestroyWindow();
    app.reset();
    ArreterMinuterieSon();
    CSoundPlayer::Global().SetDevice(nullptr);
    SetConfigEcran(nullptr);
    bureau.Fermer();
    SetSourcesDialogue({});
    SetEnregistreurSuivi(nullptr);
    SetRepondeurMessages({});
    SetPoliceFactory({});
    registry::Registry::ResetDefault();
    unsetenv("VLS_USER_REGISTRY");
  }
  void Bureau(gfx::Size taille = {1024, 768}, int bpp = 16) {
    bureau.Ouvrir(taille, bpp);
    config = std::make_unique<ConfigTest>(taille, bpp);
    SetConfigEcran(config.get());
    InitialiserSon();
    CSoundPlayer::Global().SetDevice(&virtuel);
    DemarrerMinuterieSon();
    app = std::make_unique<AppTest>();
    ASSERT_TRUE(principale.Create(&bureau.desk->Root(), {0, 0, taille.cx, taille.cy}, 0, "main", false));
    app->m_pMainWnd = &principale;
    dib.Creer(taille.cx, taille.cy, bpp);
    front = std::make_unique<CRecoAl>();
    front->SetFabriqueMoteur([this](int, const std::string&) -> std::unique_ptr<asr::AsrControl> {
      auto m = std::make_unique<MoteurEnregistreur>();
      moteur = m.get();
      return m;
    });
    ASSERT_TRUE(front->Creer());
    ASSERT_TRUE(front->Initialiser(index));
    SetRecoAl(front.get());
    taille_ = taille;
  }
  // Makes, activates, places and starts the screen as the main window does.
  // A screen given is the one to open (one read back from the history gets no context, as the main
  // window does).
  void Ouvrir(CContexte* contexte = nullptr, const std::string& jeu = "E10", std::unique_ptr<CDialogue> e = {},
              bool restaure = false) {
    ecran = e ? std::move(e) : std::make_unique<CDialogue>();
    ecran->SetFichier(testsupport::DossierBin() + "/" + jeu + "Dial.ECE");
    ASSERT_TRUE(ecran->Create(&bureau.desk->Root(), {0, 0, taille_.cx, taille_.cy}));
    if (!restaure) ecran->SetContexte(contexte);
    ASSERT_TRUE(ecran->Activer());
    ecran->Placer(&dib, 0, 0, taille_.cx, taille_.cy, 0, 0);
    ecran->Demarrer();
    bureau.desk->ProcessPending();
  }
  void Fermer() {
    if (!ecran) return;
    if (ecran->IsCreated()) {
      ecran->Desactiver();
      ecran->DestroyWindow();
    }
    ecran.reset();
  }
  void Attendre(int ms) {
    for (int i = 0; i < ms / 50; ++i) bureau.Attendre(50);
  }
  // Lets time pass until the screen listens (or `ms` passed).
  bool JusquEcoute(int ms = 5000) {
    for (int i = 0; i < ms / 50; ++i) {
      if (ecran->GetActivite() == CDialogue::kEcoute && !ecran->IsReponsesIgnorees()) return true;
      bureau.Attendre(50);
    }
    return false;
  }
  void Prise(int16_t reponse, int16_t score, uint32_t code = asr::kAsrResultReady) {
    asr::ScriptedTake p;
    p.code = code;
    p.reply = reponse;
    p.score = score;
    moteur->Donner(p);
    bureau.desk->ProcessPending();
  }
  int Ecoutes() const {
    return int(std::count_if(moteur->Log().begin(), moteur->Log().end(),
                             [](const std::string& s) { return s.rfind("Listen ", 0) == 0; }));
  }
  fs::path Wav() const { return fs::path(dossier) / "wav"; }
  // The middle of reply-locution window j.
  gfx::Point Milieu(size_t j) const {
    const gfx::Rect r = ecran->GetFenetresLocution()[j]->GetRectInParent();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The course in the learner's language, made from kTraduction, as the screen's translation.
  void Traduire(CourseIndex& traduction) {
    const fs::path ft = t.p / "FRA10009";
    Ecrire(ft / "cours.zq", mkcourse::Encode(mkcourse::LireDescription(kTraduction, "trad")));
    traduction.SetChemin((ft / "cours.zq").string());
    traduction.Charger();
    SetSourcesDialogue({[this] { return &index; }, [&traduction] { return &traduction; }, [this] { return dossier; }, {}});
  }

  testsupport::TempDir t;
  BureauTest bureau;
  audio::VirtualDevice virtuel;
  std::unique_ptr<ConfigTest> config;
  std::unique_ptr<AppTest> app;
  Principale principale;
  CDibDC dib;
  fs::path cours;
  CourseIndex index;
  std::string dossier;
  std::unique_ptr<CRecoAl> front;
  MoteurEnregistreur* moteur = nullptr;
  std::unique_ptr<CDialogue> ecran;
  Enregistreur suivi;
  std::vector<std::string> messages;
  gfx::Size taille_{1024, 768};
};

// Event type codes.
constexpr int kDebut = 1, kFin = 2, kQuestion = 5, kReponse = 6;

TEST_F(DialogueTest, AnsweredAloudThroughOneBranchToTheEnd) {
  Bureau();
  Ouvrir();
  ASSERT_TRUE(ecran->IsReco());
  EXPECT_EQ(ecran->GetQuestion(), 1);
  EXPECT_NE(ecran->GetSonQuestion(), nullptr);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion);
  ASSERT_EQ(ecran->GetFenetresLocution().size(), 3u);
  // Question 1: the first take picks reply 2 and moves to its second locution.
  ASSERT_TRUE(JusquEcoute());
  Prise(2, 6);
  EXPECT_EQ(ecran->GetReponse(), 2);
  EXPECT_EQ(ecran->GetPas(), 2);
  ASSERT_TRUE(fs::exists(Wav() / "Q1R2P1.wav"));
  EXPECT_EQ(Lire(Wav() / "Q1R2P1.wav"), "take 1");
  EXPECT_EQ(ecran->GetNbEnregistrements(), 1);
  // The second take completes the reply: its message is shown and played, then question 3.
  ASSERT_TRUE(JusquEcoute());
  Prise(2, 7);
  EXPECT_EQ(Lire(Wav() / "Q1R2P2.wav"), "take 2");
  EXPECT_EQ(ecran->GetFenTexte(CDialogue::kFenMessage)->GetTexteComplet().find("Coffee with milk"), 0u);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonMessage);
  ASSERT_TRUE(JusquEcoute(8000));
  EXPECT_EQ(ecran->GetQuestion(), 3);
  Prise(1, 5);
  for (int i = 0; i < 200 && principale.Compte(CDialogue::kCmdStatistiques) == 0; ++i) Attendre(50);
  // A link past the last question ends the dialogue with the statistics screen.
  EXPECT_EQ(principale.Compte(CDialogue::kCmdStatistiques), 1);
  EXPECT_EQ(principale.Compte(CDialogue::kCmdCours), 0);
  ASSERT_EQ(ecran->GetChemin().size(), 2u);
  EXPECT_EQ(ecran->GetChemin()[0], (CInfoNoeud{1, 2}));
  EXPECT_EQ(ecran->GetChemin()[1], (CInfoNoeud{3, 1}));
  const auto reponses = suivi.DeType(kReponse);
  ASSERT_EQ(reponses.size(), 3u);
  EXPECT_EQ(reponses[0].valeurs, (std::vector<int>{2, 1, 85}));
  EXPECT_EQ(reponses[1].valeurs, (std::vector<int>{2, 2, 100}));
  EXPECT_EQ(reponses[2].valeurs, (std::vector<int>{1, 1, 71}));
  const auto questions = suivi.DeType(kQuestion);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].valeurs, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(questions[1].valeurs, (std::vector<int>{3, 1}));
  Fermer();
  // Leaving writes the end event and the session.
  EXPECT_EQ(suivi.evenements.front().type, kDebut);
  EXPECT_EQ(suivi.evenements.back().type, kFin);
  std::vector<CInfoNoeud> chemin;
  int32_t n = 0;
  SessionDialogue s(dossier, (t.p / "suivi").string() + "/");
  ASSERT_TRUE(s.LireSessionDialogue(index.GetIdentifiant(), false, &chemin, &n));
  EXPECT_EQ(chemin.size(), 2u);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DialogueTest, TheOtherBranchAndTheEndOfTheLink) {
  Bureau();
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  Prise(1, 7);  // question 1, reply 1 -> question 2
  ASSERT_TRUE(JusquEcoute(8000));
  ASSERT_EQ(ecran->GetQuestion(), 2);
  // Question 2 has no picture: none is shown.
  EXPECT_EQ(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  Prise(1, 7);  // question 2, reply 1 -> question 4: past the last
  for (int i = 0; i < 200 && principale.Compte(CDialogue::kCmdStatistiques) == 0; ++i) Attendre(50);
  EXPECT_EQ(principale.Compte(CDialogue::kCmdStatistiques), 1);
  EXPECT_EQ(ecran->GetChemin().size(), 2u);
  EXPECT_EQ(ecran->GetHistorique(), (std::vector<uint16_t>{1, 2}));
}

TEST_F(DialogueTest, RefusalsAndSilenceRecordNothingAndListenAgain) {
  Bureau();
  Ouvrir();
  struct Cas {
    int16_t reponse, score;
    uint32_t code;
    int reponseApres, pasApres;
  };
  const Cas cas[] = {
      {1, 2, 0, 0, 1},  // below the threshold: the reply is forgotten on step 1
      {0, 0, 1, 0, 1},  // silence: listen again
      {2, 3, 0, 0, 1},  // below again, on another reply
      {2, 5, 0, 2, 2},  // accepted
  };
  int n = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(++n);
    ASSERT_TRUE(JusquEcoute());
    Prise(c.reponse, c.score, c.code);
    EXPECT_EQ(ecran->GetReponse(), c.reponseApres);
    EXPECT_EQ(ecran->GetPas(), c.pasApres);
  }
  ASSERT_TRUE(JusquEcoute());
  EXPECT_EQ(Ecoutes(), 4);
  EXPECT_TRUE(moteur->IsEnAttente());
  // Only the accepted take is kept, and only it is an event.
  EXPECT_EQ(suivi.DeType(kReponse).size(), 1u);
  std::vector<std::string> fichiers;
  for (const auto& e : fs::directory_iterator(Wav()))
    if (e.path().filename().string().rfind("kvt", 0) != 0) fichiers.push_back(e.path().filename().string());
  EXPECT_EQ(fichiers, std::vector<std::string>{"Q1R2P1.wav"});
  EXPECT_EQ(Lire(Wav() / "Q1R2P1.wav"), "take 4");
  // A refusal on a later step keeps the reply and the step.
  Prise(1, 1);
  EXPECT_EQ(ecran->GetReponse(), 2);
  EXPECT_EQ(ecran->GetPas(), 2);
}

TEST_F(DialogueTest, AFailedTakeListensAgainAMomentLater) {
  Bureau();
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  Prise(0, 0, 0x03000001);  // the recording failed
  EXPECT_FALSE(moteur->IsEnAttente());
  Attendre(500);
  EXPECT_FALSE(moteur->IsEnAttente());
  Attendre(700);
  EXPECT_TRUE(moteur->IsEnAttente());
  EXPECT_TRUE(suivi.DeType(kReponse).empty());
}

// No microphone is found when the question has been heard: the learner answers by clicks as in
// click mode (a click picks the reply, its sentence is spoken, the dialogue goes on), the panel
// says so once, and the settings stay as they were. Once a microphone is there again the dialogue
// listens.
TEST_F(DialogueTest, WithoutAMicrophoneClicksAnswerUntilOneIsFound) {
  bool micro = false;
  Bureau();
  front->SetSondeMicro([&] { return micro; });
  Ouvrir();
  ASSERT_TRUE(ecran->IsReco());
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kEcoute; ++i) Attendre(50);
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kEcoute);
  EXPECT_TRUE(ecran->IsSansMicro());
  EXPECT_TRUE(ecran->IsClics());
  EXPECT_FALSE(moteur->IsEnAttente()) << "nothing listens";
  const std::string clics = ChargerChaine(CRecoAl::kTexteClics);
  EXPECT_EQ(front->GetPave().GetTexteMessage(), clics);
  EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kMessage);
  // Reply 1 ("Tea, please.") clicked: spoken, its message played, then question 2.
  bureau.head->Click(Milieu(0));
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetReponse(), 1);
  ASSERT_NE(ecran->GetSonLocution(), nullptr);
  EXPECT_NE(ecran->GetSonLocution()->GetNomFichier().find("00111"), std::string::npos);
  for (int i = 0; i < 200 && !(ecran->GetQuestion() == 2 && ecran->GetActivite() == CDialogue::kEcoute); ++i)
    Attendre(50);
  ASSERT_EQ(ecran->GetQuestion(), 2);
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kEcoute);
  EXPECT_TRUE(ecran->IsSansMicro());
  EXPECT_EQ(ecran->GetChemin().size(), 1u);
  // Said once: the panel keeps the text; the question did not make it ready.
  EXPECT_EQ(front->GetPave().GetTexteMessage(), clics);
  EXPECT_NE(front->GetPave().GetEtat(), CPaveReco::kPret);
  EXPECT_FALSE(moteur->IsEnAttente());
  EXPECT_FALSE(ThePreferences().GetBool("EXERCISES", "DialogMode", false)) << "the settings are not changed";
  // A microphone again: the dialogue listens, and a take answers.
  micro = true;
  ASSERT_TRUE(JusquEcoute(CDialogue::kDelaiMicro + 1000));
  EXPECT_FALSE(ecran->IsSansMicro());
  EXPECT_TRUE(moteur->IsEnAttente());
  Prise(1, 7);
  EXPECT_EQ(suivi.DeType(kReponse).size(), 1u);
  EXPECT_EQ(ecran->GetChemin().size(), 2u);
}

// A take that finds no recording device turns the question to clicks at once.
TEST_F(DialogueTest, ATakeThatFindsNoMicrophoneTurnsTheQuestionToClicks) {
  bool micro = true;
  Bureau();
  front->SetSondeMicro([&] { return micro; });
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  micro = false;
  Prise(0, 0, 0x02000001);
  EXPECT_TRUE(ecran->IsSansMicro());
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kEcoute);
  Attendre(CDialogue::kDelaiMicro + 300);
  EXPECT_FALSE(moteur->IsEnAttente()) << "no take while no microphone is found";
  const gfx::Rect r = ecran->GetFenetresLocution()[1]->GetRectInParent();
  bureau.head->Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetReponse(), 2);
  EXPECT_EQ(ecran->GetPas(), 2);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonLocution);
  EXPECT_TRUE(suivi.DeType(kReponse).empty());
  EXPECT_FALSE(fs::exists(Wav() / "Q1R2P1.wav")) << "nothing recorded";
}

// A reply begun aloud whose next step finds no microphone (the take of that step was not there yet)
// goes on aloud as soon as a take can be made: the step is neither lost nor left to clicks.
TEST_F(DialogueTest, AReplyBegunAloudListensAgainForItsNextStepOnceAMicrophoneIsFound) {
  bool micro = true;
  Bureau();
  front->SetSondeMicro([&] { return micro; });
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  Prise(2, 5);
  ASSERT_EQ(ecran->GetReponse(), 2);
  ASSERT_EQ(ecran->GetPas(), 2);
  ASSERT_TRUE(JusquEcoute());
  micro = false;
  Prise(0, 0, 0x02000001);
  EXPECT_TRUE(ecran->IsSansMicro());
  Attendre(CDialogue::kDelaiMicro + 300);
  EXPECT_FALSE(moteur->IsEnAttente());
  micro = true;
  ASSERT_TRUE(JusquEcoute(CDialogue::kDelaiMicro + 1000));
  EXPECT_FALSE(ecran->IsSansMicro());
  EXPECT_TRUE(moteur->IsEnAttente()) << "step 2 listens again";
  EXPECT_EQ(ecran->GetReponse(), 2);
  EXPECT_EQ(ecran->GetPas(), 2);
  Prise(2, 5);
  EXPECT_EQ(suivi.DeType(kReponse).size(), 2u);
}

TEST_F(DialogueTest, ClickModePlaysTheClickedReply) {
  ThePreferences().SetBool("EXERCISES", "DialogMode", true);
  Bureau();
  Ouvrir();
  EXPECT_FALSE(ecran->IsReco());
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kEcoute; ++i) Attendre(50);
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kEcoute);
  // A click on the second locution of reply 2 picks reply 2 and speaks its first locution.
  const gfx::Rect r = ecran->GetFenetresLocution()[2]->GetRectInParent();
  ecran->SendMessage(ui::WM_LBUTTONDOWN, 0, ui::LPARAM(uint32_t((r.left + 5) & 0xFFFF) | (uint32_t(r.top + 3) << 16)));
  EXPECT_EQ(ecran->GetReponse(), 2);
  EXPECT_EQ(ecran->GetPas(), 2);
  ASSERT_NE(ecran->GetSonLocution(), nullptr);
  EXPECT_NE(ecran->GetSonLocution()->GetNomFichier().find("00121"), std::string::npos);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonLocution);
  EXPECT_TRUE(suivi.DeType(kReponse).empty());
  EXPECT_FALSE(fs::exists(Wav() / "Q1R2P1.wav"));
}

TEST_F(DialogueTest, ClickModeTakesAClickOnAShownReplyWhileTheQuestionPlays) {
  ThePreferences().SetBool("EXERCISES", "DialogMode", true);
  Bureau();
  Ouvrir();
  // The replies are drawn with the question, whose sound still plays.
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion);
  ASSERT_FALSE(ecran->GetFenetresLocution().empty());
  ASSERT_TRUE(ecran->GetSonQuestion() && ecran->GetSonQuestion()->IsJoue());
  const gfx::Rect r = ecran->GetFenetresLocution()[1]->GetRectInParent();
  bureau.head->Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  bureau.desk->ProcessPending();
  // Taken at once: reply 2 is chosen (the replies' colours follow it), and the question goes on
  // to its end.
  EXPECT_EQ(ecran->GetReponse(), 2);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion);
  EXPECT_TRUE(ecran->GetSonQuestion()->IsJoue());
  // Then the clicked reply's sentence is spoken, and its second one can be clicked.
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kSonLocution; ++i) Attendre(50);
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kSonLocution);
  ASSERT_NE(ecran->GetSonLocution(), nullptr);
  EXPECT_NE(ecran->GetSonLocution()->GetNomFichier().find("00121"), std::string::npos);
  EXPECT_EQ(ecran->GetPas(), 2);
}

TEST_F(DialogueTest, ClickModeByTheMouseWalksTheReplyToTheNextQuestion) {
  ThePreferences().SetBool("EXERCISES", "DialogMode", true);
  Bureau();
  Ouvrir();
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kEcoute; ++i) Attendre(50);
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kEcoute);
  // The mouse on reply 2's first sentence (window 1): the reply is chosen and that sentence spoken.
  bureau.head->Click(Milieu(1));
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetReponse(), 2);
  EXPECT_EQ(ecran->GetPas(), 2);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonLocution);
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kEcoute; ++i) Attendre(50);
  // Reply 1's sentence counts for nothing now; reply 2's second one ends the reply.
  bureau.head->Click(Milieu(0));
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetPas(), 2);
  bureau.head->Click(Milieu(2));
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetPas(), 3);
  ASSERT_NE(ecran->GetSonLocution(), nullptr);
  EXPECT_NE(ecran->GetSonLocution()->GetNomFichier().find("00122"), std::string::npos);
  for (int i = 0; i < 200 && ecran->GetQuestion() != 3; ++i) Attendre(50);
  EXPECT_EQ(ecran->GetQuestion(), 3);
  ASSERT_EQ(ecran->GetChemin().size(), 1u);
  EXPECT_EQ(ecran->GetChemin()[0], (CInfoNoeud{1, 2}));
  EXPECT_TRUE(suivi.DeType(kReponse).empty());
}

TEST_F(DialogueTest, ReplayPlaysTheRecordingsAndWritesNoEvent) {
  // A session of this course with one recording of its own.
  SessionDialogue s(dossier, (t.p / "suivi").string() + "/");
  s.SauverSession(index.GetIdentifiant(), 1, {{1, 1}});
  Ecrire(Wav() / "Q1R1P1.wav", Wave(150, 800));
  Bureau();
  CContexteSynthese revue(1);
  Ouvrir(&revue);
  EXPECT_TRUE(ecran->IsRevue());
  EXPECT_FALSE(ecran->IsReco());
  EXPECT_FALSE(ecran->IsKeptInHistory());
  bool propre = false;
  for (int i = 0; i < 200 && principale.Compte(CDialogue::kCmdStatistiques) == 0; ++i) {
    if (ecran->GetSonLocution() && ecran->GetSonLocution()->GetNomFichier().find("Q1R1P1.wav") != std::string::npos)
      propre = true;
    Attendre(50);
  }
  EXPECT_TRUE(propre);
  EXPECT_EQ(principale.Compte(CDialogue::kCmdStatistiques), 1);
  Fermer();
  EXPECT_TRUE(suivi.evenements.empty());
}

TEST_F(DialogueTest, ADamagedRecordingsCountNeverDeletesRecordings) {
  // The session claims 1000 recordings; two exist.
  SessionDialogue s(dossier, (t.p / "suivi").string() + "/");
  s.SauverSession(index.GetIdentifiant(), 1000, {{2, 1}, {1, 1}});
  Ecrire(Wav() / "Q1R1P1.wav", Wave(100));
  Ecrire(Wav() / "Q2R1P1.wav", Wave(100));
  Bureau();
  Ouvrir();
  EXPECT_EQ(ecran->GetNbEnregistrements(), 2);
  // The session's last step links on to question 2; the history holds the path's questions.
  EXPECT_EQ(ecran->GetQuestion(), 2);
  EXPECT_EQ(ecran->GetHistorique(), (std::vector<uint16_t>{2, 1, 2}));
  ASSERT_TRUE(JusquEcoute());
  Prise(2, 7);
  EXPECT_EQ(ecran->GetNbEnregistrements(), 3);
  EXPECT_TRUE(fs::exists(Wav() / "Q1R1P1.wav"));
  EXPECT_TRUE(fs::exists(Wav() / "Q2R1P1.wav"));
}

TEST_F(DialogueTest, PauseStopsAndResumesWhereTheDialogueWas) {
  Bureau();
  Ouvrir();
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion);
  ecran->SendMessage(ui::WM_COMMAND, 1056);
  EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kPauseEleve);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kRien);
  Attendre(2000);  // paused: no timer moves it on
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kRien);
  EXPECT_EQ(Ecoutes(), 0);
  // Resuming plays the question again, then listens.
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kCmdTouchePause);
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kEnMarche);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion);
  ASSERT_TRUE(JusquEcoute());
  // Paused while listening: the take is stopped; resuming listens again.
  ecran->SendMessage(ui::WM_COMMAND, 1056);
  EXPECT_FALSE(moteur->IsEnAttente());
  ecran->SendMessage(ui::WM_COMMAND, 1056);
  bureau.desk->ProcessPending();
  EXPECT_TRUE(moteur->IsEnAttente());
  // A side action (the question's replay button) interrupts; its end resumes the dialogue.
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kBoutonSonQuestion);
  EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kInterrompu);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion);
  for (int i = 0; i < 100 && ecran->GetEtatPause() != CDialogue::kEnMarche; ++i) Attendre(50);
  EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kEnMarche);
  EXPECT_TRUE(JusquEcoute());
}

// The program loses the focus just as a take ends and gets it back later: the dialogue waits,
// interrupted, and comes back where it was, whenever the engine's answer came.
enum class Depart {
  kReponseEnRoute,  // the answer is posted, not handled: the take is stopped with the dialogue
  kReponsePrise,    // the answer is handled, its message still due
  kMessageJoue,     // its message plays
};

struct CasDepart {
  const char* nom;
  Depart moment;
  bool reponseGardee;  // the reply heard goes on; else the take is dropped and the question heard again
};

class DepartTest : public DialogueTest, public ::testing::WithParamInterface<CasDepart> {};

TEST_P(DepartTest, LeavingTheProgramAsATakeEndsComesBackWhereTheDialogueWas) {
  const CasDepart& c = GetParam();
  Bureau();
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  asr::ScriptedTake p;
  p.reply = 1;  // one locution: its message, then question 2
  p.score = 7;
  moteur->Donner(p);
  if (c.moment == Depart::kReponsePrise) {
    ui::MSG m;
    while (ecran->GetChemin().empty() && bureau.desk->TakeMessage(m)) bureau.desk->DispatchMessage(m);
    ASSERT_EQ(ecran->GetChemin().size(), 1u);
  } else if (c.moment == Depart::kMessageJoue) {
    bureau.desk->ProcessPending();
    ASSERT_EQ(ecran->GetActivite(), CDialogue::kSonMessage);
  }
  ecran->Arreter();  // the main window's deactivation
  Attendre(3000);
  // Away, nothing goes on and nothing listens.
  EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kInterrompu);
  EXPECT_EQ(ecran->GetQuestion(), 1);
  EXPECT_FALSE(moteur->IsEnAttente());
  EXPECT_EQ(ecran->GetChemin().size(), c.reponseGardee ? 1u : 0u);
  EXPECT_EQ(ecran->GetFenTexte(CDialogue::kFenMessage)->GetTexteComplet().find("Here is your tea."),
            c.reponseGardee ? 0u : std::string::npos);
  ecran->Demarrer();  // and activation
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kEnMarche);
  if (!c.reponseGardee) {
    // Question 1 is listened for again from its first locution; the next take answers it.
    ASSERT_TRUE(JusquEcoute());
    EXPECT_EQ(ecran->GetQuestion(), 1);
    EXPECT_EQ(ecran->GetReponse(), 0);
    EXPECT_EQ(ecran->GetPas(), 1);
    EXPECT_TRUE(suivi.DeType(kReponse).empty());
    Prise(1, 7);
  }
  ASSERT_TRUE(JusquEcoute(8000));
  EXPECT_EQ(ecran->GetQuestion(), 2);
  EXPECT_EQ(ecran->GetChemin(), (std::vector<CInfoNoeud>{{1, 1}}));
  EXPECT_EQ(suivi.DeType(kReponse).size(), 1u);
  EXPECT_EQ(Lire(Wav() / "Q1R1P1.wav"), c.reponseGardee ? "take 1" : "take 2");
  EXPECT_EQ(principale.Compte(CDialogue::kCmdCours), 0);
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, DepartTest,
                         ::testing::Values(CasDepart{"AnswerOnItsWay", Depart::kReponseEnRoute, false},
                                           CasDepart{"AnswerTaken", Depart::kReponsePrise, true},
                                           CasDepart{"MessagePlaying", Depart::kMessageJoue, true}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DialogueTest, ThePauseButtonShowsGoOnWhilePausedAndPauseWhileRunning) {
  Bureau();
  Ouvrir();
  CBoutonDeSprite* b = ecran->GetBouton(CDialogue::kBoutonPause);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->GetSprite(), nullptr);
  EXPECT_EQ(b->GetJeuImages(), CDialogue::kJeuPause);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ecran->SendMessage(ui::WM_COMMAND, CDialogue::kBoutonPause);
    ASSERT_EQ(ecran->GetEtatPause(), CDialogue::kPauseEleve);
    EXPECT_EQ(b->GetJeuImages(), CDialogue::kJeuReprendre);
    ASSERT_NE(b->GetSprite(), nullptr);
    EXPECT_TRUE(b->GetSprite()->IsVisible());
    ecran->SendMessage(ui::WM_COMMAND, CDialogue::kBoutonPause);
    ASSERT_EQ(ecran->GetEtatPause(), CDialogue::kEnMarche);
    EXPECT_EQ(b->GetJeuImages(), CDialogue::kJeuPause);
    ASSERT_NE(b->GetSprite(), nullptr);
    EXPECT_TRUE(b->GetSprite()->IsVisible());
  }
  EXPECT_TRUE(messages.empty());
}

// The developer's "test_reco" flag (set at start-up only) draws the question number and the take's
// score beside the last window of the reply heard; without it the same screen shows neither.
TEST_F(DialogueTest, TheRecoTestFlagDrawsTheQuestionNumberAndTheTakesScore) {
  CPreferences& p = ThePreferences();
  const std::string profil = p.GetProfil();
  struct SansDrapeau {
    std::string profil;
    ~SansDrapeau() { ThePreferences().Initialiser(profil, false, false, false, false); }
  } remise{profil};
  p.Initialiser(profil, false, true, false, false);
  p.SetInt("MAIN", "AcceptLevel", 4);
  ASSERT_TRUE(p.IsModeTestReco());
  Bureau();
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  Prise(2, 6);
  bureau.desk->ProcessPending();
  // The take walks the reply's locutions without leaving the question.
  EXPECT_EQ(ecran->GetQuestion(), 1);
  EXPECT_EQ(ecran->GetPas(), 2);
  const gfx::Rect r = ecran->GetRectScoreTest();
  ASSERT_FALSE(r.IsEmpty());
  const auto& locutions = ecran->GetFenetresLocution();
  EXPECT_NE(std::find_if(locutions.begin(), locutions.end(),
                         [&](CFenTexte* f) { return f->GetRectInParent() == r && f->GetTexteComplet() == "With milk."; }),
            locutions.end())
      << "the score goes beside the reply's last locution";
  const gfx::Img avec = bureau.desk->Framebuffer();
  p.Initialiser(profil, false, false, false, false);
  ecran->InvaliderTout();
  bureau.desk->ProcessPending();
  const gfx::Img& sans = bureau.desk->Framebuffer();
  ASSERT_EQ(avec.GetSize(), sans.GetSize());
  // The pixels the flag changes: the score's in its box, the question number's elsewhere, small.
  const gfx::Rect boite{r.right - 10, r.top, r.right + 30, r.top + 30};
  int dansBoite = 0;
  gfx::Rect autres;
  for (int y = 0; y < avec.GetHeight(); ++y)
    for (int x = 0; x < avec.GetWidth(); ++x) {
      if (avec.GetValue(x, y) == sans.GetValue(x, y)) continue;
      if (boite.Contains({x, y})) ++dansBoite;
      else autres = autres.Union({x, y, x + 1, y + 1});
    }
  EXPECT_GT(dansBoite, 0) << "no score drawn";
  EXPECT_FALSE(autres.IsEmpty()) << "no question number drawn";
  EXPECT_LE(autres.Width(), 30);
  EXPECT_LE(autres.Height(), 30);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DialogueTest, PreviousAndNextFollowTheHistory) {
  Bureau();
  Ouvrir();
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kCmdPageBas);
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetQuestion(), 2);
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kBoutonSuivant);
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetQuestion(), 3);
  // The last question has no next one.
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kBoutonSuivant);
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetQuestion(), 3);
  EXPECT_EQ(ecran->GetHistorique(), (std::vector<uint16_t>{1, 2, 3}));
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kCmdPageHaut);
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetQuestion(), 2);
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kBoutonPrecedent);
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetQuestion(), 1);
  EXPECT_EQ(ecran->GetHistorique(), (std::vector<uint16_t>{1}));
  // Each question shown is a question event, with step 1 and no reply.
  EXPECT_EQ(suivi.DeType(kQuestion).size(), 5u);
  EXPECT_EQ(ecran->GetReponse(), 0);
  EXPECT_EQ(ecran->GetPas(), 1);
}

TEST_F(DialogueTest, WithoutAnEngineTheDialogueIsHeldByClicks) {
  Bureau();
  SetRecoAl(nullptr);
  Ouvrir();
  EXPECT_FALSE(ecran->IsReco());
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kEcoute; ++i) Attendre(50);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kEcoute);
  EXPECT_EQ(principale.Compte(CDialogue::kCmdCours), 0);
}

TEST_F(DialogueTest, AQuestionSoundThatDoesNotLoadLeavesTheScreen) {
  Ecrire(cours / "QUESTION" / "001.WAV", base::Bytes(64, 'x'));
  Bureau();
  Ouvrir();
  EXPECT_EQ(principale.Compte(CDialogue::kCmdCours), 1);
}

TEST_F(DialogueTest, LayoutOnBothScreenSizes) {
  // The skin's text frame ends at 1008 (1024 x 768) and 630 (640 x 480); the column rule gives
  // the text width, the margins and the replay-button column of each size.
  struct Cas {
    gfx::Size taille;
    int bpp;
    const char* jeu;
    int plafond, droite, marge, boutons, image;
  };
  for (const Cas& c : {Cas{{1024, 768}, 16, "E10", 32, 1008, 6, 48, 512}, Cas{{640, 480}, 8, "L06", 20, 630, 4, 30, 320}}) {
    SCOPED_TRACE(c.jeu);
    Bureau(c.taille, c.bpp);
    Ouvrir(nullptr, c.jeu);
    const bool grand = c.taille.cx > 640;
    EXPECT_GT(ecran->GetHauteurPolice(), 0);
    EXPECT_LE(ecran->GetHauteurPolice(), c.plafond);
    const gfx::Rect R = ecran->GetCadre();
    ASSERT_EQ(R.right, c.droite);
    const int W = dialogue::GeometrieColonne(grand, false, R.right).largeur;
    EXPECT_EQ(ecran->GetLargeurTexte(), W);
    // Question and message windows: the text width and its margins, against the frame's right.
    const gfx::Rect q = ecran->GetFenTexte(CDialogue::kFenQuestion)->GetRectInParent();
    const gfx::Rect m = ecran->GetFenTexte(CDialogue::kFenMessage)->GetRectInParent();
    EXPECT_EQ(q.left, R.right - W - 2 * c.marge - 2);
    EXPECT_EQ(q.Width(), W + 2 * c.marge);
    EXPECT_EQ(q.top, R.top + 2);
    EXPECT_EQ(m.left, q.left);
    EXPECT_EQ(m.bottom, R.bottom - 2);
    // With question 1's picture: the picture width, and the frame beside it holds the replay
    // buttons and the texts.
    EXPECT_EQ(ecran->GetZoneImage().Width(), c.image);
    EXPECT_EQ(R.left, R.right - c.marge - c.boutons - W - 4);
    const gfx::Rect zone = ecran->GetZoneReponses();
    EXPECT_EQ(zone.left, R.left + 2);
    EXPECT_EQ(zone.top, q.bottom + 4);  // R.top + Hq + 6
    EXPECT_EQ(zone.bottom, m.top - 4);  // R.bottom - Hm - 6
    // The reply windows stack down the reply area, each as wide as the question's.
    int haut = zone.top;
    for (CFenTexte* f : ecran->GetFenetresLocution()) {
      const gfx::Rect r = f->GetRectInParent();
      EXPECT_GE(r.top, haut);
      EXPECT_LE(r.bottom, zone.bottom + 1);
      EXPECT_EQ(r.left, zone.right - c.marge - W - c.marge);
      EXPECT_EQ(r.Width(), W + 2 * c.marge);
      haut = r.bottom;
    }
    // Each replay button stands centred in the button column, beside its window.
    for (size_t j = 0; j < ecran->GetFenetresLocution().size(); ++j) {
      const CBoutonDeSprite* b = ecran->GetBouton(CDialogue::kBoutonLocution + int(j));
      ASSERT_TRUE(b && b->GetSprite()) << j;
      const gfx::Rect taille = b->GetSprite()->GetRect(false);
      const gfx::Point o = b->GetPosition();
      const gfx::Rect r = ecran->GetFenetresLocution()[j]->GetRectInParent();
      EXPECT_NEAR(o.x + taille.Width() / 2, R.left + 2 + c.boutons / 2, 1) << j;
      EXPECT_NEAR(o.y + taille.Height() / 2, (r.top + r.bottom) / 2, 1) << j;
    }
    Fermer();
    SetRecoAl(nullptr);
    front.reset();
    principale.DestroyWindow();
    app.reset();
    ArreterMinuterieSon();
    bureau.Fermer();
  }
}

TEST_F(DialogueTest, TheThresholdComesFromTheSettingsAtEachTake) {
  // Reply 2 of question 1 has two locutions: an accepted first one moves to step 2, a refused one
  // leaves the reply open; neither ends the reply, so no session carries over between the cases.
  struct Cas {
    int niveau, mini, score;
    int seuil;
    bool accepte;
  };
  const Cas cas[] = {
      {4, 0, 3, 4, false}, {4, 0, 4, 4, true},   // the learner's level
      {0, 0, 0, 1, false}, {0, 0, 1, 1, true},   // held to 1..7 from below
      {9, 0, 6, 7, false}, {9, 0, 7, 7, true},   // and from above
      {2, 5, 4, 5, false}, {2, 5, 5, 5, true},   // the administrator's floor
      {6, 3, 5, 6, false}, {6, 3, 6, 6, true},   // a floor below the level changes nothing
  };
  Bureau();
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.niveau << " " << c.mini << " " << c.score);
    ThePreferences().SetInt("MAIN", "AcceptLevel", c.niveau);
    ThePreferences().SetInt("PRO", "AcceptLevelMini", c.mini);
    suivi.evenements.clear();
    Ouvrir();
    ASSERT_TRUE(JusquEcoute());
    // The engine listens with the threshold of the settings.
    EXPECT_EQ(moteur->Seuil(), c.seuil);
    Prise(2, int16_t(c.score));
    EXPECT_EQ(ecran->GetReponse(), c.accepte ? 2 : 0);
    EXPECT_EQ(ecran->GetPas(), c.accepte ? 2 : 1);
    const auto reponses = suivi.DeType(kReponse);
    ASSERT_EQ(reponses.size(), c.accepte ? 1u : 0u);
    if (c.accepte) {
      EXPECT_EQ(reponses[0].valeurs, (std::vector<int>{2, 1, c.score * 100 / 7}));
      EXPECT_TRUE(fs::exists(Wav() / "Q1R2P1.wav"));
    }
    // Listening again after a refusal, on the next locution after an acceptance.
    EXPECT_TRUE(JusquEcoute());
    Fermer();
    fs::remove_all(Wav());
  }
}

TEST_F(DialogueTest, TheExercisesOfThePlaceOnlyAwayFromTheTexts) {
  Bureau();
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  CFenTexte* question = ecran->GetFenTexte(CDialogue::kFenQuestion);
  CFenTexte* message = ecran->GetFenTexte(CDialogue::kFenMessage);
  CFenTexte* locution = ecran->GetFenetresLocution()[0];
  ASSERT_TRUE(question && message && locution);
  ASSERT_TRUE(message->GetTexteComplet().empty());
  auto commandes = [](const BaseMenu& m) {
    std::vector<unsigned> c;
    for (int i = 0; i < m.GetMenuItemCount(); ++i) c.push_back(m.GetMenuItemID(i));
    return c;
  };
  struct Cas {
    const char* nom;
    ui::Window* fenetre;
    bool exercices;  // the exercise screen is allowed
    bool attendu;
    std::vector<unsigned> items;
  };
  const Cas cas[] = {
      {"the background", ecran.get(), true, true, {}},
      {"the background, no exercises", ecran.get(), false, false, {}},
      {"the picture", nullptr, true, true, {}},
      {"the empty message window", message, true, true, {}},
      {"a reply locution", locution, true, false, {CDialogue::kCmdPrononcerContexte, CDialogue::kCmdLocutionContexte}},
      {"the question", question, true, false, {CDialogue::kBoutonSonQuestion}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    app->exercices = c.exercices;
    BaseMenu menu;
    const gfx::Point p = c.fenetre && c.fenetre != ecran.get() ? c.fenetre->GetRectInParent().TopLeft() : gfx::Point{40, 200};
    ecran->CompleterMenuContextuel(&menu, p, c.fenetre);
    EXPECT_EQ(ecran->IsMenuExercices(), c.attendu);
    EXPECT_EQ(commandes(menu), c.items);
    // The menu interrupted the dialogue; dismissing it resumes.
    EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kInterrompu);
    unsigned rien = 0;
    ecran->OnChoixMenuContextuel(rien);
    EXPECT_EQ(ecran->GetEtatPause(), CDialogue::kEnMarche);
    ASSERT_TRUE(JusquEcoute());
  }
}

// A word of a reply offers "hear it in its sentence" only when the course glossary has a sound for
// it (and the glossary's recording is there).
TEST_F(DialogueTest, AWordOffersItsSentenceOnlyWhenTheGlossaryHasItsSound) {
  // word, headword, complement, translations, sentence, sound start and end, places, the word's
  // start and length in the sentence; "coffee" has no sound (start equals end).
  const std::string tsv =
      "tea\ttea\t(noun)\tthe\tTea, please.\t22050\t44100\t\t0\t100\n"
      "coffee\tcoffee\t(noun)\tcafe\tCoffee.\t44100\t44100\t\t0\t0\n";
  Ecrire(t.p / "glossaire.tsv", base::Bytes(tsv.begin(), tsv.end()));
  const SortieOutil outil = LancerOutil("mkglossary", "'" + (t.p / "glossaire.tsv").string() + "' '" + cours.string() + "'");
  ASSERT_EQ(outil.code, 0) << outil.texte;
  Ecrire(cours / "Glossary" / "Tout.wav", base::Bytes{'R', 'I', 'F', 'F'});
  ASSERT_TRUE(GetGlossaire().Charger(cours.string(), "FRA", "ANG", 0));
  struct SansGlossaire {
    ~SansGlossaire() {
      testsupport::TempDir vide;
      GetGlossaire().Charger(vide.p.string(), "Default", "Default", 0);
    }
  } sansGlossaire;
  Bureau();
  Ouvrir();
  ASSERT_TRUE(JusquEcoute());
  auto locution = [&](const std::string& texte) -> CFenTexte* {
    for (CFenTexte* f : ecran->GetFenetresLocution())
      if (f->GetTexteComplet() == texte) return f;
    return nullptr;
  };
  // The items of the menu on the first word of a reply's window.
  auto items = [&](const std::string& texte) {
    std::vector<unsigned> c;
    CFenTexte* f = locution(texte);
    if (!f) return c;
    f->GetTexte().SetSelection(0, 0);
    BaseMenu menu;
    ecran->CompleterMenuContextuel(&menu, f->GetRectInParent().TopLeft(), f);
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) c.push_back(menu.GetMenuItemID(i));
    unsigned rien = 0;
    ecran->OnChoixMenuContextuel(rien);
    EXPECT_TRUE(JusquEcoute());
    return c;
  };
  const std::vector<unsigned> sans{CDialogue::kCmdPrononcerContexte, CDialogue::kCmdLocutionContexte};
  std::vector<unsigned> avec = sans;
  avec.push_back(CDialogue::kCmdPrononciation);
  struct Cas {
    const char* nom;
    const char* texte;
    std::vector<unsigned> attendu;
  };
  const Cas cas[] = {
      {"a word with its sound", "Tea, please.", avec},
      {"a word without a sound", "Coffee.", sans},
      {"a word the glossary does not hold", "With milk.", sans},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(items(c.texte), c.attendu);
  }
  fs::remove(cours / "Glossary" / "Tout.wav");
  EXPECT_EQ(items("Tea, please."), sans) << "without the glossary's recording";
  EXPECT_TRUE(messages.empty());
}

TEST_F(DialogueTest, TheTranslationColumnTakesThePicturesPlace) {
  CourseIndex traduction;
  Traduire(traduction);
  ASSERT_GT(traduction.GetNbQuestions(), 0);
  Bureau();
  Ouvrir();
  ASSERT_TRUE(ecran->IsTraduisible());
  ASSERT_NE(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  const gfx::Rect cadre = ecran->GetCadre(), image = ecran->GetZoneImage();
  EXPECT_EQ(image.Width(), 512);
  ecran->SetTraductionVisible(true);
  EXPECT_TRUE(ecran->IsTraductionVisible());
  // The picture goes, its area collapses; the texts keep the column beside the replay buttons.
  EXPECT_EQ(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  EXPECT_EQ(ecran->GetZoneImage().Width(), 0);
  EXPECT_EQ(ecran->GetCadre().left, cadre.right - 6 - 48 - ecran->GetLargeurTexte() - 4);
  EXPECT_EQ(ecran->GetZoneReponses().left, ecran->GetCadre().left + 2);
  // The translation area: from 10 to the middle of the screen, as high as the reply area.
  const gfx::Rect zone = ecran->GetZoneTraduction();
  EXPECT_EQ(zone, (gfx::Rect{10, ecran->GetZoneReponses().top, (1024 - 10) / 2, ecran->GetZoneReponses().bottom}));
  ASSERT_NE(ecran->GetTraductionQuestion(), nullptr);
  EXPECT_EQ(ecran->GetTraductionQuestion()->GetTexteComplet().find("Bonjour. The ou cafe ?"), 0u);
  std::vector<std::string> textes;
  for (CFenTexte* f : ecran->GetFenetresTraduction()) textes.push_back(f->GetTexteComplet());
  ASSERT_EQ(textes.size(), 3u);
  EXPECT_EQ(textes[0].find("Un the, s'il vous plait."), 0u);
  EXPECT_EQ(textes[1].find("Un cafe."), 0u);
  EXPECT_EQ(textes[2].find("Avec du lait."), 0u);
  // Each translation stands beside its locution, in the translation area.
  for (size_t j = 0; j < textes.size(); ++j) {
    const gfx::Rect r = ecran->GetFenetresTraduction()[j]->GetRectInParent();
    EXPECT_EQ(r.top, ecran->GetFenetresLocution()[j]->GetRectInParent().top);
    EXPECT_EQ(r.left, zone.left);
    EXPECT_EQ(r.right, zone.right);
  }
  // The message of a completed reply is translated beside it.
  ASSERT_TRUE(JusquEcoute());
  Prise(1, 7);
  ASSERT_NE(ecran->GetTraductionMessage(), nullptr);
  EXPECT_EQ(ecran->GetTraductionMessage()->GetTexteComplet().find("Voici votre the."), 0u);
  // The next question (2, without a picture) is translated too.
  ASSERT_TRUE(JusquEcoute(8000));
  ASSERT_EQ(ecran->GetQuestion(), 2);
  EXPECT_EQ(ecran->GetTraductionQuestion()->GetTexteComplet().find("Autre chose ?"), 0u);
  ASSERT_EQ(ecran->GetFenetresTraduction().size(), 2u);
  EXPECT_EQ(ecran->GetFenetresTraduction()[1]->GetTexteComplet().find("Du gateau."), 0u);
  // Hidden again on a question with neither picture nor video: the picture area shows nothing.
  ecran->SetTraductionVisible(false);
  EXPECT_FALSE(ecran->IsTraductionVisible());
  EXPECT_TRUE(ecran->GetFenetresTraduction().empty());
  EXPECT_EQ(ecran->GetTraductionQuestion(), nullptr);
  EXPECT_EQ(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  EXPECT_EQ(ecran->GetVideo(), nullptr);
  // On a question with a picture, hiding it brings the picture back.
  ecran->SendMessage(ui::WM_COMMAND, CDialogue::kBoutonSuivant);
  bureau.desk->ProcessPending();
  ASSERT_EQ(ecran->GetQuestion(), 3);
  ecran->SetTraductionVisible(true);
  EXPECT_EQ(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  ecran->SetTraductionVisible(false);
  ASSERT_NE(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  EXPECT_EQ(ecran->GetZoneImage().Width(), 512);
  EXPECT_EQ(ecran->GetCadre().left, cadre.left);
}

TEST_F(DialogueTest, WithoutATranslationCourseNothingIsTranslated) {
  Bureau();
  Ouvrir();
  EXPECT_FALSE(ecran->IsTraduisible());
  ecran->SetTraductionVisible(true);
  EXPECT_FALSE(ecran->IsTraductionVisible());
  EXPECT_NE(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  EXPECT_EQ(ecran->GetTraductionQuestion(), nullptr);
}

TEST_F(DialogueTest, AQuestionVideoPlaysInThePictureAreaWithoutReplayButtons) {
  // Question 1 has a film (red, green, blue, a second each) as well as its picture.
  fs::create_directories(cours / "VIDEO");
  fs::copy_file(testsupport::DossierBuild() + "/tests/platform/video/films/colours.avi",
                cours / "VIDEO" / "001.AVI", fs::copy_options::overwrite_existing);
  index.VerifierMedias(true);
  videotest::PeripheriqueVirtuel peripherique;
  Bureau();
  Ouvrir();
  ASSERT_NE(ecran->GetVideo(), nullptr);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kVideo);
  EXPECT_EQ(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  EXPECT_EQ(ecran->GetZoneImage().Width(), 512);
  // No replay buttons, and the text column widens by the button column.
  EXPECT_EQ(ecran->GetBouton(CDialogue::kBoutonSonQuestion), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ecran->GetBouton(CDialogue::kBoutonLocution + i), nullptr);
  const int droite = ecran->GetCadre().right;
  EXPECT_EQ(ecran->GetCadre().left, droite - 6 - ecran->GetLargeurTexte() - 6 - 4);
  // At the film's end the question sound plays, the picture takes the film's place with its
  // replay buttons, and the dialogue listens.
  for (int i = 0; i < 200 && ecran->GetActivite() == CDialogue::kVideo; ++i) Attendre(50);
  EXPECT_NE(ecran->GetActivite(), CDialogue::kVideo);
  EXPECT_EQ(ecran->GetVideo(), nullptr);
  EXPECT_NE(ecran->GetSprite(CDialogue::kSpriteImage), nullptr);
  EXPECT_NE(ecran->GetBouton(CDialogue::kBoutonSonQuestion), nullptr);
  EXPECT_EQ(ecran->GetCadre().left, droite - 6 - 48 - ecran->GetLargeurTexte() - 4);
  EXPECT_TRUE(JusquEcoute(8000));
  Fermer();
}

// ---------------------------------------------------------------------------- comprehension form

// The small course's answer list: each question's own replies and false answers from the others'
// (question 1: locutions 1 to 3; question 2: 4 and 5; question 3: 6).
class CompreTest : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    if (HasFatalFailure()) return;
    std::ofstream(t.p / "qcm.txt") << "questions 3\n"
                                       "question 1 correct 1 2 false 2:1 2:2 3:1\n"
                                       "question 2 correct 1 2 false 1:1 1:2 3:1\n"
                                       "question 3 correct 1 false 1:1 1:2 2:1 2:2\n";
    const SortieOutil o = LancerOutil("mkqcm", (t.p / "qcm.txt").string() + " " + (cours / CDialogueCompre::kFichier).string());
    ASSERT_EQ(o.code, 0) << o.texte;
    ThePreferences().SetInt("EXERCISES", "DialogNbFalse", 2);
  }
  void TearDown() override {
    unsetenv("VLS_SEED");
    DialogueTest::TearDown();
  }
  CDialogueCompre* Compre() { return static_cast<CDialogueCompre*>(ecran.get()); }
  void OuvrirCompre() { Ouvrir(nullptr, "E10", std::make_unique<CDialogueCompre>()); }
  // The draw the screen would make now for a question, with the seed of VLS_SEED.
  std::vector<uint16_t> Tirage(int q) {
    return TirerPropositions(index, LireQcm((cours / CDialogueCompre::kFichier).string(), 3), q, 2);
  }
  // The position (from 1) of a proposal of question `q` in the list shown, 0 when none is.
  int PositionDe(int q, bool sienne) {
    const auto& p = Compre()->GetPropositions();
    for (size_t i = 0; i < p.size(); ++i) {
      int pq = 0;
      if (index.GetPositionLocution(p[i], &pq) && (pq == q) == sienne) return int(i) + 1;
    }
    return 0;
  }
};

TEST_F(CompreTest, AFalseProposalTurnsRedWithPercent0AndTheRightOneScores) {
  setenv("VLS_SEED", "5", 1);
  Bureau();
  OuvrirCompre();
  ASSERT_TRUE(JusquEcoute());
  ASSERT_EQ(Compre()->GetPropositions().size(), 3u);
  EXPECT_EQ(Compre()->GetPropositions(), Tirage(1));
  const int faux = PositionDe(1, false), juste = Compre()->PositionJuste();
  ASSERT_NE(faux, 0);
  ASSERT_LE(juste, 3);
  // The engine is given the proposals to choose from.
  EXPECT_NE(std::find_if(moteur->Log().begin(), moteur->Log().end(),
                         [](const std::string& l) { return l.rfind("SetAnswerList ", 0) == 0; }),
            moteur->Log().end());
  Prise(int16_t(faux), 6);
  EXPECT_EQ(Compre()->GetMarquee(), Compre()->GetPropositions()[size_t(faux - 1)]);
  EXPECT_EQ(ecran->GetQuestion(), 1);
  // Said in the panel too (its message line keeps it while the next take is listened to).
  EXPECT_EQ(front->GetPave().GetTexteMessage(), ChargerChaine(CPaveReco::kTexteRejet));
  ASSERT_TRUE(JusquEcoute());
  // The right one: the answer is taken, with the percent of its score for two false answers.
  Prise(int16_t(juste), 6);
  EXPECT_EQ(Compre()->GetMarquee(), 0);
  const auto reponses = suivi.DeType(kReponse);
  ASSERT_EQ(reponses.size(), 2u);
  EXPECT_EQ(reponses[0].valeurs, (std::vector<int>{faux, 1, 0}));
  EXPECT_EQ(reponses[1].valeurs, (std::vector<int>{juste, 1, compre::PourcentageReco(6, 2)}));
  // The question event lists each proposal's locutions.
  const auto questions = suivi.DeType(kQuestion);
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions[0].valeurs.size(), 4u);
}

TEST_F(CompreTest, AnAnswerThatNamesNoProposalIsARefusal) {
  setenv("VLS_SEED", "5", 1);
  Bureau();
  OuvrirCompre();
  for (int16_t heard : {int16_t(0), int16_t(4), int16_t(-1), int16_t(99)}) {
    SCOPED_TRACE(heard);
    ASSERT_TRUE(JusquEcoute());
    Prise(heard, 7);
    EXPECT_EQ(Compre()->GetMarquee(), 0);
    EXPECT_EQ(ecran->GetReponse(), 0);
    EXPECT_EQ(ecran->GetQuestion(), 1);
  }
  EXPECT_TRUE(suivi.DeType(kReponse).empty());
  EXPECT_TRUE(JusquEcoute());
}

TEST_F(CompreTest, TheHistoryGivesBackTheProposalsDrawn) {
  setenv("VLS_SEED", "5", 1);
  const std::vector<uint16_t> premier = Tirage(1);
  // A seed whose draw differs, so that only a kept draw can give the first one back.
  int autre = 6;
  for (; autre < 200; ++autre) {
    setenv("VLS_SEED", std::to_string(autre).c_str(), 1);
    if (Tirage(1) != premier) break;
  }
  ASSERT_LT(autre, 200);
  setenv("VLS_SEED", "5", 1);
  Bureau();
  OuvrirCompre();
  ASSERT_TRUE(JusquEcoute());
  ASSERT_EQ(Compre()->GetPropositions(), premier);
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    ar.WriteObject(ecran.get());
    ar.Close();
  }
  Fermer();
  setenv("VLS_SEED", std::to_string(autre).c_str(), 1);
  const std::vector<uint16_t> second = Tirage(1);
  archive::MemoryStream lu(flux.Data(), "undo");
  archive::Archive ar(lu, archive::Archive::load);
  std::unique_ptr<archive::Object> o(ar.ReadObject(VLS_RUNTIME_CLASS(CVueBase)));
  auto* d = dynamic_cast<CDialogueCompre*>(o.get());
  ASSERT_NE(d, nullptr);
  o.release();
  Ouvrir(nullptr, "E10", std::unique_ptr<CDialogue>(d), true);
  ASSERT_TRUE(JusquEcoute());
  EXPECT_EQ(ecran->GetQuestion(), 1);
  EXPECT_EQ(Compre()->GetPropositions(), premier);
  // A screen opened anew draws again.
  Fermer();
  OuvrirCompre();
  ASSERT_TRUE(JusquEcoute());
  EXPECT_EQ(Compre()->GetPropositions(), second);
}

TEST_F(CompreTest, InClickModeAClickedFalseAnswerCountsAsAFailedAttempt) {
  setenv("VLS_SEED", "5", 1);
  ThePreferences().SetBool("EXERCISES", "DialogMode", true);
  Bureau();
  OuvrirCompre();
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kEcoute; ++i) Attendre(50);
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kEcoute);
  // The window that shows the first locution of the proposal at a position (from 1).
  auto fenetre = [&](int position) -> CFenTexte* {
    int q = 0, r = 0;
    if (!index.GetPositionLocution(Compre()->GetPropositions()[size_t(position - 1)], &q, &r)) return nullptr;
    for (CFenTexte* f : ecran->GetFenetresLocution())
      if (f->GetTexteComplet().rfind(index.GetTexteLocutionReponse(q, r, 1), 0) == 0) return f;
    return nullptr;
  };
  auto cliquer = [&](CFenTexte* f) {
    const gfx::Rect r = f->GetRectInParent();
    bureau.head->Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    bureau.desk->ProcessPending();
  };
  const int faux = PositionDe(1, false), juste = Compre()->PositionJuste();
  ASSERT_NE(fenetre(faux), nullptr);
  ASSERT_NE(fenetre(juste), nullptr);
  cliquer(fenetre(faux));
  EXPECT_EQ(Compre()->GetMarquee(), Compre()->GetPropositions()[size_t(faux - 1)]);
  EXPECT_EQ(ecran->GetReponse(), 0);
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kEcoute; ++i) Attendre(50);
  cliquer(fenetre(juste));
  EXPECT_EQ(Compre()->GetMarquee(), 0);
  EXPECT_NE(ecran->GetReponse(), 0);
  const auto reponses = suivi.DeType(kReponse);
  ASSERT_GE(reponses.size(), 2u);
  EXPECT_EQ(reponses[0].valeurs, (std::vector<int>{faux, 1, 0}));
  EXPECT_EQ(reponses[1].valeurs, (std::vector<int>{juste, 1, compre::PourcentageClic(2)}));
}

// The loudspeaker beside each proposal's sentence plays that sentence, and its translation is its
// own, whichever question the proposal comes from.
TEST_F(CompreTest, EachProposalsLoudspeakerAndTranslationAreItsOwn) {
  setenv("VLS_SEED", "5", 1);
  CourseIndex traduction;
  Traduire(traduction);
  ASSERT_GT(traduction.GetNbQuestions(), 0);
  Bureau();
  OuvrirCompre();
  ASSERT_TRUE(JusquEcoute());
  // The sentences of the proposals in display order: (question, reply, locution).
  struct Phrase {
    int q, r, k;
  };
  std::vector<Phrase> phrases;
  for (uint16_t p : Compre()->GetPropositions()) {
    int q = 0, r = 0;
    ASSERT_TRUE(index.GetPositionLocution(p, &q, &r));
    for (int k = 1; k <= index.GetNbLocutionsReponse(q, r); ++k) phrases.push_back({q, r, k});
  }
  ASSERT_EQ(ecran->GetFenetresLocution().size(), phrases.size());
  ASSERT_NE(PositionDe(1, false), 0) << "a proposal of another question is shown";
  for (size_t j = 0; j < phrases.size(); ++j) {
    SCOPED_TRACE(j);
    std::string attendu = index.GetFichierLocution(phrases[j].q, phrases[j].r, phrases[j].k);
    ASSERT_TRUE(ChercherFichierSon(attendu));
    ecran->SendMessage(ui::WM_COMMAND, ui::WPARAM(CDialogue::kBoutonLocution + int(j)));
    ASSERT_NE(ecran->GetSonLocution(), nullptr);
    EXPECT_EQ(fs::path(ecran->GetSonLocution()->GetNomFichier()).filename(), fs::path(attendu).filename());
  }
  ecran->SetTraductionVisible(true);
  ASSERT_EQ(ecran->GetFenetresTraduction().size(), phrases.size());
  for (size_t j = 0; j < phrases.size(); ++j)
    EXPECT_EQ(ecran->GetFenetresTraduction()[j]->GetTexteComplet().find(
                  traduction.GetTexteLocutionReponse(phrases[j].q, phrases[j].r, phrases[j].k)),
              0u)
        << j;
}

// In click mode, and without a microphone, a proposal clicked while the question still plays is
// taken once the question is over.
class CompreClicTest : public CompreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CompreClicTest, AProposalClickedWhileTheQuestionPlaysIsTaken) {
  setenv("VLS_SEED", "5", 1);
  ThePreferences().SetBool("EXERCISES", "DialogMode", GetParam());
  Bureau();
  front->SetSondeMicro([] { return false; });
  OuvrirCompre();
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion);
  int q = 0, r = 0;
  const int juste = Compre()->PositionJuste();
  ASSERT_TRUE(index.GetPositionLocution(Compre()->GetPropositions()[size_t(juste - 1)], &q, &r));
  CFenTexte* f = nullptr;
  for (CFenTexte* w : ecran->GetFenetresLocution())
    if (w->GetTexteComplet().rfind(index.GetTexteLocutionReponse(q, r, 1), 0) == 0) f = w;
  ASSERT_NE(f, nullptr);
  const gfx::Rect rect = f->GetRectInParent();
  bureau.head->Click({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  bureau.desk->ProcessPending();
  EXPECT_EQ(ecran->GetReponse(), r);
  EXPECT_EQ(ecran->GetActivite(), CDialogue::kSonQuestion) << "the question plays on";
  for (int i = 0; i < 100 && ecran->GetActivite() != CDialogue::kSonLocution; ++i) Attendre(50);
  ASSERT_EQ(ecran->GetActivite(), CDialogue::kSonLocution);
  std::string attendu = index.GetFichierLocution(q, r, 1);
  ASSERT_TRUE(ChercherFichierSon(attendu));
  EXPECT_EQ(fs::path(ecran->GetSonLocution()->GetNomFichier()).filename(), fs::path(attendu).filename());
  const auto reponses = suivi.DeType(kReponse);
  ASSERT_EQ(reponses.size(), 1u);
  EXPECT_EQ(reponses[0].valeurs, (std::vector<int>{juste, 1, compre::PourcentageClic(2)}));
}

INSTANTIATE_TEST_SUITE_P(Modes, CompreClicTest, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "ClickMode" : "NoMicrophone"); });

TEST_F(CompreTest, WithoutItsAnswerListTheScreenLeaves) {
  fs::remove(cours / CDialogueCompre::kFichier);
  Bureau();
  OuvrirCompre();
  EXPECT_EQ(principale.Compte(CDialogue::kCmdCours), 1);
  EXPECT_TRUE(Compre()->GetPropositions().empty());
}

}  // namespace
