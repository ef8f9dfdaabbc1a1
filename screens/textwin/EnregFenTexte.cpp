/*
 * Turns a skin's text-window record into a struct, and holds two small rules on context numbers.
 * LireEnregFenTexte opens and reads the stream, then hands the bytes to DecoderEnregFenTexte,
 * which fills `out` only when the record is accepted. AjouterMot and RepondAuTooltip depend on
 * their arguments alone.
 */
#include "screens/textwin/EnregFenTexte.h"

#include <cstring>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/FileException.h"

namespace {
// Assembled unsigned, so a high top byte is not shifted into a sign bit; FF FF FF FF gives -1.
int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
}  // namespace

bool DecoderEnregFenTexte(const uint8_t* data, size_t n, SEnregFenTexte& out) {
  uint8_t b[SEnregFenTexte::kTaille] = {};
  SEnregFenTexte r;
  // Start from the defaults' bytes so that a short record keeps them where it stops.
  auto poser32 = [&b](int off, int32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(uint32_t(v) >> (8 * i));
  };
  poser32(0, static_cast<int32_t>(r.taille));
  b[28] = r.alignement;
  b[29] = r.centrageVertical;
  b[30] = r.police;
  b[31] = r.points;
  b[32] = r.multiLigne;
  b[33] = r.ajuster;
  b[34] = r.bordure;
  // Bytes past 36 are ignored. A 30-byte record sets both alignments and keeps the default font,
  // size and flags.
  std::memcpy(b, data, n < sizeof b ? n : sizeof b);
  r.taille = static_cast<uint32_t>(I32(b));
  r.controle = I32(b + 4);
  r.texte = I32(b + 8);
  r.rect = {I32(b + 12), I32(b + 16), I32(b + 20), I32(b + 24)};
  r.alignement = b[28];
  r.centrageVertical = b[29];
  r.police = b[30];
  r.points = b[31];
  r.multiLigne = b[32];
  r.ajuster = b[33];
  r.bordure = b[34];
  if (r.police >= SEnregFenTexte::kPolices) return false;
  out = r;
  return true;
}

LectureEnreg LireEnregFenTexte(const CStorage& stockage, int numero, SEnregFenTexte& out, std::string* erreur) {
  const std::string nom = "Texte" + std::to_string(numero);
  CStream flux;
  try {
    flux.Ouvrir(stockage, nom);
  } catch (const base::FileException&) {
    // Any failure to open counts as absent, without a message; only later failures are errors.
    return LectureEnreg::kAbsent;
  }
  uint8_t b[SEnregFenTexte::kTaille];
  size_t n = 0;
  try {
    n = flux.Read(b, sizeof b);
  } catch (const base::FileException&) {
    if (erreur) *erreur = nom + ": cannot be read";
    return LectureEnreg::kErreur;
  }
  if (!DecoderEnregFenTexte(b, n, out)) {
    // b[30] was really read here: a record too short to reach it gets font 0, which is accepted.
    if (erreur) *erreur = nom + ": font index " + std::to_string(b[30]) + " outside the table of 16";
    return LectureEnreg::kErreur;
  }
  return LectureEnreg::kLu;
}

bool AjouterMot(uint32_t contexte, int numeroMot, uint32_t& out) {
  if (numeroMot < 0) return false;
  const uint32_t champ = contexte & 0xFFu;
  // For context 0x1205 and word 2 the field becomes 5 + 2 + 1 = 8, giving 0x1208; word 250 would
  // make 256 and is refused, leaving `out` untouched.
  const uint32_t nouveau = champ + static_cast<uint32_t>(numeroMot) + 1u;
  if (nouveau > 0xFFu) return false;
  out = (contexte & ~0xFFu) | nouveau;
  return true;
}

bool RepondAuTooltip(uint32_t contexte, bool parCaractere, bool ecranPermet) {
  return contexte > 255 && !parCaractere && ecranPermet;
}
