#pragma once
// The application adds the exercises of a screen's place to the screen's right-click menu. A
// screen that wants them only at some points of itself (the dialogue: not over its text windows,
// whose own items stand there) answers this, once it has completed the menu; the others always
// get them.
class IExercicesMenu {
 public:
  virtual ~IExercicesMenu() = default;
  // Whether the menu just completed gets the exercise entries of the screen's place.
  virtual bool IsMenuExercices() const = 0;
};
