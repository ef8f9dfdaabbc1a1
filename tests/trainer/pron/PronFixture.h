#pragma once
// The pronunciation screens on the headless desktop: a small course written by the course
// writer, its locution sounds and a glossary (written by mkglossary, its recording at 24000 Hz)
// made at test time, the recognition front on the scripted engine, the screens' own skins of the
// program folder, the learner's folder in a temporary folder, sound on the virtual device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "content/data/Glossaire.h"
#include "content/video/XMFilm.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/asr/AsrEngine.h"
#include "platform/asr/ScriptedEngine.h"
#include "platform/audio/VirtualDevice.h"
#include "platform/ui/Frame.h"
#include "screens/app/AppBase.h"
#include "coursedata/base/BaseConfig.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "trainer/pron/EntraineDlg.h"
#include "trainer/pron/Services.h"
#include "trainer/pron/VueChoixPronon.h"
#include "speech/reco/RecoAl.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "tests/support/FenetreCommandes.h"
#include "tests/support/BureauTest.h"
#include "tools/mkcourse/CourseDescription.h"
#include "tools/mkcourse/CourseWriter.h"
#include "tracking/events/Enregistreur.h"

namespace prontest {

namespace fs = std::filesystem;

inline const char* kCours = R"(version 10
language ANG
level 1
number 3
short-title Pron
long-title Pronunciation
dates 1700000000 1700000100
style 2
extension WAV
scan-flags 7
reserved-flags 0xF400
word-timing yes

question Hello. What would you like?
  answer 2
    locution A coffee, please.
      timing 0/200 16384/250 45000/250
    locution With milk.
  answer 2
    locution Water.
question Anything else?
  answer 3
    locution No, thank you.
)";

// A vowel: harmonics of a gliding pitch under a smooth envelope, silence around it.
inline std::vector<int16_t> Voyelle(int rate, double duree, double f0, double f1) {
  const size_t n0 = size_t(rate * 0.15), n1 = size_t(rate * duree);
  std::vector<int16_t> s(n0 * 2 + n1, 0);
  double phase = 0;
  for (size_t i = 0; i < n1; ++i) {
    const double t = double(i) / double(n1);
    double v = 0;
    for (int h = 1; h <= 4; ++h) v += std::sin(h * phase) / h;
    s[n0 + i] = int16_t(std::lround(9000 * std::sin(M_PI * t) * v));
    phase += 2 * M_PI * (f0 + (f1 - f0) * t) / rate;
  }
  return s;
}

inline std::string Bin(const std::string& nom) {
  const char* d = std::getenv("VLS_BIN_DIR");
  return std::string(d ? d : ".") + "/" + nom;
}

using Principale = FenetreCommandes;

class AppTest : public AppBase {};

class Enregistreur : public IEnregistreurSuivi {
 public:
  struct Recu {
    int type;
    int element;
    int score;
  };
  std::vector<Recu> recus;
  void EnregistrerEvenement(Evt::Base& e) override {
    Recu r{e.TypeCode(), -1, -1};
    if (auto* p = dynamic_cast<Evt::Prononc*>(&e)) {
      r.element = p->element.Get();
      r.score = p->score.Get();
    }
    recus.push_back(r);
  }
  std::vector<int> Types() const {
    std::vector<int> t;
    for (const Recu& r : recus) t.push_back(r.type);
    return t;
  }
};

class Entraineur : public CEntraineDlg {
 public:
  std::string jeu = "E10";

 protected:
  std::string GetFichierSkin() override { return Bin(jeu + "Pron.ECE"); }
};

class Choix : public CVueChoixPronon {
 public:
  std::string jeu = "E10";

 protected:
  std::string GetFichierSkin() override { return Bin(jeu + "CHOP.ECE"); }
};

// The scripted engine that also writes the take's recording, as the real engine does: each
// listening writes the next queued voice (none: no file, as when the disk is full), or the next
// queued 16 kHz recording instead of a vowel.
class Moteur : public asr::ScriptedEngine {
 public:
  std::vector<double> voix;
  std::vector<std::vector<int16_t>> enregistrements;
  int ListenPronunciation(const std::string& fichier) override {
    if (!voix.empty()) {
      const double f0 = voix.front();
      voix.erase(voix.begin());
      if (f0 > 0 && !enregistrements.empty()) {
        wave::WriteWavePcm16(fichier, 16000, enregistrements.front());
        enregistrements.erase(enregistrements.begin());
      } else if (f0 > 0) {
        wave::WriteWavePcm16(fichier, 16000, Voyelle(16000, 0.6, f0, f0 + 50));
      }
    }
    return asr::ScriptedEngine::ListenPronunciation(fichier);
  }
  // The marked word of the next results as the engine's record counts it (from 1, 0 for none);
  // none queued: the scripted engine's own count.
  std::vector<int32_t> comptes;
  int GetResult(int16_t* reply, int16_t* score, asr::AsrResultList* list) override {
    const int r = asr::ScriptedEngine::GetResult(reply, score, list);
    if (list && !comptes.empty()) {
      list->count = comptes.front();
      comptes.erase(comptes.begin());
    }
    return r;
  }
};

// The screens' configuration: the display set's size and depth, the program folder for the skins.
class Config : public BaseConfig {
 public:
  Config(int largeur, int hauteur, int profondeur) : BaseConfig(DisplayMetrics{largeur, hauteur, profondeur}) {
    m_strDossierDonnees = Bin("");
  }
};

class PronTest : public ::testing::Test {
 protected:
  void SetUp() override {
    racine = fs::temp_directory_path() / ("vls-pron-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(racine);
    dossier = racine / "ANG10003";
    eleve = racine / "eleve";
    fs::create_directories(dossier / "LOCU");
    fs::create_directories(eleve);
    setenv("VLS_USER_REGISTRY", (racine / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
    SetPoliceFactory(FacesAAvanceFixe());
    TheTablePolices()[14].SetHauteur(40);
    TheTablePolices()[0].SetHauteur(14);
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m.texte);
      return 1;
    });
    SetEnregistreurSuivi(&suivi);
    ThePreferences().SetInt("MAIN", "VoiceSpeed", 7);
    ThePreferences().SetInt("MAIN", "AcceptLevel", 4);
    ThePreferences().SetInt("PRO", "AcceptLevelMini", 0);

    const base::Bytes b = mkcourse::Encode(mkcourse::LireDescription(kCours, "pron"));
    std::ofstream(dossier / "cours.zq", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    std::ofstream(dossier / "ASR32.RES") << "x";
    const char* const locutions[] = {"00111", "00112", "00121", "00211"};
    double f = 140;
    for (const char* l : locutions) {
      wave::WriteWavePcm16((dossier / "LOCU" / (std::string(l) + ".WAV")).string(), 22050, Voyelle(22050, 0.6, f, f + 60));
      f += 20;
    }
    EcrireGlossaire();
    // One pronunciation exercise: two word items, the first with a part (question 1, answer 1,
    // locution 2: "With milk.").
    fs::create_directories(dossier / "EXERCICE");
    std::ofstream(dossier / "EXERCICE" / "Type10.enf") << "{001}\n[Type10]\nRULE=%8 c_o_ffee\nWORD1=c_o_ffee\n"
                                                       << "WORD2=m_i_lk\n[c_o_ffee]\nPART1=001A12\n";
    cours.SetChemin((dossier / "cours.zq").string());
    ASSERT_GT(cours.Charger(), 0u);

    bureau.Ouvrir({1024, 768}, 16);
    config = std::make_unique<Config>(1024, 768, 16);
    SetConfigEcran(config.get());
    InitialiserSon();
    CSoundPlayer::Global().SetDevice(&device);
    SetFabriquePeripheriqueVideo([] { return std::make_unique<audio::VirtualDevice>(); });
    app = std::make_unique<AppTest>();
    ASSERT_TRUE(principale.Create(&bureau.desk->Root(), {0, 0, 1024, 768}, 0, "main", false));
    app->m_pMainWnd = &principale;
    front = std::make_unique<CRecoAl>();
    front->SetFabriqueMoteur([this](int, const std::string&) -> std::unique_ptr<asr::AsrControl> {
      auto m = std::make_unique<Moteur>();
      moteur = m.get();
      return m;
    });
    ASSERT_TRUE(front->Creer());
    ASSERT_TRUE(front->Initialiser(cours));
    InstallerServicesPronon({[this] { return &cours; }, [this] { return front.get(); }, {},
                             [this] { return eleve.string(); }});
  }

  void TearDown() override {
    pE.reset();
    pC.reset();
    if (principale.IsCreated()) principale.DestroyWindow();
    front.reset();
    InstallerServicesPronon({});
    GetGlossaire().Vider();
    CSoundPlayer::Global().SetDevice(nullptr);
    SetFabriquePeripheriqueVideo({});
    app.reset();
    bureau.Fermer();
    SetConfigEcran(nullptr);
    config.reset();
    SetEnregistreurSuivi(nullptr);
    SetRepondeurMessages({});
    SetPoliceFactory({});
    registry::Registry::ResetDefault();
    unsetenv("VLS_USER_REGISTRY");
    std::error_code ec;
    fs::remove_all(racine, ec);
  }

  // Three words in one recording at 24000 Hz: "coffee" at 1.0 to 2.0 s, "milk" at 3.0 to 3.5 s
  // and "water" at 4.0 to 4.8 s, each with its sentence.
  void EcrireGlossaire() {
    const int rate = 24000;
    std::vector<int16_t> tout(size_t(rate * 5), 0);
    auto poser = [&](double debut, double duree, double f0) {
      const std::vector<int16_t> v = Voyelle(rate, duree - 0.3, f0, f0 + 40);
      std::copy(v.begin(), v.end(), tout.begin() + std::ptrdiff_t(debut * rate));
    };
    poser(1.0, 1.0, 150);
    poser(3.0, 0.5, 200);
    poser(4.0, 0.8, 120);
    fs::create_directories(dossier / "Glossary");
    wave::WriteWavePcm16((dossier / "Glossary" / "Tout.wav").string(), uint32_t(rate), tout);
    const fs::path tsv = racine / "glossaire.tsv";
    std::ofstream(tsv) << "coffee\tcoffee\t(noun)\tcafe\tA coffee, please.\t24000\t48000\t\t0\t0\n"
                       << "milk\tmilk\t(noun)\tlait\tWith milk.\t72000\t84000\n"
                       << "water\twater\t(noun)\teau\tWater.\t96000\t115200\n";
    const std::string cmd = Bin("mkglossary") + " " + tsv.string() + " " + dossier.string() + " --name ANG >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(GetGlossaire().Charger(dossier.string() + "/", "ANG", "ANG", 0));
  }

  // The trainer on a place, placed, activated and started, as the main window does.
  Entraineur& Ouvrir(CContexte* place, const std::string& jeu = "E10") {
    pE = std::make_unique<Entraineur>();
    pE->jeu = jeu;
    pE->SetContexte(place);
    EXPECT_TRUE(pE->Create(&bureau.desk->Root(), {0, 0, 1024, 768}));
    dib.Creer(1024, 768, 16);
    pE->Placer(&dib, 0, 0, 1024, 768, 0, 0);
    pE->Activer();
    pE->Demarrer();
    bureau.desk->ProcessPending();
    return *pE;
  }
  Choix& OuvrirChoix(CContexte* place) {
    pC = std::make_unique<Choix>();
    pC->SetContexte(place);
    EXPECT_TRUE(pC->Create(&bureau.desk->Root(), {0, 0, 1024, 768}));
    dib.Creer(1024, 768, 16);
    pC->Activer();
    pC->Placer(&dib, 0, 0, 1024, 768, 0, 0);
    pC->Demarrer();
    bureau.desk->ProcessPending();
    return *pC;
  }
  static CContexte Locution(int q, int l) {
    CContexte c;
    c.SetType(CContexte::typeLocution);
    c.SetQuestion(q);
    c.SetLocution(l);
    return c;
  }
  // Lets time pass in steps of 50 ms until `fin` holds or `limite` ms have gone.
  template <class F>
  bool Jusqua(F fin, int limite = 8000) {
    for (int t = 0; t < limite; t += 50) {
      if (fin()) return true;
      bureau.Attendre(50);
    }
    return fin();
  }
  // Queues a take for the next listening (`f0` 0: the engine writes no recording).
  void Prise(int score, double f0 = 150, uint32_t code = asr::kAsrResultReady) {
    asr::ScriptedTake t;
    t.code = code;
    t.score = int16_t(score);
    t.reply = 1;
    moteur->Queue(t);
    moteur->voix.push_back(f0);
  }
  // Lets the cycle run until `n` takes were kept.
  bool JusquaPrises(size_t n) {
    return Jusqua([&] { return pE->GetSeries().size() >= n; });
  }
  // The trainer on locution 1 of question 1 with one take kept, paused.
  // The place outlives the call: the trainer may keep it.
  CContexte placePrise = Locution(1, 1);
  Entraineur& OuvrirAvecUnePrise() {
    Entraineur& e = Ouvrir(&placePrise);
    Prise(6, 150);
    EXPECT_TRUE(JusquaPrises(1));
    e.OnPause();
    return e;
  }
  // A phonetic film of the course (the film engine's test film: red, green, blue, a second each).
  void PoserFilm(const std::string& nom) {
    fs::create_directories(dossier / "Phonetic");
    const char* b = std::getenv("VLS_BUILD_DIR");
    fs::copy_file(fs::path(b ? b : ".") / "tests/platform/video/films/colours.avi", dossier / "Phonetic" / nom,
                  fs::copy_options::overwrite_existing);
  }
  static CContexte ItemExercice(int numero, int item) {
    CContexte c;
    c.SetExercice(10, numero);
    c.SetElement(item);
    return c;
  }
  std::vector<std::string> FichiersEleve() const {
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(eleve)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
  }

  fs::path racine, dossier, eleve;
  CourseIndex cours;
  BureauTest bureau;
  audio::VirtualDevice device;
  std::unique_ptr<AppTest> app;
  Principale principale;
  std::unique_ptr<CRecoAl> front;
  Moteur* moteur = nullptr;
  CDibDC dib;
  std::unique_ptr<Config> config;
  std::unique_ptr<Entraineur> pE;
  std::unique_ptr<Choix> pC;
  Enregistreur suivi;
  std::vector<std::string> messages;
};

}  // namespace prontest
