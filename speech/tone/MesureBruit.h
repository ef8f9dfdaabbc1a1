#pragma once
// The level meter that the noise estimator reads: in the program, the recognition front's, which
// hands the calls to its engine (`MesureMoteur`); `MesureCapture` measures recorded samples itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace asr {
class IAsrEngine;
class IAudioCapture;
}  // namespace asr

class IMesureBruit {
 public:
  virtual ~IMesureBruit() = default;
  virtual bool DemarrerMesure() = 0;
  virtual void ArreterMesure() = 0;
  // The background level over `trames` frames; 0 when no reading could be made.
  virtual int GetNiveauBruit(int trames) = 0;
  // Tells the recogniser which noise level to expect; 0 on success, else the failure's code.
  virtual int SetNiveauBruit(int niveau) = 0;
  // The code of the last failure.
  virtual int GetErreur() = 0;
};

// The meter of a speech engine.
class MesureMoteur final : public IMesureBruit {
 public:
  explicit MesureMoteur(asr::IAsrEngine& moteur) : m_moteur(moteur) {}
  bool DemarrerMesure() override;
  void ArreterMesure() override;
  int GetNiveauBruit(int trames) override;
  int SetNiveauBruit(int niveau) override;
  int GetErreur() override;

 private:
  asr::IAsrEngine& m_moteur;
};

// The level of recorded samples: frames of 20 ms, each the mean absolute sample value; the reading
// is the mean of the first `trames` frames, at least 1 once one frame was heard (so that a silent
// room is a reading, not a failure). 0 when the samples do not hold one frame.
int NiveauEchantillons(const std::vector<int16_t>& echantillons, int frequence, int trames);

// A meter on a recording input (the microphone, or files in tests), at 11025 Hz. The level handed
// back by SetNiveauBruit is kept for whoever records next.
class MesureCapture final : public IMesureBruit {
 public:
  static constexpr int kFrequence = 11025;
  // Errors answered by GetErreur.
  static constexpr int kErreurOuverture = 1;
  static constexpr int kErreurSilence = 2;  // the input ended before a frame was heard
  static constexpr int kErreurNiveau = 3;

  explicit MesureCapture(std::unique_ptr<asr::IAudioCapture> capture);
  ~MesureCapture() override;
  bool DemarrerMesure() override;
  void ArreterMesure() override;
  int GetNiveauBruit(int trames) override;
  int SetNiveauBruit(int niveau) override;
  int GetErreur() override { return m_nErreur; }

  int GetNiveauFixe() const { return m_nNiveauFixe; }
  const std::string& GetRaison() const { return m_strRaison; }

 private:
  std::unique_ptr<asr::IAudioCapture> m_capture;
  bool m_bOuverte = false;
  std::vector<int16_t> m_echantillons;  // heard and not yet measured
  int m_nErreur = 0;
  int m_nNiveauFixe = 0;
  std::string m_strRaison;
};
