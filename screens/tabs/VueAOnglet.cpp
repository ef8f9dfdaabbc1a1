#include "screens/tabs/VueAOnglet.h"

#include <algorithm>
#include <memory>

#include "coursedata/base/BaseConfig.h"
#include "platform/base/FileException.h"
#include "platform/ui/Frame.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/vue/BoutonDeSprite.h"

VLS_IMPLEMENT_SERIAL(CVueAOnglet, CVueSprite, 1)

namespace {

// The busy cursor for the length of a scope, ended however the scope is left.
class Attente {
 public:
  Attente() { CurseurGlobal().DebutAttente(); }
  ~Attente() { CurseurGlobal().FinAttente(); }
  Attente(const Attente&) = delete;
  Attente& operator=(const Attente&) = delete;
};

// A freeze of a back-buffered screen released however the scope is left.
class Gel {
 public:
  explicit Gel(CBufferView* vue, bool dejaGele = false) : m_pVue(vue) {
    if (m_pVue && !dejaGele) m_pVue->Geler();
  }
  ~Gel() { Liberer(); }
  void Liberer() {
    if (m_pVue) m_pVue->Degeler();
    m_pVue = nullptr;
  }
  // Kept frozen: someone else releases it.
  void Garder() { m_pVue = nullptr; }
  Gel(const Gel&) = delete;
  Gel& operator=(const Gel&) = delete;

 private:
  CBufferView* m_pVue;
};

std::string FichierEcran(const char* nom) {
  if (BaseConfig* c = ConfigEcran()) return c->GetFichierEcran(nom);
  BaseConfig defaut;
  return defaut.GetFichierEcran(nom);
}

[[noreturn]] void Refuser(archive::Archive& ar) {
  archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
}

}  // namespace

CVueAOnglet::CVueAOnglet() = default;

CVueAOnglet::CVueAOnglet(const char* nom, int premierOnglet, int dernierOnglet)
    : CVueSprite(nom), m_nPremierOnglet(premierOnglet), m_nDernierOnglet(dernierOnglet) {
  // A range given backwards makes a screen without tabs rather than a negative table size.
  const int n = std::max(0, dernierOnglet - premierOnglet + 1);
  m_aClassesPages.assign(size_t(n), nullptr);
  m_aPages.assign(size_t(n), nullptr);
}

CVueAOnglet::~CVueAOnglet() {
  LibererPages();
  delete m_pContexte;
}

void CVueAOnglet::LibererPages() {
  for (CVueBase*& page : m_aPages) {
    if (!page) continue;
    if (page->IsCreated()) page->DestroyWindow();
    delete page;
    page = nullptr;
  }
  m_nOngletCourant = -1;
}

void CVueAOnglet::SetClassePage(int n, const CRuntimeClass* classe) {
  if (NumeroValide(n)) m_aClassesPages[size_t(n - 1)] = classe;
}

const CRuntimeClass* CVueAOnglet::GetClassePage(int n) const {
  return NumeroValide(n) ? m_aClassesPages[size_t(n - 1)] : nullptr;
}

CVueBase* CVueAOnglet::GetPage(int n) const { return NumeroValide(n) ? m_aPages[size_t(n - 1)] : nullptr; }

CVueBase* CVueAOnglet::GetPageCourante() const { return GetPage(m_nOngletCourant + 1); }

CBoutonDeSprite* CVueAOnglet::BoutonOnglet(int n) const {
  return NumeroValide(n) ? GetBouton(m_nPremierOnglet + n - 1) : nullptr;
}

// ---- tab looks

void CVueAOnglet::LookSelectionne(int n) {
  CBoutonDeSprite* b = BoutonOnglet(n);
  if (!b) return;
  const int jeu = b->GetJeuImages();
  if (jeu % 2 == 0) return;  // already the selected set
  const int profondeur = b->GetSprite() ? b->GetSprite()->GetProfondeur() : CSprite::kProfondeurDefaut;
  // A set that cannot be read leaves the button as it was.
  if (!b->SetEtat(b->GetEtat(), jeu + 1)) return;
  if (CSprite* s = b->GetSprite()) s->SetProfondeur(profondeur - 2);
}

void CVueAOnglet::LookNormal(int n) {
  CBoutonDeSprite* b = BoutonOnglet(n);
  if (!b) return;
  const int jeu = b->GetJeuImages();
  // Only a selected button goes back: set 1 has no set before it.
  if (jeu < 2 || jeu % 2 != 0) return;
  const int profondeur = b->GetSprite() ? b->GetSprite()->GetProfondeur() : CSprite::kProfondeurDefaut;
  if (!b->SetEtat(b->GetEtat(), jeu - 1)) return;
  if (CSprite* s = b->GetSprite()) s->SetProfondeur(profondeur + 2);
}

// ---- pages

bool CVueAOnglet::CreerFenetrePage(CVueBase* page, bool visible) {
  if (!page->Create(this, m_rectPage, 0)) return false;
  if (!visible) page->ShowWindow(ui::SW_HIDE);
  return true;
}

int CVueAOnglet::CreerPage(int n) {
  if (n == 0) n = 1;
  if (!NumeroValide(n)) return 0;
  // A page already made is kept: making it again would lose the first one.
  if (m_aPages[size_t(n - 1)]) return n;
  CVueBase* page = CVueBase::CreerDepuisClasse(m_aClassesPages[size_t(n - 1)]);
  if (!page) return 0;
  if (!CreerFenetrePage(page, true)) {
    delete page;
    throw CUserException("the page of tab " + std::to_string(n) + " cannot be created");
  }
  m_aPages[size_t(n - 1)] = page;
  page->SetContexte(m_pContexte);
  return n;
}

void CVueAOnglet::DetruirePage(int n) {
  CVueBase* page = GetPage(n);
  if (!page) return;
  page->Arreter();
  page->Desactiver();
  if (page->IsCreated()) page->DestroyWindow();
  if (ui::Application* app = ui::Application::Get())
    if (auto* cadre = dynamic_cast<ui::FrameWindow*>(app->m_pMainWnd)) cadre->SetActiveView(this);
  m_aPages[size_t(n - 1)] = nullptr;
  delete page;
  if (m_nOngletCourant == n - 1) m_nOngletCourant = -1;
}

CBufferView* CVueAOnglet::PlacerPageCourante() {
  CVueBase* page = GetPageCourante();
  if (!page) return nullptr;
  auto* tampon = dynamic_cast<CBufferView*>(page);
  Gel gel(tampon);
  const gfx::Rect& r = m_rectPage;
  // The page draws into this screen's buffer at its own place.
  page->Placer(m_pDC, r.left, r.top, r.right, r.bottom, r.left + m_origine.x, r.top + m_origine.y);
  // From here the caller releases the page's freeze, after its own.
  gel.Garder();
  page->ShowWindow(ui::SW_SHOW);
  Invalider(m_rectOnglets);
  LookSelectionne(m_nOngletCourant + 1);
  return tampon;
}

bool CVueAOnglet::AfficherOnglet(int n) {
  CVueBase* page = nullptr;
  {
    Attente attente;
    // 0 is no tab here: CreerPage would take it as tab 1 and make a page nobody shows.
    if (!NumeroValide(n)) return false;
    page = GetPage(n);
    if (!page) {
      if (CreerPage(n) != n) return false;
      page = GetPage(n);
      page->Activer();
    }
    if (CVueBase* ancienne = GetPageCourante()) {
      const int ancien = m_nOngletCourant + 1;
      ancienne->Arreter();
      ancienne->ShowWindow(ui::SW_HIDE);
      LookNormal(ancien);
    }
    // Shown, tab strip marked and button selected as part of the placing.
    m_nOngletCourant = n - 1;
    Gel gelPage(PlacerPageCourante(), true);
  }
  return page->Demarrer();
}

void CVueAOnglet::OnOnglet(unsigned id) {
  const long onglet = long(id) - m_nPremierOnglet;
  if (onglet < 0 || onglet >= GetNombreOnglets()) return;
  if (onglet != m_nOngletCourant) AfficherOnglet(int(onglet) + 1);
}

bool CVueAOnglet::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  const long onglet = long(id) - m_nPremierOnglet;
  if (!cmdUi && onglet >= 0 && onglet < GetNombreOnglets()) {
    OnOnglet(id);
    return true;
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

// ---- the screen chain

int CVueAOnglet::OnCreate() {
  if (CVueSprite::OnCreate() == -1) return -1;
  // Pages read back from the view history get their windows now, hidden.
  for (CVueBase* page : m_aPages)
    if (page && !page->IsCreated() && !CreerFenetrePage(page, false)) return -1;
  return 0;
}

void CVueAOnglet::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(m_aPages.size());
    for (CVueBase* page : m_aPages) ar.WriteObject(page);
    ar << m_nOngletCourant;
    return;
  }
  // Everything is read before the screen changes, so a damaged history leaves it as it was.
  const uint64_t n = ar.ReadCount(2);
  if (n != m_aPages.size()) Refuser(ar);
  std::vector<std::unique_ptr<CVueBase>> lues;
  for (uint64_t i = 0; i < n; ++i) {
    bool nouveau = false;
    archive::Object* ob = ar.ReadObject(&CVueBase::classInfo, &nouveau);
    if (ob && !nouveau) Refuser(ar);  // a page owned twice
    lues.emplace_back(static_cast<CVueBase*>(ob));
    // Subclasses reach their pages as the class of the table.
    const CRuntimeClass* attendue = m_aClassesPages[size_t(i)];
    if (ob && (!attendue || !ob->IsKindOf(attendue))) Refuser(ar);
  }
  int32_t courant = -1;
  ar >> courant;
  if (courant < -1 || courant >= int32_t(n) || (courant >= 0 && !lues[size_t(courant)])) Refuser(ar);
  LibererPages();
  for (size_t i = 0; i < lues.size(); ++i) m_aPages[i] = lues[i].release();
  m_nOngletCourant = courant;
  if (IsCreated())
    for (CVueBase* page : m_aPages)
      if (page && !page->IsCreated() && !CreerFenetrePage(page, false))
        throw CUserException("a page of the tabbed screen cannot be created");
}

gfx::Rect CVueAOnglet::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Gel gel(this);
  CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  Charger(FichierEcran(m_pszNom));
  Gel gelPage(PlacerPageCourante(), true);
  gel.Liberer();
  gelPage.Liberer();
  return m_rectPlace;
}

void CVueAOnglet::PostCharger(CStorage& stockage) {
  CVueSprite::PostCharger(stockage);
  try {
    m_rectPage = stockage.LireRectBrut("UTILE");
    m_rectOnglets = stockage.LireRectElement(kRectOnglets);
  } catch (const base::FileException& e) {
    // The element alone does not say which skin lacks it.
    throw base::FileException(e.m_cause, e.m_lOsError, GetFichier() + ": " + e.m_strFileName);
  }
}

bool CVueAOnglet::Activer() {
  CVueSprite::Activer();
  for (CVueBase* page : m_aPages)
    if (page) page->Activer();
  return true;
}

bool CVueAOnglet::Desactiver() {
  CVueSprite::Desactiver();
  for (CVueBase* page : m_aPages)
    if (page) page->Desactiver();
  return true;
}

std::string CVueAOnglet::GetTitre() {
  CVueBase* page = GetPageCourante();
  return page ? page->GetTitre() : std::string();
}

bool CVueAOnglet::IsTraduisible() {
  CVueBase* page = GetPageCourante();
  return page ? page->IsTraduisible() : false;
}

bool CVueAOnglet::Demarrer() {
  CVueBase* page = GetPageCourante();
  return page ? page->Demarrer() : false;
}

bool CVueAOnglet::Arreter() {
  if (CVueBase* page = GetPageCourante()) page->Arreter();
  return true;
}

CContexte* CVueAOnglet::GetContexte() {
  CVueBase* page = GetPageCourante();
  return page ? page->GetContexte() : nullptr;
}

void CVueAOnglet::SetContexte(CContexte* contexte) {
  if (contexte) {
    // Cloned before the old copy goes: the place given may be the one kept here.
    CContexte* copie = contexte->Clone();
    delete m_pContexte;
    m_pContexte = copie;
  }
  CVueBase* ancienne = GetPageCourante();
  if (CreerPage(0) != 1) return;
  if (ancienne && ancienne != GetPage(1)) ancienne->ShowWindow(ui::SW_HIDE);
  m_nOngletCourant = 0;
}

void CVueAOnglet::SetTraductionVisible(bool visible) {
  CVueSprite::SetTraductionVisible(visible);
  if (CVueBase* page = GetPageCourante()) page->SetTraductionVisible(visible);
}
