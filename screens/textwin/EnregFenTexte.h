#pragma once
// The text-window record of a screen skin (stream "Texte%d", numbered from 1): 36 bytes,
// little-endian; a shorter record keeps the defaults in the fields it does not reach. And the
// word arithmetic of a text window's place: the packed word's 8-bit word field plus a word number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/Geometry.h"

class CStorage;

struct SEnregFenTexte {
  static constexpr uint32_t kTaille = 36;
  static constexpr int kPolices = 16;  // entries of the font table

  uint32_t taille = kTaille;
  int32_t controle = 0;
  int32_t texte = 0;  // 0 = no text
  gfx::Rect rect;
  uint8_t alignement = 0;  // 0 left, 1 centred, 2 right, 3 justified
  uint8_t centrageVertical = 1;
  uint8_t police = 0;
  uint8_t points = 0;  // 0 = the font's own size
  uint8_t multiLigne = 1;
  uint8_t ajuster = 0;
  uint8_t bordure = 0;
};

enum class LectureEnreg { kLu, kAbsent, kErreur };

// Decodes up to 36 bytes over the defaults. False (the record refused) when the font index does not
// name one of the 16 fonts of the table.
bool DecoderEnregFenTexte(const uint8_t* data, size_t n, SEnregFenTexte& out);
// Reads stream "Texte<numero>" of the storage: absent when there is none, an error when it cannot
// be read or is refused (`erreur` then names the stream and the cause).
LectureEnreg LireEnregFenTexte(const CStorage& stockage, int numero, SEnregFenTexte& out, std::string* erreur = nullptr);

// The packed word of the place of word `numeroMot` (0-based) of a text whose context number is
// `contexte`: the 8-bit word field increased by numeroMot + 1. False when that passes 255, since it
// would spill into the question bits.
bool AjouterMot(uint32_t contexte, int numeroMot, uint32_t& out);

// Whether a text window answers the tooltip's request: only with a context number above 255, a
// layout that is not per character, and a screen that allows word tooltips.
bool RepondAuTooltip(uint32_t contexte, bool parCaractere, bool ecranPermet);
