#pragma once
// What an exercise page needs of the screen that holds it (the exercise screen CExercice, or a
// test host): the countdown clock the page runs, the other-exercise button, the recognition panel
// with the microphone button. A page finds it as its parent screen; a page without such a parent
// runs no clock and skips these steps.
class CChrono;
class CTypeBase;

class IEcranExercice {
 public:
  virtual ~IEcranExercice() = default;
  // The screen's clock; null while the screen has none.
  virtual CChrono* GetChronoExercice() = 0;
  // Whether the other-exercise button should be offered.
  virtual void EnableAutre(bool actif) = 0;
  // Attaches (true) or detaches the recognition panel and the microphone button for `page`.
  virtual void AttacherPave(bool attacher, CTypeBase* page) = 0;
  // Enables or disables the microphone button (kept hidden while no panel is attached).
  virtual void ActiverMicro(bool actif) = 0;
  // The microphone button shows whether the page listens (on) or not (off): a press on an off
  // button asks for a take.
  virtual void SetMicro(bool actif) { (void)actif; }
};
