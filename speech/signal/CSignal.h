#pragma once
// CSignal: turns one recording (16-bit mono PCM) into the two curves the pronunciation screens draw,
// an amplitude envelope and a pitch contour, one byte per column scaled to a height.
//
// Model: the recording is normalised and high-passed at construction, its frames (512 samples every
// 200) are marked voiced or not, and the voiced part is delimited. The pitch is searched on the
// low-passed signal decimated to about 2000 samples per second, from the peaks of a 256-point
// spectrum, then tracked along each voiced stretch. With line-up, each curve first trims the
// recording so that its voiced part takes the share of the curve the model's voiced part takes.
// The two links are the caller's integers: read at construction (the model's voiced part in
// ten-thousandths) and written with the results. One object serves one curve computation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CSignal {
 public:
  // Rates below 4000 (and above 400000) samples per second are not analysed: every count stays 0.
  CSignal(int rate, const int16_t* samples, long count, bool alignement = false, int* debut = nullptr,
          int* fin = nullptr);
  virtual ~CSignal();
  CSignal(const CSignal&) = delete;
  CSignal& operator=(const CSignal&) = delete;

  // Amplitude curve: 1 on success, 0 when there is nothing to draw.
  int GetCourbeEnergie(uint8_t* buffer, int length, int height);
  // Pitch curve: 1 on success; 0 with the buffer zeroed when the pitch search fails.
  int GetCourbeHauteur(uint8_t* buffer, int length, int height);

  // Inspection (tools and tests).
  int GetNombreTrames() const { return frameCount_; }  // 0 = no voiced part found
  int GetPremierVoise() const { return firstVoiced_; }
  int GetDernierVoise() const { return lastVoiced_; }
  int GetCapacite() const { return frames_; }
  bool EstVoisee(int frame) const { return frame >= 0 && frame < frames_ && voiced_[size_t(frame)] != 0; }
  // The tracked pitch of every frame in spectral bins (0 = none), as the last pitch search left it
  // before scaling; empty until a pitch curve has been asked for.
  const std::vector<int>& GetPisteHauteur() const { return track_; }
  double GetHzParBin() const;
  // Centre of the analysis window of pitch frame `frame`, in milliseconds.
  double GetTempsTrameMs(int frame) const;

  struct Filtre {
    int order = 0;
    double cutoff = 0;  // fraction of the rate
    bool highPass = false;
  };
  // Butterworth design from the pass and stop edges in Hz (pass above stop: a high-pass).
  static Filtre ConcevoirButterworth(double pass, double stop, int rate);
  static void AppliquerButterworth(const Filtre& f, std::vector<double>& x);
  // Filters `count` samples of `input` into `output` (in place when `output` is null).
  void Filtrer(double pass, double stop, long count, int16_t* input, int16_t* output = nullptr) const;

 private:
  void Preparer(const int16_t* samples);
  int DetecterVoisement();
  void DelimiterVoisement(int c);
  int Aligner(bool sampleMode);
  int CalculerHauteur(int height);

  int rate_ = 0;
  long n_ = 0;
  // The work values: the n prepared samples (their magnitudes for the amplitude curve), until the
  // pitch search puts the decimated signal and then the pitch of each frame in frameWork_.
  std::unique_ptr<int16_t[]> sampleWork_;
  std::vector<int> frameWork_;
  bool inFrames_ = false;
  long current_ = 0;
  std::unique_ptr<int16_t[]> lowPassed_;  // every d-th sample of the low-passed recording
  int frameLen_ = 512;
  int step_ = 200;
  int refRate_ = 2000;
  int d_ = 0;
  int lw_ = 0;      // analysis window L'
  int frames_ = 0;  // frame capacity F
  std::vector<int> voiced_;
  std::vector<int> track_;
  int firstVoiced_ = 0;
  int lastVoiced_ = 0;
  int frameCount_ = 0;
  bool alignement_ = false;
  int* debut_ = nullptr;
  int* fin_ = nullptr;
  float modelStart_ = 0;
  float modelEnd_ = 0;
};

// Lower median: the element (size - 1) / 2 of the sorted values; 0 for none.
double Mediane(std::vector<double> values);
