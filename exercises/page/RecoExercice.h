#pragma once
// What the exercise pages ask of the recognition front and of its recording panel. The front lives
// in the program (it owns the engine of the open course); the shell installs it here with
// SetRecoExercice. Without one, every call answers as a front that takes no exercises: nothing is
// loaded or heard, and pages answered by voice fall back to their other ways.
//
// The front calls the attached page back through CTypeBase::OnReco (0 a result is ready, 1 nothing
// was heard, other values an error), on the user-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

class CBufferView;
class CTypeBase;

namespace ui {
class Window;
}

class IRecoExercice {
 public:
  virtual ~IRecoExercice() = default;

  // Whether the engine can take spoken answers to exercises.
  virtual bool IsExerciceReconnu() = 0;
  // Lends the recording panel to `ecran` at `rect` (its client coordinates) in `mode`; `page`
  // receives the engine's notifications until the panel is detached.
  virtual void AttacherPave(CBufferView* ecran, const gfx::Rect& rect, int mode, CTypeBase* page) = 0;
  virtual void DetacherPave() = 0;
  // Paints the panel into the attached screen's back buffer where it meets `zone`.
  virtual void AfficherPave(const gfx::Rect& zone) = 0;
  // 0 idle, 1 ready, further values for listening and results.
  virtual void SetEtatPave(int etat) = 0;

  virtual bool ChargerExercice(const std::string& cle, const std::string& fichier) = 0;
  virtual void DechargerExercice() = 0;
  virtual bool EcouterExercice(int item) = 0;
  virtual bool EcouterExerciceListe(const std::vector<uint16_t>& liste, int item) = 0;
  virtual void ArreterExercice() = 0;
  // Waits, pumping messages, until the engine is free.
  virtual void Attendre(ui::Window* fenetre) = 0;
  // The recognised text of the last take at an acceptance index.
  virtual std::string GetTexteReconnu(int index) = 0;
  // The panel shows that the spoken answer was refused.
  virtual void AfficherRejet() {}
  // Whether a take could be recorded now (the front looks for a microphone).
  virtual bool ChercherMicro() { return true; }
  // The panel says that the page is answered by hand for want of a microphone; it does not go back
  // to listening.
  virtual void AfficherSansMicro() {}
  // The panel's message stays: the page does not listen again by itself.
  virtual void GarderMessage() {}
};

// The class (the top byte) of an engine code that found no recording device.
constexpr unsigned kClasseSansMicro = 2;

// The caller keeps ownership; null removes the front.
void SetRecoExercice(IRecoExercice* reco);
IRecoExercice* GetRecoExercice();
