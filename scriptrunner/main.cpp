#include "scriptrunner/ScriptRunnerApp.h"

int main(int argc, char** argv) {
  CScriptRunnerApp app;
  app.InitInstance(argc, argv);
  return app.ExitInstance();
}
