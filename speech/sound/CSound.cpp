/*
 * Loads a time range of a wave or compressed speech file as 16-bit mono samples, slowed down if
 * asked, for playback, export and curve analysis. Construction reads only the format and duration
 * and selects the whole sound; ChargerDonnees later reads the range, converts it and stretches it.
 * The state bits order these steps: loading needs a known format, and the range is locked while
 * samples are loaded. GetCourbes loads and frees samples itself and stores the bounds through
 * which SetPlage and GetPosition convert times for a model. InitialiserSon must run before a
 * compressed sound is constructed, or its format is refused.
 */
#include "speech/sound/CSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audio/SpeechDecoder.h"
#include "platform/base/Bytes.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "speech/signal/CSignal.h"
#include "speech/signal/TS.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSoundPlayer.h"
#include "speech/sound/MinuterieSon.h"

namespace {

bool g_decodeur = false;

constexpr uint16_t kPcm = 1;
constexpr uint16_t kMpeg3 = 0x55;
constexpr uint32_t kGrandFichier = 1048576;  // above this, compressed data starts at byte 576
constexpr uint32_t kQueue = 384;             // trailing bytes of every compressed file
constexpr uint32_t kFmtMax = 4096;           // no format record of ours is anywhere near this
constexpr char kSousDimensionne[] = "Buffer undersized or Data not available";

// The built-in format of compressed speech.
std::vector<uint8_t> FormatCompresse() {
  // Compressed files are taken without reading a format from them, so this record supplies it:
  // mono, 24000 Hz, 8000 bytes per second. The 18 base bytes are followed by the 12 extra bytes
  // announced in the record, 30 in all.
  base::ByteWriter w;
  w.U16(kMpeg3);
  w.U16(1);
  w.U32(24000);
  w.U32(8000);
  w.U16(1);
  w.U16(0);
  w.U16(12);
  w.U16(1);
  w.U32(2);
  w.U16(1);
  w.U16(1);
  w.U16(1393);
  return w.Data();
}

// These four answer 0 when the record is too short for the field, so a sound whose format was
// refused and cleared shows a rate of 0, which the methods below test for.
uint16_t Tag(const std::vector<uint8_t>& f) { return f.size() >= 2 ? base::GetU16(&f[0]) : 0; }
uint16_t Canaux(const std::vector<uint8_t>& f) { return f.size() >= 4 ? base::GetU16(&f[2]) : 0; }
uint32_t Frequence(const std::vector<uint8_t>& f) { return f.size() >= 8 ? base::GetU32(&f[4]) : 0; }
uint16_t Bits(const std::vector<uint8_t>& f) { return f.size() >= 16 ? base::GetU16(&f[14]) : 0; }

// A format record turned into 16-bit mono PCM at the same rate (same record size).
void EnPcm16Mono(std::vector<uint8_t>& f) {
  // The record must hold at least 18 bytes, which LireWave ensures by padding and the built-in
  // format by its length. The rate at offset 4 stays as it is.
  const uint32_t rate = Frequence(f);
  base::PutU16(&f[0], kPcm);
  base::PutU16(&f[2], 1);
  base::PutU32(&f[8], 2 * rate);
  base::PutU16(&f[12], 2);
  base::PutU16(&f[14], 16);
  base::PutU16(&f[16], 0);
}

bool FinitPar(const std::string& s, const char* ext) {
  const size_t n = std::strlen(ext);
  return s.size() >= n && base::IEqualsAscii(s.substr(s.size() - n), ext);
}

}  // namespace

bool InitialiserSon() {
  // A missing decoder does not fail the start: wave files still work, and IsDecodeurSon tells the
  // difference.
  g_decodeur = audio::InitSpeechDecoder();
  DemarrerMinuterieSon();
  return true;
}

bool TerminerSon() {
  ArreterMinuterieSon();
  return true;
}

bool IsDecodeurSon() { return g_decodeur; }

bool ChercherFichierSon(std::string& fichier) {
  std::string base = fichier;
  // Only an extension of three characters is cut: "a/b.mp3" is looked up as "a/b.wav", then
  // "a/b.snf". When neither exists, fichier keeps its value.
  if (base.size() >= 4 && base[base.size() - 4] == '.') base.resize(base.size() - 4);
  for (const char* ext : {".wav", ".snf"}) {
    if (base::FileExists(base + ext)) {
      fichier = base + ext;
      return true;
    }
  }
  return false;
}

CSound::CSound(const std::string& fichier) : fichier_(fichier) {
  etat_ = kValide;
  LireFormat();
}

CSound::~CSound() {
  CSoundPlayer& p = CSoundPlayer::Global();
  // The player must let go of this sound before its samples are freed and the object disappears.
  if (p.GetSonCourant() == this) p.Arreter();
  LibererDonnees();
}

bool CSound::EstCompresse() const { return FinitPar(fichier_, ".SNF"); }

int CSound::GetEchantillonsParSeconde() const { return int(Frequence(formatJeu_)); }

void CSound::LireFormat() {
  if (!base::FileExists(fichier_) && fichier_.size() >= 4) {
    const std::string snf = fichier_.substr(0, fichier_.size() - 4) + ".SNF";
    if (base::FileExists(snf)) fichier_ = snf;
  }
  if (!base::FileExists(fichier_)) {
    SetEtat(kErreur, true);
    return;
  }
  {
    base::File f;
    if (!f.TryOpen(base::ResolvePath(fichier_), base::File::modeRead)) {
      SetEtat(kErreur, true);
      return;
    }
    const uint64_t size = f.GetLength();
    tailleFichier_ = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
  }
  if (!EstCompresse()) {
    if (!LireWave()) {
      formatFichier_.clear();
      formatJeu_.clear();
      SetEtat(kErreur, true);
      return;
    }
  } else {
    formatFichier_ = FormatCompresse();
  }
  // From here on two records are kept: formatFichier_ describes the bytes on disk, formatJeu_ the
  // samples that loading produces.
  formatJeu_ = formatFichier_;
  const uint16_t tag = Tag(formatFichier_);
  if (tag == kPcm) {
    // The byte rate counts every channel, so that ranges of stereo files cut where they should.
    const uint32_t rate = Frequence(formatFichier_);
    const uint32_t bits = Bits(formatFichier_), channels = Canaux(formatFichier_);
    debitFichier_ = float(double(rate) * bits / 8 * channels);
    // For example, 441000 bytes of 16-bit stereo at 22050 Hz run at 88200 bytes per second and
    // last 5000 ms.
    duree_ = int32_t(double(longueurDonnees_) * 1000 / debitFichier_);
    // The player, the stretch and the analysis take 16-bit mono: other PCM is converted on load.
    if (bits != 16 || channels != 1) EnPcm16Mono(formatJeu_);
    SetEtat(kFormatConnu, true);
  } else if (tag == kMpeg3 && g_decodeur) {
    offsetDonnees_ = tailleFichier_ <= kGrandFichier ? 0 : 576;
    if (tailleFichier_ < offsetDonnees_ + kQueue) {  // too short to hold any data
      formatFichier_.clear();
      formatJeu_.clear();
      SetEtat(kErreur, true);
      return;
    }
    longueurEntete_ = 0;
    // The length check above keeps this unsigned subtraction from wrapping. A file of 80384 bytes
    // starts its data at 0 and holds 80000 bytes of it, which last 10000 ms.
    longueurDonnees_ = tailleFichier_ - kQueue - offsetDonnees_;
    debitFichier_ = float(base::GetU32(&formatFichier_[8]));
    duree_ = int32_t(uint64_t(longueurDonnees_) * 1000 / 8000);
    EnPcm16Mono(formatJeu_);
    SetEtat(kFormatConnu, true);
  } else {
    formatFichier_.clear();
    formatJeu_.clear();
    if (tag != kMpeg3) {
      debitFichier_ = 0;
      duree_ = 0;
    }
    SetEtat(kErreur, true);
    return;
  }
  // Reached only with a known format; every refusal has returned before this.
  SetPlage(0, duree_);
}

bool CSound::LireWave() {
  base::File f;
  if (!f.TryOpen(base::ResolvePath(fichier_), base::File::modeRead)) return false;
  auto read = [&f](uint64_t off, void* buf, size_t n) {
    // FindWaveChunks expects a plain false for bytes it cannot get, so file exceptions must not
    // leave the callback.
    try {
      f.Seek(int64_t(off), base::File::begin);
      f.ReadExact(buf, n);
      return true;
    } catch (const base::FileException&) {
      return false;
    }
  };
  wave::WaveChunks c;
  if (!wave::FindWaveChunks(wave::ReadAt(read), f.GetLength(), c)) return false;
  if (c.fmtSize < 16 || c.fmtSize > kFmtMax) return false;
  // A 16-byte record is padded with zeros to 18, because the field at offset 16 is written and
  // read later without another size test.
  formatFichier_.assign(std::max<size_t>(c.fmtSize, 18), 0);
  if (!read(c.fmtOffset, formatFichier_.data(), c.fmtSize)) return false;
  const uint16_t tag = Tag(formatFichier_);
  // Other tags pass through here unchecked; LireFormat then accepts or refuses them by tag.
  if (tag == kPcm) {
    base::PutU16(&formatFichier_[16], 0);
    const uint32_t rate = Frequence(formatFichier_);
    const uint16_t bits = Bits(formatFichier_), channels = Canaux(formatFichier_);
    // A rate the analysis cannot take (below 4000), no channels or a sample size we cannot play.
    if (rate < 4000 || rate > 192000 || channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return false;
  }
  longueurEntete_ = c.fmtSize;
  longueurDonnees_ = c.dataSize;
  offsetDonnees_ = uint32_t(c.dataOffset);
  return true;
}

bool CSound::SetVitesse(int step) {
  step = std::clamp(step, 0, 7);
  // Step 0 gives 15/22, about 0.68 of normal speed, and step 7 gives exactly 1, for which loading
  // skips the stretch.
  return SetFacteurVitesse(float(15 + step) / 22.0f);
}

bool CSound::SetFacteurVitesse(float facteur) {
  // Written as a negation so that NaN is refused too. The lower limit of 0.5 becomes a stretch
  // ratio of 2, the default maximum in TS.
  if (!(facteur >= 0.5f && facteur <= 1.0f)) return false;
  facteur_ = facteur;
  return true;
}

bool CSound::SetPlage(long from, long to) {
  // The loaded samples belong to the old range, so LibererDonnees has to come first.
  if (etat_ & kCharge) return false;
  const long D = duree_;
  long start = std::clamp(from, 0L, std::max(0L, D));
  // A negative end means the end of the sound. A range that ends before it starts falls back to
  // the whole sound, while an empty one is stored and later refused by ChargerDonnees.
  long end = to < 0 ? D : std::min(to, D);
  if (end < start) {
    start = 0;
    end = D;
  }
  const int r = GetEchantillonsParSeconde();
  if (Modele() && finVoise_ > 0 && D > 0 && r > 0) {
    const long Kms = long(int64_t(finVoise_) * 1000 / r);
    const long Sms = long(int64_t(debutVoise_) * 1000 / r);
    const long to2 = to < 0 ? D : to;
    // For a model, times on the 0 to D scale are mapped onto a span of Kms starting at Sms. With D
    // = 2000, Kms = 1000 and Sms = 250, the range 500 to 1500 becomes 500 to 1000.
    start = long(std::trunc(double(from) / D * Kms)) + Sms;
    end = start + long(std::trunc(double(to2 - from) / D * Kms));
  }
  plageDebut_ = int32_t(start);
  plageFin_ = int32_t(end);
  return true;
}

bool CSound::SetPlageRelative(float from, float to) {
  return SetPlage(long(std::trunc(duree_ * double(from))), long(std::trunc(duree_ * double(to))));
}

long CSound::GetPosition() const {
  CSoundPlayer& player = CSoundPlayer::Global();
  if (!player.GetSonCourant()) return 0;
  const uint64_t p = player.GetPosition();
  const int r = GetEchantillonsParSeconde();
  if (r <= 0) return 0;
  const long D = duree_;
  if (Modele() && finVoise_ > 0) {
    const long Kms = long(int64_t(finVoise_) * 1000 / r);
    const long Sms = long(int64_t(debutVoise_) * 1000 / r);
    // A bound shorter than one millisecond rounds to 0 and would divide by zero below.
    if (Kms <= 0) return plageDebut_;
    const long played = long(p * 1000 / uint64_t(r));
    // Reverses the mapping of SetPlage: with D = 2000, Kms = 1000, Sms = 250 and a range starting
    // at 500, 250 ms played gives (250 + 500 - 250) x 2000 / 1000 = 1000.
    return long(int64_t(played + plageDebut_ - Sms) * D / Kms);
  }
  // The player counts stretched samples, and the factor brings them back to file time: 48000
  // samples at 24000 Hz are 2000 ms played, or 1000 ms of the file at factor 0.5.
  return long(std::trunc(double(p) * 1000 / r * facteur_)) + plageDebut_;
}

bool CSound::ChargerDonnees() {
  if (!(etat_ & kFormatConnu)) return false;
  // Old samples go first, so a load that fails from here on leaves the sound empty and not marked
  // as loaded.
  LibererDonnees();
  const long R = long(debitFichier_);
  if (R <= 0) return false;
  // Reads start and end on whole sample frames (and on even bytes).
  const uint32_t bloc = std::max<uint32_t>(2, formatFichier_.size() >= 14 ? base::GetU16(&formatFichier_[12]) : 2);
  // An odd block is doubled to satisfy both conditions: 3 becomes 6, while 4 stays 4.
  const uint32_t align = bloc % 2 ? 2 * bloc : bloc;
  int64_t count = int64_t(std::trunc((plageFin_ - plageDebut_) * 0.001 * R));
  int64_t rel = int64_t(std::trunc(plageDebut_ * 0.001 * R));
  // At 88200 bytes per second with 4-byte frames, a range starting at 250 ms begins at byte 22050,
  // which is rounded down to 22048. Without this, channels or sample halves could be swapped.
  count -= count % align;
  rel -= rel % align;
  if (count <= 0) return false;
  int64_t first = int64_t(offsetDonnees_) + rel;
  const int64_t dataEnd = int64_t(offsetDonnees_) + longueurDonnees_;
  const bool compresse = Tag(formatFichier_) == kMpeg3;
  int64_t lire = count;
  if (compresse) {
    // One frame earlier and one later, so that the slice decodes whole.
    first = std::max<int64_t>(offsetDonnees_, first - 192);
    lire = count + 384;
  }
  // A range close to the end is cut to the data present; a start at or beyond the end leaves
  // nothing and is refused.
  lire = std::min(lire, dataEnd - first);
  if (lire <= 0) return false;
  const double P = std::trunc(GetEchantillonsParSeconde() * double(Bits(formatJeu_)) * 0.125);
  // The output bound in bytes, with a tenth to spare: 16000 compressed bytes at 8000 per second
  // are 2 s, or 96000 bytes of PCM at 24000 Hz, giving about 105600.
  const size_t capacite = size_t(P / R * double(count) * 1.1);
  std::vector<uint8_t> octets(static_cast<size_t>(lire));
  try {
    base::File f(base::ResolvePath(fichier_), base::File::modeRead);
    if (f.Seek(first, base::File::begin) != uint64_t(first)) return false;
    // The read may come up short, and only the bytes that arrived may be decoded.
    octets.resize(f.Read(octets.data(), octets.size()));
  } catch (const base::FileException&) {
    return false;
  }
  if (octets.empty()) return false;
  if (compresse) {
    std::vector<uint8_t> pcm = audio::DecodeSpeech(octets.data(), octets.size(), capacite, GetEchantillonsParSeconde());
    pcm_.resize(pcm.size() / 2);
    for (size_t i = 0; i < pcm_.size(); ++i) pcm_[i] = int16_t(base::GetU16(&pcm[2 * i]));
  } else {
    const uint16_t bits = Bits(formatFichier_), channels = Canaux(formatFichier_);
    const size_t bytes = bits / 8, frame = bytes * channels;
    const size_t frames = std::min(octets.size() / frame, capacite / 2);
    pcm_.resize(frames);
    const uint8_t* p = octets.data();
    for (size_t i = 0; i < frames; ++i) {
      int sum = 0;
      // The same arithmetic as DecodeFrames in the wave reader; if one changes alone, the same
      // file yields different samples depending on who loads it.
      for (size_t ch = 0; ch < channels; ++ch, p += bytes) sum += bytes == 2 ? int16_t(base::GetU16(p)) : (int(*p) - 128) * 256;
      pcm_[i] = int16_t(sum / int(channels));
    }
  }
  if (pcm_.empty()) return false;
  if (facteur_ != 1.0f) {
    TS ts;
    // Factor 0.5 asks for ratio 2, about twice the samples. The stretcher is local, so no splice
    // position carries over from an earlier load.
    ts.SetRatio(1.0 / facteur_);
    const size_t w = ts.GetTailleSortie(pcm_.size());
    std::vector<int16_t> etire(w);
    // The final argument also brings out the part that lags inside the stretcher; without it the
    // end of the sound would be lost.
    const size_t produits = ts.Traiter(pcm_.data(), etire.data(), pcm_.size(), true);
    if (produits < 1 || produits > w) {
      LibererDonnees();
      return false;
    }
    etire.resize(produits);
    pcm_.swap(etire);
  }
  // Set last, when pcm_ is in its final form, because EcrireWav and SetPlage go by this bit.
  SetEtat(kCharge, true);
  return true;
}

void CSound::LibererDonnees() {
  pcm_.clear();
  // clear() alone keeps the capacity, and a long recording would go on occupying its memory.
  pcm_.shrink_to_fit();
  SetEtat(kCharge, false);
}

bool CSound::Jouer(bool attendre) { return CSoundPlayer::Global().Jouer(this, attendre); }

bool CSound::Arreter() {
  CSoundPlayer& p = CSoundPlayer::Global();
  // Must be read before the stop. The current sound counts even if it is another object, and it is
  // that one which stops.
  const bool playing = p.GetSonCourant() != nullptr;
  p.Arreter();
  return playing;
}

bool CSound::Pause() { return CSoundPlayer::Global().Pause(); }

bool CSound::GetCourbes(uint8_t* energie, uint8_t* hauteur, int length, uint8_t fill, int height) {
  if (length <= 0) return false;
  // Filled before anything can fail, so after a failed load the caller's arrays hold `fill`
  // throughout.
  if (energie) std::memset(energie, fill, size_t(length));
  if (hauteur) std::memset(hauteur, fill, size_t(length));
  if (Modele()) {
    // Set directly, since SetPlage would refuse while samples are loaded and would map the range
    // through the bounds that are about to be replaced.
    plageDebut_ = 0;
    plageFin_ = duree_;
  }
  if (!ChargerDonnees()) return false;
  int debut = Modele() ? modeleDebut_ : 0;
  int fin = Modele() ? modeleFin_ : 0;
  bool ok = false;
  {
    // The inner block ends the life of the analysis object, which was given the address of the
    // samples, before LibererDonnees frees them. The bounds go in by address and are taken back
    // afterwards.
    CSignal signal(GetEchantillonsParSeconde(), pcm_.data(), long(pcm_.size()), Modele(), &debut, &fin);
    if (energie) ok = signal.GetCourbeEnergie(energie, length, height) != 0;
    if (hauteur) ok = signal.GetCourbeHauteur(hauteur, length, height) != 0;
  }
  // A negative start is replaced by 0, and an end of 0 by the whole duration in samples: 2000 ms
  // at 24000 Hz gives 48000.
  if (Modele() && debut < 0) {
    debut = 0;
    if (fin == 0) fin = int(std::trunc(duree_ * double(GetEchantillonsParSeconde()) * 0.001));
  }
  debutVoise_ = debut;
  finVoise_ = fin;
  // Samples loaded before the call are gone too, so they must be loaded again before EcrireWav.
  LibererDonnees();
  return ok;
}

bool CSound::EcrireWav(const std::string& fichier) const {
  if (!(etat_ & kFormatConnu) || !(etat_ & kCharge)) return false;
  const uint32_t pcmBytes = uint32_t(pcm_.size() * 2);
  base::ByteWriter w;
  w.Raw("RIFF");
  // The 20 covers the form name and two chunk headers: with an 18-byte record, 1000 samples give
  // 2000 + 18 + 20 = 2038.
  w.U32(pcmBytes + uint32_t(formatJeu_.size()) + 20);
  w.Raw("WAVE");
  w.Raw("fmt ");
  w.U32(uint32_t(formatJeu_.size()));
  w.Raw(formatJeu_.data(), formatJeu_.size());
  w.Raw("data");
  w.U32(pcmBytes);
  for (int16_t s : pcm_) w.I16(s);
  try {
    base::WriteFileAtomic(fichier, w.Data());
  } catch (const base::FileException&) {
    return false;
  }
  return true;
}

void CSound::GetDescription(char* buffer, int length) const {
  // Nothing is written unless the fallback message fits with its terminator, which takes 40 bytes.
  if (!buffer || length <= int(sizeof(kSousDimensionne) - 1)) return;
  if (formatFichier_.size() >= 18) {
    const auto& f = formatFichier_;
    char text[1024];
    const int n = std::snprintf(
        text, sizeof text,
        "wFormatTag = %d\nnChannels = %d\nnSamplesPerSec = %d\nnAvgBytesPerSec = %d\nnBlockAlign = %d\n"
        "wBitsPerSample = %d\ncbSize = %d\n\nFileLength = %d octects\nHeaderLength = %d octets\n"
        "DataLength = %d octets\nDataOffset = %d octets\nDataDuration_ms = %d ms\nReal Rate( bps) = %d bps",
        int(base::GetU16(&f[0])), int(base::GetU16(&f[2])), int(base::GetU32(&f[4])), int(base::GetU32(&f[8])),
        int(base::GetU16(&f[12])), int(base::GetU16(&f[14])), int(base::GetU16(&f[16])), int(tailleFichier_),
        int(longueurEntete_), int(longueurDonnees_), int(offsetDonnees_), int(duree_), int(debitFichier_));
    // n leaves out the terminator, so n equal to length does not fit either. A text that is too
    // long gives way to the message instead of being cut.
    if (n >= 0 && n < length) {
      std::memcpy(buffer, text, size_t(n) + 1);
      return;
    }
  }
  std::memcpy(buffer, kSousDimensionne, sizeof(kSousDimensionne));
}
