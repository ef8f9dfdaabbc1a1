#include "speech/signal/TS.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/FileException.h"
#include "speech/signal/WaveFile.h"

namespace {
constexpr size_t kSpare = 512;
}

TS::TS() { Allouer(); }

TS::TS(double ratio) {
  SetRatio(ratio);
  Allouer();
}

TS::~TS() = default;

void TS::Allouer() {
  window_.assign(2 * size_t(block_) + kSpare, 0);
  out_.assign(size_t(block_ * maxRatio_) + kSpare, 0);
  distances_.assign(range_, 0);
}

bool TS::SetRatio(double ratio) {
  if (!(ratio > 0.0)) return false;
  if (ratio > maxRatio_) {
    ratio_ = maxRatio_;
    return false;
  }
  ratio_ = ratio;
  return true;
}

bool TS::SetLongueurFondu(uint16_t l) {
  if (l > block_) {
    fade_ = block_;
    return false;
  }
  if (l == 0) {  // the crossfade divides by its length
    fade_ = 1;
    return false;
  }
  fade_ = l;
  return true;
}

bool TS::SetPas(uint16_t m) {
  if (m == 0) {
    step_ = 1;
    return false;
  }
  if (m < 32) {
    step_ = 32;
    return false;
  }
  step_ = m;
  return true;
}

void TS::Reinitialiser() {
  std::fill(window_.begin(), window_.begin() + block_, int16_t(0));
  std::fill(out_.begin(), out_.begin() + std::min(out_.size(), 2 * size_t(block_)), int16_t(0));
}

size_t TS::GetTailleSortie(size_t n) const {
  return 2 * (size_t(std::trunc(double(n) * ratio_)) + 4 * size_t(block_));
}

int16_t TS::Fenetre(long i) const {
  // Positions stay inside the window for the lengths this engine accepts; anything else reads silence.
  return (i >= 0 && size_t(i) < window_.size()) ? window_[size_t(i)] : int16_t(0);
}

namespace {

// a / L toward zero, as the crossfade divides; a shift when L is a power of two (the default 512).
struct Diviseur {
  explicit Diviseur(long l) : l(l) {
    if (l > 0 && (l & (l - 1)) == 0)
      while ((1L << shift) < l) ++shift;
    else
      shift = -1;
  }
  long operator()(long a) const {
    if (shift < 0) return a / l;
    return (a + ((a >> 63) & (l - 1))) >> shift;
  }
  long l;
  int shift = 0;
};

}  // namespace

size_t TS::TraiterBloc(const int16_t* source, size_t n) {
  n = std::min(n, size_t(block_));
  const size_t outLen = size_t(std::trunc(double(n) * ratio_));
  if (source) std::memcpy(&window_[n], source, n * sizeof(int16_t));
  const long L = fade_;
  const Diviseur parL(L);
  const int16_t* w = window_.data();
  const long size = long(window_.size());
  size_t i = 0;
  while (i < outLen) {
    // A run of samples up to the end of the crossfade: P0 == P1 holds for all of it or none.
    const size_t run = k_ < L ? std::min(outLen - i, size_t(L - k_)) : 1;
    int16_t* out = &out_[i];
    const long last = long(run) - 1;
    const bool inside = std::min(p0_, p1_) >= 0 && std::max(p0_, p1_) + last < size;
    if (p0_ == p1_) {
      if (inside)
        std::memcpy(out, w + p1_, run * sizeof(int16_t));
      else
        for (size_t t = 0; t < run; ++t) out[t] = Fenetre(p1_ + long(t));
    } else if (inside) {
      // In 32 bits, which hold every product (L - k - 1 and k below 2^16, samples at most 2^15 in
      // magnitude), so the loop runs several samples per instruction.
      const int16_t* a = w + p0_;
      const int16_t* b = w + p1_;
      const int32_t fadeOut = int32_t(L - k_ - 1);
      const int32_t fadeIn = int32_t(k_);
      if (parL.shift >= 0) {
        const int shift = parL.shift;
        const int32_t bias = int32_t(L - 1);
        for (int32_t t = 0; t <= int32_t(last); ++t) {
          const int32_t x = (fadeOut - t) * a[t], y = b[t] * (fadeIn + t);
          out[t] = int16_t(((x + ((x >> 31) & bias)) >> shift) + ((y + ((y >> 31) & bias)) >> shift));
        }
      } else {
        const int32_t l = int32_t(L);
        for (int32_t t = 0; t <= int32_t(last); ++t)
          out[t] = int16_t((fadeOut - t) * a[t] / l + b[t] * (fadeIn + t) / l);
      }
    } else {
      for (long t = 0; t <= last; ++t) {
        const long k = k_ + t;
        out[t] = int16_t((L - k - 1) * Fenetre(p0_ + t) / L + Fenetre(p1_ + t) * k / L);
      }
    }
    p0_ += long(run);
    p1_ += long(run);
    k_ += long(run);
    i += run;
    if (k_ >= L) {
      p0_ = p1_;
      k_ = 0;
      p1_ = Raccord(double(i - 1), n);
    }
  }
  p0_ -= long(n);
  p1_ -= long(n);
  std::memmove(&window_[0], &window_[n], n * sizeof(int16_t));
  return outLen;
}

long TS::Raccord(double i, size_t n) {
  const long L = fade_;
  const long R = range_;
  const long M = step_;
  const long K = 200 / M;
  double t = std::trunc(i / ratio_ + double(n / 2) - 2.0 * L);
  t = std::min(t, 2.0 * (double(n) - L));
  // A long crossfade on a short block would put the candidates before the window.
  t = std::max(t, double(R + L / 2));
  const long target = long(t);
  const long ref = p0_ - L / 2;
  const long first = target - R - L / 2;  // candidate 0
  const long span = (K - 1) * M;
  const long size = long(window_.size());
  // The distances of all candidates, point by point: candidate j's points lie at first + j + qM,
  // so each point adds one contiguous row to the sums.
  unsigned* dist = distances_.data();
  if (K > 0 && std::min(ref, first) >= 0 && std::max(ref, first + R - 1) + span < size) {
    std::fill_n(dist, R, 0u);
    const int16_t* w = window_.data();
    for (long q = 0; q < K; ++q) {
      const int16_t r = w[ref + q * M];
      const int16_t* c = w + first + q * M;
      for (long j = 0; j < R; ++j) {
        const int16_t diff = int16_t(c[j] - r);
        dist[j] += unsigned(std::abs(int(diff)));
      }
    }
  } else {
    for (long j = 0; j < R; ++j) {
      unsigned d = 0;
      for (long q = 0; q < K; ++q) {
        const int16_t diff = int16_t(Fenetre(first + j + q * M) - Fenetre(ref + q * M));
        d += unsigned(std::abs(int(diff)));
      }
      dist[j] = d;
    }
  }
  // The smallest scaled distance wins, the first one on ties; an exact match ends the search, which
  // is the first smallest as well (nothing is below 0): the scaling and the minimum run over all
  // candidates without a branch, then the first candidate at the minimum is taken.
  const unsigned m = unsigned(M);
  unsigned best = ~0u;
  for (long j = 0; j < R; ++j) {
    dist[j] = dist[j] * m / 1600u;
    best = std::min(best, dist[j]);
  }
  long win = 0;
  while (win < R && dist[win] != best) ++win;
  return target - R + (win < R ? win : 0);
}

size_t TS::TraiterFlux(size_t n, bool vider, const Lecteur& lire, const Ecrivain& ecrire) {
  const size_t N = block_;
  const size_t bound = GetTailleSortie(n);
  size_t written = 0;
  auto step = [&] {
    const size_t produced = std::min(TraiterBloc(nullptr, N), bound - written);
    if (produced) ecrire(out_.data(), produced);
    written += produced;
  };
  size_t consumed = 0;
  while (consumed + N < n) {
    lire(&window_[N], N);
    step();
    consumed += N;
  }
  // The remainder (1 to N samples) goes through a full step zero-padded, so the end is heard.
  if (consumed < n) {
    const size_t rest = n - consumed;
    lire(&window_[N], rest);
    std::fill(window_.begin() + long(N + rest), window_.begin() + long(2 * N), int16_t(0));
    step();
  }
  if (vider) {
    for (int f = 0; f < 2; ++f) {
      std::fill(window_.begin() + long(N), window_.begin() + long(2 * N), int16_t(0));
      step();
    }
  }
  return written;
}

size_t TS::Traiter(const int16_t* input, int16_t* output, size_t n, bool vider) {
  size_t read = 0, written = 0;
  return TraiterFlux(
      n, vider,
      [&](int16_t* dst, size_t k) {
        std::memcpy(dst, input + read, k * sizeof(int16_t));
        read += k;
      },
      [&](const int16_t* s, size_t k) {
        std::memcpy(output + written, s, k * sizeof(int16_t));
        written += k;
      });
}

size_t TS::TraiterAvecRatio(const int16_t* input, int16_t* output, size_t n, bool vider, double ratio) {
  SetRatio(ratio);
  return Traiter(input, output, n, vider);
}

std::vector<int16_t> TS::Traiter(const std::vector<int16_t>& input, bool vider) {
  // Every step gives trunc(N x ratio) samples: the exact length is reserved, not the bound cleared.
  const size_t N = block_;
  const size_t steps = (input.size() + N - 1) / N + (vider ? 2 : 0);
  std::vector<int16_t> out;
  out.reserve(std::min(GetTailleSortie(input.size()), steps * size_t(std::trunc(double(N) * ratio_))));
  size_t read = 0;
  TraiterFlux(
      input.size(), vider,
      [&](int16_t* dst, size_t k) {
        std::memcpy(dst, input.data() + read, k * sizeof(int16_t));
        read += k;
      },
      [&](const int16_t* s, size_t k) { out.insert(out.end(), s, s + k); });
  return out;
}

int TS::ConvertirFichier(const std::string& entree, const std::string& sortie, std::string* erreur) {
  Reinitialiser();
  wave::Pcm16 in;
  try {
    in = wave::ReadWavePcm16(entree);
  } catch (const base::FileException&) {
    if (erreur) *erreur = "Can't open " + entree + " for reading!";
    return 0;
  } catch (const wave::WaveError& e) {
    if (erreur) *erreur = e.what();
    return 0;
  }
  try {
    wave::WriteWavePcm16(sortie, in.rate, Traiter(in.samples, true));
  } catch (const base::FileException&) {
    if (erreur) *erreur = "Can't open " + sortie + " for writing!";
    return 0;
  }
  return 1;
}
