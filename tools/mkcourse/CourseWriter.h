#pragma once
// The project's own course-file writer. The program only reads course files; this builds them
// for the demo course, the tests and the fuzz seeds.
//
// `CourseImage` is the content of one course file, table by table, as plain values; `Encode` lays it
// out byte for byte in the current format or one of the old ones (versions 1 to 10). `Encode` writes
// what it is given: counts are taken from the lists, so a consistent image gives a valid file, and
// `Verifier` says why an image would not make one.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Bytes.h"

namespace mkcourse {

struct Locution {
  std::string texte;             // bytes in the course's code page
  uint8_t marque = 0;            // answer-end mark: the next question, 0 inside an answer
  uint8_t attribut = 0;          // 4 bits
  uint16_t valeur = 0;           // the per-locution number
  bool message = false;          // carries the next message
  // Start (0-65535) and length value (thousandths) of every word; one pair per space-cut word.
  std::vector<std::pair<uint16_t, uint8_t>> minutage;
};

struct Question {
  std::string texte;
  uint8_t attribut1 = 0, attribut2 = 0;  // 4 bits each
  bool medias[5] = {};                   // video, flag, picture _320, picture, picture _512
  std::vector<Locution> locutions;
};

struct Message {
  std::string texte;
  uint8_t attribut = 0;
};

struct CourseImage {
  int version = 10;
  int langue = 0;        // language-table index
  int charset = 0;
  int niveau = 0;        // 0-15
  int numero = 0;        // 0-127
  std::string titreCourt, titreLong;
  uint32_t date1 = 0, date2 = 0;
  bool nouveau = false;  // offset 20 bit 15
  uint16_t reserveA = 0;  // media flags A bits 0-15
  int style = 0, extension = 0, reco = 0;
  int bitsScan = 0;      // media flags A bits 18-20 as a number 0-7
  bool verifie = false, exercices = false, trouve = false, aide = false;
  bool minutage = false;  // the word-timing table follows the index
  std::vector<Question> questions;
  std::vector<Message> messages;  // carried messages first, in locution order, then the others
};

// Words of a locution text, cut at spaces as the reader cuts them.
std::vector<std::string> Mots(const std::string& texte);

// Empty when the image makes a valid file; else why not.
std::string Verifier(const CourseImage& image);
// The whole file. `version` 0 takes the image's own.
base::Bytes Encode(const CourseImage& image, int version = 0);

}  // namespace mkcourse
