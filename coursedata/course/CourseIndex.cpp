// Loading, resetting and identity of a course file.
#include "coursedata/course/CourseIndex.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "coursedata/course/CourseFormat.h"
#include "coursedata/course/CourseHost.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/base/Bytes.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

using namespace coursefmt;

namespace {

// No valid course file can be larger: every text length is bounded by its table's width.
constexpr size_t kTailleMaxFichier = kHeaderSize + kMaxTailleIndex + size_t(kMaxQuestions) * 65535 +
                                     size_t(kMaxLocutions) * 255 + size_t(kMaxMessages) * 255 + kTrailerSize;

// isalpha is undefined for negative values, which accented bytes can have as plain char.
bool EstLettre(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool EstChiffre(char c) { return c >= '0' && c <= '9'; }

// Walks the packed index: nibble, byte, bit and big-endian tables, each starting on a fresh byte.
// Every read is bounded by the index size; a table that runs past it throws end-of-file.
class LecteurIndex {
 public:
  LecteurIndex(const uint8_t* p, size_t n) : r_(p, n) {}
  std::vector<uint8_t> Nibbles(size_t n) {
    const uint8_t* p = r_.Take(NibbleBytes(n));
    std::vector<uint8_t> v(n);
    // The low half of a byte comes first: 0x52 gives 2, then 5. With an odd count the last high
    // half is ignored.
    for (size_t i = 0; i < n; ++i) v[i] = (i % 2 == 0) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4);
    return v;
  }
  std::vector<uint8_t> Octets(size_t n) {
    const uint8_t* p = r_.Take(n);
    return std::vector<uint8_t>(p, p + n);
  }
  std::vector<uint8_t> Bits(size_t n) {
    const uint8_t* p = r_.Take(BitBytes(n));
    std::vector<uint8_t> v(n);
    // Bits are taken from the lowest up: 0x05 gives 1, 0, 1, then zeros.
    for (size_t i = 0; i < n; ++i) v[i] = (p[i / 8] >> (i % 8)) & 1;
    return v;
  }
  std::vector<uint16_t> MotsBE(size_t n) {
    const uint8_t* p = r_.Take(2 * n);
    std::vector<uint16_t> v(n);
    // The high byte comes first: 0x01 0x2C gives 300.
    for (size_t i = 0; i < n; ++i) v[i] = uint16_t((p[2 * i] << 8) | p[2 * i + 1]);
    return v;
  }
  void Sauter(size_t n) { r_.Skip(n); }
  // Lets Deballer check that the tables used up the whole index.
  size_t Position() const { return r_.Pos(); }

 private:
  base::ByteReader r_;
};

}  // namespace

// Bits 0 to 2 of flags are the styles and bits 4 to 11 the pitch and family; bit 3 is ignored.
// 0x225 gives bold, italic and 0x22.
PoliceCours CreerPoliceCharset(int hauteur, int charset, unsigned flags) {
  PoliceCours p;
  p.hauteur = hauteur;
  p.charset = charset;
  p.gras = flags & 1;
  p.souligne = flags & 2;
  p.italique = flags & 4;
  p.pitchEtFamille = int((flags >> 4) & 0xFF);
  // The Japanese faces were only named for Windows versions before 4.0; none is named here.
  return p;
}

// Three letters and five digits, the shape that GetIdentifiant builds from the header. The length
// test comes first because the loops index without checking.
bool IsNomCours(const std::string& t) {
  if (t.size() != 8) return false;
  for (int i = 0; i < 3; ++i)
    if (!EstLettre(t[i])) return false;
  for (int i = 3; i < 8; ++i)
    if (!EstChiffre(t[i])) return false;
  return true;
}

// Widths 640, 800 and 1024 give classes 1, 2 and 3.
int CourseIndex::ClasseEcranPourLargeur(int largeur) {
  if (largeur <= 779) return 1;
  if (largeur <= 999) return 2;
  return 3;
}

// A version mismatch is reported, but construction goes on.
CourseIndex::CourseIndex(int version) {
  if (version != kVersionBibliotheque) GetCourseHost().Message("Internal error: libraries mixed");
  // The width is asked for here, so a host installed after construction has no part in this
  // choice.
  m_classeEcran = ClasseEcranPourLargeur(GetCourseHost().LargeurEcran());
  Reinitialiser(true);
}

CourseIndex::~CourseIndex() = default;

// The header is kept as raw file bytes and the getters decode it on demand; a word changed through
// SetMot shows in them at once.
uint32_t CourseIndex::Mot(size_t offset) const { return base::GetU32(m_entete + offset); }
void CourseIndex::SetMot(size_t offset, uint32_t v) { base::PutU32(m_entete + offset, v); }

// The field is signed: 0xFFFF reads as -1.
int CourseIndex::GetCharset() const { return int16_t(base::GetU16(m_entete + kOffCharset)); }
int CourseIndex::GetNiveau() const { return int((Mot(kOffTitres) >> kShiftNiveau) & kMaskNiveau); }
int CourseIndex::GetNumeroCours() const { return int((GetMediasA() >> kShiftNumero) & kMaskNumero); }
int CourseIndex::GetVersion() const { return base::GetU16(m_entete + kOffVersion); }
int CourseIndex::GetNbQuestionsEntete() const { return int(Mot(kOffComptes) & kMaskQuestions); }
int CourseIndex::GetNbLocutionsTotal() const { return int((Mot(kOffComptes) >> kShiftLocutions) & kMaskLocutions); }
int CourseIndex::GetNbMessages() const { return int((Mot(kOffTitres) >> kShiftMessages) & kMaskMessages); }
uint32_t CourseIndex::GetDate1() const { return Mot(kOffDate1); }
uint32_t CourseIndex::GetDate2() const { return Mot(kOffDate2); }
uint32_t CourseIndex::GetChecksum() const { return Mot(kOffChecksum); }
uint32_t CourseIndex::GetMediasA() const { return Mot(kOffMediasA); }
uint32_t CourseIndex::GetMediasB() const { return Mot(kOffMediasB); }
bool CourseIndex::IsNouveau() const { return Mot(kOffComptes) & kBitNouveau; }
bool CourseIndex::HasMinutage() const { return GetMediasB() & kBMinutage; }

// A limit of 0 means none, and a limit above the header's count has no effect.
int CourseIndex::GetNbQuestions() const {
  int q = GetNbQuestionsEntete();
  return m_limiteQuestions != 0 ? std::min<int>(m_limiteQuestions, q) : q;
}

// Records the path and splits off a drive letter, kept in upper case; nothing is read from disk.
// Charger later opens m_chemin.
void CourseIndex::SetChemin(const std::string& chemin) {
  m_chemin = chemin;
  m_lecteur = 0;
  if (chemin.size() >= 2 && EstLettre(chemin[0]) && chemin[1] == ':')
    m_lecteur = char(std::toupper(static_cast<unsigned char>(chemin[0])));
  std::string dir = chemin.substr(m_lecteur ? 2 : 0);
  dir = base::FolderOf(dir);
  m_dossier = m_lecteur ? std::string(1, m_lecteur) + ":" + dir : dir;
  // "C:" alone would mean the current folder of that drive, not its root.
  if (m_lecteur && m_dossier.size() == 2) m_dossier += '\\';
  // The cached name may have been derived from the former path.
  m_identifiant.clear();
}

// Brings the object back to an empty course of the current version. garder keeps the titles and
// the identifier; the path stays in both cases.
void CourseIndex::Reinitialiser(bool garder) {
  if (!garder) {
    m_titreCourt.clear();
    m_titreLong.clear();
    m_identifiant.clear();
  }
  // Tables always go: a kept container with stale elements would answer for a course that is gone.
  for (auto* v : {&m_textesQ, &m_textesL, &m_textesM}) v->clear();
  for (auto* v : {&m_nbLocQ, &m_marques, &m_attrQ1, &m_attrQ2, &m_attrL, &m_attrM, &m_messageL, &m_dureeMot})
    v->clear();
  for (auto& v : m_medias) v.clear();
  m_valeurL.clear();
  m_debutMot.clear();
  m_premierMot.clear();
  // One entry more than the number of questions, here zero questions.
  m_premiere.assign(1, 0);
  m_distinctes.clear();

  std::memset(m_entete, 0, sizeof m_entete);
  std::memcpy(m_entete + kOffMagic, kMagic, 4);
  base::PutU16(m_entete + kOffHeaderSize, uint16_t(kHeaderSize));
  base::PutU16(m_entete + kOffVersion, uint16_t(kCurrentVersion));
  // Writes the whole word, so the question and locution counts and the index size become 0.
  SetMot(kOffComptes, kBitNouveau);
  SetMediasA(kANouveau | kABit18 | kABit19 | kABit20);
  // One reading of the clock serves both dates, so they start equal.
  uint32_t now = uint32_t(base::clock().WallTime());
  SetMot(kOffDate1, now);
  SetMot(kOffDate2, now);
  SetMot(kOffTailleFichier, uint32_t(kHeaderSize));
  m_limiteQuestions = 0;
  // Ends the life of the font returned by CreerPolice; callers must not use that pointer after a
  // reset or a load.
  m_police.reset();
}

// The titles follow each other without terminators, the short one first. Lengths 5 and 12 occupy
// bytes 69 to 73 and 74 to 85.
void CourseIndex::LireTitres() {
  uint32_t t = Mot(kOffTitres);
  size_t court = t & kMaskTitreCourt;
  size_t lng = (t >> kShiftTitreLong) & kMaskTitreLong;
  // 31 + 127 always fits the 187 bytes of the title area.
  const char* p = reinterpret_cast<const char*>(m_entete + kOffTextes);
  m_titreCourt.assign(p, court);
  m_titreLong.assign(p + court, lng);
}

// Reads the header alone, without looking at the trailer, the file size or the checksum. After a
// refusal the object holds the new path and an empty course.
bool CourseIndex::LireEntete(const std::string& chemin) {
  SetChemin(chemin);
  Reinitialiser(false);
  uint8_t h[kHeaderSize];
  try {
    base::File f(base::ResolvePath(chemin), base::File::modeRead);
    f.ReadExact(h, sizeof h);
  } catch (const base::FileException&) {
    Reinitialiser(false);
    return false;
  }
  // The version is checked first because it decides which magic number applies.
  int version = base::GetU16(h + kOffVersion);
  if (version < 1 || version > kCurrentVersion) return false;
  if (version < kFirstNewVersion) {
    if (base::GetU32(h + kOffMagic) != kOldMagic) return false;
  } else if (std::memcmp(h + kOffMagic, kMagic, 4) != 0) {
    return false;
  }
  // Copied only once accepted, so a refused header leaves the values set by Reinitialiser.
  std::memcpy(m_entete, h, sizeof h);
  if (version < kFirstNewVersion) {
    // Old headers: the counts are a 16-bit word; time stamps and index size are not taken here.
    SetMot(kOffComptes, base::GetU16(h + kOffComptes));
    // In the old layout bytes 24 to 27 straddle the two time stamps at 22 and 26, so GetDate1
    // would return a mixture of both.
    SetMot(kOffDate1, 0);
    SetMot(kOffDate2, 0);
    std::memcpy(m_entete + kOffMagic, kMagic, 4);
  }
  LireTitres();
  // The locution and message counts keep the header's values, although their tables are empty.
  SetMot(kOffComptes, Mot(kOffComptes) & ~kMaskQuestions);  // no tables are loaded
  return true;
}

// Reads the file at m_chemin into memory and has it decoded. Returns its size in bytes, or 0 on
// failure; m_bEchecPartage then tells a file in use from other failures.
size_t CourseIndex::Charger() {
  Reinitialiser(false);
  m_bEchecPartage = false;
  base::Bytes data;
  try {
    // The lock request below does not wait. Only EWOULDBLOCK counts as a file in use; after
    // another flock error the reading goes on.
    base::File f(base::ResolvePath(m_chemin), base::File::modeRead);
    // A writer holds the file: read it once it has done.
    if (::flock(f.Descriptor(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
      base::FileException::Throw(base::FileException::sharingViolation, m_chemin, EWOULDBLOCK);
    // Measured after the lock attempt, so that a writer honouring the lock cannot change the
    // length before the read.
    uint64_t longueur = f.GetLength();
    // Refuses impossible sizes before memory is reserved for them.
    if (longueur < kHeaderSize + kTrailerSize || longueur > kTailleMaxFichier) return 0;
    data.resize(size_t(longueur));
    f.ReadExact(data.data(), data.size());
  } catch (const base::FileException& e) {
    m_bEchecPartage = e.m_cause == base::FileException::sharingViolation || e.m_cause == base::FileException::lockViolation;
    Reinitialiser(false);
    return 0;
  }
  return ChargerDonnees(data.data(), data.size());
}

// Same decoding for a file image already in memory. The second reset is needed because Decoder may
// fail after the header and some tables were filled.
size_t CourseIndex::ChargerDonnees(const uint8_t* donnees, size_t taille) {
  Reinitialiser(false);
  if (taille > kTailleMaxFichier || !Decoder(donnees, taille)) {
    Reinitialiser(false);
    return 0;
  }
  return taille;
}

// Checks sizes, version, markers and checksum before touching the object, then unpacks. A false
// result can still leave partial contents, which ChargerDonnees clears.
bool CourseIndex::Decoder(const uint8_t* fichier, size_t taille) {
  if (taille < kHeaderSize + kTrailerSize) return false;
  // Old headers are rearranged in this copy, while the checksum must run over the bytes as they
  // are in the file.
  uint8_t h[kHeaderSize];
  std::memcpy(h, fichier, kHeaderSize);
  int version = base::GetU16(h + kOffVersion);
  if (version < 1 || version > kCurrentVersion) return false;
  const uint8_t* fin = fichier + taille - kTrailerSize;
  size_t tailleIndex;
  if (version < kFirstNewVersion) {
    if (base::GetU32(h + kOffMagic) != kOldMagic || base::GetU32(fin) != kOldTrailer) return false;
    tailleIndex = base::GetU16(h + kOldOffTailleIndex);
    // Both stamps are read before the first write: the new places at 20, 24 and 28 overlap the old
    // ones at 22, 26 and 30.
    uint32_t date1 = base::GetU32(h + kOldOffDate1);
    uint32_t date2 = base::GetU32(h + kOldOffDate2);
    // The index size moves to the upper 16 bits, where the newer layout has it.
    base::PutU32(h + kOffComptes, uint32_t(base::GetU16(h + kOffComptes)) | uint32_t(tailleIndex) << kShiftTailleIndex);
    base::PutU32(h + kOffDate1, date1);
    base::PutU32(h + kOffDate2, date2);
  } else {
    if (std::memcmp(h + kOffMagic, kMagic, 4) != 0 || std::memcmp(fin, kTrailer, 4) != 0) return false;
    tailleIndex = base::GetU32(h + kOffComptes) >> kShiftTailleIndex;
  }
  if (base::GetU32(h + kOffTailleFichier) != taille) return false;
  size_t tailleChaines = base::GetU32(h + kOffTailleChaines);
  // The blocks must fill the file exactly, or the trailer and the checksum would be read elsewhere.
  if (tailleIndex > kMaxTailleIndex || tailleChaines > taille ||
      kHeaderSize + tailleIndex + tailleChaines + kTrailerSize != taille)
    return false;
  if (ChecksumFichier(fichier, taille) != base::GetU32(h + kOffChecksum)) return false;

  // Must precede Deballer, which takes its counts and the timing flag from m_entete.
  std::memcpy(m_entete, h, kHeaderSize);
  try {
    if (!Deballer(fichier + kHeaderSize, tailleIndex, fichier + kHeaderSize + tailleIndex, tailleChaines, version))
      return false;
  } catch (const base::FileException&) {
    return false;
  }
  LireTitres();
  // Needs the tables and texts that Deballer has just filled.
  ConstruireDerivees();
  std::memcpy(m_entete + kOffMagic, kMagic, 4);
  return true;
}

bool CourseIndex::Deballer(const uint8_t* index, size_t tailleIndex, const uint8_t* chaines, size_t tailleChaines,
                           int version) {
  // The tables carry no lengths of their own; their sizes follow from these three counts.
  const size_t Q = size_t(GetNbQuestionsEntete());
  const size_t L = size_t(GetNbLocutionsTotal());
  const size_t M = size_t(GetNbMessages());
  LecteurIndex r(index, tailleIndex);
  base::ByteReader s(chaines, tailleChaines);

  // Each read advances the reader, so the order of these statements is the file format itself.
  m_nbLocQ = r.Nibbles(Q);
  std::vector<uint16_t> longQ = r.MotsBE(Q);
  std::vector<uint8_t> longL = r.Octets(L);
  std::vector<uint8_t> longM = r.Octets(M);
  m_marques = r.Octets(L);
  m_attrQ1 = r.Nibbles(Q);
  m_attrL = r.Nibbles(L);
  m_attrM = r.Nibbles(M);
  std::vector<uint8_t> bitsMessage = r.Bits(L);
  m_attrQ2 = r.Nibbles(Q);
  m_valeurL = r.MotsBE(L);
  if (version >= 2) {
    // Version 2 has a further set of five tables before the ones used; with 10 questions this
    // skips 10 bytes.
    if (version == 2) r.Sauter(kNbTablesMedia * BitBytes(Q));
    for (auto& t : m_medias) t = r.Bits(Q);
  } else {
    // Zero-filled rather than empty, because GetDrapeauQuestion indexes the table for each valid
    // question.
    for (auto& t : m_medias) t.assign(Q, 0);
  }

  // The tables must agree with each other, not only with the byte counts.
  size_t somme = 0;
  for (uint8_t n : m_nbLocQ) somme += n;
  // With another sum, the runs in m_premiere would not match the locution tables.
  if (somme != L) return false;
  m_messageL.assign(L, 255);
  // Messages are numbered in the order of the locutions that carry them: bits 0, 1, 1 give 255, 0,
  // 1.
  size_t porteurs = 0;
  for (size_t l = 0; l < L; ++l)
    if (bitsMessage[l]) m_messageL[l] = uint8_t(porteurs++);
  // This also refuses numbers that wrapped in the 8-bit cast, since M is at most 255.
  if (porteurs > M) return false;

  // The string data holds the question texts, then the locutions, then the messages, back to back.
  for (size_t q = 0; q < Q; ++q) m_textesQ.push_back(s.Str(longQ[q]));
  for (size_t l = 0; l < L; ++l) m_textesL.push_back(s.Str(longL[l]));
  for (size_t m = 0; m < M; ++m) m_textesM.push_back(s.Str(longM[m]));

  m_premierMot.assign(1, 0);
  if (GetMediasB() & kBMinutage) {
    for (size_t l = 0; l < L; ++l) {
      // The number of words is not stored but counted in the text, so the locution texts must be
      // loaded before the timings.
      int n = DecouperMots(int(l + 1));
      for (int w = 0; w < n; ++w) {
        std::vector<uint8_t> t = r.Octets(3);
        // Three bytes per word: the start with its high byte first, then the length per character.
        m_debutMot.push_back(uint16_t((t[0] << 8) | t[1]));
        m_dureeMot.push_back(t[2]);
      }
      m_premierMot.push_back(int(m_debutMot.size()));
    }
  }
  // Bytes left over mean that the tables were not laid out as assumed.
  return r.Position() == tailleIndex;
}

void CourseIndex::ConstruireDerivees() {
  m_premiere.assign(1, 0);
  // Running sums of the locution counts: 2 and 3 give 0, 2, 5.
  for (uint8_t n : m_nbLocQ) m_premiere.push_back(m_premiere.back() + n);

  std::vector<int> ordre(m_textesL.size());
  for (size_t i = 0; i < ordre.size(); ++i) ordre[i] = int(i);
  // Sorts indices, not texts. Being stable, it keeps equal texts in file order, so the lowest
  // number represents them.
  std::stable_sort(ordre.begin(), ordre.end(), [this](int a, int b) {
    const std::string& x = m_textesL[size_t(a)];
    const std::string& y = m_textesL[size_t(b)];
    // Compared as unsigned bytes, so accented letters come after the ASCII ones whatever the sign
    // of char.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
      return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
    });
  });
  m_distinctes.clear();
  for (int i : ordre) {
    if (!m_distinctes.empty() && base::IEqualsAscii(m_textesL[size_t(m_distinctes.back() - 1)], m_textesL[size_t(i)]))
      continue;
    // Stored one-based, as the locution methods expect.
    m_distinctes.push_back(i + 1);
  }
}

// Builds the name from the header if its fields allow it, otherwise searches the path. The result
// is cached; an empty one is searched for again at the next call.
std::string CourseIndex::GetIdentifiant() {
  if (!m_identifiant.empty()) return m_identifiant;
  int langue = GetLangue();
  int niveau = GetNiveau();
  int numero = GetNumeroCours();
  // A level of 10 or more, or a language the table lacks, would not make an eight-character name.
  if (langue >= 1 && langue < kNbLangues && niveau >= 1 && niveau <= 9 && numero != 0) {
    char buf[16];
    // Code ABC, level 2 and number 45 give "ABC20045".
    std::snprintf(buf, sizeof buf, "%3.3s%1.1d%04d", GetCodeLangue(langue), niveau, numero);
    m_identifiant = buf;
    return m_identifiant;
  }
  std::vector<std::string> parts;
  std::string cur;
  for (char c : m_chemin) {
    if (c == '/' || c == '\\' || c == ':') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  // Goes from the end of the path, so the folder nearest to the file wins.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    // Names with a dot are passed over, the course file's own among them: "/x/ABC20045/cours.zq"
    // gives "ABC20045".
    if (it->find('.') != std::string::npos) continue;
    if (IsNomCours(*it)) {
      m_identifiant = *it;
      break;
    }
  }
  return m_identifiant;
}

// A charset of -1 stands for the one in the course header.
PoliceCours CourseIndex::NouvellePolice(int hauteur, int charset, unsigned flags) const {
  return CreerPoliceCharset(hauteur, charset == -1 ? GetCharset() : charset, flags);
}

// The object owns the font; the pointer is valid until the next call or a reset. NouvellePolice
// returns a value without this limit.
const PoliceCours* CourseIndex::CreerPolice(int hauteur, unsigned flags) {
  m_police = std::make_unique<PoliceCours>(NouvellePolice(hauteur, -1, flags));
  return m_police.get();
}
