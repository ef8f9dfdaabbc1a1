/*
 * Supplies noise levels from two sources with the same calls. MesureMoteur passes them on to the
 * recognition engine, while MesureCapture opens an audio input and computes the level from its
 * samples through NiveauEchantillons. In both, a reading of 0 means failure, and GetErreur gives
 * the detail for the engine.
 */
#include "speech/tone/MesureBruit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/asr/AsrEngine.h"
#include "platform/asr/AudioCapture.h"

bool MesureMoteur::DemarrerMesure() { return m_moteur.StartLevelMeter() == asr::kAsrOk; }
void MesureMoteur::ArreterMesure() { m_moteur.StopLevelMeter(); }

int MesureMoteur::GetNiveauBruit(int trames) {
  int niveau = 0;
  return m_moteur.GetNoiseLevel(trames, &niveau) == asr::kAsrOk ? niveau : 0;
}

int MesureMoteur::SetNiveauBruit(int niveau) { return m_moteur.SetNoiseLevel(niveau); }

int MesureMoteur::GetErreur() {
  uint32_t code = 0;
  m_moteur.GetErrorCode(&code);
  return int(code);
}

// The level is the mean absolute sample value over whole 20 ms frames. At 16000 Hz a frame is 320
// samples, so 1000 samples give three frames and the last 40 are ignored.
int NiveauEchantillons(const std::vector<int16_t>& echantillons, int frequence, int trames) {
  const size_t trame = size_t(std::max(frequence / 50, 1));
  const size_t n = std::min(echantillons.size() / trame, size_t(std::max(trames, 0)));
  if (n == 0) return 0;
  long long total = 0;
  for (size_t f = 0; f < n; ++f) {
    long long somme = 0;
    for (size_t k = f * trame; k < (f + 1) * trame; ++k) somme += std::llabs(static_cast<long long>(echantillons[k]));
    total += somme / static_cast<long long>(trame);
  }
  // Held to at least 1, so that pure silence is still a reading; 0 is left to mean that there was
  // no whole frame.
  return int(std::max<long long>(1, total / static_cast<long long>(n)));
}

MesureCapture::MesureCapture(std::unique_ptr<asr::IAudioCapture> capture) : m_capture(std::move(capture)) {}

MesureCapture::~MesureCapture() { ArreterMesure(); }

bool MesureCapture::DemarrerMesure() {
  // Closes an input still open from an earlier start and discards its leftover samples.
  ArreterMesure();
  m_strRaison.clear();
  if (!m_capture || !m_capture->Open(kFrequence, &m_strRaison)) {
    m_nErreur = kErreurOuverture;
    return false;
  }
  m_bOuverte = true;
  return true;
}

void MesureCapture::ArreterMesure() {
  if (m_bOuverte) m_capture->Close();
  m_bOuverte = false;
  m_echantillons.clear();
}

int MesureCapture::GetNiveauBruit(int trames) {
  if (!m_bOuverte || trames < 1) {
    m_nErreur = kErreurOuverture;
    return 0;
  }
  const size_t voulu = size_t(trames) * (kFrequence / 50);
  // A live input gives a few hundred milliseconds at a time; a file gives all it has at once.
  for (int essais = 0; m_echantillons.size() < voulu && essais < 20 * trames; ++essais)
    if (!m_capture->Read(&m_echantillons, 100)) break;
  const int niveau = NiveauEchantillons(m_echantillons, kFrequence, trames);
  // Only the samples asked for are removed, so a surplus serves the next call and successive
  // readings move forward through the input. The minimum keeps the erase within a buffer that came
  // up short.
  m_echantillons.erase(m_echantillons.begin(), m_echantillons.begin() + std::min(voulu, m_echantillons.size()));
  if (niveau == 0) m_nErreur = kErreurSilence;
  return niveau;
}

// The level is only remembered here; a negative one is refused and leaves the previous level in
// place.
int MesureCapture::SetNiveauBruit(int niveau) {
  if (niveau < 0) return m_nErreur = kErreurNiveau;
  m_nNiveauFixe = niveau;
  return 0;
}
