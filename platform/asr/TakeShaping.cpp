#include "platform/asr/TakeShaping.h"

#include <algorithm>
#include <cmath>
#include <complex>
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

namespace {

// In-place radix-2 transform of x (its size a power of two).
void Transform(std::vector<std::complex<double>>& x, const std::vector<std::complex<double>>& turns) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const size_t step = n / len;
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * turns[k * step];
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
      }
  }
}

constexpr size_t kLeastBins = 4;
constexpr size_t kLag = 4;

double Mel(double hz) { return 2595 * std::log10(1 + hz / 700); }
double Hz(double mel) { return 700 * (std::pow(10, mel / 2595) - 1); }

}  // namespace

TakeBands ReadBands(const std::vector<int16_t>& samples, int rate) {
  TakeBands t;
  if (rate <= 0) return t;
  t.peaks = FrameLevels(samples.data(), samples.size(), rate);
  const size_t F = size_t(std::max(1, rate / 50)), frames = t.peaks.size();
  if (frames == 0) return t;
  // Each frame's spectrum over a Hann window of half as much again as the frame, in bands evenly
  // spaced in pitch from above mains hum's fundamental to the top of speech.
  size_t N = 1;
  while (N < F + F / 2) N <<= 1;
  std::vector<double> window(N);
  std::vector<std::complex<double>> turns(N / 2), x(N);
  const double pi = std::acos(-1.0);
  for (size_t i = 0; i < N; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(N));
  for (size_t k = 0; k < N / 2; ++k) turns[k] = std::polar(1.0, -2 * pi * double(k) / double(N));
  const double low = Mel(150), high = Mel(std::min(7000.0, 0.45 * rate));
  size_t edges[kSpeechBands + 1];
  for (int b = 0; b <= kSpeechBands; ++b) {
    const double hz = Hz(low + (high - low) * b / kSpeechBands);
    // A band of a few bins wavers in noise as much as speech stands out of it.
    edges[b] = std::max<size_t>(b == 0 ? 1 : edges[b - 1] + kLeastBins, size_t(std::lround(hz * double(N) / rate)));
  }
  int64_t sum = 0;
  for (int16_t v : samples) sum += v;
  const double mean = double(sum) / double(samples.size());
  std::vector<double> power(frames * kSpeechBands);
  t.level.resize(frames * kSpeechBands);
  t.total.resize(frames);
  t.power.resize(frames);
  for (size_t f = 0; f < frames; ++f) {
    double e = 0;
    for (size_t i = f * F; i < (f + 1) * F; ++i) e += (double(samples[i]) - mean) * (double(samples[i]) - mean);
    t.power[f] = 10 * std::log10(e / double(F) + 1);
  }
  for (size_t f = 0; f < frames; ++f) {
    for (size_t i = 0; i < N; ++i) {
      const size_t at = f * F + i;
      x[i] = at < samples.size() ? (double(samples[at]) - mean) * window[i] : 0.0;
    }
    Transform(x, turns);
    for (int b = 0; b < kSpeechBands; ++b) {
      double& p = power[f * kSpeechBands + size_t(b)];
      for (size_t k = edges[b]; k < edges[b + 1] && k < N / 2; ++k) p += std::norm(x[k]);
    }
  }
  // Each band's level over three frames: steadier in noise, and a syllable lasts longer. The
  // frame's level is the mean of its bands' (in dB), so that no band's noise outweighs the others.
  for (size_t f = 0; f < frames; ++f) {
    double all = 0;
    for (size_t b = 0; b < size_t(kSpeechBands); ++b) {
      const size_t from = f > 0 ? f - 1 : 0, to = std::min(frames - 1, f + 1);
      double p = 0;
      for (size_t g = from; g <= to; ++g) p += power[g * kSpeechBands + b];
      all += t.level[f * kSpeechBands + b] = 10 * std::log10(p / double(to - from + 1) + 1e-3);
    }
    t.total[f] = all / kSpeechBands;
  }
  std::vector<int> sorted(t.peaks);
  std::nth_element(sorted.begin(), sorted.begin() + long(frames / 10), sorted.end());
  t.quiet = sorted[frames / 10];
  return t;
}

SpeechFinding JudgeSpeech(const TakeBands& t, int noiseLevel, const SpeechRule& rule) {
  SpeechFinding found;
  const size_t frames = t.peaks.size();
  found.frames = int(frames);
  if (frames == 0 || int(frames) < rule.frames) return found;
  // The take's quiet, as the room's level is read (FrameLevels): a room measured louder than that
  // raises the floor, by trustRoom at most.
  if (noiseLevel > t.quiet)
    found.raise = std::min(rule.trustRoom, 20 * std::log10(double(noiseLevel) / std::max(1, t.quiet)));
  double floors[kSpeechBands];
  std::vector<double> band(frames);
  const size_t at = std::min(frames - 1, size_t(std::max(0.0, rule.floorShare) * double(frames - 1)));
  band = t.power;
  std::nth_element(band.begin(), band.begin() + long(at), band.end());
  const double quiet = band[at];
  const size_t loud = std::max(at, size_t(0.95 * double(frames - 1)));
  std::nth_element(band.begin(), band.begin() + long(loud), band.end());
  found.ratio = band[loud] - quiet;
  for (int b = 0; b < kSpeechBands; ++b) {
    for (size_t f = 0; f < frames; ++f) band[f] = t.level[f * kSpeechBands + size_t(b)];
    std::nth_element(band.begin(), band.begin() + long(at), band.end());
    floors[b] = band[at] + found.raise;
  }
  // How far the level moves over a syllable's part (kLag frames) at each speech-like frame: the
  // median, so that the one step of a noise switched on does not count.
  std::vector<double> moves;
  for (size_t f = 0; f < frames; ++f) {
    if (t.peaks[f] <= rule.least) continue;
    int reached = 0;
    for (int b = 0; b < kSpeechBands; ++b) reached += t.level[f * kSpeechBands + size_t(b)] >= floors[b] + rule.above;
    if (reached < rule.bands) continue;
    ++found.speechFrames;
    const size_t other = f >= kLag ? f - kLag : std::min(frames - 1, f + kLag);
    moves.push_back(std::fabs(t.total[f] - t.total[other]));
  }
  if (!moves.empty()) {
    std::nth_element(moves.begin(), moves.begin() + long(moves.size() / 2), moves.end());
    found.movement = moves[moves.size() / 2];
  }
  found.silent = found.speechFrames < rule.frames || found.movement < rule.movement;
  return found;
}

SpeechFinding FindSpeech(const std::vector<int16_t>& samples, int rate, int noiseLevel, const SpeechRule& rule) {
  return JudgeSpeech(ReadBands(samples, rate), noiseLevel, rule);
}

namespace {

constexpr double kHumTop = 500;  // Hz: the harmonics fitted lie under it

// The least-squares amplitude of each harmonic of `hz` (under kHumTop, `most` at most) over x at
// `rate`: one tone's fit, the take being many of its periods long. `over`: how many of x's samples
// the fit covers when the others were zeroed (0: all).
std::vector<std::complex<double>> Harmonics(const std::vector<double>& x, double rate, double hz, int most,
                                            double over = 0) {
  const int count = std::min(most, int(kHumTop / hz));
  std::vector<std::complex<double>> a(size_t(std::max(0, count)));
  for (int k = 1; k <= count; ++k) {
    const double w = 2 * M_PI * hz * k / rate, sc = std::cos(w), ss = -std::sin(w);
    double c = 1, t = 0, re = 0, im = 0;
    for (size_t n = 0; n < x.size(); ++n) {
      re += x[n] * c;
      im += x[n] * t;
      const double next = c * sc - t * ss;
      t = c * ss + t * sc;
      c = next;
      if ((n & 1023) == 1023) c = std::cos(w * double(n + 1)), t = -std::sin(w * double(n + 1));  // no drift
    }
    a[size_t(k - 1)] = std::complex<double>(re, im) * (2.0 / (over > 0 ? over : double(x.size())));
  }
  return a;
}

double HumPower(const std::vector<std::complex<double>>& a) {
  double p = 0;
  for (const auto& v : a) p += std::norm(v) / 2;
  return p;
}

}  // namespace

HumFit RemoveMainsHum(std::vector<int16_t>* samples, int rate) {
  HumFit fit;
  const size_t N = samples->size();
  if (rate <= 0 || N < size_t(rate / 2)) return fit;
  double mean = 0;
  for (int16_t v : *samples) mean += v;
  mean /= double(N);
  std::vector<double> x(N);
  for (size_t n = 0; n < N; ++n) x[n] = (*samples)[n] - mean;
  // The floor: the quietest tenth of the 20 ms frames. A hum runs through all of them.
  const size_t F = size_t(std::max(1, rate / 50));
  std::vector<double> frames;
  for (size_t f = 0; f + F <= N; f += F) {
    double p = 0;
    for (size_t i = f; i < f + F; ++i) p += x[i] * x[i];
    frames.push_back(p / double(F));
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const size_t quiet = std::max<size_t>(1, sorted.size() / 10);
  double floor = 0;
  for (size_t i = 0; i < quiet; ++i) floor += sorted[i];
  floor /= double(quiet);
  // The fundamental is searched on the take averaged over blocks (about 2 kHz), the hum's band
  // kept: coarse steps first, with the three lowest harmonics, then ever finer ones with all, as a
  // long take's higher harmonics need the frequency closely.
  const int block = std::max(1, rate / 2000);
  std::vector<double> low(N / size_t(block));
  for (size_t i = 0; i < low.size(); ++i) {
    double sum = 0;
    for (int j = 0; j < block; ++j) sum += x[i * size_t(block) + size_t(j)];
    low[i] = sum / block;
  }
  const double lowRate = double(rate) / block;
  double best = 0, bestPower = -1;
  for (double mains : {50.0, 60.0})
    for (int i = -5; i <= 5; ++i)
      if (const double p = HumPower(Harmonics(low, lowRate, mains + 0.1 * i, 3)); p > bestPower) {
        bestPower = p;
        best = mains + 0.1 * i;
      }
  // A hum is a line: its harmonics stand far over the take's spectrum a few hertz beside them,
  // where broadband noise (a rumble's too) and speech lie as high as on them.
  auto beside = [&](int most) {
    double p = 0;
    for (double d : {-2.9, -1.7, 1.7, 2.9}) p += HumPower(Harmonics(low, lowRate, best + d, most)) / 4;
    return p;
  };
  if (bestPower < kHumLine * beside(3)) return fit;
  for (double step : {0.03, 0.008, 0.002, 0.0005}) {
    const double centre = best;
    bestPower = -1;
    for (int i = -2; i <= 2; ++i)
      if (const double p = HumPower(Harmonics(low, lowRate, centre + step * i, 16)); p > bestPower) {
        bestPower = p;
        best = centre + step * i;
      }
  }
  fit.hz = best;
  fit.line = bestPower / std::max(1e-9, beside(16));
  // The harmonics' amplitudes from the frames near the floor alone, where speech does not add its
  // own share of those lines (a synthetic voice's monotone makes lines too); the hum runs on under
  // the speech, at the same amplitude and phase.
  std::vector<double> gaps(N, 0.0);
  size_t kept = 0;
  for (size_t f = 0; f < frames.size(); ++f)
    if (frames[f] <= 4 * floor) {
      std::copy(x.begin() + long(f * F), x.begin() + long((f + 1) * F), gaps.begin() + long(f * F));
      kept += F;
    }
  if (kept < size_t(rate / 4)) return fit;
  const std::vector<std::complex<double>> a = Harmonics(gaps, rate, best, 16, double(kept));
  const double hum = HumPower(a);
  fit.share = floor > 0 ? hum / floor : 0;
  // A hum is in every frame, the quietest too: a tone louder than the floor is speech's (a sung
  // note) or comes and goes, and a few units of it are no hum at all.
  if (fit.line < kHumLine || hum < 16 || fit.share < kHumFloorShare || fit.share > 4) return fit;
  std::vector<std::complex<double>> turn(a), step(a.size());
  for (size_t k = 0; k < a.size(); ++k) step[k] = std::polar(1.0, 2 * M_PI * best * double(k + 1) / rate);
  for (size_t n = 0; n < N; ++n) {
    double tone = 0;
    for (size_t k = 0; k < a.size(); ++k) {
      tone += turn[k].real();
      turn[k] *= step[k];
      if ((n & 1023) == 1023) turn[k] = a[k] * std::polar(1.0, 2 * M_PI * best * double(k + 1) * double(n + 1) / rate);
    }
    (*samples)[n] = int16_t(std::clamp(std::lround(double((*samples)[n]) - tone), -32768L, 32767L));
  }
  fit.removed = true;
  return fit;
}

bool IsSilentTake(const std::vector<int16_t>& samples, int rate, int noiseLevel) {
  return FindSpeech(samples, rate, noiseLevel).silent;
}

}  // namespace asr
