/*
 * Forwards each button call to the sprite button that the page finds for the stored id at that
 * moment. The page creates an adapter on the first request for an id and hands out the same one
 * afterwards, as long as the button exists.
 */
#include "screens/elements/CtrlSprite.h"

#include "screens/vue/BoutonDeSprite.h"

namespace {
constexpr int kEtatInactif = 3;
}

CBoutonDeSprite* CBoutonCtrlSprite::GetBouton() const { return m_pPage ? m_pPage->GetBouton(m_nId) : nullptr; }

void CBoutonCtrlSprite::SetActif(bool actif) {
  if (CBoutonDeSprite* b = GetBouton()) b->SetActif(actif);
}

int CBoutonCtrlSprite::GetEtat() const {
  CBoutonDeSprite* b = GetBouton();
  return b ? b->GetEtat() : kEtatInactif;
}

int CBoutonCtrlSprite::GetJeu() const {
  CBoutonDeSprite* b = GetBouton();
  return b ? b->GetJeuImages() : 1;
}

void CBoutonCtrlSprite::SetEtat(int etat, int jeu) {
  if (CBoutonDeSprite* b = GetBouton()) b->SetEtat(etat, jeu);
}

bool CBoutonCtrlSprite::IsVisible() const {
  CBoutonDeSprite* b = GetBouton();
  return b && b->IsVisible();
}

gfx::Rect CBoutonCtrlSprite::GetRect() const {
  CBoutonDeSprite* b = GetBouton();
  if (!b) return {};
  if (CSprite* s = b->GetSprite()) return s->GetRect(false);
  // A button without a sprite still has a place, so its position is kept in a zero-sized
  // rectangle.
  return {b->GetPosition(), gfx::Size{0, 0}};
}

void CBoutonCtrlSprite::SetPosition(gfx::Point p) {
  if (CBoutonDeSprite* b = GetBouton()) b->Deplacer(p.x, p.y);
}

IBoutonCtrl* CPageCtrlSprite::GetBouton(int id) {
  // The button is looked up before the map is touched, so an unknown id adds no entry.
  if (!m_pPage || !m_pPage->GetBouton(id)) return nullptr;
  std::unique_ptr<CBoutonCtrlSprite>& a = m_boutons[id];
  if (!a) a = std::make_unique<CBoutonCtrlSprite>(m_pPage, id);
  return a.get();
}
