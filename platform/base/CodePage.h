#pragma once
// ANSI code pages. Inside the system texts are byte strings in the code page of their language;
// they become Unicode only at the edge (drawing, text input, file names). Conversions go through
// glibc's iconv; what a code page cannot hold becomes '?'.
#include <cstdint>
#include <string>

namespace base {

// True for the double-byte code pages 874 (treated as single-byte), 932, 936, 949, 950, 1361.
bool IsDoubleByteCodePage(unsigned codePage);
// True when `b` starts a two-byte character in `codePage`.
bool IsLeadByte(unsigned codePage, uint8_t b);
// Offset of the character after the one at `pos` (pos + 1 or pos + 2, never past the end).
size_t NextCharPos(unsigned codePage, const std::string& s, size_t pos);
// Number of characters (not bytes).
size_t CharCount(unsigned codePage, const std::string& s);

std::u16string ToUtf16(unsigned codePage, const std::string& bytes);
std::string FromUtf16(unsigned codePage, const std::u16string& text);
std::string ToUtf8(unsigned codePage, const std::string& bytes);
std::string FromUtf8(unsigned codePage, const std::string& utf8);
std::string Utf16ToUtf8(const std::u16string& s);
std::u16string Utf8ToUtf16(const std::string& s);
// iconv's name for a Windows code page ("CP1252", "CP932", ...).
std::string IconvName(unsigned codePage);

}  // namespace base
