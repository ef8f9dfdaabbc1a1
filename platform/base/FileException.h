#pragma once
// File and storage failures. A `FileException` carries the framework's cause (the names the
// course-data code and its messages rely on), the operating-system error and the file's name.
#include <exception>
#include <string>

namespace base {

class FileException : public std::exception {
 public:
  // Values and order of the framework's causes.
  enum Cause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  FileException(Cause cause, long osError = -1, std::string fileName = {});

  Cause m_cause;
  long m_lOsError;
  std::string m_strFileName;

  const char* what() const noexcept override { return what_.c_str(); }
  static const char* CauseName(Cause c);
  // The cause that best describes a POSIX errno value.
  static Cause CauseFromErrno(int err);
  // Throws the exception for errno `err` on `fileName`.
  [[noreturn]] static void ThrowErrno(int err, const std::string& fileName);
  [[noreturn]] static void Throw(Cause cause, const std::string& fileName, long osError = -1);

 private:
  std::string what_;
};

}  // namespace base
