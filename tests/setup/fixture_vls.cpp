// A stand-in main program that carries only a version marker.
#include "platform/process/VersionMarker.h"

VLS_VERSION_MARKER(FIXTURE_MAJOR, FIXTURE_MINOR, FIXTURE_PATCH);

int main() { return 0; }
