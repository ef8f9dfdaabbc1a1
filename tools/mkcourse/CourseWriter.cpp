/*
 * Checks a CourseImage against the limits of the course format and lays it out as file bytes. The
 * file is a header, an index of packed tables, the texts run together, and a trailer. The tables
 * carry no offsets and the texts no separators, so a reader finds its way by counts, lengths and a
 * fixed order, and the loops over questions, locutions and messages must all keep that order.
 * Encoding cuts values that do not fit their fields, so the check is meant to come first; it
 * encodes the image itself to measure the index.
 */
#include "tools/mkcourse/CourseWriter.h"

#include <algorithm>
#include <cstring>

#include "coursedata/course/CourseFormat.h"

using namespace coursefmt;

namespace mkcourse {

namespace {

// Appends tables one behind another. Nibbles and Bits pack into a buffer of their own first, so
// the next table starts on a new byte.
class Tables {
 public:
  void Nibbles(const std::vector<uint8_t>& v) {
    std::vector<uint8_t> b(NibbleBytes(v.size()), 0);
    // The even entry takes the low half: 3 then 5 gives 0x53. Higher bits of a value are dropped.
    for (size_t i = 0; i < v.size(); ++i) b[i / 2] |= uint8_t((v[i] & 0x0F) << (i % 2 ? 4 : 0));
    Ajouter(b);
  }
  void Bits(const std::vector<uint8_t>& v) {
    std::vector<uint8_t> b(BitBytes(v.size()), 0);
    // The first entry is the lowest bit: 1, 0, 1 gives 0x05.
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i]) b[i / 8] |= uint8_t(1u << (i % 8));
    Ajouter(b);
  }
  void Octets(const std::vector<uint8_t>& v) { Ajouter(v); }
  // High byte first: 0x0102 is written as 01 02.
  void MotsBE(const std::vector<uint16_t>& v) {
    for (uint16_t x : v) {
      data_.push_back(uint8_t(x >> 8));
      data_.push_back(uint8_t(x));
    }
  }
  const base::Bytes& Data() const { return data_; }

 private:
  void Ajouter(const std::vector<uint8_t>& b) { data_.insert(data_.end(), b.begin(), b.end()); }
  base::Bytes data_;
};

// One value per locution, running through the questions in order without a break; the per-question
// counts tell where a question's share ends. The conversion to T cuts larger values: a length of
// 300 would become 44 in a byte.
template <class T, class F>
std::vector<T> Colonne(const CourseImage& im, F f) {
  std::vector<T> v;
  for (const Question& q : im.questions)
    for (const Locution& l : q.locutions) v.push_back(T(f(l)));
  return v;
}

template <class T, class F>
std::vector<T> ColonneQ(const CourseImage& im, F f) {
  std::vector<T> v;
  for (const Question& q : im.questions) v.push_back(T(f(q)));
  return v;
}

size_t NbLocutions(const CourseImage& im) {
  size_t n = 0;
  for (const Question& q : im.questions) n += q.locutions.size();
  return n;
}

}  // namespace

// Only the blank separates, and runs of blanks give no empty words: "a  b" gives two words, a text
// of blanks none. The timing table depends on this cut, so a change here alters which timings are
// accepted.
std::vector<std::string> Mots(const std::string& t) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    if (i >= t.size()) break;
    size_t d = i;
    while (i < t.size() && t[i] != ' ') ++i;
    out.push_back(t.substr(d, i - d));
  }
  return out;
}

// Returns the first problem found. The size limits are tested before Encode is called, so the
// image measured there has not had its counts or lengths cut.
std::string Verifier(const CourseImage& im) {
  if (im.version < 1 || im.version > kCurrentVersion) return "the version must be 1 to 10";
  if (im.titreCourt.size() > kMaskTitreCourt) return "the short title is longer than 31 bytes";
  if (im.titreLong.size() > kMaskTitreLong) return "the long title is longer than 127 bytes";
  if (im.niveau < 0 || im.niveau > 15) return "the level must be 0 to 15";
  if (im.numero < 0 || im.numero > 127) return "the course number must be 0 to 127";
  if (im.langue < 0 || im.langue > 255) return "the language index must be 0 to 255";
  if (im.questions.size() > size_t(kMaxQuestions)) return "more than 63 questions";
  if (NbLocutions(im) > size_t(kMaxLocutions)) return "more than 511 locutions";
  if (im.messages.size() > size_t(kMaxMessages)) return "more than 255 messages";
  size_t porteurs = 0;
  for (size_t q = 0; q < im.questions.size(); ++q) {
    const Question& Q = im.questions[q];
    std::string ou = "question " + std::to_string(q + 1) + ": ";
    if (Q.locutions.size() > size_t(kMaxLocutionsQuestion)) return ou + "more than 15 locutions";
    if (Q.texte.size() > 65535) return ou + "text longer than 65535 bytes";
    for (const Locution& l : Q.locutions) {
      if (l.texte.size() > 255) return ou + "a locution text is longer than 255 bytes";
      if (l.message) ++porteurs;
      // The timing table stores no counts, so one missing or extra pair would shift the timings of
      // all words after it.
      if (im.minutage && l.minutage.size() != Mots(l.texte).size())
        return ou + "a locution's timing does not have one pair per word";
    }
  }
  for (const Message& m : im.messages)
    if (m.texte.size() > 255) return "a message text is longer than 255 bytes";
  // Spare messages are allowed, but each carrying locution needs one of its own.
  if (porteurs > im.messages.size()) return "more locutions carry a message than there are messages";
  base::Bytes b = Encode(im);
  // What remains after header, trailer and texts is the index, word timings included.
  size_t index = b.size() - kHeaderSize - kTrailerSize - base::GetU32(b.data() + kOffTailleChaines);
  if (index > kMaxTailleIndex) return "the packed index is larger than 32767 bytes";
  return "";
}

// A version other than 0 overrides the image's own, so one image can be written in several
// formats.
base::Bytes Encode(const CourseImage& im, int version) {
  if (version == 0) version = im.version;
  const size_t Q = im.questions.size();
  const size_t L = NbLocutions(im);
  const size_t M = im.messages.size();

  Tables t;
  // The order of the tables from here on is part of the format. The locution count comes first
  // because the per-locution tables cannot be divided among the questions without it.
  t.Nibbles(ColonneQ<uint8_t>(im, [](const Question& q) { return q.locutions.size(); }));
  t.MotsBE(ColonneQ<uint16_t>(im, [](const Question& q) { return q.texte.size(); }));
  t.Octets(Colonne<uint8_t>(im, [](const Locution& l) { return l.texte.size(); }));
  std::vector<uint8_t> longM;
  for (const Message& m : im.messages) longM.push_back(uint8_t(m.texte.size()));
  t.Octets(longM);
  t.Octets(Colonne<uint8_t>(im, [](const Locution& l) { return l.marque; }));
  t.Nibbles(ColonneQ<uint8_t>(im, [](const Question& q) { return q.attribut1; }));
  t.Nibbles(Colonne<uint8_t>(im, [](const Locution& l) { return l.attribut; }));
  std::vector<uint8_t> attrM;
  for (const Message& m : im.messages) attrM.push_back(m.attribut);
  t.Nibbles(attrM);
  // One bit per locution: the first one set takes the first message, the next one the second.
  t.Bits(Colonne<uint8_t>(im, [](const Locution& l) { return l.message; }));
  t.Nibbles(ColonneQ<uint8_t>(im, [](const Question& q) { return q.attribut2; }));
  t.MotsBE(Colonne<uint16_t>(im, [](const Locution& l) { return l.valeur; }));
  // Version 1 has no media tables, so the questions' media flags are not written there.
  if (version >= 2) {
    // Version 2 carried five further tables that readers skip; fill them so a reader that used
    // them by mistake would show it.
    if (version == 2)
      for (int i = 0; i < kNbTablesMedia; ++i) t.Bits(std::vector<uint8_t>(Q, 1));
    for (int i = 0; i < kNbTablesMedia; ++i)
      t.Bits(ColonneQ<uint8_t>(im, [i](const Question& q) { return q.medias[i]; }));
  }
  base::Bytes index = t.Data();
  // Three bytes per word: start, high byte first, then length. They are added before the index
  // size is taken, so they count as part of it.
  if (im.minutage) {
    for (const Question& q : im.questions)
      for (const Locution& l : q.locutions)
        for (auto [debut, duree] : l.minutage) {
          index.push_back(uint8_t(debut >> 8));
          index.push_back(uint8_t(debut));
          index.push_back(duree);
        }
  }

  // Texts in the same order as their length tables: questions, then locutions, then messages.
  // Swapping two loops would cut the texts in the wrong places.
  base::Bytes chaines;
  for (const Question& q : im.questions) chaines.insert(chaines.end(), q.texte.begin(), q.texte.end());
  for (const Question& q : im.questions)
    for (const Locution& l : q.locutions) chaines.insert(chaines.end(), l.texte.begin(), l.texte.end());
  for (const Message& m : im.messages) chaines.insert(chaines.end(), m.texte.begin(), m.texte.end());

  uint8_t h[kHeaderSize] = {};
  base::PutU16(h + kOffHeaderSize, uint16_t(kHeaderSize));
  base::PutU16(h + kOffVersion, uint16_t(version));
  h[kOffLangue] = uint8_t(im.langue);
  // Passes through a signed 16-bit type, so -1 is stored as 0xFFFF.
  base::PutU16(h + kOffCharset, uint16_t(int16_t(im.charset)));
  uint32_t titres = uint32_t(std::min<size_t>(im.titreCourt.size(), kMaskTitreCourt)) |
                    uint32_t(std::min<size_t>(im.titreLong.size(), kMaskTitreLong)) << kShiftTitreLong |
                    (uint32_t(im.niveau) & kMaskNiveau) << kShiftNiveau | (uint32_t(M) & kMaskMessages) << kShiftMessages;
  base::PutU32(h + kOffTitres, titres);
  // Question count, locution count and the new flag fit in 16 bits, which is all the old layout
  // keeps here.
  uint32_t comptes = uint32_t(Q & kMaskQuestions) | uint32_t(L & kMaskLocutions) << kShiftLocutions |
                     (im.nouveau ? kBitNouveau : 0);
  // The newer layout packs the index size above the counts in one 32-bit word; the older one gives
  // it a field of its own and has the dates elsewhere.
  if (version >= kFirstNewVersion) {
    std::memcpy(h + kOffMagic, kMagic, 4);
    base::PutU32(h + kOffComptes, comptes | uint32_t(index.size() & 0xFFFF) << kShiftTailleIndex);
    base::PutU32(h + kOffDate1, im.date1);
    base::PutU32(h + kOffDate2, im.date2);
  } else {
    base::PutU32(h + kOffMagic, kOldMagic);
    base::PutU16(h + kOffComptes, uint16_t(comptes));
    base::PutU32(h + kOldOffDate1, im.date1);
    base::PutU32(h + kOldOffDate2, im.date2);
    base::PutU16(h + kOldOffTailleIndex, uint16_t(index.size()));
  }
  base::PutU32(h + kOffTailleChaines, uint32_t(chaines.size()));
  size_t taille = kHeaderSize + index.size() + chaines.size() + kTrailerSize;
  base::PutU32(h + kOffTailleFichier, uint32_t(taille));
  // The masks keep a value that is too large from spilling into its neighbours: a bitsScan of 9 is
  // written as 1.
  uint32_t a = im.reserveA | (uint32_t(im.style) & kMaskStyle) << kShiftStyle |
               (uint32_t(im.bitsScan) & 7u) << 18 | (uint32_t(im.extension) & kMaskExtension) << kShiftExtension |
               (uint32_t(im.numero) & kMaskNumero) << kShiftNumero | (im.verifie ? kAVerifie : 0) |
               (im.exercices ? kAExercices : 0);
  uint32_t b = (im.trouve ? kBTrouve : 0) | (im.aide ? kBAide : 0) | (uint32_t(im.reco) & kMaskReco) << kShiftReco |
               (im.minutage ? kBMinutage : 0);
  base::PutU32(h + kOffMediasA, a);
  base::PutU32(h + kOffMediasB, b);
  // Titles beyond their bit fields are cut here; Verifier refuses them first.
  size_t court = std::min<size_t>(im.titreCourt.size(), kMaskTitreCourt);
  size_t lng = std::min<size_t>(im.titreLong.size(), kMaskTitreLong);
  // The long title follows the short one directly, with no terminator. A short title of 5 bytes
  // puts it at offset 5 of the text area, so the lengths stored above must match the bytes copied.
  std::memcpy(h + kOffTextes, im.titreCourt.data(), court);
  std::memcpy(h + kOffTextes + court, im.titreLong.data(), lng);

  base::Bytes f(h, h + kHeaderSize);
  f.insert(f.end(), index.begin(), index.end());
  f.insert(f.end(), chaines.begin(), chaines.end());
  if (version >= kFirstNewVersion) {
    f.insert(f.end(), kTrailer, kTrailer + 4);
  } else {
    uint8_t tr[4];
    base::PutU32(tr, kOldTrailer);
    f.insert(f.end(), tr, tr + 4);
  }
  // Comes last because the checksum is taken over the finished file, trailer included, while its
  // own field still holds zero.
  base::PutU32(f.data() + kOffChecksum, ChecksumFichier(f.data(), f.size()));
  return f;
}

}  // namespace mkcourse
