#pragma once
// Registers the page classes of the word-label, matching, letter-guessing and crossword types
// (1, 2, 3, 4, 11) with the exercise screen; the program calls it once at start-up.
void InscrirePagesJeux();
