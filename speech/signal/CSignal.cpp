#include "speech/signal/CSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr double kPi = 3.1415927;  // the design's own value of pi
constexpr int kFft = 256;

int16_t ToSample(double v) {
  v = std::trunc(v);
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return int16_t(v);
}

uint8_t ToByte(long v) { return uint8_t(std::clamp<long>(v, 0, 255)); }

// Columns between values when there are fewer values than columns: column i lies between value j
// and value j + 1. With `positive`, a column next to a value of 0 or below is 0 (a pitch gap).
template <class T>
void Interpoler(const T* v, long m, std::vector<long>& col, bool positive) {
  const long length = long(col.size());
  const double q = double(length) / m;
  long j = 0;
  for (long i = 0; i < length; ++i) {
    while (j + 1 < m && i >= q * (j + 1)) ++j;
    const bool last = j + 1 >= m;
    if (positive && (last || v[j] <= 0 || v[j + 1] <= 0)) continue;
    const double a = v[j], b = last ? v[j] : v[j + 1];
    col[size_t(i)] = long(std::trunc(a + (b - a) / q * (double(i) - q * double(j))));
  }
}

// Columns scaled so that the largest becomes the height; an all-zero curve stays 0.
void Echelonner(const std::vector<long>& col, uint8_t* buffer, int height) {
  long top = 0;
  for (long c : col) top = std::max(top, std::labs(c));
  for (size_t i = 0; i < col.size(); ++i)
    buffer[i] = top ? ToByte(long(int64_t(height) * std::labs(col[i]) / top)) : 0;
}

// One section of a Butterworth cascade, or the truncation to a 16-bit sample between two filters.
struct Etage {
  enum Sorte { premierOrdre, secondOrdre, echantillon } sorte = secondOrdre;
  bool highPass = false;
  double g = 0, sign = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  // The section's arithmetic, in the order of a pass over the whole signal.
  double Step(double x0) {
    if (sorte == premierOrdre) {
      const double y = g * (highPass ? x0 - x1 : x0 + x1) - a1 * y1;
      x1 = x0;
      y1 = y;
      return y;
    }
    const double y = g * (x0 + sign * x1 + x2) - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x0;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The sections of one Butterworth design, run sample by sample. Each section computes what a pass
// over the whole signal computes, in the same order, so both give the same values to the last bit.
class Cascade {
 public:
  explicit Cascade(const CSignal::Filtre& f) {
    if (f.order <= 0) return;
    const double e = 2 * std::tan(kPi * f.cutoff);
    if (f.order % 2 == 1) {
      Etage first;
      first.sorte = Etage::premierOrdre;
      first.highPass = f.highPass;
      first.a1 = (e - 2) / (e + 2);
      first.g = f.highPass ? 2 / (e + 2) : e / (e + 2);
      etages_.push_back(first);
    }
    for (int k = 0; k < f.order / 2; ++k) {
      const double s = 4 * e * std::sin((2 * k + 1) * kPi / (2 * f.order));
      const double v = e * e + 4 + s;
      Etage sec;
      sec.highPass = f.highPass;
      sec.g = f.highPass ? 4 / v : e * e / v;
      sec.sign = f.highPass ? -2 : 2;
      sec.a1 = (2 * e * e - 8) / v;
      sec.a2 = (e * e + 4 - s) / v;
      etages_.push_back(sec);
    }
  }
  double Step(double x0) {
    for (Etage& e : etages_) x0 = e.Step(x0);
    return x0;
  }
  const std::vector<Etage>& Etages() const { return etages_; }

 private:
  std::vector<Etage> etages_;
};

// 256-point radix-2 transform with its rotation factors computed once per stage.
class Fourier {
 public:
  Fourier() {
    for (int s = 0, len = 2; len <= kFft; ++s, len <<= 1)
      for (int k = 0; k < len / 2; ++k)
        twiddle_[size_t(s)][size_t(k)] = std::polar(1.0, -2.0 * M_PI * k / len);
    for (int p = 0; p < kFft; ++p) {
      int r = 0;
      for (int b = 1, rb = kFft >> 1; b < kFft; b <<= 1, rb >>= 1)
        if (p & b) r |= rb;
      reverse_[size_t(p)] = r;
    }
  }
  // Bins 0 to kFft/2 - 1 of the transform of `count` real values (1 to kFft) followed by zeros.
  // These are the sums of the full transform in the same order. Left out is only what cannot change
  // a value: the first stages, as long as every partner there is zero padding (adding a zero
  // product changes at most the sign of a zero, and no magnitude), the recovery of a product that
  // is not a number (every value is finite), and the upper half of the last stage.
  void Transform(const double* in, int count, std::array<std::complex<double>, kFft>& x) const {
    // After the bit reversal, position p holds input rev(p); in stage s the partners have bit s set,
    // so their inputs lie at kFft/2 >> s or beyond.
    int copies = 0;
    while (copies < 8 && (kFft >> (copies + 1)) >= count) ++copies;
    const int mask = (1 << copies) - 1;
    for (int p = 0; p < kFft; ++p) {
      const int r = reverse_[size_t(p & ~mask)];
      x[size_t(p)] = {r < count ? in[r] : 0.0, 0.0};
    }
    for (int s = copies, len = 2 << copies; len <= kFft; ++s, len <<= 1) {
      const bool last = len == kFft;
      const std::complex<double>* w = twiddle_[size_t(s)].data();
      for (int i = 0; i < kFft; i += len)
        for (int k = 0; k < len / 2; ++k) {
          std::complex<double>& a = x[size_t(i + k)];
          std::complex<double>& b = x[size_t(i + k + len / 2)];
          const double ur = a.real(), ui = a.imag(), xr = b.real(), xi = b.imag();
          const double wr = w[k].real(), wi = w[k].imag();
          const double vr = xr * wr - xi * wi, vi = xr * wi + xi * wr;
          a = {ur + vr, ui + vi};
          if (!last) b = {ur - vr, ui - vi};
        }
    }
  }

 private:
  std::array<std::array<std::complex<double>, kFft / 2>, 8> twiddle_{};
  std::array<int, kFft> reverse_{};
};

const Fourier& TheFourier() {
  static const Fourier f;
  return f;
}

// The fundamental, in bins, that three or more successive peaks of a frame show as consecutive
// harmonics from the second or the third up (their least-squares spacing, each peak within 1.5 bins
// of its multiple), with the number of peaks that agree; {0, 0} when they show none. The longest
// such run counts, the lowest of equal ones; a stray peak below the harmonics is left out. The
// spectrum's floor often covers a weak fundamental while its harmonics stand above it; a run that
// would begin higher up is more likely peaks of chance than a voice.
std::pair<int, int> FondamentaleDesHarmoniques(const std::array<int, 4>& peaks) {
  int n = 0;
  while (n < 4 && peaks[size_t(n)] > 0) ++n;
  for (int m = n; m >= 3; --m)
    for (int first = 0; first + m <= n; ++first) {
      const int* c = &peaks[size_t(first)];
      const double spacing = double(c[m - 1] - c[0]) / (m - 1);
      if (spacing <= 0) continue;
      const long h0 = std::lround(c[0] / spacing);
      if (h0 < 2 || h0 > 3) continue;
      double num = 0, den = 0;
      for (int i = 0; i < m; ++i) {
        const double h = double(h0 + i);
        num += c[i] * h;
        den += h * h;
      }
      const double f = num / den;
      bool fits = true;
      for (int i = 0; i < m && fits; ++i) fits = std::fabs(c[i] - double(h0 + i) * f) <= 1.5;
      const long bin = std::lround(f);
      if (fits && bin >= 6) return {int(bin), m};
    }
  return {0, 0};
}

}  // namespace

double Mediane(std::vector<double> values) {
  if (values.empty()) return 0;
  auto mid = values.begin() + long((values.size() - 1) / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

CSignal::CSignal(int rate, const int16_t* samples, long count, bool alignement, int* debut, int* fin)
    : rate_(rate), alignement_(alignement), debut_(debut), fin_(fin) {
  d_ = rate / refRate_;
  if (debut_ && fin_) {
    modelStart_ = float(*debut_ * 0.01);
    modelEnd_ = float(*fin_ * 0.01);
  }
  // The decimation must be at least 2 (the window fits the 256-point transform) and the decimated
  // step at least 1.
  if (!samples || count <= 0 || rate < 4000 || step_ / d_ == 0) return;
  n_ = count;
  lw_ = frameLen_ / d_;
  frames_ = int((n_ / d_) / (step_ / d_));
  voiced_.assign(size_t(frames_) + 1, 0);
  Preparer(samples);
  DelimiterVoisement(DetecterVoisement());
}

CSignal::~CSignal() = default;

double CSignal::GetHzParBin() const { return d_ > 0 ? double(rate_) / d_ / kFft : 0; }

double CSignal::GetTempsTrameMs(int frame) const {
  if (d_ <= 0 || rate_ <= 0) return 0;
  const double p = std::trunc((frame - 1) * (double(step_) / d_));
  return p * d_ * 1000.0 / rate_;
}

void CSignal::Preparer(const int16_t* samples) {
  // Every value is written below before it is read: the buffers need no clearing.
  sampleWork_.reset(new int16_t[size_t(n_)]);
  lowPassed_.reset(new int16_t[size_t((n_ + d_ - 1) / d_)]);
  current_ = n_;
  int peak = 0;
  for (long i = 0; i < n_; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  if (peak == 0) {  // silence stays silence through both filters
    std::fill_n(sampleWork_.get(), n_, int16_t(0));
    std::fill_n(lowPassed_.get(), (n_ + d_ - 1) / d_, int16_t(0));
    return;
  }
  int target = 80 * 32768 / 100;
  if (double(target) / peak > 10) target = 10 * peak;
  // Normalised, high-passed and truncated (the work copy), low-passed and truncated (only every d-th
  // sample is kept for the pitch search), in one pass over the recording.
  const Cascade highPass(ConcevoirButterworth(80, 40, rate_));
  const Cascade lowPass(ConcevoirButterworth(800, 960, rate_));
  std::vector<Etage> chain = highPass.Etages();
  Etage cut;
  cut.sorte = Etage::echantillon;
  chain.push_back(cut);
  chain.insert(chain.end(), lowPass.Etages().begin(), lowPass.Etages().end());
  // target x sample stays below 2^31 and the peak at most 2^15: the quotient in double lies at least
  // 2^-15 from the next integer when it is none, far beyond its rounding, so truncating it gives
  // the integer quotient, without an integer division per sample.
  const double divisor = peak;
  int16_t* work = sampleWork_.get();
  int16_t* low = lowPassed_.get();
  // Each stage works one sample behind the stage before it, on the value that stage gave in the
  // previous round: the stages of one round are independent, so they overlap instead of waiting
  // for each other through the whole chain. Every stage still sees its samples in order.
  const long S = long(chain.size());
  std::vector<double> out(size_t(S), 0.0);
  // The last stage's sample of the previous round is t - S; every d-th one is kept, counted down
  // rather than found by a division per sample.
  long untilKept = S, kept = 0;
  for (long t = 0; t < n_ + S; ++t) {
    if (untilKept == 0) {
      low[kept++] = ToSample(out[size_t(S - 1)]);
      untilKept = d_;
    }
    --untilKept;
    const long hi = std::min(S - 1, t), lo = std::max(0L, t - n_ + 1);
    for (long k = hi; k >= lo; --k) {
      Etage& e = chain[size_t(k)];
      const double x = k > 0 ? out[size_t(k - 1)] : double(int16_t(std::trunc(double(target * int(samples[t])) / divisor)));
      if (e.sorte == Etage::echantillon) {
        const int16_t h = ToSample(x);
        work[t - k] = h;
        out[size_t(k)] = h;
      } else {
        out[size_t(k)] = e.Step(x);
      }
    }
  }
}

CSignal::Filtre CSignal::ConcevoirButterworth(double pass, double stop, int rate) {
  Filtre f;
  const double nyquist = rate / 2.0;
  // Equal or impossible edges design nothing: the signal passes unchanged.
  if (rate <= 0 || pass <= 0 || stop <= 0 || pass >= nyquist || stop >= nyquist || pass == stop) return f;
  const double wp = 2 * std::tan(kPi * pass / rate);
  const double ws = 2 * std::tan(kPi * stop / rate);
  const double b = 1 / (0.8 * 0.8) - 1;
  const double a = 1 / (0.2 * 0.2) - 1;
  f.highPass = pass > stop;
  const double w = f.highPass ? std::log(b / a) / std::log((ws / wp) * (ws / wp))
                              : std::log(b / a) / std::log((wp / ws) * (wp / ws));
  f.order = int(std::trunc(w)) + 1;
  const double wc = f.highPass ? wp * std::pow(b, 1 / (2 * w)) : wp / std::pow(b, 1 / (2 * w));
  f.cutoff = std::atan(wc / 2) / kPi;
  return f;
}

void CSignal::AppliquerButterworth(const Filtre& f, std::vector<double>& x) {
  if (f.order <= 0 || x.empty()) return;
  Cascade c(f);
  for (double& v : x) v = c.Step(v);
}

void CSignal::Filtrer(double pass, double stop, long count, int16_t* input, int16_t* output) const {
  if (count <= 0 || !input) return;
  std::vector<double> x(input, input + count);
  AppliquerButterworth(ConcevoirButterworth(pass, stop, rate_), x);
  int16_t* out = output ? output : input;
  for (long i = 0; i < count; ++i) out[i] = ToSample(x[size_t(i)]);
}

int CSignal::DetecterVoisement() {
  const int16_t* w = sampleWork_.get();
  int analysed = 0;
  for (int k = 0; k < frames_ && long(step_) * k < n_; ++k, ++analysed) {
    const long centre = long(step_) * k;
    const long lo = std::max(0L, centre - frameLen_ / 2);
    const long hi = std::min(n_, centre + frameLen_ / 2);
    int64_t sum = int64_t(w[lo]) * w[lo];
    int z = 0;
    for (long i = lo + 1; i < hi; ++i) {
      sum += int64_t(w[i]) * w[i];
      z += int64_t(w[i - 1]) * w[i] < 0;
    }
    const double e = double(sum);
    voiced_[size_t(k)] = (e / frameLen_ >= 300000.0 && z <= 120) ? 1 : 0;
  }
  for (int i = 0; i < frames_; ++i)
    if (i < 5 || i >= frames_ - 5) voiced_[size_t(i)] = 0;
  // Short voiced stretches are noise: remove runs of 1, 2, 3 (and 4 except at 11025) in turn.
  const int longest = rate_ == 11025 ? 3 : 4;
  for (int run = 1; run <= longest; ++run)
    for (int i = 1; i + run < frames_; ++i) {
      if (voiced_[size_t(i - 1)] || voiced_[size_t(i + run)]) continue;
      bool all = true;
      for (int t = 0; t < run && all; ++t) all = voiced_[size_t(i + t)] != 0;
      if (all)
        for (int t = 0; t < run; ++t) voiced_[size_t(i + t)] = 0;
    }
  return analysed - 1;
}

void CSignal::DelimiterVoisement(int c) {
  if (c <= 0) return;
  int first = -1, last = -1;
  for (int i = 0; i < c; ++i)
    if (voiced_[size_t(i)]) {
      first = i;
      break;
    }
  for (int i = c - 1; i >= 0; --i)
    if (voiced_[size_t(i)]) {
      last = i;
      break;
    }
  if (first < 0 || last < first) return;
  firstVoiced_ = first;
  lastVoiced_ = last;
  if (!alignement_ && debut_ && fin_) {
    *fin_ = int(int64_t(last) * 10000 / c);
    *debut_ = int(int64_t(first) * 10000 / c);
  }
  frameCount_ = c;
}

int CSignal::Aligner(bool sampleMode) {
  if (frameCount_ == 0 || !debut_ || !fin_ || current_ == 0) return 0;
  const double mS = modelStart_, mE = modelEnd_;
  // A model without a voiced length (equal or reversed bounds) gives nothing to line up with.
  if (!(mE > mS)) return 0;
  const long S = step_;
  const long fv = firstVoiced_, lv = lastVoiced_;
  long c = long(std::trunc((lv - fv) * 100 / (mE - mS)));
  const double r = sampleMode ? double(c) * S / n_ : double(c) / current_;
  if (std::fabs(r - 1) * 100 > 65) {
    const double f = r > 1 ? 1.65 : 0.35;
    c = sampleMode ? long(std::trunc(f * n_)) / S : long(std::trunc(f * current_));
  }
  long front, back;
  if (sampleMode) {
    front = long(std::trunc(c * S * mS * 0.01 - fv * S));
    back = c * S - front - n_;
  } else {
    front = long(std::trunc(c * mS * 0.01 - fv));
    back = c - front - current_;
  }
  front = std::min(front, 0L);
  back = std::min(back, 0L);
  const long g = current_ + front + back;
  if (g >= 2 * n_ || g <= 0) return 0;
  *debut_ = int(sampleMode ? -front : -front * S);
  if (inFrames_)
    std::memmove(frameWork_.data(), frameWork_.data() - front, size_t(g) * sizeof(int));
  else
    std::memmove(sampleWork_.get(), sampleWork_.get() - front, size_t(g) * sizeof(int16_t));
  *fin_ = int(sampleMode ? g : g * S);
  current_ = g;
  return 1;
}

namespace {

// |value| in place. The samples are 16-bit and their magnitudes (up to 32768) are kept unsigned in
// the same place: read back as signed they give the same magnitude again.
void Magnitudes(uint16_t* v, long m) {
  for (long i = 0; i < m; ++i) v[i] = uint16_t(std::abs(int(int16_t(v[i]))));
}
void Magnitudes(int* v, long m) {
  for (long i = 0; i < m; ++i) v[i] = std::abs(v[i]);
}

// The amplitude columns of m values (magnitudes), smoothed in place.
template <class T>
void Amplitudes(T* v, long m, std::vector<long>& col) {
  const long length = long(col.size());
  if (m < length) {
    Interpoler(v, m, col, false);
    return;
  }
  const double q = double(m) / length;
  const long h = long(std::trunc(q / 2));
  // A centred average of width 2h, in place: the h values before p are already smoothed, the h
  // from p on not yet. Both halves are running sums of the values as they were added, each
  // divided separately.
  // The quotients are kept for the h rounds a value stays in its half, so each is divided once
  // (the values are magnitudes well below 2^32: an unsigned 32-bit division gives the same quotient,
  // and a wider 2h gives 0 as the held one does).
  if (h > 0 && h <= m - h - 2) {
    const uint32_t w = uint32_t(std::min<long>(2 * h, UINT32_MAX));
    std::vector<long> leaving(size_t(2 * h));  // [0, h): quotients of the smoothed values, [h, 2h): of the others
    long* done = leaving.data();
    long* ahead = done + h;
    long before = 0, after = 0;
    for (long t = 0; t < h; ++t) before += done[t] = uint32_t(v[t]) / w;
    for (long t = h; t < 2 * h; ++t) after += ahead[t - h] = uint32_t(v[t]) / w;
    for (long p = h, slot = 0; p <= m - h - 2; ++p) {
      v[p] = T(before + after);
      const long smoothed = uint32_t(v[p]) / w, next = uint32_t(v[p + h]) / w;
      before += smoothed - done[slot];
      after += next - ahead[slot];
      done[slot] = smoothed;
      ahead[slot] = next;
      if (++slot == h) slot = 0;
    }
  }
  for (long i = 0; i < length; ++i) col[size_t(i)] = v[long(std::trunc(q * double(i)))];
}

}  // namespace

int CSignal::GetCourbeEnergie(uint8_t* buffer, int length, int height) {
  if (length <= 0 || current_ == 0 || !buffer) return 0;
  if (alignement_) Aligner(true);
  const long m = current_;
  std::vector<long> col(size_t(length), 0);
  if (inFrames_) {
    Magnitudes(frameWork_.data(), m);
    Amplitudes(frameWork_.data(), m, col);
  } else {
    uint16_t* v = reinterpret_cast<uint16_t*>(sampleWork_.get());
    Magnitudes(v, m);
    Amplitudes(v, m, col);
  }
  Echelonner(col, buffer, height);
  return 1;
}

int CSignal::CalculerHauteur(int height) {
  if (frameCount_ == 0 || d_ <= 0) return 0;
  const int s = step_ / d_;
  if (s == 0) return 0;
  const long kept = (n_ + d_ - 1) / d_;
  // From here on the work values are the decimated signal, then the pitch of each frame.
  frameWork_.resize(size_t(kept));
  inFrames_ = true;
  int* work = frameWork_.data();
  std::copy_n(lowPassed_.get(), kept, work);
  current_ = kept - 1;
  if (current_ <= 0) return 0;
  const double sf = double(step_) / d_;
  double mean = 0;
  for (long i = 0; i < current_; ++i) mean += work[i];
  mean /= double(current_);
  for (long i = 0; i < current_; ++i) work[i] = int(std::trunc(work[i] - (mean + 0.5)));

  std::vector<double> hamming(static_cast<size_t>(lw_));
  for (int i = 0; i < lw_; ++i) hamming[size_t(i)] = 0.54 - 0.46 * std::cos(6.28 * i / (lw_ - 1));

  const int F = frames_;
  std::vector<int> pitch(size_t(F) + 2, 0);
  std::vector<std::array<int, 4>> cand(size_t(F) + 2, std::array<int, 4>{0, 0, 0, 0});
  int e = 0;
  std::array<std::complex<double>, kFft> x;
  std::array<double, kFft> windowed;  // the window is at most kFft long: the decimation is at least 2
  std::vector<double> spec(kFft / 2);
  std::array<double, kFft / 2> sorted;
  const int half = lw_ / 2;
  for (int j = 1; j < F; ++j) {
    const long p = long(std::trunc((j - 1) * sf));
    if (p >= current_) break;
    ++e;
    pitch[size_t(j)] = 0;
    if (!voiced_[size_t(j)] || p - half < 0 || p + half >= current_) continue;
    for (int i = 0; i < lw_; ++i) windowed[size_t(i)] = work[p - half + i] * hamming[size_t(i)];
    TheFourier().Transform(windowed.data(), lw_, x);
    // Plain magnitudes for every bin, the lowest three included.
    double sum = 0;
    for (int k = 0; k < kFft / 2; ++k) sum += spec[size_t(k)] = std::abs(x[size_t(k)]);
    std::copy(spec.begin(), spec.end(), sorted.begin());
    std::nth_element(sorted.begin(), sorted.begin() + (kFft / 2 - 1) / 2, sorted.end());
    const double floor = std::min(sum / (kFft / 2), sorted[(kFft / 2 - 1) / 2]);  // the lower median
    for (double& m : spec) m = std::max(m, floor);
    std::array<int, 4> peaks{0, 0, 0, 0};
    int found = 0;
    for (int k = 6; k <= 123; ++k) {
      const double* S = &spec[size_t(k)];
      if (S[-3] < S[-2] && S[-2] < S[-1] && S[-1] < S[0] && S[0] > S[1] && S[1] > S[2] && S[2] > S[3] &&
          std::min(std::fabs(S[0] - S[-4]), std::fabs(S[0] - S[4])) > 19968 / 2000) {
        if (found < 4) peaks[size_t(found)] = k;
        ++found;
      }
    }
    if (found == 0)
      voiced_[size_t(j)] = 0;
    else if (found == 1)
      pitch[size_t(j)] = peaks[0];
    cand[size_t(j)] = peaks;
  }
  if (e == 0) return 0;

  // Voiced stretches [a, b) from the flag changes.
  std::vector<int> changes;
  for (int i = 0; i + 1 < F; ++i)
    if ((voiced_[size_t(i)] != 0) != (voiced_[size_t(i + 1)] != 0)) changes.push_back(i + 1);
  // A frame's fundamental from its harmonics, found only for a stretch that no frame anchors (0
  // elsewhere); it is a candidate of its frame after the peaks.
  std::vector<int> derived(size_t(F) + 2, 0);
  auto closest = [&](int k, int ref) {
    int best = 0;
    int dist = std::numeric_limits<int>::max();
    auto consider = [&](int c) {
      if (c != 0 && std::abs(c - ref) <= dist) {
        dist = std::abs(c - ref);
        best = c;
      }
    };
    for (int c : cand[size_t(k)]) consider(c);
    consider(derived[size_t(k)]);
    return best;
  };
  auto follow = [&](int k, int ref) {
    const int c = closest(k, ref);
    pitch[size_t(k)] = std::abs(c - ref) < 9 ? c : ref + (c > ref ? 1 : -1);
  };
  for (size_t i = 0; i + 1 < changes.size(); i += 2) {
    const int a = changes[i], b = changes[i + 1];
    int anchor = -1;
    double bestDist = 1e9;
    for (int k = a + 2; k < b; ++k) {
      const auto& c = cand[size_t(k)];
      if (c[0] <= 0) continue;
      const double r = double(c[1]) / c[0];
      if (r >= 1.9 && r <= 2.1 && std::fabs(r - 2) <= bestDist) {
        bestDist = std::fabs(r - 2);
        anchor = k;
      }
    }
    int anchorPitch = anchor >= 0 ? cand[size_t(anchor)][0] : 0;
    if (anchor < 0) {
      // No frame shows its fundamental with its octave, yet a voiced stretch carries a pitch: its
      // frames whose peaks are harmonics give it, the frame where the most peaks agree anchoring
      // (on ties the later frame), so the track spans the stretch instead of leaving it out.
      int agreeing = 0;
      for (int k = a; k < b; ++k) {
        const auto [bin, m] = FondamentaleDesHarmoniques(cand[size_t(k)]);
        derived[size_t(k)] = bin;
        if (bin > 0 && k >= a + 2 && m >= agreeing) {
          agreeing = m;
          anchor = k;
        }
      }
      if (anchor < 0) continue;
      anchorPitch = derived[size_t(anchor)];
    }
    pitch[size_t(anchor)] = anchorPitch;
    for (int k = anchor - 1; k >= a; --k) follow(k, pitch[size_t(k + 1)]);
    for (int k = anchor + 1; k < b; ++k) follow(k, pitch[size_t(k - 1)]);
  }

  current_ = e;
  const int nf = std::min(e, F);
  auto V = [&](int k) -> int& { return voiced_[size_t(k)]; };
  auto P = [&](int k) -> int& { return pitch[size_t(k)]; };
  for (int k = 2; k <= nf - 3; ++k)
    if (V(k)) {
      if (!V(k - 1) && !V(k - 2)) P(k - 1) = P(k - 2) = 0;
      if (!V(k + 1) && !V(k + 2)) P(k + 1) = P(k + 2) = 0;
    }
  for (int k = 2; k <= nf - 3; ++k)
    if (P(k) < 1) V(k) = 0;
  for (int k = 3; k <= nf - 1; ++k)
    if (!V(k) && V(k - 1) && V(k + 1)) {
      V(k) = 1;
      P(k) = (P(k - 1) + P(k + 1)) / 2;
    }
  track_.assign(size_t(nf) + 1, 0);
  for (int k = 0; k <= nf; ++k) track_[size_t(k)] = V(k) ? P(k) : 0;

  // Scaling over the middle frames. A constant pitch (lo == hi) keeps a unit scale instead of
  // dividing by zero; no pitch there leaves the curve without a pitch line, a result rather than a
  // failure: a short take may hold a single voiced stretch whose pitch neither its peaks nor its
  // harmonics show, and its amplitude curve must not be lost with it.
  auto scale = [&](int minimum, bool strictly, double span) {
    int lo = 1000, hi = 0;
    for (int k = 5; k <= nf - 6; ++k) {
      if (strictly ? P(k) > minimum : P(k) >= minimum) lo = std::min(lo, P(k));
      hi = std::max(hi, P(k));
    }
    if (hi < lo) return false;
    const double factor = hi > lo ? span / (hi - lo) : 1.0;
    for (int k = 0; k < nf; ++k) P(k) = int(std::trunc((P(k) - lo) * factor + 5));
    return true;
  };
  auto sansHauteur = [&] {
    std::fill_n(work, e, 0);
    return 1;
  };
  if (!scale(5, true, height)) return sansHauteur();
  for (int k = 5; k <= nf - 6; ++k) {
    if (!V(k)) {
      P(k) = 0;
      continue;
    }
    long s5 = 0, s3 = 0;
    int c5 = 0, c3 = 0;
    for (int t = k - 2; t <= k + 2; ++t)
      if (P(t) > 0) {
        s5 += P(t);
        ++c5;
        if (t == k - 1 || t == k + 1) {
          s3 += P(t);
          ++c3;
        }
      }
    const double sum = -2.0 * P(k) + 2.0 * s5 - double(s3);
    const int W = 2 * c5 - c3;
    P(k) = int(std::trunc(W > 2 ? sum / (W - 2) : sum));
  }
  if (!scale(5, false, height - 5)) return sansHauteur();
  for (int k : {0, 1, nf - 2, nf - 1})
    if (k >= 0 && k < nf && !V(k)) P(k) = 0;
  for (int k = 2; k <= nf - 3; ++k) {
    if (!V(k)) {
      P(k) = 0;
      continue;
    }
    long sum = 0;
    int cnt = 0;
    for (int t = k - 2; t <= k + 2; ++t)
      if (P(t) > 0) {
        sum += P(t);
        ++cnt;
      }
    P(k) = cnt ? int(sum / cnt) : 0;
  }
  for (int k : {0, 1, nf - 2, nf - 1, nf})
    if (k >= 0 && k <= nf) {
      P(k) = 0;
      V(k) = 0;
    }
  for (int k = 0; k < e; ++k) work[k] = pitch[size_t(k)];
  return 1;
}

int CSignal::GetCourbeHauteur(uint8_t* buffer, int length, int height) {
  if (length <= 0 || current_ == 0 || !buffer) return 0;
  if (!CalculerHauteur(height)) {
    std::memset(buffer, 0, size_t(length));
    return 0;
  }
  if (alignement_) Aligner(false);
  const long m = current_;
  const int* v = frameWork_.data();
  std::vector<long> col(size_t(length), 0);
  if (m < length) {
    Interpoler(v, m, col, true);
  } else {
    const double q = double(m) / length;
    for (int i = 0; i < length; ++i) {
      const long first = long(std::trunc(q * i));
      if (v[first] <= 0) continue;
      long sum = 0;
      int cnt = 0;
      for (long t = 0; t < q && first + t < m; ++t)
        if (v[first + t] > 0) {
          sum += v[first + t];
          ++cnt;
        }
      col[size_t(i)] = cnt ? sum / cnt : 0;
    }
  }
  Echelonner(col, buffer, height);  // pitch columns are never negative
  return 1;
}
