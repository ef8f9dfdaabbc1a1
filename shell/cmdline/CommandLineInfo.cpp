/*
 * Splits the arguments into flags and plain ones and hands them in order to the virtual
 * ParseParam, whose base version keeps the first non-empty plain argument as the file to open.
 */
#include "shell/cmdline/CommandLineInfo.h"

void CommandLineInfo::ParseParam(const char* param, bool flag, bool) {
  if (!flag && m_strFileName.empty() && param && *param) {
    m_strFileName = param;
    m_nShellCommand = FileOpen;
  }
}

bool IsFlag(const std::string& arg) {
  if (arg.empty()) return false;
  if (arg[0] == '-') return true;
  // The search starts past the mark, so a lone "/" counts as a flag with empty text.
  return arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

void ParseCommandLine(CommandLineInfo& info, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const bool flag = IsFlag(args[i]);
    const std::string param = flag ? args[i].substr(1) : args[i];
    info.ParseParam(param.c_str(), flag, i + 1 == args.size());
  }
}

void ParseCommandLine(CommandLineInfo& info, int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  ParseCommandLine(info, args);
}
