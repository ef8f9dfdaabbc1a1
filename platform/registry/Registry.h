#pragma once
// The registry as the programs see it: two roots, each kept in its own hive file.
//
//   HKEY_CURRENT_USER   the user hive, writable: $VLS_USER_REGISTRY, else ConfigDir()/registry.reg
//   HKEY_LOCAL_MACHINE  the machine hive, read-only for the programs: $VLS_MACHINE_REGISTRY, else
//                       /etc/vls/registry.reg (written by the administrator or an installer)
//
// Key paths are relative to the root ("Software\Dovrane\Velisandro\Ver35\MAIN"), with '\' (or '/')
// between parts; names compare without case. `Registry::Default()` is the process-wide registry
// built from the environment; tests point the variables at temporary files and call
// `Registry::ResetDefault()`.
//
// `Profile` gives the framework's profile functions: a registry key (the maker) and a profile name
// (the product) chosen at start-up, and sections under HKEY_CURRENT_USER\Software\<key>\<profile>.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/HiveFile.h"

namespace registry {

enum class Root { currentUser, localMachine };
const char* RootName(Root r);  // "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"

std::string DefaultUserHivePath();
std::string DefaultMachineHivePath();

class Registry {
 public:
  Registry(std::string userHivePath, std::string machineHivePath);
  static Registry& Default();
  // Rebuilds the default registry from the environment (for tests); references taken before are
  // no longer valid.
  static void ResetDefault();

  HiveFile& HiveOf(Root r) { return r == Root::currentUser ? user_ : machine_; }

  std::optional<Value> Get(Root r, const std::string& key, const std::string& name);
  // A value of another type counts as absent, as the profile functions read it.
  std::optional<uint32_t> GetDword(Root r, const std::string& key, const std::string& name);
  std::optional<std::string> GetString(Root r, const std::string& key, const std::string& name);
  bool SetDword(Root r, const std::string& key, const std::string& name, uint32_t v);
  bool SetString(Root r, const std::string& key, const std::string& name, const std::string& v);
  bool DeleteValue(Root r, const std::string& key, const std::string& name);
  bool KeyExists(Root r, const std::string& key);
  bool CreateKey(Root r, const std::string& key);
  // Without `recursive` a key with sub-keys stays and the answer is false.
  bool DeleteKey(Root r, const std::string& key, bool recursive = false);
  std::vector<std::string> SubKeys(Root r, const std::string& key);

 private:
  static std::string Full(Root r, const std::string& key);
  HiveFile user_;
  HiveFile machine_;
};

class Profile {
 public:
  explicit Profile(Registry* reg = nullptr) : reg_(reg) {}
  void SetRegistryKey(std::string company) { company_ = std::move(company); }
  void SetProfileName(std::string name) { profile_ = std::move(name); }
  const std::string& RegistryKey() const { return company_; }
  const std::string& ProfileName() const { return profile_; }
  // "Software\<key>\<profile>"
  std::string AppKey() const;
  std::string SectionKey(const std::string& section) const { return AppKey() + "\\" + section; }

  // Absent or of another type: the default. The DWORD is read as a signed integer.
  int GetProfileInt(const std::string& section, const std::string& entry, int def,
                    Root root = Root::currentUser);
  std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def,
                               Root root = Root::currentUser);
  std::optional<int> FindProfileInt(const std::string& section, const std::string& entry,
                                    Root root = Root::currentUser);
  std::optional<std::string> FindProfileString(const std::string& section, const std::string& entry,
                                               Root root = Root::currentUser);
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
  bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

  Registry& Reg() { return reg_ ? *reg_ : Registry::Default(); }

 private:
  Registry* reg_;
  std::string company_;
  std::string profile_;
};

// The application's profile (set by start-up: maker "Dovrane", product "Velisandro").
Profile& AppProfile();

}  // namespace registry
