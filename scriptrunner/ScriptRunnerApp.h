#pragma once
// Zentrask SCRIPT SECTION: runs the commands of every section named SECTION (letter case ignored)
// of a setup script. It answers through its exit code (0 only when the whole script parsed and no
// command failed), failure lines and syntax errors on standard error, and the lexer's reports on
// standard output. There is no window: start-up does the whole run.
#include <string>

#include "scriptrunner/ComRegistrar.h"

class CScriptRunnerApp {
 public:
  // Writes each failed command as "COMMAND(PATH) : MESSAGE" and a blank line to standard error.
  class Listener : public ReportListener {
   public:
    void Notifier(const CommandReport& report) override;
  };

  // The whole run; false when nothing could be run.
  bool InitInstance(int argc, const char* const* argv);
  int ExitInstance() const { return m_bFailed ? 1 : 0; }

  bool m_bFailed = true;
  Listener m_listener;
};
