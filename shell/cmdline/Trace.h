#pragma once
// The diagnostic trace file TRACE.OUT, written only when the program runs with the flag
// "trace_out" (`ModeTrace`). One process-wide stream, opened for appending, flushed after every
// call so that a crash loses nothing; any thread may trace.
//
// The file lies in the per-user state folder (`CheminTrace`), never where an argument points.
// Opening refuses a symbolic link and anything but a regular file, and a new file is readable
// by its owner only. Callers give fixed formats: outside text goes in as an argument ("%s") or
// through `EcrireTraceTexte`, never as the format. Nothing secret is traced: start-up traces the
// four diagnostic switches, the wave-device waits their progress.
#include <atomic>
#include <cstdint>
#include <string>

// 1 once the flag "trace_out" was read.
extern std::atomic<uint8_t> ModeTrace;

// StateDir() + "TRACE.OUT".
std::string CheminTrace();
// Only with ModeTrace: opens `chemin` for appending and writes "\n\nNouvelle session\n". On
// failure shows "Impossible d'ecrire le fichier trace" and tracing goes on without a file.
// A trace already open is closed first. True when a file is open afterwards.
bool OuvrirTrace(const std::string& chemin);
// printf-style; nothing unless ModeTrace is set and the file is open.
void EcrireTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text as it is (the hook the wave-device waits trace through).
void EcrireTraceTexte(const std::string& texte);
// Closes the file when open.
void FermerTrace();
bool IsTraceOuverte();
