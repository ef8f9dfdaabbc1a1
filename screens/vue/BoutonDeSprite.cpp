#include "screens/vue/BoutonDeSprite.h"

#include <algorithm>
#include <memory>

#include "platform/base/FileException.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/MessageTest.h"
#include "screens/fonts/Police.h"
#include "screens/vue/VueSprite.h"

VLS_IMPLEMENT_DYNAMIC(CBoutonDeSprite, archive::Object)

namespace {
constexpr int kEscapementVertical = -900;
}

// ---- CTextePourBt

CTextePourBt::CTextePourBt(int gauche, int haut, int droite, int bas, const std::string& texte, CPolice* police)
    : m_texte(texte), m_gauche(gauche), m_haut(haut), m_droite(droite), m_bas(bas), m_pPolice(police) {}

void CTextePourBt::Dessiner(CDibDC* dc, gfx::Point origine, const gfx::Rect* clip, int, bool gras) {
  if (!m_pBouton || !m_pBouton->GetSprite()) return;
  const CSprite* s = m_pBouton->GetSprite();
  // Even-numbered image sets (counted from 1) show their caption in bold.
  const bool enGras = gras || m_pBouton->GetJeuImages() % 2 == 0;
  gfx::Rect coupe;
  if (clip) coupe = clip->Offset(origine);
  Dessiner(dc, {s->GetX() + origine.x, s->GetY() + origine.y}, enGras, clip ? &coupe : nullptr);
}

void CTextePourBt::Dessiner(CDibDC* dc, gfx::Point place, bool gras, const gfx::Rect* clip) {
  if (!dc || !m_pPolice || !m_pPolice->IsValide() || m_texte.empty()) return;
  m_pPolice->SetGras(gras);
  gfx::Canvas c(dc->GetImage());
  if (clip) c.SetClip(*clip);
  const gfx::Rect zone = gfx::Rect(m_gauche, m_haut, m_droite, m_bas).Offset(place);
  const int longueur = m_pPolice->Largeur(m_texte);
  const int hauteur = m_pPolice->GetHauteur();
  if (m_pPolice->GetLogFont().lfEscapement == kEscapementVertical) {
    if (longueur <= 0 || hauteur <= 0) return;
    // Drawn downwards into a white picture as wide as the text is high, then only the ink copied.
    gfx::Img vertical(hauteur, longueur, 24);
    gfx::Canvas v(vertical);
    v.FillSolidRect(vertical.GetRect(), gfx::RGB(255, 255, 255));
    m_pPolice->Dessiner(v, hauteur, 0, m_texte, 0, gfx::RGB(0, 0, 0));
    vertical.SetTransparent(gfx::RGB(255, 255, 255));
    const int x = zone.left + (zone.Width() - hauteur) / 2;
    const int y = zone.top + (zone.Height() - longueur) / 2;
    c.DrawImg(vertical, {x, y});
    return;
  }
  const int x = zone.left + (zone.Width() - longueur) / 2;
  const int y = zone.top + (zone.Height() - hauteur) / 2;
  // A disabled button's caption goes grey with its picture.
  const bool desactive = m_pBouton && m_pBouton->IsDesactive();
  m_pPolice->Dessiner(c, x, y, m_texte, 0, teinte::Palette(desactive ? kCouleurDesactivee : kCouleur));
}

// ---- CBoutonDeSprite

CBoutonDeSprite::CBoutonDeSprite() = default;

CBoutonDeSprite::~CBoutonDeSprite() { RetirerSprite(); }

void CBoutonDeSprite::RetirerSprite() {
  if (!m_pSprite) return;
  if (m_pEcran) {
    const gfx::Rect r = m_pSprite->GetRect(true);
    if (m_pEcran->GetListeSprite().Retirer(m_pSprite)) {
      m_pEcran->Invalider(r);
      m_pEcran->Rafraichir();
    }
  }
  delete m_pSprite;
  m_pSprite = nullptr;
}

void CBoutonDeSprite::Detacher() {
  RetirerSprite();
  m_pEcran = nullptr;
  m_nId = 0;
  m_nom.clear();
  m_pTexte.reset();
}

bool CBoutonDeSprite::Charger(CVueSprite* ecran, const CStorage& parent, const std::string& nom) {
  Detacher();
  try {
    m_nom = nom;
    m_parent = parent;
    m_stockage.OuvrirSousStockage(parent, nom, false, true);
    m_btn.Lire(m_stockage);
    m_nId = m_btn.GetId();
    m_nIdTexte = m_btn.GetIdTexte();
    m_position = {m_btn.GetX(), m_btn.GetY()};
    m_pEcran = ecran;
    m_bPasOnglet = ecran && ecran->IsOnglet() ? 0 : 1;
    const int etat = ecran && !ecran->IsCommandEnabled(unsigned(m_nId)) ? 3 : 0;
    SetEtat(etat, GetJeuImages());
    return true;
  } catch (const base::FileException&) {
    Detacher();
    return false;
  }
}

void CBoutonDeSprite::Reconstruire() {
  const int profondeur = m_pSprite ? m_pSprite->GetProfondeur() : CSprite::kProfondeurDefaut;
  // The new picture is read before the old sprite goes: one that cannot be read leaves the look.
  std::unique_ptr<CSprite> nouveau;
  if (AniEcr* ani = m_btn.GetAnimation())
    nouveau = std::make_unique<CSpriteAnime>(ani, m_nId, this);
  else
    nouveau = std::make_unique<CSprite>(m_btn.GetZBmp(), m_btn.GetEtat(), m_nId, this);
  RetirerSprite();
  CSprite* s = nouveau.release();
  m_pSprite = s;
  s->SetPositionXY(m_position.x, m_position.y, false);
  if (s->GetProfondeur() != profondeur) s->SetProfondeur(profondeur);
  s->SetPeintre(m_pTexte.get());
  if (!m_bVisible) s->SetVisible(false);
  if (m_pEcran && m_pEcran->GetListeSprite().Ajouter(s)) {
    s->Invalider();
    m_pEcran->Rafraichir();
  }
  s->Demarrer();
}

bool CBoutonDeSprite::SetEtat(int etat, int jeu) {
  if (!m_pEcran) return false;
  if (m_pSprite && etat == GetEtat() && jeu == GetJeuImages()) return true;
  const int ancien = GetEtat();
  try {
    // The old sprite may show an animation of the set about to be replaced: it goes first.
    if (jeu - 1 != m_btn.GetJeu()) {
      const int profondeur = m_pSprite ? m_pSprite->GetProfondeur() : CSprite::kProfondeurDefaut;
      RetirerSprite();
      m_btn.SetJeu(jeu - 1);
      m_btn.SetEtat(etat);
      Reconstruire();
      if (m_pSprite->GetProfondeur() != profondeur) m_pSprite->SetProfondeur(profondeur);
      return true;
    }
    m_btn.SetEtat(etat);
    Reconstruire();
    return true;
  } catch (const base::FileException& e) {
    MessageException(e);
    // The look cannot be shown: the button keeps the state it shows (a press that could not be
    // shown is no press at the release) and a picture of it.
    const int jeuActuel = m_btn.GetJeu();
    try {
      // A frame that failed to read empties the set's pictures: the description is read again.
      if (m_btn.GetZBmp().GetNombreFrames() == 0) {
        RetirerSprite();
        m_btn.Lire(m_stockage);
        if (jeuActuel > 0) m_btn.SetJeu(jeuActuel);
      }
      m_btn.SetEtat(ancien);
      if (!m_pSprite) Reconstruire();
    } catch (const base::FileException&) {
      m_btn.SetEtat(ancien);
    }
    return false;
  }
}

void CBoutonDeSprite::SetActif(bool actif) {
  if (actif == (GetEtat() != 3)) return;
  SetEtat(actif ? 0 : 3);
}

void CBoutonDeSprite::ForcerActif(bool actif) { SetEtat(actif ? 0 : 3); }

void CBoutonDeSprite::SetVisible(bool visible) {
  const uint8_t v = visible ? 1 : 0;
  if (v == m_bVisible) return;
  m_bVisible = v;
  if (m_pSprite) m_pSprite->SetVisible(visible);
}

int CBoutonDeSprite::GetEtat() const { return m_btn.GetEtat(); }

int CBoutonDeSprite::GetJeuImages() const { return m_btn.GetJeu() + 1; }

void CBoutonDeSprite::SetTexte(int gauche, int haut, int droite, int bas, const std::string& texte, CPolice* police) {
  // The painter is the button's own: the one it replaces goes now.
  m_pTexte = std::make_unique<CTextePourBt>(gauche, haut, droite, bas, texte, police);
  m_pTexte->SetBouton(this);
  if (m_pSprite) {
    m_pSprite->SetPeintre(m_pTexte.get());
    m_pSprite->Invalider();
  }
}

void CBoutonDeSprite::Deplacer(int x, int y) {
  m_position = {x, y};
  if (m_pSprite) m_pSprite->SetPositionXY(x, y, true);
}

void CBoutonDeSprite::SetId(int id) {
  if (id == m_nId) return;
  m_nId = id;
  // The sprite carries the id as its number (help topics, look-ups).
  if (m_pSprite && m_pEcran) Reconstruire();
}
