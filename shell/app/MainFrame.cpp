#include "shell/app/MainFrame.h"

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <filesystem>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"
#include "platform/process/Process.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Desktop.h"
#include "screens/buttons/Bouton256.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/MessageTest.h"
#include "screens/msgbox/Information.h"
#include "screens/tabs/UserException.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "screens/vue/BufferView.h"
#include "screens/vue/VueSprite.h"
#include "screens/app/ServiceAide.h"
#include "shell/app/KestumelApp.h"
#include "shell/soundtest/TestDlg.h"

namespace {

constexpr ui::UINT kIdVue = 0xE900;
constexpr ui::UINT kTimerActivation = 0x7FF1;
constexpr ui::UINT kIdBarre = 0xE820;
constexpr ui::UINT WM_COMMANDHELP = 0x0365;

// The screen class each command opens; a class the program does not have disables the command.
struct CommandeEcran {
  unsigned id;
  const char* classe;
};
constexpr CommandeEcran kEcrans[] = {
    {cmd::kChoixCours, "CVueXCours"},    {cmd::kGramDico, "CVueGramDico"},  {cmd::kExercices, "CExercice"},
    {cmd::kVideo, "CVueVideo"},          {cmd::kVideoExercice, "CVueVideoEx"}, {cmd::kStatistiques, "CDialogueStatistiques"},
    {cmd::kOptions, "CVueOptions"},      {cmd::kAide, "CVueHelp"},          {cmd::kCredits, "CVueCredit"},
    {cmd::kVisionneuseAide, "CVueAideTexte"},
};

const char* ClassePourCommande(unsigned id) {
  for (const auto& c : kEcrans)
    if (c.id == id) return c.classe;
  return nullptr;
}

CKestumelApp& App() { return *theApp(); }

}  // namespace

const CRuntimeClass* CMainFrame::ClasseEcran(const char* nom) {
  const CRuntimeClass* c = archive::Registry::Instance().Find(nom);
  if (!c || !c->factory || !c->IsDerivedFrom(VLS_RUNTIME_CLASS(CVueBase))) return nullptr;
  return c;
}

const CRuntimeClass* CMainFrame::GetClasseAccueil() const {
  return m_pClasseAccueil ? m_pClasseAccueil : ClasseEcran("CKestumelView");
}

std::string CMainFrame::DossierHistorique() {
  static const std::string dossier = base::StateDir() + "history-" + std::to_string(::getpid()) + "/";
  return dossier;
}

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  m_pVue.reset();
  ViderHistorique();
}

std::string CMainFrame::GetFichierUndo(size_t index) const {
  char nom[16];
  std::snprintf(nom, sizeof nom, "UNDO.%03u", unsigned(uint16_t(index)));
  return DossierHistorique() + nom;
}

void CMainFrame::ViderHistorique() {
  for (size_t i = 0; i < m_historique.size(); ++i) SupprimerFichier(GetFichierUndo(i));
  m_historique.clear();
  std::error_code ec;
  std::filesystem::remove_all(DossierHistorique(), ec);
}

void CMainFrame::SetInstance(process::SingleInstance* instance) {
  m_pInstance = instance;
  if (instance && IsCreated()) SetTimer(kTimerActivation, 250);
}

void CMainFrame::OnTimer(ui::UINT id) {
  if (id != kTimerActivation || !m_pInstance) return;
  // Another start of the program came to this one: the window comes forward.
  if (m_pInstance->PollActivation()) {
    // The program's real window first (restored when minimised), then this one in its tree.
    ui::Desktop* d = ui::Desktop::Current();
    if (d) d->ShowDisplay(true);
    ShowWindow(ui::SW_SHOW);
    // A dialog it runs (the learner's name, a message) stays in front of it.
    if (!d || d->ModalDepth() == 0) BringWindowToTop();
    Invalidate(false);
  }
}

bool CMainFrame::LoadFrame(unsigned idRessource) {
  (void)idRessource;
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return false;
  const gfx::Size taille = d->LogicalSize();
  if (!Create(nullptr, {0, 0, taille.cx, taille.cy}, 0, TheConfiguration().GetNomApplication(), true)) return false;
  // The back buffer: the logical screen at the display's depth.
  auto [largeur, hauteur] = TheConfiguration().GetTailleEcran();
  return m_tampon.Creer(largeur, hauteur, d->Depth() <= 8 ? 8 : 16);
}

int CMainFrame::OnCreate() {
  SetBackgroundColor(gfx::RGB(0, 0, 0));
  if (!m_barre.Create(this, CBarreDesTaches::kModele, CBarreDesTaches::kStyle, kIdBarre)) return -1;
  m_barre.ShowWindow(ui::SW_HIDE);
  return 0;
}

void CMainFrame::OnDestroy() {
  if (m_pVue && m_pVue->IsCreated()) m_pVue->DestroyWindow();
}

void CMainFrame::OnClose() {
  if (CVueBase* v = GetVueCourante()) {
    v->Arreter();
    v->Desactiver();
  }
  DestroyWindow();
  if (ui::Desktop* d = ui::Desktop::Current()) d->PostQuit(0);
}

bool CMainFrame::OnEraseBkgnd(gfx::Canvas& dc) {
  if (!m_pVue) return false;
  dc.FillSolidRect(GetClientRect(), gfx::RGB(0, 0, 0));
  return true;
}

bool CMainFrame::OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) {
  (void)w;
  (void)hitTest;
  (void)message;
  CurseurGlobal().SurSetCursor();
  return true;
}

CVueBase* CMainFrame::GetVueCourante() const {
  if (!m_pVue) return nullptr;
  if (CVueBase* parent = m_pVue->GetParentEcran()) return parent;
  return m_pVue.get();
}

// ---------------------------------------------------------------------------- history

void CMainFrame::EcrireUndo(CVueBase* ecran) {
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    ar.WriteObject(ecran);
    ar.Close();
  }
  base::MakeFolders(DossierHistorique());
  base::WriteFileAtomic(GetFichierUndo(m_historique.size() - 1), flux.Data());
}

CVueBase* CMainFrame::LireUndo() {
  const size_t dernier = m_historique.size() - 1;
  const std::string fichier = GetFichierUndo(dernier);
  std::unique_ptr<archive::Object> objet;
  try {
    archive::MemoryStream flux(base::ReadFile(fichier), fichier);
    archive::Archive ar(flux, archive::Archive::load);
    objet.reset(ar.ReadObject(VLS_RUNTIME_CLASS(CVueBase)));
  } catch (...) {
    // An entry that cannot be read back is gone for good: drop it with its file.
    SupprimerDernierUndo();
    throw;
  }
  SupprimerFichier(fichier);
  m_historique.pop_back();
  if (!objet) base::FileException::Throw(base::FileException::genericException, fichier);
  return static_cast<CVueBase*>(objet.release());
}

void CMainFrame::SupprimerDernierUndo() {
  if (m_historique.empty()) return;
  SupprimerFichier(GetFichierUndo(m_historique.size() - 1));
  m_historique.pop_back();
}

// ---------------------------------------------------------------------------- switching

void CMainFrame::ChangerVue(const CRuntimeClass* classe, bool garder) {
  // A screen being left may wait for the recogniser with the loop running: a change asked
  // meanwhile (a second click) would destroy it under its own leaving.
  if (m_bDepartEnCours) return;
  CDovraneCursor& curseurs = CurseurGlobal();
  curseurs.DebutAttente();
  CVueBase* ancienne = GetVueCourante();
  if (ancienne) {
    m_bDepartEnCours = true;
    try {
      ancienne->Arreter();
      ancienne->Desactiver();
    } catch (...) {
      m_bDepartEnCours = false;
      throw;
    }
    m_bDepartEnCours = false;
    if (garder && ancienne->IsKeptInHistory()) {
      m_historique.push_back(ancienne->GetRuntimeClass());
      try {
        EcrireUndo(ancienne);
      } catch (const std::exception&) {
        MessageErreur(4, msgbox::MB_OK);
        // Without its file the entry could never come back: drop it.
        SupprimerDernierUndo();
      }
    }
  }
  bool active = false;
  bool echec = false;
  // A screen that shows a box while it starts runs a message loop: a switch it or the learner
  // asks meanwhile waits until this one is over, not destroy the screen under its own start.
  const bool dejaEnCours = m_bArriveeEnCours;
  m_bArriveeEnCours = true;
  std::string illisible;  // the file the new screen could not read, when one is named
  try {
    active = ActiverVue(classe);
  } catch (const base::FileException& e) {
    echec = true;
    illisible = e.m_strFileName;
  } catch (...) {
    echec = true;
  }
  if (!active || echec) {
    const CRuntimeClass* accueil = GetClasseAccueil();
    if (echec && GetVueCourante() && GetVueCourante() != ancienne && GetVueCourante()->GetRuntimeClass() != accueil) {
      // The new screen took over but could not be laid out (its skin, or a page's, cannot be
      // read): it would show nothing or what was there before. The learner is told, and goes home.
      if (!illisible.empty()) MessageErreurFichier(base::NormalizeSeparators(illisible));
      RetourAccueil();
    } else if (classe && classe == accueil) {
      // The home screen itself failed: nothing is left to show.
      if (CVueBase* v = GetVueCourante()) {
        v->Arreter();
        v->Desactiver();
      }
      PostMessage(ui::WM_CLOSE);
    } else if (ancienne && GetVueCourante() == ancienne) {
      // The old screen is still the active one: bring it back to life.
      ancienne->Activer();
      PlacerVue();
      ancienne->Demarrer();
    } else if (!GetVueCourante()) {
      RetourAccueil();
    }
  }
  m_bArriveeEnCours = dejaEnCours;
  if (!dejaEnCours)
    if (const unsigned differee = std::exchange(m_nCommandeDifferee, 0u))
      PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(differee, 0), 0);
  if (m_barre.IsWindowVisible()) m_barre.Invalidate();
  curseurs.FinAttente();
  curseurs.SetType(0);
  curseurs.Afficher(0);
}

bool CMainFrame::ActiverVue(const CRuntimeClass* classe) {
  CVueBase* ancienne = GetVueCourante();
  std::unique_ptr<CContexte> place;
  if (ancienne && App().GetFichierCours()) {
    place.reset(ancienne->GetContexte());
    // Testers see where in the course the screen that is left was.
    MessageTest(DecrireContexte(place.get()));
  }
  const CRuntimeClass* derniere = m_historique.empty() ? nullptr : m_historique.back();
  std::unique_ptr<CVueBase> nouvelle;
  try {
    if (classe && classe == derniere && !place) classe = nullptr;
    if (classe) {
      if (classe == derniere) SupprimerDernierUndo();
      nouvelle.reset(CVueBase::CreerDepuisClasse(classe));
    } else {
      if (m_historique.empty()) throw CUserException("screen");
      nouvelle.reset(LireUndo());
    }
    if (!nouvelle || !nouvelle->Create(this, {0, 0, 1, 1}, kIdVue)) throw CUserException("screen");
    if (classe) nouvelle->SetContexte(place.get());
    if (m_pTitre) nouvelle->AjouterControle(m_pTitre);
    if (!nouvelle->Activer()) throw CUserException("screen");
  } catch (const std::exception&) {
    MessageErreur(4, msgbox::MB_OK);
    return false;
  }
  // The new screen takes over; the old one's window and object go.
  std::unique_ptr<CVueBase> vieille = std::move(m_pVue);
  m_pVue = std::move(nouvelle);
  SetActiveView(m_pVue.get());
  m_pVue->ShowWindow(ui::SW_SHOW);
  if (vieille) {
    vieille->ShowWindow(ui::SW_HIDE);
    vieille->DestroyWindow();
    vieille.reset();
  }
  PlacerVue();
  m_pVue->Demarrer();
  return true;
}

void CMainFrame::PlacerVue() {
  CVueBase* vue = GetVueCourante();
  if (!vue) return;
  const gfx::Img& img = m_tampon.GetImage();
  const gfx::Rect client = GetClientRect();
  const int gauche = (client.Width() - img.GetWidth()) / 2;
  const int haut = (client.Height() - img.GetHeight()) / 2;
  gfx::Rect zone{gauche, haut, gauche + img.GetWidth(), haut + img.GetHeight()};
  if (vue->HasBarreDesTaches()) {
    try {
      zone = m_barre.Placer(&m_tampon, zone.left, zone.top, zone.right, zone.bottom, 0, 0);
      if (!m_barre.IsWindowVisible()) m_barre.ShowWindow(ui::SW_SHOW);
      m_barre.BringWindowToTop();
    } catch (const base::FileException& e) {
      // Without the bar such a screen has no way out: the learner is told, and goes home.
      m_barre.ShowWindow(ui::SW_HIDE);
      MessageErreurFichier(e);
      if (vue->GetRuntimeClass() != GetClasseAccueil()) PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(cmd::kAccueil, 0), 0);
    }
  } else if (m_barre.IsWindowVisible()) {
    m_barre.ShowWindow(ui::SW_HIDE);
  }
  vue->Placer(&m_tampon, zone.left, zone.top, zone.right, zone.bottom, 0, 0);
  // The bar's buttons follow the same rule as the commands they send.
  for (size_t i = 0; i < m_barre.GetNombreBoutons(); ++i) {
    CBouton256* b = m_barre.GetBouton(i);
    if (!b || !b->IsCreated()) continue;
    const bool actif = IsCommandEnabled(b->GetDlgCtrlID());
    if (actif != b->IsWindowEnabled()) {
      b->EnableWindow(actif);
      b->Invalidate();
    }
  }
  if (vue->IsTraductionVisible()) m_barre.AllumerDernierBouton();
  else m_barre.EteindreDernierBouton();
  if (m_barre.IsWindowVisible()) m_barre.Invalidate();
}

void CMainFrame::DemarrerPremiereVue() {
  if (!m_pVue) {
    const CRuntimeClass* accueil = GetClasseAccueil();
    if (!accueil) return;
    m_pVue.reset(CVueBase::CreerDepuisClasse(accueil));
    if (!m_pVue || !m_pVue->Create(this, {0, 0, 1, 1}, kIdVue)) {
      m_pVue.reset();
      return;
    }
    SetActiveView(m_pVue.get());
    if (m_pTitre) m_pVue->AjouterControle(m_pTitre);
  }
  CVueBase* vue = GetVueCourante();
  vue->Activer();
  vue->ShowWindow(ui::SW_SHOW);
  AfficherTitre();
  PlacerVue();
  vue->Demarrer();
}

void CMainFrame::AfficherTitre() {
  CResumeCours* cours = App().GetCoursCourant();
  m_titreVue.SetBanniere(cours ? cours->GetLangue() : std::string());
  m_titreVue.Dessiner({0, 0, 2, 2});
  if (m_pVue) m_pVue->Invalidate(false);
}

// ---------------------------------------------------------------------------- commands

void CMainFrame::RetourAccueil() {
  for (size_t i = 0; i < m_historique.size(); ++i) SupprimerFichier(GetFichierUndo(i));
  m_historique.clear();
  AfficherTitre();
  ChangerVue(GetClasseAccueil(), false);
}

bool CMainFrame::SansRetour() const {
  // Every path starts at home: a screen with nothing behind it lost its entry (one that could not
  // be written or read back), and back leads home from it rather than nowhere, since some screens
  // (the options) have no other way out.
  return m_historique.empty() && !(m_pVue && m_pVue->GetRuntimeClass() == GetClasseAccueil());
}

void CMainFrame::OnPrecedent() {
  if (SansRetour()) {
    RetourAccueil();
    return;
  }
  if (m_historique.empty()) return;
  const bool qcm = ThePreferences().GetInt("EXERCISES", "DialogQCMEnable", 0) == 1;
  if (DialogueARefaire(m_historique.back()->name, qcm)) {
    SupprimerDernierUndo();
    Dialogue();
    return;
  }
  ChangerVue(nullptr, false);
}

bool CMainFrame::DialogueARefaire(const std::string& derniere, bool qcm) {
  return (derniere == "CDialogue" && qcm) || (derniere == "CDialogueCompre" && !qcm);
}

const char* CMainFrame::ClasseDialogue(bool surDialogue, bool demandeOral, bool qcm, bool qcmReconnu) {
  const bool oral = surDialogue || demandeOral || !qcm || !qcmReconnu;
  if (!oral) return "CDialogueCompre";
  return surDialogue ? "CDiaporama" : "CDialogue";
}

void CMainFrame::Dialogue() {
  CVueBase* courante = GetVueCourante();
  std::unique_ptr<CContexte> place(courante ? courante->GetContexte() : nullptr);
  const CRuntimeClass* dialogue = ClasseEcran("CDialogue");
  const bool surDialogue = courante && dialogue && courante->IsKindOf(dialogue);
  auto* synthese = dynamic_cast<CContexteSynthese*>(place.get());
  const bool qcm = ThePreferences().GetInt("EXERCISES", "DialogQCMEnable", 0) == 1;
  const char* nom = ClasseDialogue(surDialogue, synthese && synthese->GetFlags() != 0, qcm, App().m_bQcmReconnu != 0);
  if (const CRuntimeClass* classe = ClasseEcran(nom)) ChangerVue(classe, true);
}

void CMainFrame::Traduction() {
  CVueBase* v = GetVueCourante();
  if (!v || !v->IsCommandEnabled(cmd::kTraduction)) return;
  v->SetTraductionVisible(!v->IsTraductionVisible());
  if (v->IsTraductionVisible()) m_barre.AllumerDernierBouton();
  else m_barre.EteindreDernierBouton();
  m_barre.Invalidate();
}

void CMainFrame::AideEcran() {
  unsigned topic = 1;
  if (auto* s = dynamic_cast<CVueSprite*>(m_pVue.get())) topic = unsigned(s->GetIdAideEcran());
  App().WinHelp(topic, HELP_CONTEXT);
}

std::string CMainFrame::AdresseSite(std::string base, const std::string& defaut, const std::string& code, int niveau) {
  std::string adresse = defaut;
  if (!base.empty()) {
    if (base.back() != '/') base += '/';
    adresse = base + code + std::to_string(niveau < 3 ? 1 : 2) + "/";
  }
  std::transform(adresse.begin(), adresse.end(), adresse.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return adresse;
}

void CMainFrame::OnWebSite() {
  CourseIndex* cours = App().GetFichierCours();
  if (!cours) return;
  int niveau = 0;
  const std::string ini = cours->GetDossierCours() + "cours.ini";
  if (base::FileExists(ini)) niveau = base::IniFile::Load(ini).GetInt("general", "level", 0);
  if (niveau == 0) niveau = cours->GetNiveau();
  const std::string adresse = AdresseSite(ThePreferences().GetString("MAIN", "Web", ""),
                                          ThePreferences().GetString("MAIN", "WebDefault", "https://example.org/vls/"),
                                          GetCodeLangue(cours->GetLangue()), niveau);
  // Only web addresses are opened, by the desktop's opener, the address as one argument.
  const bool web = adresse.rfind("http://", 0) == 0 || adresse.rfind("https://", 0) == 0;
  process::Child enfant;
  if (adresse.empty() || !web || !enfant.Start("/usr/bin/xdg-open", {adresse})) {
    MessageInfo(12264, msgbox::MB_OK, 1);
    return;
  }
  enfant.Wait(0);
}

bool CMainFrame::ChangeDEcran(unsigned id) {
  return id == cmd::kPrecedent || id == cmd::kPrecedent2 || id == cmd::kAccueil || id == cmd::kDialogue ||
         id == cmd::kChoixPronon || id == cmd::kPrononciation || (id >= 3798 && id <= 3808) ||
         ClassePourCommande(id) != nullptr;
}

bool CMainFrame::ExecuterCommande(unsigned id) {
  if (m_bArriveeEnCours && ChangeDEcran(id)) {
    if (!m_nCommandeDifferee) m_nCommandeDifferee = id;
    return true;
  }
  CKestumelApp& app = App();
  if (id == cmd::kChoixPronon && !(GetVueCourante() && std::string(GetVueCourante()->GetRuntimeClass()->name) == "CEntraineDlg"))
    id = cmd::kPrononciation;
  if (id >= 3798 && id <= 3808 && id != 3807) {
    // The exercises of a dialogue question come in the type chosen last: the tab's becomes it,
    // its current exercise unchanged.
    if (CListeExercice* l = ::GetListeExercice()) {
      const int type = int(id) - 3797;
      const auto& types = l->GetResultats(0);
      if (size_t(type) <= types.size()) {
        CContexteExercice place;
        l->SetCourant(type, types[size_t(type - 1)].courant, place);
      }
    }
    id = cmd::kExercices;
  } else if (id == 3807) {
    id = cmd::kPrononciation;
  }
  switch (id) {
    case cmd::kPrecedent:
    case cmd::kPrecedent2: OnPrecedent(); return true;
    case cmd::kAccueil: RetourAccueil(); return true;
    case cmd::kDialogue: Dialogue(); return true;
    case cmd::kTraduction: Traduction(); return true;
    case cmd::kAideEcran: AideEcran(); return true;
    case cmd::kSiteWeb: OnWebSite(); return true;
    case cmd::kQuitter: PostMessage(ui::WM_CLOSE); return true;
    case cmd::kTutoriel: app.LancerTuteur(); return true;
    case cmd::kAide:
      // In the recognition test mode the developer's sound tests take the help command.
      if (ThePreferences().IsModeTestReco()) {
        CTestDlg dlg;
        dlg.DoModal(this);
        return true;
      }
      break;
    case cmd::kPageHaut:
    case cmd::kPageBas:
    case cmd::kPause:
      if (m_pVue) m_pVue->PostMessage(ui::WM_COMMAND, id);
      return true;
    case cmd::kAideContexte: return true;
    case cmd::kAideCommande:
      // The framework's help command: the help of what was clicked last, through WM_COMMANDHELP;
      // a screen with nothing to say gets the framework's default help, the contents.
      if (!SendMessage(WM_COMMANDHELP, 0, 0)) App().WinHelp(0, HELP_CONTENTS);
      return true;
    case cmd::kChoixPronon:
      // From the trainer: the chooser, whatever the trainer's place.
      if (const CRuntimeClass* chooser = ClasseEcran("CVueChoixPronon")) ChangerVue(chooser, true);
      return true;
    case cmd::kPrononciation: {
      std::unique_ptr<CContexte> place(GetVueCourante() ? GetVueCourante()->GetContexte() : nullptr);
      const CRuntimeClass* trainer = ClasseEcran("CEntraineDlg");
      const CRuntimeClass* chooser = ClasseEcran("CVueChoixPronon");
      const CRuntimeClass* classe = app.EstEntrainable(place.get()) && trainer ? trainer : chooser;
      if (classe) ChangerVue(classe, true);
      return true;
    }
    default: break;
  }
  if (const char* nom = ClassePourCommande(id)) {
    if (const CRuntimeClass* c = ClasseEcran(nom)) ChangerVue(c, true);
    return true;
  }
  return false;
}

void CMainFrame::MettreAJour(unsigned id, ui::CmdUI* ui) {
  CVueBase* v = GetVueCourante();
  if (!v) return;
  ui->handled = true;
  if (id == cmd::kPrecedent && m_historique.empty() && !SansRetour()) {
    ui->Enable(false);
    return;
  }
  bool ok = v->IsCommandEnabled(id);
  if (id == cmd::kVideo) ok = ok && App().IsVideoDisponible();
  ui->Enable(ok);
  if (id == cmd::kTraduction) {
    if (v->IsTraductionVisible()) m_barre.AllumerDernierBouton();
    else m_barre.EteindreDernierBouton();
  }
}

bool CMainFrame::OnFrameCmdMsg(ui::UINT id, ui::CmdUI* ui) {
  if (ui) {
    MettreAJour(id, ui);
    return ui->handled;
  }
  return ExecuterCommande(id);
}

bool CMainFrame::Accelerateur(const ui::MSG& msg) {
  if (msg.message != ui::WM_KEYDOWN) return false;
  const unsigned mods = ui::Desktop::Current() ? ui::Desktop::Current()->KeyModifiers() : 0;
  const bool ctrl = (mods & ui::MK_CONTROL) != 0;
  const bool shift = (mods & ui::MK_SHIFT) != 0;
  unsigned id = 0;
  switch (msg.wParam) {
    case 'D': id = ctrl ? cmd::kDialogue : 0; break;
    case 'E': id = ctrl ? cmd::kPrononciation : 0; break;
    case ui::VK_F1: id = shift ? cmd::kAideContexte : cmd::kAideCommande; break;
    case ui::VK_PRIOR: id = cmd::kPageHaut; break;
    case ui::VK_NEXT: id = cmd::kPageBas; break;
    case ui::VK_PAUSE: id = cmd::kPause; break;
    default: break;
  }
  if (!id || !IsCommandEnabled(id)) return false;
  ExecuterCommande(id);
  return true;
}

bool CMainFrame::PreTranslateMessage(ui::MSG* msg) {
  if (Accelerateur(*msg)) return true;
  // A key that reaches the main window itself (nothing has the focus) is the current screen's as
  // well: its Escape and Return work whatever was clicked last. Keys of a dialog or of a window
  // inside the screen have had their own way already.
  if (msg->message == ui::WM_KEYDOWN && Window::FromHandle(msg->hwnd) == this && m_pVue && m_pVue->IsCreated() &&
      m_pVue->PreTranslateMessage(msg))
    return true;
  return ui::FrameWindow::PreTranslateMessage(msg);
}

ui::LRESULT CMainFrame::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  switch (msg) {
    case ui::WM_ACTIVATEAPP:
      if (CVueBase* v = GetVueCourante()) {
        if (w) v->Demarrer();
        else v->Arreter();
      }
      return 0;
    case ui::WM_DISPLAYCHANGE:
      if (!App().m_bVideoPleinEcran) PostMessage(ui::WM_CLOSE);
      return 0;
    case WM_COMMANDHELP: {
      uint32_t aide = uint32_t(l);
      unsigned commande = unsigned(w);
      if (aide == 0)
        if (auto* s = dynamic_cast<CVueSprite*>(m_pVue.get())) aide = s->GetIdAideCourant(commande);
      if (aide == 0) return 0;
      App().WinHelp(aide, commande ? commande : HELP_CONTEXT);
      return 1;
    }
    case ui::WM_PALETTECHANGED:
      if (CVueBase* v = GetVueCourante()) {
        if (Window::FromHandle(ui::Hwnd(w)) != v) v->SendMessage(msg, w, l);
      }
      if (m_barre.IsWindowVisible()) m_barre.Invalidate();
      return 0;
    case ui::WM_QUERYNEWPALETTE:
      if (CVueBase* v = GetVueCourante()) {
        v->SendMessage(msg, w, l);
        PostMessage(ui::WM_PALETTECHANGED, ui::WPARAM(v->GetSafeHwnd()));
      }
      return 0;
    default: break;
  }
  return ui::FrameWindow::WindowProc(msg, w, l);
}
