#pragma once
// A button of a skin file drawn as a sprite into its screen's back buffer. It reads its
// description ("Info", "Image-k", "Ani-k-s") from a sub-storage such as "Bouton-3" and shows one
// state (0 normal, 1 pressed, 2 hovered, 3 disabled) of one image set as a still sprite, or as an
// animated one when the set has an animation for that state. `CTextePourBt` paints a caption
// over it.
#include <memory>
#include <string>

#include "coursedata/storage/CStorage.h"
#include "screens/draw/Teintes.h"
#include "screens/skin/BtnEcr.h"
#include "screens/vue/Sprite.h"

class CPolice;
class CVueSprite;
class CBoutonDeSprite;

// A caption centred in a rectangle (relative to the sprite's place) over a sprite button; bold
// while the button shows an even-numbered image set. A font turned to -900 writes downwards.
class CTextePourBt : public CPeintreSprite {
 public:
  // The caption's colours: the look's text, and its grey on a disabled button.
  static constexpr gfx::Color kCouleur = teinte::kTexte, kCouleurDesactivee = teinte::kGris;
  CTextePourBt(int gauche, int haut, int droite, int bas, const std::string& texte, CPolice* police);

  // Draws at the sprite place `place` (buffer coordinates).
  virtual void Dessiner(CDibDC* dc, gfx::Point place, bool gras, const gfx::Rect* clip = nullptr);
  void Dessiner(CDibDC* dc, gfx::Point origine, const gfx::Rect* clip, int extra, bool gras) override;

  void SetBouton(CBoutonDeSprite* bouton) { m_pBouton = bouton; }
  const std::string& GetTexte() const { return m_texte; }
  gfx::Rect GetRect() const { return {m_gauche, m_haut, m_droite, m_bas}; }
  CPolice* GetPolice() const { return m_pPolice; }

 private:
  std::string m_texte;
  int m_gauche, m_haut, m_droite, m_bas;
  CPolice* m_pPolice;  // not owned
  CBoutonDeSprite* m_pBouton = nullptr;
};

class CBoutonDeSprite : public CObject {
  VLS_DECLARE_DYNAMIC(CBoutonDeSprite)
 public:
  CBoutonDeSprite();
  ~CBoutonDeSprite() override;

  // Reads the description in `parent`/`nom` and shows state 0 (or 3 when the screen refuses the
  // command); false, the button detached, when it cannot be read.
  bool Charger(CVueSprite* ecran, const CStorage& parent, const std::string& nom);
  // State 0..3 in image set `jeu` counted from 1; nothing (true) when both are current. False
  // (reported in test mode) when the pictures cannot be read.
  bool SetEtat(int etat, int jeu);
  bool SetEtat(int etat) { return SetEtat(etat, GetJeuImages()); }
  // State 0 (enabled) or 3 when the enabled state changes; ForcerActif whatever the state.
  void SetActif(bool actif);
  void ForcerActif(bool actif);
  void SetVisible(bool visible);
  bool IsVisible() const { return m_bVisible != 0; }
  int GetEtat() const;
  int GetJeuImages() const;
  // A new caption painter (the previous one is freed), given to the sprite.
  void SetTexte(int gauche, int haut, int droite, int bas, const std::string& texte, CPolice* police);
  // Out of the screen: sprite deleted, screen, id, name and painter forgotten.
  void Detacher();
  // Moves the button (its sprite and the place its next state change uses).
  void Deplacer(int x, int y);

  int GetId() const { return m_nId; }
  void SetId(int id);
  // The number of the localized tooltip text, 0 for none.
  int GetIdTexte() const { return m_nIdTexte; }
  void SetIdTexte(int id) { m_nIdTexte = id; }
  CSprite* GetSprite() const { return m_pSprite; }
  CVueSprite* GetEcran() const { return m_pEcran; }
  BtnEcr& GetBtnEcr() { return m_btn; }
  CTextePourBt* GetPeintre() const { return m_pTexte.get(); }
  const std::string& GetNom() const { return m_nom; }
  gfx::Point GetPosition() const { return m_position; }
  // True on an ordinary screen: while hovered or pressed the button hit-tests by rectangle.
  bool IsTestRect() const { return m_bPasOnglet != 0; }
  bool IsDesactive() const { return GetEtat() == 3; }
  // The sprite was deleted by someone else (the screen's sprite list): the next state change
  // makes a new one.
  void OublierSprite() { m_pSprite = nullptr; }

 private:
  void RetirerSprite();
  void Reconstruire();

  BtnEcr m_btn;
  CSprite* m_pSprite = nullptr;
  CVueSprite* m_pEcran = nullptr;
  int m_nId = 0;
  int m_nIdTexte = 0;
  std::unique_ptr<CTextePourBt> m_pTexte;
  uint8_t m_bPasOnglet = 1;
  uint8_t m_bVisible = 1;
  std::string m_nom;
  CStorage m_parent;
  CStorage m_stockage;
  gfx::Point m_position;
  bool m_bCharge = false;
};
