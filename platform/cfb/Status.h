#pragma once
// Result codes of the storage calls. They keep the values the structured-storage service gives, so
// that callers map them to file exceptions the way the framework does (`MakeFileException`).
// A code with the severity bit clear is a success.
#include <cstdint>
#include <string>

#include "platform/base/FileException.h"

namespace cfb {

using Status = uint32_t;

inline constexpr Status kOk = 0;
inline constexpr Status kFalse = 1;
inline constexpr Status kInvalidFunction = 0x80030001;
inline constexpr Status kFileNotFound = 0x80030002;
inline constexpr Status kPathNotFound = 0x80030003;
inline constexpr Status kTooManyOpenFiles = 0x80030004;
inline constexpr Status kAccessDenied = 0x80030005;
inline constexpr Status kInvalidHandle = 0x80030006;
inline constexpr Status kInsufficientMemory = 0x80030008;
inline constexpr Status kInvalidPointer = 0x80030009;
inline constexpr Status kSeekError = 0x80030019;
inline constexpr Status kWriteFault = 0x8003001D;
inline constexpr Status kReadFault = 0x8003001E;
inline constexpr Status kShareViolation = 0x80030020;
inline constexpr Status kLockViolation = 0x80030021;
inline constexpr Status kFileAlreadyExists = 0x80030050;  // also: a file that is no compound file
inline constexpr Status kInvalidParameter = 0x80030057;
inline constexpr Status kMediumFull = 0x80030070;
inline constexpr Status kInvalidHeader = 0x800300FB;
inline constexpr Status kInvalidName = 0x800300FC;
inline constexpr Status kInUse = 0x80030100;
inline constexpr Status kReverted = 0x80030102;
inline constexpr Status kShareRequired = 0x80030106;
inline constexpr Status kDocfileCorrupt = 0x80030109;

inline bool Succeeded(Status s) { return (s & 0x80000000u) == 0; }
inline bool Failed(Status s) { return !Succeeded(s); }

// The storage code that stands for a POSIX errno value.
Status StatusFromErrno(int err);
// Short English description, for tools and messages.
std::string StatusText(Status s);

// The framework's mapping of a Windows system error number to a file-exception cause.
base::FileException::Cause OsErrorToException(long osError);
// The file exception for a failed storage call: storage-facility codes below 0x100 carry a system
// error number, which gives the cause; in-use and share-required give the sharing violation; any
// other code is the generic cause. The code part (or the whole code) is the recorded error.
base::FileException MakeFileException(Status s, const std::string& fileName);

}  // namespace cfb
