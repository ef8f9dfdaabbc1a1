/*
 * Keeps both values in file-local globals reached without locking; until first set they read null
 * and false.
 */
#include "exercises/list/Partage.h"

namespace {
CListeExercice* g_liste = nullptr;
bool g_reinitialises = false;
}  // namespace

void SetListeExercice(CListeExercice* liste) { g_liste = liste; }
CListeExercice* GetListeExercice() { return g_liste; }
void SetResultatsReinitialises(bool oui) { g_reinitialises = oui; }
bool GetResultatsReinitialises() { return g_reinitialises; }
