#pragma once
// Diagnostics for testers: plain system message boxes shown only in test mode (the
// configuration's IsModeTest), titled with the application's title and " (Test)". Outside test
// mode they show nothing and answer 2.
#include <exception>
#include <string>

int MessageTest(const std::string& texte);
// For a file exception whose system error has a text: the file name, "\n" and that text; for any
// other exception, its own message. At most 1024 characters of either are kept.
int MessageException(const std::exception& e);
