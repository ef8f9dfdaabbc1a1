#include "exercises/screen/Exercice.h"

#include <array>

#include "content/data/Glossaire.h"
#include "coursedata/enf/ENFReader.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "exercises/page/RecoExercice.h"
#include "platform/base/FileException.h"
#include "platform/ui/Frame.h"
#include "screens/vue/BoutonDeSprite.h"

VLS_IMPLEMENT_SERIAL(CExercice, CVueAOnglet, 1)

namespace {

std::array<const CRuntimeClass*, CListeExercice::kNbTypes>& TableClasses() {
  static std::array<const CRuntimeClass*, CListeExercice::kNbTypes> table{};
  return table;
}

bool TypeValide(int type) { return type >= 1 && type <= CListeExercice::kNbTypes; }

}  // namespace

void CExercice::SetClassePage(int type, const CRuntimeClass* classe) {
  // Only exercise pages can be tab pages of this screen.
  if (classe && !classe->IsDerivedFrom(VLS_RUNTIME_CLASS(CTypeBase))) return;
  if (TypeValide(type)) TableClasses()[size_t(type - 1)] = classe;
}

const CRuntimeClass* CExercice::GetClassePageType(int type) {
  return TypeValide(type) ? TableClasses()[size_t(type - 1)] : nullptr;
}

CExercice::CExercice() : CVueAOnglet("Exo", kPremierOnglet, kDernierOnglet) {
  for (int t = 1; t <= CListeExercice::kNbTypes; ++t) CVueAOnglet::SetClassePage(t, GetClassePageType(t));
}

CExercice::~CExercice() {
  // The clock's worker is joined before the pages go.
  if (CTypeBase* p = GetPageExercice()) p->StopClock();
}

// ---- pages

void CExercice::OterPage(int n) {
  if (n < 1 || n > GetNombreOnglets()) return;
  CVueBase*& page = m_aPages[size_t(n - 1)];
  if (!page) return;
  if (page->IsCreated()) page->DestroyWindow();
  delete page;
  page = nullptr;
  if (m_nOngletCourant == n - 1) m_nOngletCourant = -1;
}

int CExercice::CreerPageType(int c) {
  try {
    return CVueAOnglet::CreerPage(c);
  } catch (const CUserException&) {
    // The page made for an exercise that cannot be read goes again at once.
    OterPage(c);
    throw;
  }
}

int CExercice::ChoisirType(int a, CContexteExercice& place) {
  CListeExercice* liste = GetListeExercice();
  if (!liste) return 0;
  int c = liste->ChoisirExercice(a, place);
  if (a != 0 && c != a) return 0;
  if (a == 0 && !APage(c)) {
    // The list chose a type whose page has not come yet: the first type with a page and parts.
    c = 0;
    for (int t = 1; t <= CListeExercice::kNbTypes && c == 0; ++t) {
      if (!APage(t) || liste->CompterResultats(0, t, nullptr, false, 1) == 0) continue;
      if (liste->ChoisirExercice(t, place) == t) c = t;
    }
  }
  return c != 0 && APage(c) ? c : 0;
}

namespace {

// The exercise the list made current for a type (1-based); 0 for none.
int NumeroCourant(const CListeExercice& liste, int type) {
  const auto& set = liste.GetResultats(0);
  if (type < 1 || size_t(type) > set.size()) return 0;
  const ResultatsType& rt = set[size_t(type - 1)];
  return rt.courant >= 0 && size_t(rt.courant) < rt.exercices.size() ? rt.courant + 1 : 0;
}

bool FichierLisible(const std::string& fichier) {
  try {
    CENFReader lecteur(fichier);
    return true;
  } catch (const base::FileException&) {
    return false;
  }
}

}  // namespace

int CExercice::CreerPage(int a) {
  int q = 0;
  if (m_pContexte && (m_pContexte->IsQuestion() || m_pContexte->IsMessage() || m_pContexte->IsLocution() ||
                      m_pContexte->IsQuestionGenerale()))
    q = m_pContexte->GetQuestion();
  CListeExercice* liste = GetListeExercice();
  // An exercise that cannot be read has been told by its page (its message names the file): the
  // list passes over it and chooses again, until a page is made or nothing readable is left. Each
  // failure rules out one more exercise (or a whole file), so this ends.
  for (;;) {
    auto* place = new CContexteExercice(q);
    delete m_pContexte;
    m_pContexte = place;
    const int c = ChoisirType(a, *place);
    if (c == 0) return 0;
    const int numero = liste ? NumeroCourant(*liste, c) : 0;
    if (!liste || c == 11 || numero == 0) return CreerPageType(c);
    if (liste->EstIllisible(c, numero)) return 0;
    try {
      return CreerPageType(c);
    } catch (const CUserException&) {
      liste->MarquerIllisible(c, FichierLisible(place->GetTexteExercice()) ? numero : 0);
    }
  }
}

void CExercice::SetContexte(CContexte* contexte) {
  if (contexte) {
    CContexte* copie = contexte->Clone();
    delete m_pContexte;
    m_pContexte = copie;
  }
  CVueBase* ancienne = GetPageCourante();
  int c = 0;
  try {
    c = CreerPage(0);
  } catch (const CUserException&) {
    c = 0;
  }
  if (c == 0) {
    // Nothing to show: the main window takes the learner back.
    PosterCommande(kCmdRetour);
    return;
  }
  if (ancienne && ancienne != GetPage(c)) ancienne->ShowWindow(ui::SW_HIDE);
  m_nOngletCourant = c - 1;
}

bool CExercice::AfficherOnglet(int n) {
  if (n < 1 || n > GetNombreOnglets() || !APage(n)) return false;
  CTypeBase* ancienne = GetPageExercice();
  if (ancienne) ancienne->StopClock();
  bool ok = false;
  try {
    ok = CVueAOnglet::AfficherOnglet(n);
  } catch (const CUserException&) {
    ok = false;
  }
  CTypeBase* page = GetPageExercice();
  if (page && (ok || page == ancienne)) page->StartClock();
  return ok;
}

int CExercice::OnCreate() {
  if (CVueSprite::OnCreate() == -1) return -1;
  CListeExercice* liste = GetListeExercice();
  for (int n = 1; n <= GetNombreOnglets(); ++n) {
    CVueBase* page = GetPage(n);
    if (!page || page->IsCreated()) continue;
    auto* exo = dynamic_cast<CTypeBase*>(page);
    const int reload = exo ? exo->GetReload() : 0;
    if (reload == 0) {
      if (!page->Create(this, m_rectPage, 0)) return -1;
      page->ShowWindow(ui::SW_HIDE);
      continue;
    }
    // The page goes; a fresh one takes its tab, for the same exercise or a new choice.
    const int numero = exo->GetNumber();
    const int courant = m_nOngletCourant;
    OterPage(n);
    CContexte* garde = m_pContexte;
    auto* place = new CContexteExercice;
    m_pContexte = place;
    try {
      if (reload != 1)
        CreerPage(n);  // a new choice, passing over exercises that cannot be read
      else if (liste && liste->SetCourant(n, std::max(numero - 1, 0), *place) == n)
        CVueAOnglet::CreerPage(n);
    } catch (const CUserException&) {
      OterPage(n);
    }
    delete m_pContexte;
    m_pContexte = garde;
    if (CVueBase* nouvelle = GetPage(n)) {
      nouvelle->ShowWindow(ui::SW_HIDE);
      if (courant == n - 1) m_nOngletCourant = courant;
    }
  }
  return 0;
}

void CExercice::Serialize(archive::Archive& ar) {
  try {
    CVueAOnglet::Serialize(ar);
  } catch (...) {
    SetResultatsReinitialises(false);
    throw;
  }
  SetResultatsReinitialises(false);
}

// ---- layout and tabs

void CExercice::AppliquerOnglets() {
  const CListeExercice* liste = GetListeExercice();
  for (int t = 1; t <= GetNombreOnglets(); ++t) {
    CBoutonDeSprite* b = GetBouton(kPremierOnglet + t - 1);
    if (!b) continue;
    bool actif = APage(t);
    if (actif && t <= 10) actif = liste && liste->CompterResultats(0, t, nullptr, false, 1) != 0;
    if (actif && t == 11) actif = GetGlossaire().GetNbMots() > 0;
    // A type whose page has not come shows no tab at all.
    b->SetVisible(APage(t));
    b->SetActif(actif);
  }
}

gfx::Rect CExercice::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  CVueAOnglet::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  AppliquerOnglets();
  EnableAutre(m_bAutreVoulu);
  if (!m_bPaveAttache)
    if (CBoutonDeSprite* b = GetBouton(kCmdMicro)) {
      b->SetVisible(false);
      b->SetActif(false);
    }
  return m_rectPlace;
}

void CExercice::PostCharger(CStorage& stockage) {
  try {
    m_rectPave = stockage.LireRectBrut("PAVERECO");
  } catch (const base::FileException&) {
    m_rectPave = {};
  }
  CVueAOnglet::PostCharger(stockage);
}

// ---- the screen chain

bool CExercice::Activer() {
  if (m_chrono.GetVue() != this) {
    // The clock's window went with the last deactivation; it comes back with the screen.
    if (AjouterControle(&m_chrono) >= 0 && m_chrono.GetVue() != this) m_chrono.SetVue(this);
  }
  return CVueAOnglet::Activer();
}

bool CExercice::Desactiver() {
  if (CTypeBase* p = GetPageExercice()) p->StopClock();
  return CVueAOnglet::Desactiver();
}

bool CExercice::Demarrer() {
  if (!CVueAOnglet::Demarrer()) return false;
  if (CTypeBase* p = GetPageExercice()) {
    p->StopClock();
    p->StartClock();
  }
  return true;
}

bool CExercice::IsCommandEnabled(unsigned commande) {
  if (CVueBase* p = GetPageCourante()) return p->IsCommandEnabled(commande);
  return CVueAOnglet::IsCommandEnabled(commande);
}

void CExercice::DessinerZone(const gfx::Rect* r) {
  CVueAOnglet::DessinerZone(r);
  if (!m_bPaveAttache) return;
  if (IRecoExercice* reco = GetRecoExercice()) reco->AfficherPave(r ? *r : GetClientRect());
}

void CExercice::OnControle(CInterfaceControle* element, int code) {
  (void)code;
  if (element != static_cast<CInterfaceControle*>(&m_chrono)) return;
  CTypeBase* p = GetPageExercice();
  if (!p) return;
  // Time is up: the exercise ends with its solution.
  p->OnTimeOut();
  p->StopClock();
  p->SendMessage(ui::WM_COMMAND, ui::WPARAM(CTypeBase::kCmdSolution), 0);
}

bool CExercice::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  if (id == ui::UINT(kCmdAutre) || id == ui::UINT(kCmdPageSuivante)) {
    if (cmdUi)
      cmdUi->Enable(m_bAutreVoulu && !m_bOccupe);
    else
      AutreExercice();
    return true;
  }
  if (id == ui::UINT(kCmdMicro)) {
    if (!cmdUi) OnMicro();
    return true;
  }
  const long onglet = long(id) - kPremierOnglet;
  if (onglet >= 0 && onglet < GetNombreOnglets()) return CVueAOnglet::OnCmdMsg(id, cmdUi);
  if (CVueBase* p = GetPageCourante())
    if (p->IsCreated() && p->OnCmdMsg(id, cmdUi)) return true;
  return CVueAOnglet::OnCmdMsg(id, cmdUi);
}

// ---- other exercise, microphone, panel

void CExercice::EnableAutre(bool actif) {
  m_bAutreVoulu = actif;
  CBoutonDeSprite* b = GetBouton(kCmdAutre);
  if (!b) return;
  if (!actif)
    b->SetActif(false);
  else if (!m_bOccupe)
    b->SetActif(true);
}

void CExercice::AutreExercice() {
  if (m_bOccupe) return;
  CTypeBase* p = GetPageExercice();
  // A begun exercise is finished first.
  if (p && p->GetState() == esCommence) return;
  const int n = GetOngletCourant() + 1;
  if (n < 1) return;
  m_bOccupe = true;
  if (CBoutonDeSprite* b = GetBouton(kCmdAutre)) b->SetActif(false);
  if (p) p->StopClock();
  DetruirePage(n);
  AfficherOnglet(n);
  m_bOccupe = false;
  EnableAutre(m_bAutreVoulu);
  // Nothing of this type could be read any more: the main window takes the learner back.
  if (!GetPageExercice()) PosterCommande(kCmdRetour);
}

void CExercice::OnMicro() {
  if (CBoutonDeSprite* b = GetBouton(kCmdMicro)) {
    m_bMicro = !m_bMicro;
    b->SetEtat(b->GetEtat(), m_bMicro ? 1 : 2);
  } else {
    return;
  }
  if (CTypeBase* p = GetPageExercice()) p->VoiceTake(m_bMicro);
}

void CExercice::AttacherPave(bool attacher, CTypeBase* page) {
  IRecoExercice* reco = GetRecoExercice();
  CBoutonDeSprite* b = GetBouton(kCmdMicro);
  if (attacher) {
    if (reco) reco->AttacherPave(this, m_rectPave, 1, page);
    if (b) {
      b->SetVisible(true);
      b->SetActif(true);
      b->SetEtat(b->GetEtat(), 1);
    }
    m_bMicro = true;
  } else {
    if (reco && m_bPaveAttache) reco->DetacherPave();
    if (b) {
      b->SetVisible(false);
      b->SetActif(false);
    }
  }
  m_bPaveAttache = attacher;
  if (!m_rectPave.IsEmpty()) Invalider(m_rectPave);
}

void CExercice::ActiverMicro(bool actif) {
  if (CBoutonDeSprite* b = GetBouton(kCmdMicro)) b->SetActif(actif);
}

void CExercice::SetMicro(bool actif) {
  m_bMicro = actif;
  if (CBoutonDeSprite* b = GetBouton(kCmdMicro)) b->SetEtat(b->GetEtat(), actif ? 1 : 2);
}
