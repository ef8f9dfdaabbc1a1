#pragma once
// The byte layout of the course file `cours.zq`, shared by the reader (`CourseIndex`) and the
// project's own course writer, so that both speak of the same offsets and bit fields.
//
// A file is: a 256-byte header, the packed index, the string data, a 4-byte trailer. Header numbers
// are little-endian; the 16-bit tables inside the packed index are big-endian.
#include <cstddef>
#include <cstdint>

namespace coursefmt {

constexpr size_t kHeaderSize = 256;
constexpr size_t kTrailerSize = 4;
constexpr int kCurrentVersion = 10;
constexpr int kFirstNewVersion = 6;  // versions below use the old magic numbers and field places

constexpr char kMagic[4] = {'B', 'D', 'Q', 'Z'};
constexpr char kTrailer[4] = {'Z', 'Q', 'D', 'B'};
constexpr uint32_t kOldMagic = 0x00045C42;
constexpr uint32_t kOldTrailer = 0x000464C1;

// Header offsets.
constexpr size_t kOffMagic = 0;
constexpr size_t kOffHeaderSize = 8;
constexpr size_t kOffVersion = 10;
constexpr size_t kOffLangue = 12;
constexpr size_t kOffCharset = 14;
constexpr size_t kOffTitres = 16;     // title lengths, level, message count
constexpr size_t kOffComptes = 20;    // question and locution counts, index size
constexpr size_t kOffDate1 = 24;
constexpr size_t kOffDate2 = 28;
constexpr size_t kOffTailleChaines = 32;
constexpr size_t kOffTailleFichier = 36;
constexpr size_t kOffChecksum = 40;
constexpr size_t kOffMediasA = 60;
constexpr size_t kOffMediasB = 64;
constexpr size_t kOffTextes = 69;
constexpr size_t kPlaceTitres = kHeaderSize - kOffTextes;  // 187

// Old layout (versions 1 to 5): a 16-bit count word at 20, time stamps at 22 and 26, index size at 30.
constexpr size_t kOldOffDate1 = 22;
constexpr size_t kOldOffDate2 = 26;
constexpr size_t kOldOffTailleIndex = 30;

// Word at kOffTitres.
constexpr uint32_t kMaskTitreCourt = 0x1F;         // bits 0-4
constexpr int kShiftTitreLong = 5;                 // bits 5-11
constexpr uint32_t kMaskTitreLong = 0x7F;
constexpr int kShiftNiveau = 12;                   // bits 12-15
constexpr uint32_t kMaskNiveau = 0xF;
constexpr int kShiftMessages = 24;                 // bits 24-31
constexpr uint32_t kMaskMessages = 0xFF;

// Word at kOffComptes.
constexpr uint32_t kMaskQuestions = 0x3F;          // bits 0-5
constexpr int kShiftLocutions = 6;                 // bits 6-14
constexpr uint32_t kMaskLocutions = 0x1FF;
constexpr uint32_t kBitNouveau = 1u << 15;
constexpr int kShiftTailleIndex = 16;              // bits 16-31

constexpr int kMaxQuestions = 63;
constexpr int kMaxLocutions = 511;
constexpr int kMaxMessages = 255;
constexpr int kMaxLocutionsQuestion = 15;
// Course files address the index with a signed 16-bit position.
constexpr size_t kMaxTailleIndex = 32767;

// Media flags A.
constexpr uint32_t kANouveau = (1u << 10) | (1u << 12) | (1u << 13) | (1u << 14) | (1u << 15);
constexpr int kShiftStyle = 16;                    // bits 16-17
constexpr uint32_t kMaskStyle = 0x3;
constexpr uint32_t kABit18 = 1u << 18;
constexpr uint32_t kABit19 = 1u << 19;
constexpr uint32_t kABit20 = 1u << 20;
constexpr int kShiftExtension = 21;                // bits 21-22
constexpr uint32_t kMaskExtension = 0x3;
constexpr int kShiftNumero = 23;                   // bits 23-29
constexpr uint32_t kMaskNumero = 0x7F;
constexpr uint32_t kAVerifie = 1u << 30;
constexpr uint32_t kAExercices = 1u << 31;

// Media flags B.
constexpr uint32_t kBTrouve = 1u << 0;
constexpr uint32_t kBAide = 1u << 1;
constexpr int kShiftReco = 2;                      // bits 2-4
constexpr uint32_t kMaskReco = 0x7;
constexpr uint32_t kBMinutage = 1u << 5;

// Per-question media bit tables, in file order (from version 2 on).
enum TableMedia { kMediaVideo = 0, kMediaDrapeau, kMediaImage320, kMediaImage, kMediaImage512, kNbTablesMedia };

// Bytes of a table of `n` nibbles, of `n` bits.
constexpr size_t NibbleBytes(size_t n) { return (n + 1) / 2; }
constexpr size_t BitBytes(size_t n) { return (n + 7) / 8; }

// The file's checksum, fed one stream of bytes in order.
class Checksum {
 public:
  void Add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Add(p[i]);
  }
  void Add(uint8_t b) {
    uint32_t v = b;
    s_ ^= v << shift_;
    if (++shift_ == 23) shift_ = 0;
    s_ ^= v << ((count_ % 8) + 10);
    ++count_;
  }
  uint32_t Value() const { return s_; }

 private:
  uint32_t s_ = 0x7F7F7F7F;
  unsigned shift_ = 0;
  uint64_t count_ = 0;
};

// Checksum of a whole file image: the header with its checksum field taken as zero, then the rest.
inline uint32_t ChecksumFichier(const uint8_t* file, size_t size) {
  Checksum c;
  for (size_t i = 0; i < size; ++i) c.Add(i >= kOffChecksum && i < kOffChecksum + 4 ? uint8_t(0) : file[i]);
  return c.Value();
}

}  // namespace coursefmt
