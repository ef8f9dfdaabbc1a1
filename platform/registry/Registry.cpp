/*
 * Turns calls on a root and a relative key into calls on one of two hive files, by putting the
 * root's name in front of the key. Caching, locking and writing are left to `HiveFile`. `Profile`
 * is a layer above: it builds the key of a section, then goes through the typed getters and
 * setters, and its writes go to the current user even though its reads can name either root. The
 * default registry and the application's profile are made on first use.
 */
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <mutex>

#include "platform/base/Path.h"

namespace registry {

namespace {
// Guards making and dropping the default registry, not the use of it after `Default` has returned.
std::mutex gDefaultMutex;
std::unique_ptr<Registry> gDefault;

// An unset variable and an empty one both give an empty string, so either leads to the built-in
// path.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
}  // namespace

const char* RootName(Root r) { return r == Root::currentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"; }

std::string DefaultUserHivePath() {
  std::string p = Env("VLS_USER_REGISTRY");
  return p.empty() ? base::ConfigDir() + "registry.reg" : p;
}

std::string DefaultMachineHivePath() {
  std::string p = Env("VLS_MACHINE_REGISTRY");
  return p.empty() ? std::string("/etc/vls/registry.reg") : p;
}

Registry::Registry(std::string userHivePath, std::string machineHivePath)
    : user_(std::move(userHivePath), true), machine_(std::move(machineHivePath), false) {}

// The environment is read only when the object is made; a variable changed later has no effect
// until `ResetDefault`.
Registry& Registry::Default() {
  std::lock_guard<std::mutex> g(gDefaultMutex);
  if (!gDefault) gDefault = std::make_unique<Registry>(DefaultUserHivePath(), DefaultMachineHivePath());
  return *gDefault;
}

void Registry::ResetDefault() {
  std::lock_guard<std::mutex> g(gDefaultMutex);
  gDefault.reset();
}

// `Root::currentUser` with "Software\A" gives "HKEY_CURRENT_USER\Software\A".
std::string Registry::Full(Root r, const std::string& key) { return std::string(RootName(r)) + "\\" + key; }

std::optional<Value> Registry::Get(Root r, const std::string& key, const std::string& name) {
  return HiveOf(r).Get(Full(r, key), name);
}

std::optional<uint32_t> Registry::GetDword(Root r, const std::string& key, const std::string& name) {
  auto v = Get(r, key, name);
  if (!v || v->type != Value::dword) return std::nullopt;
  return v->number;
}

std::optional<std::string> Registry::GetString(Root r, const std::string& key, const std::string& name) {
  auto v = Get(r, key, name);
  if (!v || v->type != Value::string) return std::nullopt;
  return v->text;
}

bool Registry::SetDword(Root r, const std::string& key, const std::string& name, uint32_t v) {
  return HiveOf(r).Set(Full(r, key), Value::Dword(name, v));
}

bool Registry::SetString(Root r, const std::string& key, const std::string& name, const std::string& v) {
  return HiveOf(r).Set(Full(r, key), Value::String(name, v));
}

bool Registry::DeleteValue(Root r, const std::string& key, const std::string& name) {
  return HiveOf(r).DeleteValue(Full(r, key), name);
}

bool Registry::KeyExists(Root r, const std::string& key) { return HiveOf(r).KeyExists(Full(r, key)); }

bool Registry::CreateKey(Root r, const std::string& key) {
  // Lets an existing key succeed without a lock or a write, also in the machine hive, where
  // `HiveFile::CreateKey` answers false.
  if (KeyExists(r, key)) return true;
  return HiveOf(r).CreateKey(Full(r, key));
}

bool Registry::DeleteKey(Root r, const std::string& key, bool recursive) {
  // The test is on the relative key, because the full path holds the root's name and so is not
  // empty.
  if (SplitKeyPath(key).empty()) return false;  // never a whole root
  return HiveOf(r).DeleteKey(Full(r, key), recursive);
}

std::vector<std::string> Registry::SubKeys(Root r, const std::string& key) { return HiveOf(r).SubKeys(Full(r, key)); }

// ---- Profile ----

std::string Profile::AppKey() const { return "Software\\" + company_ + "\\" + profile_; }

std::optional<int> Profile::FindProfileInt(const std::string& section, const std::string& entry, Root root) {
  auto v = Reg().GetDword(root, SectionKey(section), entry);
  if (!v) return std::nullopt;
  // A stored 0xFFFFFFFF comes back as -1; `WriteProfileInt` makes the opposite conversion.
  return int(*v);
}

std::optional<std::string> Profile::FindProfileString(const std::string& section, const std::string& entry,
                                                      Root root) {
  return Reg().GetString(root, SectionKey(section), entry);
}

int Profile::GetProfileInt(const std::string& section, const std::string& entry, int def, Root root) {
  return FindProfileInt(section, entry, root).value_or(def);
}

std::string Profile::GetProfileString(const std::string& section, const std::string& entry, const std::string& def,
                                      Root root) {
  return FindProfileString(section, entry, root).value_or(def);
}

bool Profile::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return Reg().SetDword(Root::currentUser, SectionKey(section), entry, uint32_t(value));
}

bool Profile::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  return Reg().SetString(Root::currentUser, SectionKey(section), entry, value);
}

Profile& AppProfile() {
  // Holds no registry of its own, so `Reg()` asks for the default one at each call and follows a
  // reset.
  static Profile p;
  return p;
}

}  // namespace registry
