/*
 * Keeps pictures placed over a screen, draws and animates them, and holds them in a list that owns
 * them. A sprite never addresses its screen directly: Ajouter gives it the list's notification,
 * which turns its flags into list moves and dirty rectangles. A sprite without a notification
 * changes its state silently. Timer ticks reach Avancer, which steps an animation and marks its
 * area, and a later repaint calls Dessiner. Retirer hands the sprite back to the caller.
 */
#include "screens/vue/Sprite.h"

#include <algorithm>

#include "coursedata/storage/CStream.h"
#include "platform/base/FileException.h"
#include "platform/gfx/Picture.h"
#include "screens/draw/DibDC.h"
#include "screens/skin/SkinIo.h"
#include "screens/vue/BufferView.h"

VLS_IMPLEMENT_DYNAMIC(CSprite, archive::Object)
VLS_IMPLEMENT_DYNAMIC(CSpriteAnime, CSprite)

// ---- CNotificationSprite

void CNotificationSprite::Invalider(const gfx::Rect& r) {
  if (m_pVue && !r.IsEmpty()) m_pVue->Invalider(r);
}

// The flags are bits tested one after the other, so one call may combine several. A re-insertion
// also repaints r, because the new order changes what covers it. kPremierPlan needs no rectangle:
// the list repaints the whole client area itself.
void CNotificationSprite::Notifier(CSprite* sprite, unsigned flags, const gfx::Rect& r, const gfx::Rect& r2) {
  if (flags & kReinserer) {
    m_pListe->Reinserer(sprite);
    Invalider(r);
  }
  if (flags & kDeuxRects) {
    Invalider(r);
    Invalider(r2);
  }
  if (flags & kRect) Invalider(r);
  if (flags & kPremierPlan) m_pListe->AuPremierPlan(sprite);
}

// The timer stays stopped while the animations rescale their tick counts, so it restarts only once
// they all match the new period. Without a screen the counts are still rescaled.
void CNotificationSprite::SetPeriodeEcran(int periode) {
  if (m_pVue) m_pVue->ArreterTimer();
  m_pListe->SetPeriodeBase(periode);
  if (m_pVue) m_pVue->DemarrerTimer(periode);
}

// ---- CSprite

CSprite::CSprite(int numero, CBoutonDeSprite* bouton) : m_nNumero(numero), m_pBouton(bouton) {}

CSprite::CSprite(ZBmp& zbmp, int frame, int numero, CBoutonDeSprite* bouton) : CSprite(numero, bouton) {
  SetImage(zbmp, frame);
}

// The sprite does not leave its list here, so a listed sprite must go through Retirer before it is
// deleted.
CSprite::~CSprite() = default;

void CSprite::Notifier(unsigned flags, const gfx::Rect& r, const gfx::Rect& r2) {
  if (m_pNotification) m_pNotification->Notifier(this, flags, r, r2);
}

// An empty image is set opaque because it has no pixel (0, 0) to read.
void CSprite::AppliquerTransparence(gfx::Img& image, bool opaque) {
  // Not opaque: the first pixel (the top-left one) is the colour left out.
  if (opaque || image.IsEmpty())
    image.SetTransparent(gfx::Img::COPAQUE);
  else
    image.SetTransparent(image.GetColor(0, 0));
}

// Without a picture the size is zero and the result is empty. An empty m_clip means "no clipping",
// not "nothing shown". A 30 by 40 picture at (10, 20) gives {10, 20, 40, 60}; a clip of {0, 0, 25,
// 100} cuts it to {10, 20, 25, 60}.
gfx::Rect CSprite::GetRect(bool avecClip) const {
  gfx::Rect r{m_x, m_y, m_x + (m_pImage ? m_pImage->GetWidth() : 0), m_y + (m_pImage ? m_pImage->GetHeight() : 0)};
  if (avecClip && !m_clip.IsEmpty()) r = r.Intersect(m_clip);
  return r;
}

// The rectangle test must come first: it guarantees that x - m_x and y - m_y lie inside the
// picture when the pixel is read.
bool CSprite::Contient(int x, int y, bool rectSeulement) const {
  if (!GetRect(true).Contains({x, y})) return false;
  if (rectSeulement) return true;
  if (!m_pImage) return false;
  gfx::Color t = m_pImage->GetTransparent();
  return t == gfx::Img::COPAQUE || m_pImage->GetColor(x - m_x, y - m_y) != gfx::PlainRgb(t);
}

bool CSprite::Dessiner(CDibDC* dc, gfx::Point origine, const gfx::Rect* clip, int extra) {
  if (!m_bVisible || !dc || !m_pImage) return false;
  gfx::Rect r = GetRect(true);
  if (clip) r = r.Intersect(*clip);
  if (r.IsEmpty()) return false;
  gfx::Rect dest = r.Offset(origine);
  // The source is r relative to the picture, the destination is r moved by the origin. For a
  // sprite at (100, 50), r = {110, 50, 130, 70} and origin (5, 5), the pixels {10, 0, 30, 20} go
  // to (115, 55).
  dc->GetImage().CopyBits(dest.left, dest.top, *m_pImage,
                          gfx::Rect(r.left - m_x, r.top - m_y, r.right - m_x, r.bottom - m_y));
  // The painter gets the caller's clip, not r, so it must do its own cutting. It is skipped when
  // no part of the sprite is in the zone.
  if (m_pPeintre) m_pPeintre->Dessiner(dc, origine, clip, extra, false);
  return true;
}

// m_pImage is replaced only at the end, so the former picture survives if Lire throws. Like the
// other picture setters, this marks nothing dirty: the caller invalidates.
void CSprite::LireZBmp(cfb::StreamFile& flux, bool opaque) {
  ZBmp z;
  z.Lire(flux);
  auto img = std::make_unique<gfx::Img>(z.GetImage());
  AppliquerTransparence(*img, opaque);
  m_pImage = std::move(img);
}

// Takes ownership of the image, which must not be the one already held. Null leaves the sprite
// without a picture.
void CSprite::SetImage(gfx::Img* image, bool opaque) {
  m_pImage.reset(image);
  if (m_pImage) AppliquerTransparence(*m_pImage, opaque);
}

// An image already marked opaque stays so; any other transparent colour it carries is replaced by
// that of its top-left pixel.
void CSprite::SetImage(gfx::Img* image) {
  bool opaque = image && image->GetTransparent() == gfx::Img::COPAQUE;
  SetImage(image, opaque);
}

void CSprite::SetImage(ZBmp& zbmp, int frame) {
  auto img = std::make_unique<gfx::Img>();
  zbmp.GetFrame(frame, *img);
  AppliquerTransparence(*img, false);
  m_pImage = std::move(img);
}

void CSprite::ChargerFichier(const std::string& fichier, bool opaque) {
  auto img = std::make_unique<gfx::Img>();
  try {
    gfx::AnyDecoder::Read(*img, fichier);
  } catch (const gfx::ImgException&) {
    throw base::FileException(base::FileException::invalidFile, -1, fichier);
  }
  AppliquerTransparence(*img, opaque);
  m_pImage = std::move(img);
}

// The old rectangle has to be measured before m_x and m_y change. Pass false for invaliderAncien
// when the old place was never painted.
void CSprite::SetPositionXY(int x, int y, bool invaliderAncien) {
  gfx::Rect avant = GetRect(true);
  m_x = x;
  m_y = y;
  if (!m_pNotification) return;
  if (invaliderAncien) m_pNotification->Invalider(avant);
  m_pNotification->Invalider(GetRect(true));
}

// An unchanged depth returns early, which also keeps the sprite's rank among those of equal depth;
// re-inserting would put it in front of them.
int CSprite::SetProfondeur(int profondeur) {
  if (profondeur == m_nProfondeur) return m_nProfondeur;
  m_nProfondeur = profondeur;
  Notifier(CNotificationSprite::kReinserer, GetRect(true));
  return m_nProfondeur;
}

void CSprite::SetProfondeurPosition(int profondeur, int x, int y) {
  SetProfondeur(profondeur);
  SetPositionXY(x, y, true);
}

void CSprite::SetClip(const gfx::Rect& clip) {
  gfx::Rect avant = GetRect(true);
  m_clip = clip;
  Notifier(CNotificationSprite::kDeuxRects, avant, GetRect(true));
}

// GetRect ignores visibility, so hiding marks the same area as showing and what lies behind gets
// repainted.
bool CSprite::SetVisible(bool visible) {
  uint8_t v = visible ? 1 : 0;
  if (v != m_bVisible) {
    m_bVisible = v;
    Notifier(CNotificationSprite::kRect, GetRect(true));
  }
  return m_bVisible != 0;
}

void CSprite::Invalider() { Notifier(CNotificationSprite::kRect, GetRect(true)); }

void CSprite::AuPremierPlan() { Notifier(CNotificationSprite::kPremierPlan, {}); }

void CSprite::DessinerMasque(gfx::Canvas& dc, const gfx::Rect* r) {
  if (!m_pImage) return;
  gfx::Rect zone = GetRect(true);
  if (r) zone = zone.Intersect(*r);
  if (zone.IsEmpty()) return;
  // With SRCAND, black blackens the destination and white leaves it unchanged. Both former colours
  // are put back because the canvas belongs to the caller.
  gfx::Color tc = dc.SetTextColor(gfx::RGB(0, 0, 0)), bc = dc.SetBkColor(gfx::RGB(255, 255, 255));
  dc.BitBlt(zone.left, zone.top, zone.Width(), zone.Height(), *m_pImage, zone.left - m_x, zone.top - m_y, gfx::SRCAND);
  dc.SetTextColor(tc);
  dc.SetBkColor(bc);
}

// ---- CSpriteAnime

CSpriteAnime::CSpriteAnime(int numero, CBoutonDeSprite* bouton) : CSprite(numero, bouton) {}

CSpriteAnime::CSpriteAnime(AniEcr* ani, int numero, CBoutonDeSprite* bouton) : CSprite(numero, bouton) {
  SetAnimation(ani);
}

CSpriteAnime::~CSpriteAnime() { Liberer(); }

// Deletes only an animation made by LireAniEcr; one given to SetAnimation is borrowed and must
// outlive its use here.
void CSpriteAnime::Liberer() {
  if (m_bAniPropre) delete m_pAni;
  m_pAni = nullptr;
  m_bAniPropre = false;
}

// Must follow every change of m_pAni, since GetRect, Contient and Avancer rely on these copies. An
// animation that is not loaded gets period 0, so IsAnime answers false.
void CSpriteAnime::PrendreMesures() {
  m_nFrames = m_pAni ? m_pAni->GetNombreFrames() : 0;
  m_nPeriode = m_pAni && m_pAni->IsCharge() ? m_pAni->GetPeriode() : 0;
  m_nLargeur = m_pAni ? m_pAni->GetImage().GetWidth() : 0;
  m_nHauteur = m_pAni ? m_pAni->GetImage().GetHeight() : 0;
}

bool CSpriteAnime::LireAniEcr(cfb::StreamFile& flux) {
  Liberer();
  m_pAni = new AniEcr(false, 1);
  m_bAniPropre = true;
  try {
    m_pAni->Lire(flux);
  } catch (const base::FileException&) {
    // The emptied animation stays owned by the sprite and is measured again, so no size of the
    // former one remains.
    m_pAni->Vider();
    PrendreMesures();
    return false;
  }
  PrendreMesures();
  return true;
}

void CSpriteAnime::SetAnimation(AniEcr* ani) {
  Liberer();
  m_pAni = ani;
  PrendreMesures();
}

// Outside a list only the running flag is set. In a list the period becomes that of the whole
// screen's timer, so the last animation started decides it.
void CSpriteAnime::Demarrer() {
  m_bEnCours = true;
  if (m_pNotification && m_nPeriode > 0) m_pNotification->SetPeriodeEcran(m_nPeriode);
}

void CSpriteAnime::SetPeriode(int periode, bool enCours) {
  m_nPeriode = periode;
  if (enCours)
    Demarrer();
  else
    m_bEnCours = false;
}

gfx::Rect CSpriteAnime::GetRect(bool avecClip) const {
  gfx::Rect r{m_x, m_y, m_x + m_nLargeur, m_y + m_nHauteur};
  if (avecClip && !m_clip.IsEmpty()) r = r.Intersect(m_clip);
  return r;
}

// Keeps the fraction of the frame already elapsed. With period 200 and base 50 a frame lasts 4
// ticks; if 2 have passed and the base becomes 100, a frame lasts 2 ticks and 2 * 2 / 4 = 1 has
// passed. A base above the period gives 0, and Avancer then moves on at every tick.
void CSpriteAnime::SetPeriodeBase(int periode) {
  int nouveau = periode > 0 ? m_nPeriode / periode : 0;
  m_nTicks = m_nTicksParFrame ? m_nTicks * nouveau / m_nTicksParFrame : 0;
  m_nTicksParFrame = nouveau;
}

bool CSpriteAnime::Avancer() {
  if (!m_bEnCours || !m_pAni || m_nFrames == 0) return false;
  if (++m_nTicks < m_nTicksParFrame) return false;
  m_nTicks = 0;
  ++*m_pAni;
  if (m_pNotification) m_pNotification->Invalider(m_pAni->GetRectCourant().Offset(m_x, m_y));
  return true;
}

// The whole picture area counts, whatever the flag asks: transparent pixels are not tested.
bool CSpriteAnime::Contient(int x, int y, bool) const {
  return m_x < x && x < m_x + m_nLargeur && m_y < y && y < m_y + m_nHauteur;
}

bool CSpriteAnime::Dessiner(CDibDC* dc, gfx::Point origine, const gfx::Rect* clip, int) {
  if (!m_bVisible || !dc || !m_pAni || m_nFrames == 0) return false;
  gfx::Rect r = m_pAni->GetRectCourant().Offset(m_x, m_y);
  if (clip) r = r.Intersect(*clip);
  if (r.IsEmpty()) return false;
  gfx::Rect dest = r.Offset(origine);
  dc->GetImage().CopyBits(dest.left, dest.top, m_pAni->GetImage(),
                          gfx::Rect(r.left - m_x, r.top - m_y, r.right - m_x, r.bottom - m_y));
  return true;
}

void CSpriteAnime::AllerA(int frame) {
  if (!m_pAni) return;
  m_pAni->AllerA(frame);
  // A jump can change more than the target frame's own rectangle, so the whole sprite is marked.
  Invalider();
}

// ---- CListeSprite

CListeSprite::CListeSprite() : m_notification(this) {}
CListeSprite::~CListeSprite() { SupprimerTout(); }

bool CListeSprite::Contient(const CSprite* sprite) const {
  return std::find(m_sprites.begin(), m_sprites.end(), sprite) != m_sprites.end();
}

// The sprite goes before the first one at least as deep, hence in front of its equals: 50 put into
// 10, 50, 70 lands second.
void CListeSprite::Inserer(CSprite* sprite) {
  auto it = std::find_if(m_sprites.begin(), m_sprites.end(),
                         [&](CSprite* s) { return s->GetProfondeur() >= sprite->GetProfondeur(); });
  m_sprites.insert(it, sprite);
}

// On true the list owns the sprite. Nothing is marked dirty here.
bool CListeSprite::Ajouter(CSprite* sprite) {
  if (!sprite || Contient(sprite)) return false;
  sprite->SetNotification(&m_notification);
  Inserer(sprite);
  return true;
}

bool CListeSprite::Retirer(CSprite* sprite) {
  auto it = std::find(m_sprites.begin(), m_sprites.end(), sprite);
  if (it == m_sprites.end()) return false;
  m_sprites.erase(it);
  sprite->SetNotification(nullptr);
  return true;
}

void CListeSprite::Reinserer(CSprite* sprite) {
  auto it = std::find(m_sprites.begin(), m_sprites.end(), sprite);
  if (it == m_sprites.end()) return;
  m_sprites.erase(it);
  Inserer(sprite);
}

// The list is emptied before the deletions, so code reached from a destructor finds no
// half-deleted list.
void CListeSprite::SupprimerTout() {
  std::list<CSprite*> tous;
  tous.swap(m_sprites);
  for (CSprite* s : tous) {
    s->SetNotification(nullptr);
    delete s;
  }
}

CSprite* CListeSprite::SpriteAuPoint(int x, int y, bool visibles) const {
  for (CSprite* s : m_sprites)
    if ((!visibles || s->IsVisible()) && s->Contient(x, y, false)) return s;
  return nullptr;
}

CSprite* CListeSprite::GetSprite(int numero) const {
  for (CSprite* s : m_sprites)
    if (s->GetNumero() == numero) return s;
  return nullptr;
}

void CListeSprite::SetPeriodeBase(int periode) {
  for (CSprite* s : m_sprites)
    if (s->IsAnime()) s->SetPeriodeBase(periode);
}

// For A B C D, asking for C gives C D A B. Depths are unchanged, so the list may no longer be
// sorted by them afterwards.
void CListeSprite::AuPremierPlan(CSprite* sprite) {
  auto it = std::find(m_sprites.begin(), m_sprites.end(), sprite);
  if (it == m_sprites.end()) return;
  // As a ring: the sprites in front of it go behind the former tail, in their order.
  m_sprites.splice(m_sprites.end(), m_sprites, m_sprites.begin(), it);
  if (CBufferView* v = m_notification.GetVue()) v->Invalider(v->GetClientRect());
}

// ---- LireSprite

CSprite* LireSprite(const CStorage& stockage, int numero) {
  CStream flux;
  flux.Ouvrir(stockage, std::to_string(numero));
  uint8_t genre = 0;
  skin::ReadAll(flux, &genre, 1);
  int32_t x = skin::ReadI32(flux);
  int32_t y = skin::ReadI32(flux);
  std::unique_ptr<CSprite> sprite;
  if (genre == 'I') {
    sprite = std::make_unique<CSprite>(numero, nullptr);
    sprite->LireZBmp(flux, false);
  } else if (genre == 'A') {
    auto anime = std::make_unique<CSpriteAnime>(numero, nullptr);
    if (!anime->LireAniEcr(flux)) skin::Bad(flux);
    sprite = std::move(anime);
  } else {
    throw base::FileException(base::FileException::genericException, -1, flux.GetFilePath());
  }
  // With no list yet, this only sets an animation's running flag; the timer is touched when it is
  // started again inside a list.
  sprite->Demarrer();
  sprite->SetPositionXY(x, y, false);
  return sprite.release();
}
