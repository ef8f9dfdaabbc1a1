#pragma once
// Signals and reference files shared by the voice-analysis and playback-speed tests.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sigtest {

inline std::string RefPath(const std::string& name) {
  const char* src = std::getenv("VLS_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/speech/signal/ref/" + name;
}

// A tone whose frequency moves linearly from f0 to f1 (a constant tone when they are equal).
inline std::vector<int16_t> Glide(int rate, double seconds, double f0, double f1, double amp = 12000) {
  const size_t n = size_t(rate * seconds);
  std::vector<int16_t> s(n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double f = f0 + (f1 - f0) * double(i) / double(n);
    s[i] = int16_t(std::lround(amp * std::sin(phase)));
    phase += 2 * M_PI * f / rate;
  }
  return s;
}

inline std::vector<int16_t> Tone(int rate, double seconds, double f, double amp = 12000) {
  return Glide(rate, seconds, f, f, amp);
}

// RMS per 10 ms, the envelope the reference script writes.
inline std::vector<double> Envelope(const std::vector<int16_t>& s, int rate) {
  const size_t hop = size_t(rate / 100);
  std::vector<double> e;
  for (size_t i = 0; i + hop <= s.size(); i += hop) {
    double sum = 0;
    for (size_t t = 0; t < hop; ++t) sum += double(s[i + t]) * s[i + t];
    e.push_back(std::sqrt(sum / double(hop)));
  }
  return e;
}

// Lines of numbers, '#' lines skipped.
inline std::vector<std::vector<double>> ReadTable(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Pearson correlation of a[i + lag] with b[i] over the overlap.
inline double Correlation(const std::vector<double>& a, const std::vector<double>& b, long lag) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  long n = 0;
  for (long i = 0; i < long(b.size()); ++i) {
    const long j = i + lag;
    if (j < 0 || j >= long(a.size())) continue;
    sa += a[size_t(j)];
    sb += b[size_t(i)];
    saa += a[size_t(j)] * a[size_t(j)];
    sbb += b[size_t(i)] * b[size_t(i)];
    sab += a[size_t(j)] * b[size_t(i)];
    ++n;
  }
  if (n < 2) return 0;
  const double cov = sab - sa * sb / double(n);
  const double va = saa - sa * sa / double(n), vb = sbb - sb * sb / double(n);
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

// Frequency from the rising zero crossings of s[from, to), interpolated between samples.
inline double ZeroCrossingHz(const std::vector<int16_t>& s, size_t from, size_t to, int rate) {
  double first = -1, last = -1;
  int count = 0;
  for (size_t i = from + 1; i < to && i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  return count > 1 ? (count - 1) * rate / (last - first) : 0;
}

}  // namespace sigtest
