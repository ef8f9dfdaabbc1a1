#pragma once
// TS: slows 16-bit mono speech down without changing its pitch (overlap-add; each new segment is
// spliced in where it best matches the waveform already playing).
//
// Model: the input passes through a window of two blocks (previous block below, current above).
// Each step emits trunc(n x ratio) samples read from the window at a fading-out position P0 and a
// fading-in position P1, crossfaded over L samples; at the end of every crossfade the next splice
// point is searched among R candidates before the target. The output lags the input by
// N/2 + 2L samples, so a stretch starts with silence and ends with two flush blocks.
// Every object keeps its own positions: one stretch never moves the splices of another.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TS {
 public:
  TS();
  explicit TS(double ratio);
  virtual ~TS();
  TS(const TS&) = delete;
  TS& operator=(const TS&) = delete;

  // Above the maximum ratio the maximum is stored and the answer is false. A ratio that is not
  // above 0 is refused (false, unchanged).
  bool SetRatio(double ratio);
  double GetRatio() const { return ratio_; }
  // Crossfade length; above the block length the block length is stored (false); 0 stores 1 (false).
  bool SetLongueurFondu(uint16_t l);
  // Comparison step: 0 becomes 1, 1 to 31 become 32 (false); 32 and above are stored.
  bool SetPas(uint16_t m);
  uint16_t GetLongueurFondu() const { return fade_; }
  uint16_t GetLongueurBloc() const { return block_; }
  uint16_t GetPas() const { return step_; }

  // Zeroes the lower half of the input window and 2N samples of the output block.
  void Reinitialiser();
  // Output bound in samples for `n` input samples: 2 x (trunc(n x ratio) + 4N).
  size_t GetTailleSortie(size_t n) const;
  // One step over n samples (n at most the block length); `source` (n samples) is copied into the
  // upper half of the window first when given. Answers the samples produced, in GetBlocSortie().
  size_t TraiterBloc(const int16_t* source, size_t n);
  const int16_t* GetBlocSortie() const { return out_.data(); }
  // Stretches n samples of `input` into `output`, which holds at least GetTailleSortie(n) samples.
  // The last incomplete block is stretched zero-padded; `vider` adds the two flush blocks that bring
  // out the lagging rest. Answers the samples written (never more than GetTailleSortie(n)).
  size_t Traiter(const int16_t* input, int16_t* output, size_t n, bool vider);
  // The same stretch for a caller that holds neither the input nor the output: `lire`(dst, k) writes
  // the next k of the n input samples to dst, `ecrire`(samples, k) takes each step's output.
  using Lecteur = std::function<void(int16_t* dst, size_t k)>;
  using Ecrivain = std::function<void(const int16_t* samples, size_t k)>;
  size_t TraiterFlux(size_t n, bool vider, const Lecteur& lire, const Ecrivain& ecrire);
  size_t TraiterAvecRatio(const int16_t* input, int16_t* output, size_t n, bool vider, double ratio);
  // Convenience form used by the tools and the sound code.
  std::vector<int16_t> Traiter(const std::vector<int16_t>& input, bool vider = true);
  // Stretches a 16-bit mono wave file into another. Answers 1, or 0 with `erreur` set to
  // "Can't open %s for reading!" / "Can't open %s for writing!" (or the reason the input is refused).
  int ConvertirFichier(const std::string& entree, const std::string& sortie, std::string* erreur = nullptr);

 private:
  void Allouer();
  int16_t Fenetre(long i) const;
  // The next fading-in position after output sample i of a step over n samples.
  long Raccord(double i, size_t n);

  uint16_t fade_ = 512;    // L
  uint16_t block_ = 4096;  // N
  uint16_t range_ = 441;   // R
  uint16_t step_ = 16;     // M
  double ratio_ = 1.0;
  double maxRatio_ = 2.0;
  std::vector<int16_t> window_;  // 2N + 512
  std::vector<int16_t> out_;     // N x maximum ratio + 512
  std::vector<unsigned> distances_;  // one per splice candidate
  // Stretch state (P0, P1, k).
  long p0_ = 0;
  long p1_ = 0;
  long k_ = 0;
};
