/*
 * Does the whole run in InitInstance; its result reaches the caller through ExitInstance.
 */
#include "platform/process/VersionMarker.h"
#include "scriptrunner/ScriptRunnerApp.h"

VLS_VERSION_MARKER(VLS_VERSION_MAJOR, VLS_VERSION_MINOR, VLS_VERSION_PATCH);

int main(int argc, char** argv) {
  CScriptRunnerApp app;
  app.InitInstance(argc, argv);
  return app.ExitInstance();
}
