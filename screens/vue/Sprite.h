#pragma once
// Sprites: pictures drawn over a screen's background in depth order (a smaller depth is nearer the
// front), optionally clipped, transparent, animated. A sprite in a list reaches its screen through
// the list's notification, so every change of place, depth, visibility or frame marks the right
// rectangles dirty. Animations share the screen's timer 20: the last one started sets its period
// and the others count ticks of it.
#include <list>
#include <memory>
#include <string>

#include "platform/archive/Object.h"
#include "platform/cfb/StreamFile.h"
#include "platform/gfx/Img.h"
#include "screens/skin/AniEcr.h"
#include "screens/skin/ZBmp.h"

class CBufferView;
class CBoutonDeSprite;
class CDibDC;
class CListeSprite;
class CSprite;
class CStorage;

// What draws over a sprite after it (a button's caption).
class CPeintreSprite {
 public:
  virtual ~CPeintreSprite() = default;
  virtual void Dessiner(CDibDC* dc, gfx::Point place, const gfx::Rect* clip, int extra, bool gras) = 0;
};

// The link from a sprite to its list and screen.
class CNotificationSprite : public CObject {
 public:
  enum : unsigned { kReinserer = 1, kDeuxRects = 2, kRect = 4, kPremierPlan = 8 };
  explicit CNotificationSprite(CListeSprite* liste) : m_pListe(liste) {}
  void Notifier(CSprite* sprite, unsigned flags, const gfx::Rect& r, const gfx::Rect& r2 = {});
  void Invalider(const gfx::Rect& r);
  // Stops timer 20, gives every animation the base period, starts the timer with it.
  void SetPeriodeEcran(int periode);
  CListeSprite* GetListe() const { return m_pListe; }
  CBufferView* GetVue() const { return m_pVue; }
  void SetVue(CBufferView* vue) { m_pVue = vue; }

 private:
  CListeSprite* m_pListe;
  CBufferView* m_pVue = nullptr;
};

class CSprite : public CObject {
  VLS_DECLARE_DYNAMIC(CSprite)
 public:
  static constexpr int kProfondeurDefaut = 50;

  explicit CSprite(int numero = 0, CBoutonDeSprite* bouton = nullptr);
  CSprite(ZBmp& zbmp, int frame, int numero, CBoutonDeSprite* bouton);
  ~CSprite() override;

  virtual void Demarrer() {}
  virtual gfx::Rect GetRect(bool avecClip = true) const;
  virtual bool IsAnime() const { return false; }
  virtual void SetPeriodeBase(int periode) { (void)periode; }
  virtual bool Avancer() { return false; }
  virtual bool Contient(int x, int y, bool rectSeulement = false) const;
  // Draws the part inside `clip` (client coordinates) into the buffer at the origin's offset.
  virtual bool Dessiner(CDibDC* dc, gfx::Point origine, const gfx::Rect* clip = nullptr, int extra = 0);

  void LireZBmp(cfb::StreamFile& flux, bool opaque);
  void SetImage(gfx::Img* image, bool opaque);
  void SetImage(gfx::Img* image);
  void SetImage(ZBmp& zbmp, int frame);
  // Decodes a picture file; a decoding failure becomes a base::FileException.
  void ChargerFichier(const std::string& fichier, bool opaque);

  void SetPosition(gfx::Point p, bool invaliderAncien = true) { SetPositionXY(p.x, p.y, invaliderAncien); }
  void SetPositionXY(int x, int y, bool invaliderAncien = true);
  void SetX(int x) { SetPositionXY(x, m_y, true); }
  void SetY(int y) { SetPositionXY(m_x, y, true); }
  int SetProfondeur(int profondeur);
  void SetProfondeurPosition(int profondeur, int x, int y);
  void SetClip(const gfx::Rect& clip);
  bool SetVisible(bool visible);
  void SetPeintre(CPeintreSprite* peintre) { m_pPeintre = peintre; }
  void Invalider();
  void AuPremierPlan();
  // The picture with the AND raster operation (the mask of the sprite), into `dc` at its place.
  void DessinerMasque(gfx::Canvas& dc, const gfx::Rect* r = nullptr);

  int GetProfondeur() const { return m_nProfondeur; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetNumero() const { return m_nNumero; }
  bool IsVisible() const { return m_bVisible != 0; }
  const gfx::Img* GetImage() const { return m_pImage.get(); }
  CBoutonDeSprite* GetBouton() const { return m_pBouton; }
  CNotificationSprite* GetNotification() const { return m_pNotification; }
  void SetNotification(CNotificationSprite* n) { m_pNotification = n; }
  const gfx::Rect& GetClip() const { return m_clip; }
  CPeintreSprite* GetPeintre() const { return m_pPeintre; }

 protected:
  void Notifier(unsigned flags, const gfx::Rect& r, const gfx::Rect& r2 = {});
  static void AppliquerTransparence(gfx::Img& image, bool opaque);

  std::unique_ptr<gfx::Img> m_pImage;
  int m_x = 0, m_y = 0;
  int m_nProfondeur = kProfondeurDefaut;
  CNotificationSprite* m_pNotification = nullptr;
  int m_nNumero;
  CBoutonDeSprite* m_pBouton;
  gfx::Rect m_clip;
  CPeintreSprite* m_pPeintre = nullptr;
  uint8_t m_bVisible = 1;
};

class CSpriteAnime : public CSprite {
  VLS_DECLARE_DYNAMIC(CSpriteAnime)
 public:
  explicit CSpriteAnime(int numero = 0, CBoutonDeSprite* bouton = nullptr);
  CSpriteAnime(AniEcr* ani, int numero, CBoutonDeSprite* bouton);
  ~CSpriteAnime() override;

  void Demarrer() override;
  gfx::Rect GetRect(bool avecClip = true) const override;
  bool IsAnime() const override { return m_nPeriode != 0; }
  void SetPeriodeBase(int periode) override;
  bool Avancer() override;
  bool Contient(int x, int y, bool rectSeulement = false) const override;
  bool Dessiner(CDibDC* dc, gfx::Point origine, const gfx::Rect* clip = nullptr, int extra = 0) override;

  bool LireAniEcr(cfb::StreamFile& flux);
  void SetAnimation(AniEcr* ani);
  void SetPeriode(int periode, bool enCours);
  void Pause() { m_bEnCours = false; }
  void Reprendre() { m_bEnCours = true; }
  void AllerA(int frame);

  int GetFrameCourante() const { return m_pAni ? m_pAni->GetFrameCourante() : 0; }
  int GetNombreFrames() const { return m_nFrames; }
  int GetLargeur() const { return m_nLargeur; }
  int GetHauteur() const { return m_nHauteur; }
  int GetPeriode() const { return m_nPeriode; }
  int GetTicksParFrame() const { return m_nTicksParFrame; }
  bool IsEnCours() const { return m_bEnCours; }
  AniEcr* GetAnimation() const { return m_pAni; }

 private:
  void Liberer();
  void PrendreMesures();

  int m_nTicks = 0;
  int m_nTicksParFrame = 1;
  bool m_bEnCours = false;
  int m_nFrames = 0;
  int m_nPeriode = 0;
  int m_nLargeur = 0, m_nHauteur = 0;
  AniEcr* m_pAni = nullptr;
  bool m_bAniPropre = false;
};

// The sprites of a screen, front-most first.
class CListeSprite {
 public:
  CListeSprite();
  ~CListeSprite();
  CListeSprite(const CListeSprite&) = delete;
  CListeSprite& operator=(const CListeSprite&) = delete;

  bool Ajouter(CSprite* sprite);
  bool Retirer(CSprite* sprite);
  void Reinserer(CSprite* sprite);
  void SupprimerTout();
  // The first sprite from the front with an opaque pixel at the point; with `visibles`, hidden
  // sprites are passed over.
  CSprite* SpriteAuPoint(int x, int y, bool visibles = false) const;
  CSprite* GetSprite(int numero) const;
  void SetPeriodeBase(int periode);
  void AuPremierPlan(CSprite* sprite);
  bool Contient(const CSprite* sprite) const;

  CNotificationSprite& GetNotification() { return m_notification; }
  const std::list<CSprite*>& GetSprites() const { return m_sprites; }
  size_t GetCount() const { return m_sprites.size(); }

 private:
  void Inserer(CSprite* sprite);
  std::list<CSprite*> m_sprites;
  CNotificationSprite m_notification;
};

// Sprite `numero` of a skin storage: kind 'I' (still) or 'A' (animation), x, y, the picture.
// A new sprite in no list, started; raises base::FileException for any other kind or bad data.
CSprite* LireSprite(const CStorage& stockage, int numero);
