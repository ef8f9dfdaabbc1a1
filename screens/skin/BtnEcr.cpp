/*
 * Loads a button from its sub-storage, hands out the picture for its state, and writes such a
 * sub-storage. Lire reads "Info", notes in m_presence which animations exist and loads set 0
 * through SetJeu; m_stockage stays held because SetJeu opens the streams of another set later.
 * GetImage and GetAnimation then work on the one loaded set. The static Ecrire lays down the same
 * streams from pictures and animations listed by set and state.
 */
#include "screens/skin/BtnEcr.h"

#include <string>

#include "coursedata/storage/CStream.h"
#include "platform/base/Bytes.h"
#include "screens/skin/SkinIo.h"

namespace {

std::string NomImage(int k) { return "Image-" + std::to_string(k); }
std::string NomAni(int k, int s) { return "Ani-" + std::to_string(k) + "-" + std::to_string(s); }

}  // namespace

BtnEcr::BtnEcr() = default;
BtnEcr::~BtnEcr() = default;

void BtnEcr::Reinitialiser() {
  m_id = m_idTexte = m_x = m_y = 0;
  m_etat = 0;
  m_jeu = 0;
  m_nbJeux = 0;
  m_zbmp.Vider();
  for (AniEcr& a : m_anis) a.Vider();
  m_presence.clear();
}

void BtnEcr::Lire(const CStorage& stockage) {
  try {
    Reinitialiser();
    m_stockage = stockage;
    CStream info;
    info.Ouvrir(m_stockage, "Info");
    uint8_t r[kTailleInfo];
    skin::ReadAll(info, r, sizeof r);
    // Just the first 24 bytes are read; a larger record size is accepted and its extra bytes are
    // ignored.
    const uint32_t taille = base::GetU32(r);
    const uint8_t nbJeux = r[20];
    if (taille < kTailleInfo || nbJeux == 0) skin::Bad(info);
    info.Close();
    m_presence.assign(size_t(nbJeux) * kNbEtats, 0);
    m_id = int32_t(base::GetU32(r + 4));
    m_idTexte = int32_t(base::GetU32(r + 8));
    m_x = int32_t(base::GetU32(r + 12));
    m_y = int32_t(base::GetU32(r + 16));
    m_nbJeux = nbJeux;
    for (int k = 0; k < nbJeux; ++k) {
      CStream image;
      try {
        image.Ouvrir(m_stockage, NomImage(k));
      } catch (const base::FileException&) {
        skin::Bad(NomImage(k));  // a description without its pictures is damaged
      }
      for (int s = 0; s < kNbEtats; ++s) {
        CStream ani;
        try {
          ani.Ouvrir(m_stockage, NomAni(k, s));
          m_presence[size_t(k) * kNbEtats + size_t(s)] = 1;
        } catch (const base::FileException&) {
          // no animation for that state
        }
      }
    }
    // SetJeu returns at once when asked for the current set, and the reset left m_jeu at 0; -1
    // makes it load set 0.
    m_jeu = -1;
    SetJeu(0);
  } catch (...) {
    Reinitialiser();
    throw;
  }
}

void BtnEcr::SetJeu(int k) {
  if (k == m_jeu) return;
  if (k < 0 || k >= m_nbJeux) throw base::FileException(base::FileException::genericException, -1, NomImage(k));
  CStream image;
  image.Ouvrir(m_stockage, NomImage(k));
  m_zbmp.Lire(image);
  for (int s = 0; s < kNbEtats; ++s) {
    // Emptied even when this set has no animation for the state, so that the one of the previous
    // set cannot linger.
    m_anis[size_t(s)].Vider();
    if (!HasAnimation(k, s)) continue;
    CStream ani;
    ani.Ouvrir(m_stockage, NomAni(k, s));
    m_anis[size_t(s)].Lire(ani);
  }
  m_jeu = k;
}

bool BtnEcr::HasAnimation(int jeu, int etat) const {
  // Set 2, state 3 is entry 11. A negative number gives a meaningless index here, but the sign
  // tests below come before the lookup.
  const size_t i = size_t(jeu) * kNbEtats + size_t(etat);
  return jeu >= 0 && etat >= 0 && etat < kNbEtats && i < m_presence.size() && m_presence[i];
}

AniEcr* BtnEcr::GetAnimation() {
  if (m_etat < 0 || m_etat >= kNbEtats || !HasAnimation(m_jeu, m_etat) || !m_anis[size_t(m_etat)].IsCharge()) return nullptr;
  return &m_anis[size_t(m_etat)];
}

void BtnEcr::GetImage(int etat, gfx::Img& image) {
  // An animation emptied by a failed AllerA no longer answers true to IsCharge, and the still
  // picture takes over.
  if (etat >= 0 && etat < kNbEtats && HasAnimation(m_jeu, etat) && m_anis[size_t(etat)].IsCharge()) {
    image = m_anis[size_t(etat)].GetImage();
  } else if (etat >= 0 && etat < m_zbmp.GetNombreFrames()) {
    m_zbmp.GetFrame(etat, image);
  }
}

void BtnEcr::Ecrire(CStorage& stockage, const std::vector<const gfx::Img*>& images,
                    const std::vector<AniEcr*>& animations, int id, int idTexte, int x, int y, bool opaque,
                    bool compresser) {
  const std::string nom = NomStockage(stockage.GetStorage());
  bool quelque = false;
  for (const gfx::Img* i : images) quelque = quelque || i;
  for (const AniEcr* a : animations) quelque = quelque || a;
  // The two lists run in step, four entries per set, and the set count must fit one byte: 8
  // entries make 2 sets.
  if (images.empty() || images.size() % kNbEtats != 0 || images.size() != animations.size() ||
      images.size() / kNbEtats > 255 || !quelque)
    skin::Bad(nom);
  const int nbJeux = int(images.size() / kNbEtats);
  CStream info;
  info.Creer(stockage, "Info");
  skin::WriteU32(info, kTailleInfo);
  skin::WriteI32(info, id);
  skin::WriteI32(info, idTexte);
  skin::WriteI32(info, x);
  skin::WriteI32(info, y);
  const uint8_t fin[4] = {uint8_t(nbJeux), 0, 0, 0};
  info.Write(fin, 4);
  info.Close();
  for (int k = 0; k < nbJeux; ++k) {
    const std::vector<const gfx::Img*> jeu(images.begin() + k * kNbEtats, images.begin() + (k + 1) * kNbEtats);
    gfx::Color transparent = gfx::Img::COPAQUE;
    // The first picture present in the set gives the transparent colour for the whole set.
    if (!opaque)
      for (const gfx::Img* i : jeu)
        if (i) {
          transparent = i->GetTransparent();
          break;
        }
    CStream image;
    image.Creer(stockage, NomImage(k));
    ZBmp::Ecrire(image, jeu, transparent, compresser);  // a set without any picture is refused
    image.Close();
    for (int s = 0; s < kNbEtats; ++s) {
      if (AniEcr* a = animations[size_t(k * kNbEtats + s)]) {
        CStream ani;
        ani.Creer(stockage, NomAni(k, s));
        // Level -1 counts as compressed because it is not 0. The call replays the animation and so
        // changes it, which is why the list holds non-const pointers.
        a->Ecrire(ani, compresser ? -1 : 0, true);
      }
    }
  }
}
