#pragma once
// What the dialogue page asks of the speech recognition front to show the microphone's input
// level: start the engine's level meter, read the noise level over some frames, stop the meter.
// The recognition front implements it and installs itself with `SetMesureNiveau`; while none is
// installed the measurement cannot start and the page shows no bar.
class IMesureNiveau {
 public:
  virtual ~IMesureNiveau() = default;
  // False when the engine's level meter cannot start.
  virtual bool DemarrerMesure() = 0;
  virtual void ArreterMesure() = 0;
  // The input level over `trames` frames (0..32767).
  virtual int GetNiveauBruit(int trames) = 0;
};

void SetMesureNiveau(IMesureNiveau* mesure);
IMesureNiveau* GetMesureNiveau();
