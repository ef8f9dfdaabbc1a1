#pragma once
// The dictation (5), missing-word (7) and picture-word (9) pages: registered with the exercise
// screen, and their classes with the view history's registry so that saved pages read back.
// The program calls it once at start-up.
void EnregistrerPagesSaisieChoix();
