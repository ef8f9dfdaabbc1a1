#include "platform/asr/TakeShaping.h"

#include <algorithm>
#include <cstdlib>

namespace asr {
namespace {

void Normalise(int16_t* s, int N, int niveau, int tolerance) {
  const double cible = double(niveau) * 32767 / 100;
  int crete = 1;
  for (int i = 0; i < N; ++i) crete = std::max(crete, std::abs(int(s[i])));
  double bas = std::max(0.01, cible / crete), haut = 65534.0 / crete;
  double gain = bas;
  if (tolerance != 0) {
    for (int k = 0; k < 2; ++k) {
      const double milieu = (bas + haut) / 2;
      const int limite = int(cible / milieu);
      int64_t hors = 0;
      for (int i = 0; i < N; ++i) hors += (s[i] > limite || s[i] < -limite);
      if (hors > int64_t(tolerance) * N / 1000) haut = milieu;
      else bas = milieu;
    }
    gain = (bas + haut) / 2;
  }
  const int borne = gain <= 1 ? 32767 : int(32767 / gain);
  for (int i = 0; i < N; ++i) {
    if (s[i] > borne) s[i] = 32767;
    else if (s[i] < -borne) s[i] = -32767;
    else s[i] = int16_t(double(s[i]) * gain);
  }
}

// A speech frame stands this many times above the take's quiet frames and the room's level, and
// above kLeast; a take needs kSpeechFrames of them.
constexpr int kAbove = 3;
constexpr int kLeast = 150;
constexpr int kSpeechFrames = 5;
// The room's level counts up to this many times the take's own quiet frames (plus kLeast): a take
// is the room as it is now, and a level measured while someone spoke, or in a louder room, would
// make speech in a quiet room silence.
constexpr int kTrustQuiet = 2;

}  // namespace

void TrimSamples(std::vector<int16_t>* v, int R, int n) {
  const int N = int(v->size());
  if (N <= 0 || R <= 0) return;
  int16_t* s = v->data();
  int64_t somme = 0;
  for (int i = 0; i < N; ++i) somme += s[i];
  const int16_t m = int16_t(somme / N);
  for (int i = 0; i < N; ++i) s[i] = int16_t(std::clamp(int(s[i]) - int(m), -32768, 32767));
  const int F = std::max(1, R * 20 / 1000);
  auto energie = [&](int debut, int fin) {
    int64_t e = 0;
    for (int i = std::max(0, debut); i < fin && i < N; ++i) e += s[i] < 0 ? -int64_t(s[i]) : int64_t(s[i]);
    return e;
  };
  int64_t emin = int64_t(F) * 32767, emax = 0;
  for (int d = 0; d < N; d += F) {
    const int64_t e = energie(d, d + F);
    if (d + F <= N) emin = std::min(emin, e);
    emax = std::max(emax, e);
  }
  if (emin >= emax) return;
  const int64_t T = emin + (emax - emin) / 20;
  int debut = 0;
  while (debut < N && energie(debut, debut + F) <= T) debut += F;
  int fin = N - 1;
  while (fin > 0 && energie(fin - F + 1, fin + 1) <= T) fin -= F;
  if (fin <= debut) return;
  const int marge = n * R / 1000;
  debut -= marge;
  fin += marge;
  std::vector<int16_t> out(size_t(fin - debut + 1), 0);
  for (size_t i = 0; i < out.size(); ++i) {
    const int src = debut + int(i);
    if (src >= 0 && src < N) out[i] = s[src];
  }
  *v = std::move(out);
}

void NormaliseSamples(std::vector<int16_t>* v, int levelPercent, int tolerancePerMille) {
  if (!v->empty()) Normalise(v->data(), int(v->size()), levelPercent, tolerancePerMille);
}

void TrimTake(IAsrEngine& engine, int n) {
  int16_t* s = nullptr;
  int N = 0, R = 0;
  if (engine.GetSamples(&s, &N, &R, n) != kAsrOk || n != 2 || !s || N <= 0) return;
  if (R == 0) R = 11025;
  std::vector<int16_t> v(s, s + N);
  TrimSamples(&v, R, n);
  int compte = int(v.size());
  if (compte != N) {
    // The engine may shorten or move its buffer when the count changes.
    if (engine.SetSampleCount(&compte) != kAsrOk) return;
    if (engine.GetSamples(&s, &N, &R, n) != kAsrOk || !s) return;
  }
  std::copy(v.begin(), v.begin() + std::min(compte, N), s);
}

void NormaliseTake(IAsrEngine& engine, int levelPercent, int tolerancePerMille, int n) {
  int16_t* s = nullptr;
  int N = 0, R = 0;
  if (engine.GetSamples(&s, &N, &R, n) != kAsrOk || n != 2 || !s || N <= 0) return;
  Normalise(s, N, levelPercent, tolerancePerMille);
}

std::vector<int> FrameLevels(const int16_t* s, size_t count, int rate) {
  std::vector<int> levels;
  const size_t F = size_t(std::max(1, rate / 50));
  for (size_t f = 0; f + F <= count; f += F) {
    int peak = 0;
    for (size_t k = f + (f == 0 ? 1 : 0); k < f + F; ++k)
      peak = std::max(peak, std::abs(int(s[k]) - int(s[k - 1]) * 15 / 16));
    levels.push_back(std::min(peak, 32767));
  }
  return levels;
}

int QuietestLevel(const int16_t* s, size_t count, int rate) {
  std::vector<int> levels = FrameLevels(s, count, rate);
  return levels.empty() ? 0 : *std::min_element(levels.begin(), levels.end());
}

bool IsSilentTake(const std::vector<int16_t>& samples, int rate, int noiseLevel) {
  std::vector<int> levels = FrameLevels(samples.data(), samples.size(), rate);
  if (levels.empty()) return true;
  std::vector<int> sorted(levels);
  std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 10), sorted.end());
  const int quiet = sorted[sorted.size() / 10];
  const int room = std::min(noiseLevel, kTrustQuiet * quiet + kLeast);
  const int threshold = std::max(kLeast, kAbove * std::max(quiet, room));
  int loud = 0;
  for (int l : levels) loud += l > threshold;
  return loud < kSpeechFrames;
}

}  // namespace asr
