/*
 * Reads the script into memory, hands the registrar inside the parser its section, listener and
 * base folder, then lets the parser run. m_bFailed starts true and is changed only after a parse
 * that ends without an exception, so wrong arguments, an unreadable script and a syntax error all
 * leave exit code 1.
 */
#include "scriptrunner/ScriptRunnerApp.h"

#include <antlr/ANTLRException.hpp>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "ScriptLexer.hpp"
#include "ScriptParser.hpp"
#include "platform/base/File.h"
#include "platform/base/Path.h"

void CScriptRunnerApp::Listener::Notifier(const CommandReport& report) {
  // An empty message marks a success, which is not printed.
  if (report.m_strMessage.empty()) return;
  std::fprintf(stderr, "%s(%s) : %s\n", report.m_strCommand.c_str(), report.m_strPath.c_str(),
               report.m_strMessage.c_str());
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

bool CScriptRunnerApp::InitInstance(int argc, const char* const* argv) {
  if (argc != 3) {
    std::fputs("usage : Zentrask script_file config\n", stderr);
    std::fflush(stderr);
    return false;
  }
  const std::string scriptPath = argv[1];
  // Read whole, so no script descriptor is open while commands start programs.
  std::string text;
  try {
    text = base::ReadFileText(base::ResolvePath(scriptPath));
  } catch (const base::FileException& e) {
    // An unreadable script must not pass for an empty one that succeeded.
    std::fprintf(stderr, "Zentrask: cannot read script file %s: %s\n", scriptPath.c_str(),
                 e.m_lOsError > 0 ? std::strerror(static_cast<int>(e.m_lOsError)) : base::FileException::CauseName(e.m_cause));
    std::fflush(stderr);
    return false;
  }
  std::istringstream stream(text, std::ios::in | std::ios::binary);
  ScriptLexer lexer(stream);
  ScriptParser parser(lexer);
  ComRegistrar& registrar = parser.Registrar();
  // Section, listener and base folder must be set before script(), because the commands run inside
  // it.
  registrar.m_strRequestedSection = argv[2];
  registrar.m_pListener = &m_listener;
  registrar.SetDossierBase(scriptPath);
  try {
    parser.script();
    m_bFailed = !registrar.m_bSuccess;
  } catch (const antlr::ANTLRException& e) {
    std::fprintf(stderr, "%s\n", e.toString().c_str());
    std::fflush(stderr);
  }
  std::cout.flush();
  // True even after a syntax error; the outcome is in ExitInstance.
  return true;
}
