/*
 * Runs Setup to its end inside InitInstance, whose false result is ignored.
 */
#include "platform/process/VersionMarker.h"
#include "setup/SetupApp.h"

VLS_VERSION_MARKER(VLS_VERSION_MAJOR, VLS_VERSION_MINOR, VLS_VERSION_PATCH);

int main(int argc, char** argv) {
  CSetupApp app;
  app.InitInstance(argc, argv);
  return 0;  // whatever happened
}
