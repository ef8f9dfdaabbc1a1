// The voice curves and the time stretch must give exactly the bytes they gave when these fixtures
// were written: the tools' outputs on the reference recordings, and the library's results over a
// table of signals, rates, lengths and settings. Any change of the arithmetic (filters, transform,
// smoothing, splice search) shows here, even in the last bit.
//
// The fixtures under tests/speech/signal/outputs/ are written by this test itself with
// VLS_WRITE_OUTPUTS=1 in the environment; run it so only when a change of the results is meant.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Sha256.h"
#include "SignalTestUtil.h"
#include "speech/signal/CSignal.h"
#include "speech/signal/TS.h"
#include "speech/signal/WaveFile.h"
#include "tests/support/Outil.h"
#include "tests/support/TempDir.h"

namespace {

bool Writing() {
  const char* w = std::getenv("VLS_WRITE_OUTPUTS");
  return w && *w && std::strcmp(w, "0") != 0;
}

std::string OutputPath(const std::string& name) {
  const char* src = std::getenv("VLS_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/speech/signal/outputs/" + name;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The stretched files are too large to keep: their length, a 64-bit FNV-1a digest (the form the
// first fixtures kept) and their SHA-256 are kept.
std::string Digest(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%zu %016llx ", bytes.size(), static_cast<unsigned long long>(h));
  return buf + sigtest::Sha256(bytes);
}

// "name digest" lines, in the order the cases ran.
class DigestTable {
 public:
  explicit DigestTable(std::string file) : file_(std::move(file)) {}
  void Add(const std::string& name, const std::string& bytes) {
    rows_.push_back(name + " " + Digest(bytes));
  }
  void Check() const {
    std::string text;
    for (const auto& r : rows_) text += r + "\n";
    if (Writing()) {
      WriteAll(OutputPath(file_), text);
      return;
    }
    std::map<std::string, std::string> expected;
    std::istringstream in(ReadAll(OutputPath(file_)));
    for (std::string line; std::getline(in, line);)
      if (auto sp = line.find(' '); sp != std::string::npos) expected[line.substr(0, sp)] = line.substr(sp + 1);
    ASSERT_FALSE(expected.empty()) << "missing fixture " << file_;
    for (const auto& r : rows_) {
      const auto sp = r.find(' ');
      const std::string name = r.substr(0, sp);
      auto it = expected.find(name);
      ASSERT_NE(it, expected.end()) << "no fixture row for " << name;
      EXPECT_EQ(r.substr(sp + 1), it->second) << name;
    }
    EXPECT_EQ(rows_.size(), expected.size()) << file_ << " has rows no case made";
  }

 private:
  std::string file_;
  std::vector<std::string> rows_;
};

struct ToolRun {
  int code = -1;
  std::string out;
};

// Runs a tool of the build in `dir`, its standard output captured.
ToolRun Tool(const std::string& dir, const std::string& args) {
  const SortieOutil s = LancerCommande("cd '" + dir + "' && '" + DossierOutils() + "'/" + args);
  return {s.code, s.texte};
}

std::string RefDir() {
  const std::string p = sigtest::RefPath("male.wav");
  return p.substr(0, p.rfind('/'));
}

const char* const kVoices[] = {"male", "female"};

TEST(Outputs, Sha256OfKnownTexts) {
  const struct {
    std::string text, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& c : cases) EXPECT_EQ(sigtest::Sha256(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Outputs, VoicecurvesToolOnTheReferenceSpeech) {
  for (const char* voice : kVoices) {
    const ToolRun r = Tool(RefDir(), std::string("voicecurves ") + voice + ".wav");
    ASSERT_EQ(r.code, 0) << voice;
    const std::string fixture = OutputPath(std::string(voice) + ".voicecurves");
    if (Writing())
      WriteAll(fixture, r.out);
    else
      EXPECT_EQ(r.out, ReadAll(fixture)) << voice;
  }
}

TEST(Outputs, StretchToolOnTheReferenceSpeech) {
  testsupport::TempDir tmp;
  DigestTable table("stretch.digests");
  for (const char* voice : kVoices)
    for (int step = 0; step <= 7; ++step) {
      const std::string out = tmp / "out.wav";
      const ToolRun r = Tool(RefDir(), "stretch " + std::string(voice) + ".wav '" + out + "' " + std::to_string(step));
      ASSERT_EQ(r.code, 0) << voice << " step " << step;
      table.Add(std::string(voice) + "/step" + std::to_string(step), ReadAll(out));
    }
  table.Check();
}

// A refused input ends the tool with the reason and leaves no output file behind.
TEST(Outputs, StretchToolRefusesBadInput) {
  testsupport::TempDir tmp;
  testsupport::Write(tmp / "bad.wav", std::string(60, 'x'));
  for (const char* in : {"missing.wav", "bad.wav"}) {
    const ToolRun r = Tool(tmp.p.string(), std::string("stretch ") + in + " out.wav 0 2>&1");
    EXPECT_EQ(r.code, 1) << in;
    EXPECT_NE(r.out.find(in), std::string::npos) << r.out;
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.p)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << in << ": an output was left";
  }
}

// ---- library cases ----

std::vector<int16_t> Voice(const char* name) { return wave::ReadWavePcm16(sigtest::RefPath(std::string(name) + ".wav")).samples; }

// Every other sample: the speech at half its rate.
std::vector<int16_t> Halved(const std::vector<int16_t>& s) {
  std::vector<int16_t> r;
  for (size_t i = 0; i < s.size(); i += 2) r.push_back(s[i]);
  return r;
}

// Each sample followed by the mean of it and the next: the speech at twice its rate.
std::vector<int16_t> Doubled(const std::vector<int16_t>& s) {
  std::vector<int16_t> r;
  for (size_t i = 0; i < s.size(); ++i) {
    r.push_back(s[i]);
    r.push_back(int16_t((int(s[i]) + (i + 1 < s.size() ? s[i + 1] : s[i])) / 2));
  }
  return r;
}

// A glide with a buzz of harmonics and a little noise from a fixed sequence, silent at both ends.
std::vector<int16_t> Buzz(int rate, double seconds, double f0, double f1) {
  std::vector<int16_t> s = sigtest::Glide(rate, seconds, f0, f1, 6000);
  const std::vector<int16_t> h = sigtest::Glide(rate, seconds, 2 * f0, 2 * f1, 3000);
  uint32_t seed = 12345;
  for (size_t i = 0; i < s.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const int noise = int((seed >> 16) & 0x3ff) - 512;
    const bool quiet = i < s.size() / 8 || i > s.size() * 7 / 8;
    s[i] = quiet ? int16_t(noise / 8) : int16_t(s[i] + h[i] + noise);
  }
  return s;
}

void Append(std::string& b, const void* p, size_t n) { b.append(static_cast<const char*>(p), n); }
void AppendInt(std::string& b, long v) { Append(b, &v, sizeof v); }

struct Signal {
  std::string name;
  int rate;
  std::vector<int16_t> samples;
};

std::vector<Signal> Signals() {
  std::vector<Signal> r;
  for (const char* v : kVoices) {
    const auto s = Voice(v);
    r.push_back({std::string(v), 22050, s});
    r.push_back({std::string(v) + "@11025", 11025, Halved(s)});
    r.push_back({std::string(v) + "@44100", 44100, Doubled(s)});
  }
  r.push_back({"buzz@16000", 16000, Buzz(16000, 1.5, 120, 260)});
  r.push_back({"buzz@24000", 24000, Buzz(24000, 1.2, 300, 180)});
  r.push_back({"buzz@8000", 8000, Buzz(8000, 2.0, 90, 140)});
  // Decimation 3: the analysis window is longer than half the transform.
  r.push_back({"buzz@6000", 6000, Buzz(6000, 2.0, 110, 190)});
  return r;
}

// Everything one curve computation hands back: answers, bytes, links, the voiced part and the track.
std::string Curves(const Signal& s, bool lineUp, int start, int end, int length, int height, bool pitchFirst) {
  int debut = start, fin = end;
  CSignal sig(s.rate, s.samples.data(), long(s.samples.size()), lineUp, &debut, &fin);
  std::vector<uint8_t> amp(size_t(length), 7), pitch(size_t(length), 7);
  std::string b;
  AppendInt(b, sig.GetNombreTrames());
  AppendInt(b, sig.GetPremierVoise());
  AppendInt(b, sig.GetDernierVoise());
  AppendInt(b, sig.GetCapacite());
  if (pitchFirst) {
    AppendInt(b, sig.GetCourbeHauteur(pitch.data(), length, height));
    AppendInt(b, sig.GetCourbeEnergie(amp.data(), length, height));
  } else {
    AppendInt(b, sig.GetCourbeEnergie(amp.data(), length, height));
    AppendInt(b, sig.GetCourbeHauteur(pitch.data(), length, height));
  }
  Append(b, amp.data(), amp.size());
  Append(b, pitch.data(), pitch.size());
  AppendInt(b, debut);
  AppendInt(b, fin);
  for (int v : sig.GetPisteHauteur()) AppendInt(b, v);
  return b;
}

TEST(Outputs, VoiceCurvesOverATableOfCases) {
  DigestTable table("curves.digests");
  struct Shape {
    int length, height;
  };
  const Shape shapes[] = {{600, 100}, {97, 255}, {5000, 60}};
  struct Model {
    int start, end;
  };
  const Model models[] = {{2000, 8000}, {3500, 5000}, {100, 9900}, {4000, 4100}};
  for (const Signal& s : Signals()) {
    for (const Shape& sh : shapes) {
      const std::string base = s.name + "/" + std::to_string(sh.length) + "x" + std::to_string(sh.height);
      table.Add(base, Curves(s, false, 0, 0, sh.length, sh.height, false));
      table.Add(base + "/pitch-first", Curves(s, false, 0, 0, sh.length, sh.height, true));
      for (const Model& m : models)
        table.Add(base + "/line-up-" + std::to_string(m.start) + "-" + std::to_string(m.end),
                  Curves(s, true, m.start, m.end, sh.length, sh.height, false));
    }
  }
  table.Check();
}

std::string Samples(const std::vector<int16_t>& v) {
  std::string b;
  Append(b, v.data(), v.size() * sizeof(int16_t));
  return b;
}

TEST(Outputs, TimeStretchOverATableOfCases) {
  DigestTable table("ts.digests");
  const double ratios[] = {22.0 / 15, 22.0 / 16, 22.0 / 17, 22.0 / 18, 22.0 / 19, 22.0 / 20, 22.0 / 21, 1.0, 2.0, 0.7};
  struct Setting {
    uint16_t fade, pas;
  };
  const Setting settings[] = {{512, 16}, {256, 16}, {37, 64}, {1500, 40}};
  std::vector<Signal> signals;
  for (const char* v : kVoices) signals.push_back({v, 22050, Voice(v)});
  signals.push_back({"buzz", 16000, Buzz(16000, 1.5, 120, 260)});
  for (const Signal& s : signals)
    for (double ratio : ratios)
      for (const Setting& st : settings) {
        char name[96];
        std::snprintf(name, sizeof name, "%s/%.4f/L%d-M%d", s.name.c_str(), ratio, st.fade, st.pas);
        TS ts(ratio);
        ts.SetLongueurFondu(st.fade);
        ts.SetPas(st.pas);
        table.Add(name, Samples(ts.Traiter(s.samples, true)));
      }
  // One object over two stretches (its positions carry over), without and with the flush.
  for (const Signal& s : signals) {
    TS ts(22.0 / 15);
    std::string b = Samples(ts.Traiter(s.samples, false));
    b += Samples(ts.Traiter(s.samples, true));
    table.Add(s.name + "/twice", b);
  }
  // Steps of uneven lengths with a source, as a streaming caller makes them.
  for (const Signal& s : signals) {
    TS ts(22.0 / 17);
    std::string b;
    size_t at = 0;
    for (size_t k = 0; at < s.samples.size(); ++k) {
      const size_t n = std::min(s.samples.size() - at, size_t(500 + 997 * (k % 5)));
      const size_t made = ts.TraiterBloc(s.samples.data() + at, n);
      Append(b, ts.GetBlocSortie(), made * sizeof(int16_t));
      at += n;
    }
    table.Add(s.name + "/blocks", b);
  }
  table.Check();
}

}  // namespace
