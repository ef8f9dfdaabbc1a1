/*
 * Owns at most one dlopen handle: opening again, move assignment and destruction each close the
 * one held before, so addresses got from Symbol must not be used after that. Open and Symbol clear
 * the error text on entry, so it describes the latest of these calls.
 */
#include "platform/process/SharedLibrary.h"

#include <dlfcn.h>

namespace process {

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& o) noexcept {
  if (this != &o) {
    Close();
    handle_ = o.handle_;
    error_ = std::move(o.error_);
    o.handle_ = nullptr;
  }
  return *this;
}

bool SharedLibrary::Open(const std::string& absolutePath) {
  Close();
  error_.clear();
  if (absolutePath.empty() || absolutePath[0] != '/') {
    error_ = absolutePath + ": not an absolute path";
    return false;
  }
  ::dlerror();
  handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "";
    return false;
  }
  return true;
}

void* SharedLibrary::Symbol(const std::string& name) {
  error_.clear();
  if (!handle_) {
    error_ = "no library loaded";
    return nullptr;
  }
  ::dlerror();
  // The dlerror call before this drops any older message, so text read after a null result belongs
  // to this lookup.
  void* p = ::dlsym(handle_, name.c_str());
  if (!p) {
    const char* e = ::dlerror();
    error_ = e ? e : name + ": undefined symbol";
  }
  return p;
}

void SharedLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace process
