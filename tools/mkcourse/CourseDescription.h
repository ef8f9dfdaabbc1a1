#pragma once
// The readable description of a course (the format is in tools/mkcourse/README.md) and the
// escaping of course texts between their code page and UTF-8 description lines.
#include <stdexcept>
#include <string>

#include "tools/mkcourse/CourseWriter.h"

namespace mkcourse {

// A description that cannot be read; what() says "name:line: why".
class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

CourseImage LireDescription(const std::string& texte, const std::string& nom = "description");

// Code-page bytes to one description line: UTF-8 where the bytes convert both ways, "\xNN" for the
// others, for control bytes, for '\' and for leading or trailing blanks.
std::string EchapperTexte(const std::string& octets, unsigned codePage);
// The reverse; throws DescriptionError(why) when a character has no place in the code page.
std::string DesechapperTexte(const std::string& ligne, unsigned codePage);

}  // namespace mkcourse
