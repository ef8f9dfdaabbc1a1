#pragma once
// The framework's reading of a command line: each argument is handed to `ParseParam`, flags
// without their mark. The base keeps what the framework kept (the first plain argument as the
// file to open); the program's own options live in a subclass.
//
// A flag is an argument introduced by '-' or by '/'. On this system absolute paths also begin
// with '/', so '/' marks a flag only when no other '/' follows ("/test" is a flag,
// "/opt/vls/FRA45.LAN" a plain argument).
#include <string>
#include <vector>

class CommandLineInfo {
 public:
  enum ShellCommand { FileNew = 0, FileOpen = 1 };

  CommandLineInfo() = default;
  virtual ~CommandLineInfo() = default;

  // `param` without its mark when `flag`; `last` for the last argument.
  virtual void ParseParam(const char* param, bool flag, bool last);

  std::string m_strFileName;
  int m_nShellCommand = FileNew;
};

// Whether `arg` is a flag by the rule above.
bool IsFlag(const std::string& arg);
// Hands every argument (without the program's name) to `info`.
void ParseCommandLine(CommandLineInfo& info, const std::vector<std::string>& args);
// The same from main's arguments; argv[0] is the program.
void ParseCommandLine(CommandLineInfo& info, int argc, const char* const* argv);
