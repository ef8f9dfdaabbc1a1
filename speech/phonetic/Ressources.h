#pragma once
// The program's own data resources, found by type and number.
#include <string>

inline constexpr char kTypePhonetique[] = "PHONETIC";
inline constexpr int kRessourcePhonetique = 362;

// The bytes of the resource of that type and number; false when the program has none.
bool ChercherRessource(const std::string& type, int numero, std::string& octets);
