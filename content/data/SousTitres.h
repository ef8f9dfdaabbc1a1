#pragma once
// Subtitle files of the course video: a cue line starts with the byte 0x7F followed by the cue's
// start in milliseconds; the lines after it, up to the next cue, are the cue's text.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/FileException.h"

// Appends the file's cues to `temps` and `textes`, kept the same length (a cue without text gets
// an empty text). A missing file, or one without a line, empties both lists, fills `erreur` when
// given and answers false.
bool ReadSubtitleFile(const std::string& chemin, std::vector<uint32_t>& temps, std::vector<std::string>& textes,
                      base::FileException* erreur = nullptr);
