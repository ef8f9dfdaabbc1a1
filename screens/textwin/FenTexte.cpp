#include "screens/textwin/FenTexte.h"

#include <algorithm>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/ui/Desktop.h"
#include "screens/textwin/EnregFenTexte.h"

namespace {
constexpr std::pair<int, int> kAucun{-1, -1};
}

CFenTexte::CFenTexte() { m_texte.SetPolice(TheTablePolices()[0]); }

CFenTexte::~CFenTexte() {
  if (m_pGroupe) {
    if (m_pGroupe->GetSelection() == this) m_pGroupe->SetSelection(nullptr);
    m_pGroupe->Retirer(this);
  }
  m_texte.Vider();
  if (IsCreated()) {
    InvaliderEcran(GetRectInParent());
    DestroyWindow();
  }
}

bool CFenTexte::Creer(const gfx::Rect& r, ui::Window* parent, ui::UINT id, bool parCaractere, CListeFenTexte* groupe,
                      int alignement, int centrageVertical, int bordure, int plusieursLignes) {
  if (!CFenFille::Creer(r, parent, id)) return false;
  if (groupe && groupe != m_pGroupe) {
    groupe->Ajouter(this);
    Deselectionner(false);
  }
  m_bParCaractere = parCaractere;
  m_nAlignement = alignement;
  m_bCentrer = centrageVertical == 1;
  m_bPlusieurs = plusieursLignes == 1;
  m_texte.SetMiseEnPage(r.Width(), r.Height(), parCaractere, alignement, m_bCentrer, m_bPlusieurs);
  if (bordure == 1) {
    SetBordure(true);
    Invalider();
  }
  return true;
}

gfx::Size CFenTexte::SetTexte(const std::string& texte, const CPolice* police, int contexte, bool ajuster,
                              const std::vector<std::string>* mots, bool invalider) {
  if (invalider && IsCreated()) Invalider();
  m_nContexte = contexte;
  return m_texte.Composer(texte, police, contexte, ajuster, mots);
}

bool CFenTexte::SetVisible(bool visible) {
  if (visible != m_bVisible) {
    m_bVisible = visible;
    if (IsCreated()) Invalider();
  }
  return visible;
}

void CFenTexte::SetCouleurs(gfx::Color texte, gfx::Color fond) {
  m_texte.SetCouleurs(texte, fond, gfx::RGB(0, 0, 0));
  if (m_pGroupe) {
    if (CFenTexte* s = m_pGroupe->GetSelection()) s->m_texte.SetSelection(-1, -1);
    m_pGroupe->SetSelection(nullptr);
  }
  m_texte.SetSelection(-1, -1);
  if (IsCreated()) Invalider();
}

void CFenTexte::InvaliderEcran(const gfx::Rect& r) {
  ui::Window* parent = GetParent();
  if (!parent || r.IsEmpty()) return;
  if (auto* inv = dynamic_cast<CInvalidable*>(parent))
    inv->Invalider(r);
  else
    parent->InvalidateRect(&r);
}

void CFenTexte::InvaliderMot(int mot, int ligne) {
  const gfx::Rect r = m_texte.GetPositionMot(mot, ligne);
  if (!r.IsEmpty()) InvaliderEcran(r.Offset(GetRectInParent().TopLeft()));
}

void CFenTexte::Deselectionner(bool redessiner) {
  const auto sel = m_texte.GetSelection();
  m_texte.SetSelection(-1, -1);
  if (sel.first >= 0 && redessiner) InvaliderMot(sel.first, sel.second);
}

void CFenTexte::Effacer(bool invalider) {
  m_texte.Vider();
  m_texte.SetSelection(-1, -1);
  m_presse = kAucun;
  m_bSelection = false;
  if (invalider && IsCreated()) Invalider();
}

void CFenTexte::SetInteractif(bool oui) {
  m_bSelection = oui;
  if (!oui) {
    if (m_pGroupe && m_pGroupe->GetSelection() == this) m_pGroupe->SetSelection(nullptr);
    m_presse = kAucun;
    Deselectionner(true);
  }
}

CContexte* CFenTexte::CreerContexteMot() {
  if (m_nContexte < 256) return nullptr;
  auto* c = new CContexte();
  const auto sel = m_texte.GetSelection();
  if (sel.first < 0) {
    c->SetMot32(static_cast<uint32_t>(m_nContexte));
    std::string tout;
    for (const auto& l : m_texte.GetLignes())
      for (const auto& m : l.mots) tout += m.texte;
    c->SetTexte(tout);
    return c;
  }
  const auto& mot = m_texte.GetLignes()[static_cast<size_t>(sel.second)].mots[static_cast<size_t>(sel.first)];
  uint32_t packed = 0;
  if (!AjouterMot(static_cast<uint32_t>(m_nContexte), mot.numero, packed)) {
    delete c;
    return nullptr;
  }
  c->SetMot32(packed);
  c->SetTexte(mot.texte);
  return c;
}

CPolice& CFenTexte::GetPolice(CPolice& police) const {
  police = m_texte.GetPolice();
  return police;
}

bool CFenTexte::Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image) {
  if (!m_bVisible || !dc) return false;
  if (!CFenFille::Dessiner(dc, origineX, origineY, clip, image)) return false;
  const gfx::Rect r = GetRectInParent();
  m_texte.Dessiner(*dc, r.left + origineX, r.top + origineY);
  return true;
}

void CFenTexte::Deplacer(int x, int y, int largeur, int hauteur) {
  m_texte.SetMiseEnPage(largeur, hauteur, m_bParCaractere, m_nAlignement, m_bCentrer, m_bPlusieurs);
  CFenFille::Deplacer(x, y, largeur, hauteur);
}

void CFenTexte::DeplacerRect(int gauche, int haut, int droite, int bas) {
  m_texte.SetMiseEnPage(droite - gauche, bas - haut, m_bParCaractere, m_nAlignement, m_bCentrer, m_bPlusieurs);
  CFenFille::DeplacerRect(gauche, haut, droite, bas);
}

void CFenTexte::Poster(ui::UINT msg) {
  if (ui::Window* o = GetOwner())
    o->PostMessage(msg, static_cast<ui::WPARAM>(reinterpret_cast<uintptr_t>(this)), static_cast<ui::LPARAM>(m_nContexte));
}

void CFenTexte::Selectionner(std::pair<int, int> mot) {
  CFenTexte* avant = m_pGroupe ? m_pGroupe->GetSelection() : this;
  if (avant && avant != this) avant->Deselectionner(true);
  if (mot == m_texte.GetSelection()) {  // a second click drops it
    Deselectionner(true);
    if (m_pGroupe) m_pGroupe->SetSelection(nullptr);
    return;
  }
  Deselectionner(true);
  m_texte.SetSelection(mot.first, mot.second);
  if (m_pGroupe) m_pGroupe->SetSelection(this);
  InvaliderMot(mot.first, mot.second);
}

void CFenTexte::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  (void)flags;
  if (m_bSelection) {
    m_presse = m_texte.MotSousPoint(p.x, p.y);
    if (m_presse.first < 0) m_presse = kAucun;
  }
  Poster(WM_FENTEXTE_CLIC);
}

void CFenTexte::OnLButtonUp(ui::UINT flags, gfx::Point p) {
  (void)flags;
  if (m_bSelection && m_presse.first >= 0 && m_texte.MotSousPoint(p.x, p.y) == m_presse) Selectionner(m_presse);
  m_presse = kAucun;
}

void CFenTexte::OnLButtonDblClk(ui::UINT flags, gfx::Point p) {
  Poster(WM_FENTEXTE_DBLCLIC);
  CFenFille::OnLButtonDblClk(flags, p);
}

// ---- CListeFenTexte

CListeFenTexte::~CListeFenTexte() { SupprimerTout(); }

CFenTexte* CListeFenTexte::CreerFenTexte(const gfx::Rect& r, ui::UINT id, ui::Window* parent, bool parCaractere,
                                         int alignement, int centrageVertical, int bordure, int plusieursLignes) {
  auto* f = new CFenTexte();
  if (!f->Creer(r, parent, id, parCaractere, this, alignement, centrageVertical, bordure, plusieursLignes)) {
    delete f;
    return nullptr;
  }
  return f;
}

bool CListeFenTexte::Charger(ui::Window* ecran, const CStorage& stockage, std::string* erreur) {
  int numero = 1;
  for (;; ++numero) {
    SEnregFenTexte r;
    const LectureEnreg l = LireEnregFenTexte(stockage, numero, r, erreur);
    if (l == LectureEnreg::kAbsent) break;
    if (l == LectureEnreg::kErreur) return false;
    CPolice police(TheTablePolices()[r.police]);
    CFenTexte* f = CreerFenTexte(r.rect, static_cast<ui::UINT>(r.controle), ecran, police.IsInterface(), r.alignement,
                                 r.centrageVertical, r.bordure, r.multiLigne);
    if (!f) continue;  // a window that cannot be made skips its record
    if (r.points != 0) police.SetTaille(r.points, true);
    const std::string texte = r.texte != 0 ? ChargerTexte(static_cast<unsigned>(r.texte)) : std::string();
    f->SetTexte(texte, &police, r.texte, r.ajuster == 1, nullptr, true);
  }
  return numero > 1;
}

void CListeFenTexte::Ajouter(CFenTexte* f) {
  if (f->m_pGroupe && f->m_pGroupe != this) f->m_pGroupe->Retirer(f);
  f->m_pGroupe = this;
  m_fenetres.insert(m_fenetres.begin(), f);
}

void CListeFenTexte::Retirer(CFenTexte* f) {
  m_fenetres.erase(std::remove(m_fenetres.begin(), m_fenetres.end(), f), m_fenetres.end());
  if (m_pSelection == f) m_pSelection = nullptr;
  if (f->m_pGroupe == this) f->m_pGroupe = nullptr;
}

void CListeFenTexte::Supprimer(CFenTexte* f) {
  if (std::find(m_fenetres.begin(), m_fenetres.end(), f) == m_fenetres.end()) return;
  Retirer(f);
  delete f;
}

void CListeFenTexte::SupprimerId(ui::UINT id) {
  for (CFenTexte* f : m_fenetres)
    if (f->GetDlgCtrlID() == id) {
      Supprimer(f);
      return;
    }
}

void CListeFenTexte::SupprimerTout() {
  while (!m_fenetres.empty()) Supprimer(m_fenetres.front());
}

void CListeFenTexte::Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip,
                              const gfx::Img* image) {
  for (CFenTexte* f : m_fenetres) f->Dessiner(dc, origineX, origineY, clip, image);
}

CFenTexte* CListeFenTexte::GetFenTexteSousCurseur() const {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return nullptr;
  const gfx::Point p = d->GetCursorPos();
  for (CFenTexte* f : m_fenetres)
    if (f->IsCreated() && f->GetWindowRect().Contains(p)) return f;
  return nullptr;
}
