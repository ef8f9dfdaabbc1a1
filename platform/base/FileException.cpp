/*
 * Builds the exception and its message, and translates between errno values, causes and their
 * names. Callers with only an errno go through ThrowErrno, which picks the cause; those that know
 * the cause use Throw. The message is composed once in the constructor, so what() merely hands out
 * a stored string.
 */
#include "platform/base/FileException.h"

#include <cerrno>
#include <cstring>

namespace base {

// ENOENT on "a.ini" reads "fileNotFound: a.ini (No such file or directory)". An empty name or an
// osError of 0 or less, such as the default -1, drops its part.
FileException::FileException(Cause cause, long osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {
  what_ = std::string(CauseName(cause));
  if (!m_strFileName.empty()) what_ += ": " + m_strFileName;
  if (osError > 0) what_ += std::string(" (") + std::strerror(static_cast<int>(osError)) + ")";
}

const char* FileException::CauseName(Cause c) {
  // Indexed by the enum's value, so the order must follow Cause exactly.
  static const char* const names[] = {"none",        "genericException", "fileNotFound",   "badPath",
                                      "tooManyOpenFiles", "accessDenied", "invalidFile",    "removeCurrentDir",
                                      "directoryFull", "badSeek",       "hardIO",           "sharingViolation",
                                      "lockViolation", "diskFull",      "endOfFile"};
  int i = static_cast<int>(c);
  return (i >= 0 && i <= endOfFile) ? names[i] : "genericException";
}

FileException::Cause FileException::CauseFromErrno(int err) {
  switch (err) {
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case EWOULDBLOCK: return sharingViolation;
    case ENOLCK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

void FileException::ThrowErrno(int err, const std::string& fileName) {
  throw FileException(CauseFromErrno(err), err, fileName);
}

// The system error comes last here but second in the constructor.
void FileException::Throw(Cause cause, const std::string& fileName, long osError) {
  throw FileException(cause, osError, fileName);
}

}  // namespace base
