/*
 * Ties one sprite button of the parent screen to a text window by its command number, 0 meaning no
 * button. The screen is looked up through GetParent at each use, so without a CVueSprite parent
 * nothing is created or centred. Deplacer and DeplacerRect centre the button again once the window
 * has moved.
 */
#include "screens/vue/FenTexteBt.h"

#include "screens/vue/BoutonDeSprite.h"
#include "screens/vue/VueSprite.h"

CFenTexteBt::~CFenTexteBt() { SupprimerBouton(); }

CVueSprite* CFenTexteBt::Ecran() const { return dynamic_cast<CVueSprite*>(GetParent()); }

CBoutonDeSprite* CFenTexteBt::GetBouton() const {
  CVueSprite* e = Ecran();
  return e && m_nCommande != 0 ? e->GetBouton(m_nCommande) : nullptr;
}

CBoutonDeSprite* CFenTexteBt::CreerBouton(const CStorage& stockage, const std::string& nom, int commande) {
  if (CBoutonDeSprite* b = GetBouton()) return b;
  CVueSprite* e = Ecran();
  if (!e) return nullptr;
  e->Geler();
  auto* b = new CBoutonDeSprite();
  if (!b->Charger(e, stockage, nom)) {
    delete b;
    e->Degeler();
    return nullptr;
  }
  // Charger has just set the id read from the skin, so the command can replace it only after that
  // call.
  b->SetId(commande);
  e->AjouterBouton(b);
  m_nCommande = commande;
  Centrer();
  e->Degeler();
  return b;
}

void CFenTexteBt::Centrer() {
  CVueSprite* e = Ecran();
  if (!e || m_nCommande == 0) return;
  const gfx::Rect r = GetRectInParent();
  // A window from 100 to 300 across gives 100 + 200 / 2 = 200.
  e->CentrerBouton(m_nCommande, r.left + r.Width() / 2, r.top + r.Height() / 2);
}

void CFenTexteBt::SupprimerBouton() {
  if (m_nCommande == 0) return;
  if (CVueSprite* e = Ecran()) e->SupprimerBouton(m_nCommande);
  // With the number cleared, the destructor's call after OnDestroy does nothing.
  m_nCommande = 0;
}

void CFenTexteBt::Deplacer(int x, int y, int largeur, int hauteur) {
  CFenTexte::Deplacer(x, y, largeur, hauteur);
  Centrer();
}

void CFenTexteBt::DeplacerRect(int gauche, int haut, int droite, int bas) {
  CFenTexte::DeplacerRect(gauche, haut, droite, bas);
  Centrer();
}

bool CFenTexteBt::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  if (ui::Window* p = GetParent()) {
    p->SendMessage(ui::WM_COMMAND, w, l);
    return true;
  }
  return CFenTexte::OnCommand(w, l);
}

void CFenTexteBt::OnDestroy() {
  SupprimerBouton();
  CFenTexte::OnDestroy();
}
