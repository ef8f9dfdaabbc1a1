#pragma once
// The exercise screen on the headless desktop (1024 x 768, 16 bits) with the program's own "Exo"
// skin of the build, inside a frame that stands for the main window, over an exercise list read
// from a course folder. Pages are of the test type CTypeEssai, plugged into the screen as a real
// type page is: one exercise block per exercise with the answer it expects ("ANSWER"), and the
// test sets the learner's answer. Sounds play on a virtual device; tracking events and message
// boxes are written down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/exos/Exos.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "exercises/page/RecoExercice.h"
#include "exercises/screen/Exercice.h"
#include "platform/archive/Archive.h"
#include "platform/audio/VirtualDevice.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Frame.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BoutonDeSprite.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "tests/support/BureauTest.h"
#include "tests/support/Dossiers.h"
#include "tests/support/TempDir.h"
#include "tracking/events/Enregistreur.h"

// The learner's answer and the page's settings, as the test gives them.
struct ReglageEssai {
  int type = 2;
  int niveau = 0;
  bool reco = false;
  uint32_t extra = 0;
  std::string cle = "ANSWER";  // the key of the expected answer
};
inline ReglageEssai g_essai;

class CTypeEssai : public CTypeBase {
  VLS_DECLARE_DYNCREATE(CTypeEssai)
 public:
  int GetType() const override { return g_essai.type; }
  bool LoadExercise() override {
    std::unique_ptr<CENFReader> r = OuvrirExercice();
    if (!r) return false;
    m_attendu = r->LireValeur(g_essai.cle, true);
    if (m_attendu.empty()) return false;
    m_nNiveau = g_essai.niveau;
    m_bReco = g_essai.reco;
    return true;
  }
  uint32_t ExtraTimeMs() const override { return g_essai.extra; }
  gfx::Rect Placer(CDibDC* dc, int g, int h, int d, int b, int ox, int oy) override {
    const gfx::Rect r = CTypeBase::Placer(dc, g, h, d, b, ox, oy);
    UpdateControls();
    return r;
  }
  bool Activer() override {
    Evt::DebutExo2 debut;
    RemplirDebut(debut);
    EnregistrerEvenementSuivi(debut);
    return CTypeBase::Activer();
  }
  // The learner's first move, then the answer as it stands.
  void Repondre(const std::string& r) {
    if (GetState() == esMontre) SetState(esCommence);
    reponse = r;
  }
  void CheckAnswer() override {
    Evt::Exo2 exo;
    EnregistrerEvenementSuivi(exo);
    if (reponse != m_attendu) return;
    m_fScoreBrut = 1;
    SetState(esReussi);
    Fin();
  }
  void ShowSolution() override {
    const bool juste = reponse == m_attendu;
    m_fScoreBrut = juste ? 1.0f : 0.0f;
    SetState(juste ? esReussi : esSolution);
    Fin();
  }
  void Fin() {
    Evt::FinExo2 fin;
    RemplirFin(fin);
    EnregistrerEvenementSuivi(fin);
  }
  void Serialize(archive::Archive& ar) override {
    CTypeBase::Serialize(ar);
    if (ar.IsStoring())
      ar << m_attendu << reponse;
    else
      ar >> m_attendu >> reponse;
  }
  // Fields the score and timing rules read, set directly by the tables.
  void Regler(float brut, int niveau, uint32_t limite, uint32_t ecoule) {
    m_fScoreBrut = brut;
    m_nNiveau = niveau;
    m_nLimite = limite;
    m_nEcoule = ecoule;
  }
  void SetNumero(int n) { m_nNumero = n; }
  void SetEtatDirect(uint8_t e) { m_nEtat = e; }
  // As a type does when a setting it depends on changed since the page was saved.
  void SetReload(int r) { m_nReload = r; }

  std::string reponse;
  std::string m_attendu;
};

// The same page for type 7, so that two tabs have pages.
class CTypeEssai7 : public CTypeEssai {
  VLS_DECLARE_DYNCREATE(CTypeEssai7)
 public:
  int GetType() const override { return 7; }
};

namespace ecrantest {

// Screen names become the build's skins of one display set.
class ConfigJeu : public BaseConfig {
 public:
  std::string GetFichierEcran(const std::string& nomBase) override {
    return testsupport::DossierBin() + "/" + jeu + nomBase + ".ECE";
  }
  std::string jeu = "E10";
};

class Cadre : public ui::FrameWindow {
 public:
  std::vector<int> commandes;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_COMMAND) commandes.push_back(ui::LOWORD(w));
    return ui::FrameWindow::WindowProc(msg, w, l);
  }
};

struct Journal : IEnregistreurSuivi {
  struct Ligne {
    std::string classe;
    CTypeBase* page = nullptr;
    int numero = -1, essais = -1, pourcent = -1, etat = -1;
  };
  std::vector<Ligne> lignes;
  void EnregistrerEvenement(Evt::Base& e) override {
    Ligne l;
    l.classe = e.NomClasse();
    if (auto* d = dynamic_cast<Evt::DebutExo*>(&e)) {
      l.page = d->m_pPage;
      l.numero = d->numero.Get();
    }
    if (auto* f = dynamic_cast<Evt::FinExo*>(&e)) {
      l.essais = f->essais.Get();
      l.pourcent = f->pourcent.Get();
      l.etat = f->etat.Get();
    }
    lignes.push_back(l);
  }
};

// A recognition front that writes down what it is asked.
struct RecoFaux : IRecoExercice {
  std::vector<std::string> appels;
  bool IsExerciceReconnu() override { return true; }
  void AttacherPave(CBufferView*, const gfx::Rect&, int mode, CTypeBase*) override {
    appels.push_back("attacher " + std::to_string(mode));
  }
  void DetacherPave() override { appels.push_back("detacher"); }
  void AfficherPave(const gfx::Rect&) override {}
  void SetEtatPave(int e) override { appels.push_back("pave " + std::to_string(e)); }
  bool ChargerExercice(const std::string& cle, const std::string&) override {
    appels.push_back("charger " + cle);
    return true;
  }
  void DechargerExercice() override { appels.push_back("decharger"); }
  bool EcouterExercice(int item) override {
    appels.push_back("ecouter " + std::to_string(item));
    return true;
  }
  bool EcouterExerciceListe(const std::vector<uint16_t>&, int) override {
    appels.push_back("liste");
    return true;
  }
  void ArreterExercice() override { appels.push_back("arreter"); }
  void Attendre(ui::Window*) override { appels.push_back("attendre"); }
  std::string GetTexteReconnu(int) override { return texte; }
  void AfficherRejet() override { appels.push_back("rejet"); }
  bool ChercherMicro() override { return micro; }
  void AfficherSansMicro() override { appels.push_back("sans micro"); }
  void GarderMessage() override { appels.push_back("garder"); }
  std::string texte;  // the recognised text the next answer reads
  bool micro = true;  // whether a microphone is found
};

class EcranFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    bureau.Ouvrir({largeur, hauteur}, bpp);
    TheTablePolices().InitialiserInterface(14, 17);
    TheTablePolices().InitialiserCours(14);
    setenv("VLS_USER_REGISTRY", (dir / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
    for (const char* cle : {"Good", "Bad", "Hangman"}) ThePreferences().SetBool("MAIN", cle, true);
    ThePreferences().SetBool("MAIN", "TimingEnable", false);
    ThePreferences().SetInt("MAIN", "Timing", 0);
    SetConfigEcran(&config);
    app = std::make_unique<AppBase>();
    ASSERT_TRUE(cadre.Create(&bureau.desk->Root(), {0, 0, largeur, hauteur}, 0, "main"));
    app->m_pMainWnd = &cadre;
    dib.Creer(largeur, hauteur, bpp);
    CSoundPlayer::Global().SetDevice(&device);
    const std::string sons = dir.Dir("prog");
    for (const char* n : {"GOOD1.WAV", "BAD1.WAV"}) {
      std::vector<int16_t> s(2205);
      for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(5000 * std::sin(double(i) * 0.3));
      wave::WriteWavePcm16(sons + n, 22050, s);
    }
    exos.ChargerSons(sons);
    SetExos(&exos);
    SetListeExercice(&liste);
    SetEnregistreurSuivi(&journal);
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m);
      return 1;
    });
    g_essai = {};
    for (int t = 1; t <= 11; ++t) CExercice::SetClassePage(t, nullptr);
    CExercice::SetClassePage(2, VLS_RUNTIME_CLASS(CTypeEssai));
  }
  void TearDown() override {
    ecran.reset();
    cadre.DestroyWindow();
    app.reset();
    for (int t = 1; t <= 11; ++t) CExercice::SetClassePage(t, nullptr);
    SetRepondeurMessages({});
    SetEnregistreurSuivi(nullptr);
    SetRecoExercice(nullptr);
    SetListeExercice(nullptr);
    SetExos(nullptr);
    SetResultatsReinitialises(false);
    CSoundPlayer::Global().Arreter();
    CSoundPlayer::Global().SetDevice(nullptr);
    SetConfigEcran(nullptr);
    CurseurGlobal().FinAttente();
    registry::Registry::ResetDefault();
    unsetenv("VLS_USER_REGISTRY");
    bureau.Fermer();
  }

  // The exercises of a type, whose answers are given ("a1", "a2", ...; an empty answer makes a
  // block without its answer), added to the course's index.
  void Exercices(int type, const std::vector<std::string>& reponses) {
    const std::string ex = dir.Dir("course/EXERCICE");
    std::string enf;
    for (size_t i = 0; i < reponses.size(); ++i) {
      char s[32];
      std::snprintf(s, sizeof s, "{%03d}\n", int(i + 1));
      enf += s;
      enf += "[Type" + std::to_string(type) + "]\nRECO=0\n";
      if (!reponses[i].empty()) enf += "ANSWER=" + reponses[i] + "\n";
    }
    testsupport::Write(ex + "Type" + std::to_string(type) + ".enf", enf);
    index += "[Type" + std::to_string(type) + "]\nNb=" + std::to_string(reponses.size()) + "\n";
  }
  void Charger(const std::string& plus = {}) {
    const std::string ex = dir.Dir("course/EXERCICE");
    testsupport::Write(ex + "EXERCICE.INI", index + plus);
    ASSERT_TRUE(liste.Charger(ex + "EXERCICE.INI"));
  }
  // A course of type-2 exercises only.
  void Cours(const std::vector<std::string>& reponses) {
    index.clear();
    Exercices(2, reponses);
    Charger();
  }
  // What the main window does when it opens the screen.
  void Ouvrir(CContexte* place = nullptr) {
    ecran = std::make_unique<CExercice>();
    ASSERT_TRUE(ecran->Create(&cadre, {0, 0, largeur, hauteur}));
    cadre.SetActiveView(ecran.get());
    ecran->SetContexte(place);
    ecran->Activer();
    ecran->Placer(&dib, 0, 0, largeur, hauteur, 0, 0);
    ecran->Demarrer();
    bureau.desk->ProcessPending();
  }
  // A course of type-2 exercises opened on its first page.
  CTypeEssai* Premiere(const std::vector<std::string>& reponses) {
    Cours(reponses);
    Ouvrir();
    return Page();
  }
  void Quitter() {
    ecran->Arreter();
    ecran->Desactiver();
  }
  CTypeEssai* Page() const { return ecran ? dynamic_cast<CTypeEssai*>(ecran->GetPageExercice()) : nullptr; }
  // The file the global player plays, without its folder; "" when none.
  static std::string Joue() {
    CSound* s = CSoundPlayer::Global().GetSonCourant();
    if (!s) return {};
    const std::string f = s->GetNomFichier();
    return f.substr(f.find_last_of('/') + 1);
  }
  void Commande(int id) {
    cadre.SendMessage(ui::WM_COMMAND, ui::WPARAM(id), 0);
    bureau.desk->ProcessPending();
  }
  // The progress text without its blanks.
  static std::string Progres(CTypeBase* p) {
    CFenTexte* f = p->GetFenTexte(CTypeBase::kTexteProgres);
    std::string s = f ? f->GetTexteComplet() : "(none)";
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  }
  ResultatExercice& Resultat(int set, int numero) { return *liste.GetResult(set, 2, numero); }

  static base::Bytes Ecrire(CVueBase& e) {
    archive::MemoryStream flux;
    {
      archive::Archive ar(flux, archive::Archive::store);
      ar.WriteObject(&e);
      ar.Close();
    }
    return flux.Data();
  }
  static std::unique_ptr<CExercice> Lire(const base::Bytes& octets) {
    archive::MemoryStream flux(octets, "UNDO.000");
    archive::Archive ar(flux, archive::Archive::load);
    return std::unique_ptr<CExercice>(dynamic_cast<CExercice*>(ar.ReadObject(&CVueBase::classInfo)));
  }

  // The display set: E10 unless a fixture says otherwise before SetUp.
  int largeur = 1024, hauteur = 768, bpp = 16;
  testsupport::TempDir dir;
  BureauTest bureau;
  ConfigJeu config;
  std::unique_ptr<AppBase> app;
  Cadre cadre;
  CDibDC dib;
  audio::VirtualDevice device;
  CExos exos;
  CListeExercice liste;
  Journal journal;
  std::vector<MessageMontre> messages;
  std::string index;
  std::unique_ptr<CExercice> ecran;
};

}  // namespace ecrantest
