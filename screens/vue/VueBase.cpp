/*
 * Gives a screen its default behaviour: creation from a runtime class, a grey fill as its paint,
 * and questions passed on to the application object. Construction only records a name and a
 * number; Create then makes the window. Without an application object the title is empty and a
 * command counts as enabled.
 */
#include "screens/vue/VueBase.h"

#include "screens/app/AppBase.h"
#include "screens/draw/DovraneCursor.h"

VLS_IMPLEMENT_SERIAL(CVueBase, archive::Object, 1)

CVueBase::CVueBase() = default;
// The pointer is kept, not the text, so the name must outlive the screen.
CVueBase::CVueBase(const char* nom, int gabarit) : m_pszNom(nom ? nom : ""), m_nGabarit(gabarit) {}
CVueBase::~CVueBase() = default;

CVueBase* CVueBase::CreerDepuisClasse(const CRuntimeClass* classe) {
  if (!classe || !classe->IsDerivedFrom(&CVueBase::classInfo)) return nullptr;
  return dynamic_cast<CVueBase*>(classe->CreateObject());
}

CVueBase* CVueBase::CreerDepuisClasse(const std::string& nomClasse) {
  return CreerDepuisClasse(archive::Registry::Instance().Find(nomClasse));
}

bool CVueBase::Create(ui::Window* parent, const gfx::Rect& r, ui::UINT id, uint32_t) {
  // Set before the window exists, so code that runs during creation already sees the parent
  // screen.
  m_pParentEcran = dynamic_cast<CVueBase*>(parent);
  if (!ui::Window::Create(parent, r, id, GetRuntimeClass()->name, true)) return false;
  // The cursor comes only from OnSetCursor.
  ClearClassCursor();
  return true;
}

void CVueBase::Serialize(archive::Archive&) {}

void CVueBase::OnDraw(gfx::Canvas& dc) { dc.FillSolidRect(dc.GetClipBox(), kGris); }

void CVueBase::OnPaint() {
  ui::PaintDC dc(this);
  OnDraw(dc.Canvas());
}

// Claiming the erase as done avoids a flash, since OnPaint fills the whole clip box anyway.
bool CVueBase::OnEraseBkgnd(gfx::Canvas&) { return true; }

bool CVueBase::OnSetCursor(ui::Window*, ui::UINT, ui::UINT) { return CurseurGlobal().SurSetCursor(); }

int CVueBase::AjouterControle(CInterfaceControle*) { return 0; }

std::string CVueBase::GetTitreCours() {
  AppBase* a = GetAppBase();
  return a ? a->GetTitreCours() : std::string();
}

gfx::Rect CVueBase::Placer(CDibDC*, int gauche, int haut, int droite, int bas, int, int) {
  MoveWindow(gauche, haut, droite - gauche, bas - haut, true);
  m_rectPlace = {gauche, haut, droite, bas};
  return m_rectPlace;
}

bool CVueBase::IsCommandEnabled(unsigned commande) {
  AppBase* a = GetAppBase();
  if (!a) return true;
  // Only the low byte of the answer counts.
  return (uint8_t(a->IsCommandEnabled(m_pszNom, commande, this)) & 0xFF) != 0;
}
