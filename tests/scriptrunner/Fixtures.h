#pragma once
// A temporary folder furnished with the fixture programs and components that scripts register.
#include <filesystem>
#include <string>

namespace zentrask_test {

struct Sandbox {
  std::filesystem::path dir;
  Sandbox();
  ~Sandbox();
  // Copies the fixture program as `name` (relative to the folder), executable.
  void Program(const std::string& name) const;
  // Copies the component "good", "one" or "noexport" as `name`.
  void Component(const std::string& variant, const std::string& name) const;
  void Write(const std::string& name, const std::string& text) const;
  std::string Log() const;
  std::string Read(const std::string& name) const;
  // `text` with every "@D@" replaced by the folder.
  std::string Expand(std::string text) const;
};

std::string BuildDir();

}  // namespace zentrask_test
