// Random setup scripts through the lexer and parser. No section is requested (a section name is
// never empty), so no command runs; syntax errors end a run as they do in the program.
#include <antlr/ANTLRException.hpp>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "ScriptLexer.hpp"
#include "ScriptParser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::ostringstream sink;
  sink.str({});
  std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::in | std::ios::binary);
  ScriptLexer lexer(in);
  ScriptParser parser(lexer);
  parser.Registrar().m_strRequestedSection = "";
  try {
    parser.script();
  } catch (const antlr::ANTLRException&) {
  }
  std::cout.rdbuf(old);
  return 0;
}
