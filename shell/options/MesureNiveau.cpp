/*
 * Holds one pointer, not owned; null means no meter installed.
 */
#include "shell/options/MesureNiveau.h"

namespace {
IMesureNiveau* g_mesure = nullptr;
}

void SetMesureNiveau(IMesureNiveau* mesure) { g_mesure = mesure; }
IMesureNiveau* GetMesureNiveau() { return g_mesure; }
