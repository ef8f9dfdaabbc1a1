#pragma once
// A button description of a skin file, held in memory: a sub-storage with the stream "Info"
// (record size >= 24, control id, text id, x, y, number of image sets 1..255, 3 padding bytes),
// one ZBmp "Image-k" per image set k (frames 0..3: normal, pressed, hovered, disabled) and
// optional animations "Ani-k-s" shown in state s instead of the still image. The storage stays
// open so that image sets can change later.
#include <array>
#include <cstdint>
#include <vector>

#include "coursedata/storage/CStorage.h"
#include "screens/skin/AniEcr.h"
#include "screens/skin/ZBmp.h"

class BtnEcr {
 public:
  static constexpr int kNbEtats = 4;
  static constexpr uint32_t kTailleInfo = 24;

  BtnEcr();
  virtual ~BtnEcr();

  // Reads a description; raises base::FileException (generic cause) for a short "Info", a record
  // size below 24, no image set or a missing "Image-k"; the object is then reset.
  void Lire(const CStorage& stockage);
  void SetJeu(int k);
  void SetEtat(int etat) { m_etat = etat; }
  // The picture of `etat` in the current image set: the animation's current picture when the set
  // has one for that state, else the ZBmp frame of that number; `image` is left alone otherwise.
  void GetImage(int etat, gfx::Img& image);
  AniEcr* GetAnimation();

  int GetId() const { return m_id; }
  int GetIdTexte() const { return m_idTexte; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetEtat() const { return m_etat; }
  int GetJeu() const { return m_jeu; }
  int GetNombreJeux() const { return m_nbJeux; }
  bool HasAnimation(int jeu, int etat) const;
  ZBmp& GetZBmp() { return m_zbmp; }

  // Writes a description: four entries per image set in both lists (null = none).
  static void Ecrire(CStorage& stockage, const std::vector<const gfx::Img*>& images,
                     const std::vector<AniEcr*>& animations, int id, int idTexte, int x, int y, bool opaque,
                     bool compresser);

 private:
  void Reinitialiser();

  int m_id = 0, m_idTexte = 0, m_x = 0, m_y = 0;
  int m_etat = 0;
  int m_jeu = -1;
  uint8_t m_nbJeux = 0;
  ZBmp m_zbmp;
  std::array<AniEcr, kNbEtats> m_anis;
  std::vector<uint8_t> m_presence;  // set * 4 + state
  CStorage m_stockage;
};
