/*
 * Translates failures between three numberings, without keeping any state. An errno value becomes
 * a storage status in StatusFromErrno, and MakeFileException later turns that status into the
 * exception a caller sees. For statuses that wrap a system error number, it takes the number back
 * out and lets OsErrorToException choose the cause. StatusText is a separate branch that gives
 * readable text.
 */
#include "platform/cfb/Status.h"

#include <cerrno>
#include <cstdio>

namespace cfb {

// Takes the value as an argument, so a caller that must close a descriptor first has to save errno
// before the close can change it.
Status StatusFromErrno(int err) {
  switch (err) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kAccessDenied;
    // flock with LOCK_NB fails this way when another opening holds the lock.
    case EWOULDBLOCK: return kShareViolation;
    case ENOLCK: return kLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kMediumFull;
    case ENOMEM: return kInsufficientMemory;
    // EIO does not tell the direction, so it counts as a read fault here; the writing code tests
    // for EIO itself and returns kWriteFault before it gets this far.
    case EIO: return kReadFault;
    default: return kInvalidFunction;
  }
}

std::string StatusText(Status s) {
  switch (s) {
    case kOk: return "ok";
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInsufficientMemory: return "insufficient memory";
    case kSeekError: return "seek error";
    case kWriteFault: return "write fault";
    case kReadFault: return "read fault";
    case kShareViolation: return "sharing violation";
    case kLockViolation: return "lock violation";
    case kFileAlreadyExists: return "not a compound file";
    case kInvalidParameter: return "invalid parameter";
    case kMediumFull: return "disk full";
    case kInvalidHeader: return "invalid header";
    case kInvalidName: return "invalid name";
    case kInUse: return "in use";
    case kDocfileCorrupt: return "damaged compound file";
    // Codes without a text of their own are shown in hex: kReverted gives "error 0x80030102".
    default: {
      char b[32];
      std::snprintf(b, sizeof b, "error 0x%08X", unsigned(s));
      return b;
    }
  }
}

base::FileException::Cause OsErrorToException(long osError) {
  using E = base::FileException;
  switch (osError) {
    case 0: return E::none;
    case 2: return E::fileNotFound;          // file not found
    case 3: return E::badPath;               // path not found
    case 4: return E::tooManyOpenFiles;
    case 5: return E::accessDenied;
    case 6: return E::fileNotFound;          // invalid handle
    case 15: return E::badPath;              // invalid drive
    case 16: return E::removeCurrentDir;
    case 18: return E::directoryFull;        // no more files
    case 19: return E::accessDenied;         // write protected
    case 25: return E::badSeek;
    case 29:                                 // write fault
    case 30:                                 // read fault
    case 31: return E::hardIO;               // general failure
    case 32: return E::sharingViolation;
    case 33: return E::lockViolation;
    case 38: return E::endOfFile;
    case 39:                                 // handle disk full
    case 112: return E::diskFull;
    case 80: return E::accessDenied;         // file exists
    case 123: return E::badPath;             // invalid name
    default: return E::genericException;
  }
}

base::FileException MakeFileException(Status s, const std::string& fileName) {
  using E = base::FileException;
  const bool error = (s & 0x80000000u) != 0;
  const unsigned facility = (s >> 16) & 0x1FFF;
  const unsigned code = s & 0xFFFF;
  // The low 16 bits of a storage-facility code below 0x100 are the system number: kShareViolation,
  // 0x80030020, has facility 3 and code 0x20, so 32 gives sharingViolation.
  if (error && facility == 3 && code < 0x100) return E(OsErrorToException(long(code)), long(code), fileName);
  // kInUse is 0x80030100, whose code part 0x100 just misses the range above, so these two are
  // matched by their whole value.
  if (s == kInUse || s == kShareRequired) return E(E::sharingViolation, long(s), fileName);
  return E(E::genericException, long(s), fileName);
}

}  // namespace cfb
