#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "ScriptLexer.hpp"
#include "ScriptParser.hpp"
#include "tests/support/Dossiers.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct CaptureStdout {
  std::ostringstream text;
  std::streambuf* old = std::cout.rdbuf(text.rdbuf());
  ~CaptureStdout() { std::cout.rdbuf(old); }
};

std::string GoldenPath() {
  return testsupport::DossierSources() + "/tests/scriptrunner/ScriptLexerTokenTypes.golden";
}

// Token names by type, from the vocabulary file: NAME=4 or LITERAL_x="x"=7 (named "x" in quotes).
std::map<int, std::string> TokenNames() {
  std::map<int, std::string> names;
  std::istringstream in(ReadText(GoldenPath()));
  for (std::string line; std::getline(in, line);) {
    auto eq = line.rfind('=');
    if (eq == std::string::npos || line.find("//") != std::string::npos) continue;
    std::string name = line.substr(0, eq);
    if (auto q = name.find('"'); q != std::string::npos) name = name.substr(q);
    names[std::stoi(line.substr(eq + 1))] = name;
  }
  return names;
}

// The token names of `script` (type name and, for names and strings, the text), and the lexer's
// reports.
std::string Tokens(const std::string& script, std::string* reports = nullptr) {
  std::istringstream in(script, std::ios::in | std::ios::binary);
  ScriptLexer lexer(in);
  static const std::map<int, std::string> names = TokenNames();
  CaptureStdout capture;
  std::string out;
  for (;;) {
    auto t = lexer.nextToken();
    if (t->getType() == antlr::Token::EOF_TYPE) break;
    if (!out.empty()) out += ' ';
    out += names.count(t->getType()) ? names.at(t->getType()) : "?";
    if (t->getType() == ScriptLexer::IDENT || t->getType() == ScriptLexer::STRING_LITERAL)
      out += "<" + t->getText() + ">";
  }
  if (reports) *reports = capture.text.str();
  return out;
}

}  // namespace

TEST(ScriptGrammar, TokenVocabularyMatchesTheGoldenFile) {
  // The run time prints these names and numbers in its messages; the order must not drift.
  std::string built = ReadText(testsupport::DossierBuild() + "/scriptrunner/antlr/ScriptLexerTokenTypes.txt");
  ASSERT_FALSE(built.empty());
  built = built.substr(built.find('\n') + 1);  // the generator's banner
  EXPECT_EQ(built, ReadText(GoldenPath()));
}

TEST(ScriptGrammar, LexesTokensAsTheLanguageDefinesThem) {
  struct Case { std::string script, tokens, reports; };
  const Case cases[] = {
      {"Install { }", "IDENT<Install> LCURLY RCURLY", ""},
      {"registerexecom REGISTERDLLCOM UnRegisterExeCom unregisterdllcom",
       "\"RegisterExeCom\" \"RegisterDllCom\" \"UnregisterExeCom\" \"UnregisterDllCom\"", ""},
      {"_a$1 ( ) ;", "IDENT<_a$1> LPAREN RPAREN SEMI", ""},
      {"\"a\\\\b\\n\\t\\u0041\\377\\47\\\"\"", "STRING_LITERAL<a\\\\b\\n\\t\\u0041\\377\\47\\\">", ""},
      {"\"\"", "STRING_LITERAL<>", ""},
      {"12 0x1f 017 3l 1.5 .5 2e3 7f . 'c' '\\n'",
       "NUM_INT NUM_INT NUM_INT NUM_INT NUM_FLOAT NUM_FLOAT NUM_FLOAT NUM_FLOAT DOT CHAR_LITERAL CHAR_LITERAL", ""},
      {">>>= >>= >> > >= << <<= <= < == = != ! ~ ? [ ] : ,",
       "BSR_ASSIGN SR_ASSIGN SR GT GE SL SL_ASSIGN LE LT_ EQUAL ASSIGN NOT_EQUAL LNOT BNOT QUESTION LBRACK RBRACK COLON COMMA", ""},
      {"+ += ++ - -= -- * *= / /= % %= ^ ^= | |= || & &= &&",
       "PLUS PLUS_ASSIGN INC MINUS MINUS_ASSIGN DEC STAR STAR_ASSIGN DIV DIV_ASSIGN MOD MOD_ASSIGN BXOR BXOR_ASSIGN "
       "BOR BOR_ASSIGN LOR BAND BAND_ASSIGN LAND", ""},
      // Comments and white space are skipped, line ends of every kind counted.
      {"a // x { }\r\nb /* c\n * d **/ e\r f", "IDENT<a> IDENT<b> IDENT<e> IDENT<f>", ""},
      // Bytes above 127 inside comments and strings belong to them.
      {"// caf\xe9 RegisterExeCom(\"x\");\nA /* \xff\x80 */ \"\xe9t\xe9\"", "IDENT<A> STRING_LITERAL<\xe9t\xe9>", ""},
      // Elsewhere a character that begins no token is reported and skipped.
      {"a # b", "IDENT<a> IDENT<b>", "line 1:3: unexpected char: '#'\n"},
      {"a\n\xe9 b", "IDENT<a> IDENT<b>", "line 2:1: unexpected char: 0xE9\n"},
      {"a // last", "IDENT<a>", "line 1:10: expecting '0x0A', found 'EOF'\n"},
      {"a /* open", "IDENT<a>", "line 1:10: expecting ''*'', found 'EOF'\n"},
      // A bad escape drops the string so far; the rest is read as script text, here opening a
      // string that never ends.
      {"\"x\\Dir\" y", "IDENT<ir>", "line 1:4: unexpected char: 'd'\nline 1:10: expecting ''\"'', found 'EOF'\n"},
  };
  for (const auto& c : cases) {
    std::string reports;
    EXPECT_EQ(Tokens(c.script, &reports), c.tokens) << c.script;
    EXPECT_EQ(reports, c.reports) << c.script;
  }
}
