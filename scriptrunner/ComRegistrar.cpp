/*
 * Carries out the registration commands of a setup script. Each command goes to ExeCom or DllCom,
 * which finds the real file, runs it or calls its export, and passes the outcome to the listener.
 * A failure clears m_bSuccess and nothing here sets it again, so one bad command marks the whole
 * run. SetDossierBase has to come before the commands, because relative paths may depend on the
 * folder it stores.
 */
#include "scriptrunner/ComRegistrar.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/base/Clock.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "platform/process/Process.h"
#include "platform/process/SharedLibrary.h"

namespace {

// An unknown current folder comes back as an empty string instead of an exception; DllCom then
// skips the return to it.
std::string CurrentFolder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

// The real file `path` names, absolute, so that nothing resolves it differently later.
std::string AbsoluteReal(const std::string& path) {
  std::string real = base::ResolvePath(path);
  std::error_code ec;
  auto abs = std::filesystem::absolute(real, ec);
  return ec ? real : abs.lexically_normal().string();
}

}  // namespace

// A script file gives its folder, a folder gives itself, and so does a path whose status cannot be
// read: "/cd/run.txt" and "/cd" both end as "/cd/".
void ComRegistrar::SetDossierBase(const std::string& scriptPath) {
  std::string base;
  std::error_code ec;
  auto st = std::filesystem::status(base::ResolvePath(scriptPath), ec);
  if (ec || std::filesystem::is_directory(st)) {
    base = scriptPath;
  } else {
    base = base::FolderOf(scriptPath);
    // A script named without a folder lives in the current folder, not at the root.
    if (base.empty()) base = CurrentFolder();
  }
  // ResoudreChemin joins base and path without adding a separator, so the base must end with one.
  if (base.empty() || (base.back() != '/' && base.back() != '\\')) base += '/';
  m_strDossierBase = base;
}

bool ComRegistrar::IsSectionActive() const { return base::IEqualsAscii(m_strCurrentSection, m_strRequestedSection); }

bool ComRegistrar::FichierExiste(const std::string& path) { return !path.empty() && base::FileExists(path); }

std::string ComRegistrar::TexteErreurSysteme() {
  int err = errno;
  return err == 0 ? std::string() : std::string(std::strerror(err));
}

void ComRegistrar::Rapporter(const std::string& command, const std::string& path, const std::string& message) {
  if (!m_pListener) return;
  CommandReport report;
  report.m_strCommand = command;
  report.m_strPath = path;
  report.m_strMessage = message;
  report.m_time = base::clock().WallTime();
  m_pListener->Notifier(report);
}

// Surrounding blanks are dropped before the lookup: with base "/cd/", " srv.exe " is tried as
// "srv.exe", then as "/cd/srv.exe". The outputs are written only when the result is true.
bool ComRegistrar::ResoudreChemin(const std::string& command, const std::string& argument, std::string* shown,
                                  std::string* real) {
  std::string path = base::Trim(argument, " \t\r\n\v\f");
  if (FichierExiste(path)) {
    *shown = path;
  } else if (!path.empty() && FichierExiste(m_strDossierBase + path)) {
    *shown = m_strDossierBase + path;
  } else {
    Rapporter(command, argument, "Invalid path");
    m_bSuccess = false;
    return false;
  }
  *real = AbsoluteReal(*shown);
  return true;
}

int ComRegistrar::LancerProgramme(const std::string& program, const std::vector<std::string>& args) {
  auto r = process::RunAndWait(program, args, m_nWaitMs);
  switch (r.status) {
    case process::WaitResult::exited: return r.exitCode;
    // A Unix exit code stops at 255, so 259 cannot be mistaken for one; ExeCom counts it as a
    // failure like any other non-zero value.
    case process::WaitResult::timedOut: return kStillActive;
    default: return -1;
  }
}

void ComRegistrar::ExeCom(const char* command, const char* flag, const std::string& argument) {
  std::string shown, real;
  if (!ResoudreChemin(command, argument, &shown, &real)) return;
  if (LancerProgramme(real, {flag}) != 0) {
    Rapporter(command, shown, "Invalid result");
    m_bSuccess = false;
  } else {
    Rapporter(command, shown);
  }
}

void ComRegistrar::DllCom(const char* command, const char* exportName, const std::string& argument) {
  std::string shown, real;
  if (!ResoudreChemin(command, argument, &shown, &real)) return;
  // The working folder belongs to the whole process, so it is noted before the change and restored
  // after the call; otherwise later relative paths would be looked for beside this library.
  std::string saved = CurrentFolder();
  // Components may open their neighbours by relative names while they register.
  if (::chdir(base::FolderOf(real).c_str()) != 0) {
    // Loading by the absolute path works from any folder.
  }
  std::string message;
  process::SharedLibrary lib;
  if (!lib.Open(real)) {
    message = "LoadLibrary failed : " + lib.Error();
  } else if (void* sym = lib.Symbol(exportName)) {
    auto fn = reinterpret_cast<int32_t (*)()>(sym);
    // Cleared so that an old error is not given as the reason; an export that fails without
    // setting errno leaves nothing after the colon.
    errno = 0;
    int32_t status = fn();
    if (status != 0) message = std::string(exportName) + " failed : " + TexteErreurSysteme();
    lib.Close();
  } else {
    message = std::string("GetProcAddress(") + exportName + ") failed : " + lib.Error();
    lib.Close();
  }
  if (!saved.empty() && ::chdir(saved.c_str()) != 0) {
    // The folder went away meanwhile; nothing better to go back to.
  }
  if (!message.empty()) {
    Rapporter(command, shown, message);
    m_bSuccess = false;
  } else {
    Rapporter(command, shown);
  }
}

void ComRegistrar::RegisterExeCom(const std::string& argument) { ExeCom("RegisterExeCom", "/RegServer", argument); }
void ComRegistrar::UnregisterExeCom(const std::string& argument) { ExeCom("UnregisterExeCom", "/UnregServer", argument); }
void ComRegistrar::RegisterDllCom(const std::string& argument) { DllCom("RegisterDllCom", "DllRegisterServer", argument); }
void ComRegistrar::UnregisterDllCom(const std::string& argument) {
  DllCom("UnregisterDllCom", "DllUnregisterServer", argument);
}
