#pragma once
// The four commands of setup scripts: register or unregister a self-registering program (started
// as "PATH /RegServer" or "PATH /UnregServer") or component library (its DllRegisterServer or
// DllUnregisterServer export). One ComRegistrar lives for one run inside the parser; it keeps the
// run's success flag and hands one report per executed command to a listener.
//
// A path is looked for as written (relative to the current folder), then under the base folder.
// What runs is exactly the file that passed that test, by its absolute path: a program through an
// argument vector, never a shell; a library by dlopen of that absolute path.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct CommandReport {
  std::string m_strCommand;  // "RegisterExeCom", "UnregisterExeCom", "RegisterDllCom", "UnregisterDllCom"
  std::string m_strPath;     // the resolved path; the untrimmed argument for "Invalid path"
  std::string m_strMessage;  // empty on success
  std::time_t m_time = 0;    // local time of the report (wall clock)
};

class ReportListener {
 public:
  virtual ~ReportListener() = default;
  virtual void Notifier(const CommandReport& report) = 0;
};

class ComRegistrar {
 public:
  // Still-active exit code given for a program that outlives the wait.
  static constexpr int kStillActive = 259;

  ComRegistrar() = default;
  virtual ~ComRegistrar() = default;

  void SetDossierBase(const std::string& scriptPath);
  bool IsSectionActive() const;

  void RegisterExeCom(const std::string& argument);
  void UnregisterExeCom(const std::string& argument);
  void RegisterDllCom(const std::string& argument);
  void UnregisterDllCom(const std::string& argument);

  void Rapporter(const std::string& command, const std::string& path, const std::string& message = {});
  // Starts `program` (an absolute path) with `args` and waits up to m_nWaitMs. The exit code; -1
  // when it cannot be started or ended by a signal; kStillActive when it is still running.
  int LancerProgramme(const std::string& program, const std::vector<std::string>& args);
  static bool FichierExiste(const std::string& path);
  // errno's text, "" when errno is 0.
  static std::string TexteErreurSysteme();

  bool m_bSuccess = true;
  std::string m_strRequestedSection;
  std::string m_strCurrentSection;
  std::string m_strDossierBase;
  ReportListener* m_pListener = nullptr;
  int m_nWaitMs = 300000;

 private:
  // The path as written or under the base folder; false after reporting "Invalid path".
  // `shown` is the path for reports, `real` the absolute file on disk.
  bool ResoudreChemin(const std::string& command, const std::string& argument, std::string* shown, std::string* real);
  void ExeCom(const char* command, const char* flag, const std::string& argument);
  void DllCom(const char* command, const char* exportName, const std::string& argument);
};
