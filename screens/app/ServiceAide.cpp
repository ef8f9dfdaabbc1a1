/*
 * Keeps the installed help service in one atomic pointer, without owning it.
 */
#include "screens/app/ServiceAide.h"

#include <atomic>

namespace {
std::atomic<IServiceAide*> g_service{nullptr};
}

void SetServiceAide(IServiceAide* service) { g_service = service; }
IServiceAide* GetServiceAide() { return g_service; }
