#pragma once
// The framework's user exception: an operation gave up for a reason already known to the program
// (a screen or page whose window could not be made). Callers that switch screens catch it and
// abandon the switch.
#include <stdexcept>
#include <string>

class CUserException : public std::runtime_error {
 public:
  explicit CUserException(const std::string& raison = "user exception") : std::runtime_error(raison) {}
};
