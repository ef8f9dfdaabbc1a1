#pragma once
// The sound of a glossary word: its range of the glossary's recording, played at the learner's
// speech speed or handed to the caller as a sound of its own.
#include <memory>

#include "content/data/Glossaire.h"
#include "speech/sound/CSound.h"

// A new sound on the glossary's recording limited to the word's range (owned by the caller);
// none when the word has no sound.
std::unique_ptr<CSound> CreerSonMot(const CGlossaire& glossaire, int mot);
// Plays the word's range at MAIN/VoiceSpeed without waiting; false when the word has no sound or
// it could not start.
bool JouerMot(const CGlossaire& glossaire, int mot);
