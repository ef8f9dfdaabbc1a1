#pragma once
// Loading component libraries at run time. Only an absolute path is loaded, so the loader never
// searches its folders or the current folder for another file of the same name: the file that a
// caller checked is the file that loads. Symbols are bound at once and kept local to the library.
// The error text is the loader's own (dlerror), the stand-in for the system's message text.
#include <string>

namespace process {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary() { Close(); }
  SharedLibrary(SharedLibrary&& o) noexcept : handle_(o.handle_), error_(std::move(o.error_)) { o.handle_ = nullptr; }
  SharedLibrary& operator=(SharedLibrary&& o) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // False (with Error() set) when `absolutePath` is relative or the loader refuses it.
  bool Open(const std::string& absolutePath);
  bool IsOpen() const { return handle_ != nullptr; }
  // The address of `name`, or null (with Error() set) when the library has no such export.
  void* Symbol(const std::string& name);
  void Close();
  // The loader's text for the last failure of this object, "" when none.
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace process
