// Setup scripts: named sections of component registration commands.
//   Install { RegisterDllCom("lib\\comp.dll"); RegisterExeCom("server.exe"); }
// Commands run while the script is parsed, as soon as their statement is complete, and only in the
// sections named like the requested one. The token order below is part of the program's output
// (error messages print the names), so new tokens go at the end.

header "pre_include_hpp" {
#include <iostream>

#include "scriptrunner/ComRegistrar.h"
}

options {
  language = "Cpp";
}

class ScriptParser extends Parser;
options {
  k = 1;
  exportVocab = Script;
  defaultErrorHandler = false;
}
{
 public:
  ComRegistrar& Registrar() { return registrar_; }

 private:
  ComRegistrar registrar_;
}

script
  : { registrar_.m_bSuccess = true; }
    ( section )* EOF
  ;

section
  : sectionName LCURLY ( statement )* RCURLY
  ;

sectionName
  : id:IDENT { registrar_.m_strCurrentSection = id->getText(); }
  ;

statement
  : registerExe
  | unregisterExe
  | registerDll
  | unregisterDll
  ;

registerExe
  : "RegisterExeCom" LPAREN s:STRING_LITERAL RPAREN SEMI
    { if (registrar_.IsSectionActive()) registrar_.RegisterExeCom(s->getText()); }
  ;

unregisterExe
  : "UnregisterExeCom" LPAREN s:STRING_LITERAL RPAREN SEMI
    { if (registrar_.IsSectionActive()) registrar_.UnregisterExeCom(s->getText()); }
  ;

registerDll
  : "RegisterDllCom" LPAREN s:STRING_LITERAL RPAREN SEMI
    { if (registrar_.IsSectionActive()) registrar_.RegisterDllCom(s->getText()); }
  ;

unregisterDll
  : "UnregisterDllCom" LPAREN s:STRING_LITERAL RPAREN SEMI
    { if (registrar_.IsSectionActive()) registrar_.UnregisterDllCom(s->getText()); }
  ;


class ScriptLexer extends Lexer;
options {
  importVocab = Script;
  k = 4;
  caseSensitive = false;
  caseSensitiveLiterals = false;
  testLiterals = false;
  // Bytes above 127 are accepted inside comments and strings (accented file names, comments in a
  // code page); elsewhere they begin no token and are skipped with a report.
  charVocabulary = '\3'..'\377';
  // A bad character is reported and skipped, and scanning goes on; rules themselves catch nothing.
  defaultErrorHandler = true;
}
{
 public:
  // Lexical reports go to standard output; standard error carries only command failures.
  void reportError(const ANTLR_USE_NAMESPACE(antlr)RecognitionException& e) override {
    std::cout << e.toString() << std::endl;
  }
  void reportError(const ANTLR_USE_NAMESPACE(std)string& s) override {
    if (getFilename().empty()) std::cout << "error: " << s << std::endl;
    else std::cout << getFilename() << ": error: " << s << std::endl;
  }
  void reportWarning(const ANTLR_USE_NAMESPACE(std)string& s) override {
    if (getFilename().empty()) std::cout << "warning: " << s << std::endl;
    else std::cout << getFilename() << ": warning: " << s << std::endl;
  }
}

LCURLY options { defaultErrorHandler = false; } : '{' ;
RCURLY options { defaultErrorHandler = false; } : '}' ;
LPAREN options { defaultErrorHandler = false; } : '(' ;
RPAREN options { defaultErrorHandler = false; } : ')' ;
SEMI options { defaultErrorHandler = false; } : ';' ;

// Integers; also the fractions, exponents and a lone dot, which share their first characters.
NUM_INT options { defaultErrorHandler = false; }
  { bool isDecimal = false; }
  : '.' { _ttype = DOT; }
    ( ( '0'..'9' )+ ( EXPONENT )? ( FLOAT_SUFFIX )? { _ttype = NUM_FLOAT; } )?
  | ( '0' { isDecimal = true; }
      ( 'x' ( options { warnWhenFollowAmbig = false; } : HEX_DIGIT )+
      | ( options { warnWhenFollowAmbig = false; } : '0'..'7' )+
      )?
    | '1'..'9' ( '0'..'9' )* { isDecimal = true; }
    )
    ( 'l'
    | { isDecimal }?
      ( '.' ( '0'..'9' )* ( EXPONENT )? ( FLOAT_SUFFIX )?
      | EXPONENT ( FLOAT_SUFFIX )?
      | FLOAT_SUFFIX
      ) { _ttype = NUM_FLOAT; }
    )?
  ;

CHAR_LITERAL options { defaultErrorHandler = false; }
  : '\'' ( ESC | ~( '\'' | '\\' ) ) '\''
  ;

// Token types that NUM_INT hands out; never matched on their own.
protected NUM_FLOAT options { defaultErrorHandler = false; } : '.' ;
protected DOT options { defaultErrorHandler = false; } : '.' ;

QUESTION options { defaultErrorHandler = false; } : '?' ;
LBRACK options { defaultErrorHandler = false; } : '[' ;
RBRACK options { defaultErrorHandler = false; } : ']' ;
COLON options { defaultErrorHandler = false; } : ':' ;
COMMA options { defaultErrorHandler = false; } : ',' ;
ASSIGN options { defaultErrorHandler = false; } : '=' ;
EQUAL options { defaultErrorHandler = false; } : "==" ;
LNOT options { defaultErrorHandler = false; } : '!' ;
BNOT options { defaultErrorHandler = false; } : '~' ;
NOT_EQUAL options { defaultErrorHandler = false; } : "!=" ;
DIV options { defaultErrorHandler = false; } : '/' ;
DIV_ASSIGN options { defaultErrorHandler = false; } : "/=" ;
PLUS options { defaultErrorHandler = false; } : '+' ;
PLUS_ASSIGN options { defaultErrorHandler = false; } : "+=" ;
INC options { defaultErrorHandler = false; } : "++" ;
MINUS options { defaultErrorHandler = false; } : '-' ;
MINUS_ASSIGN options { defaultErrorHandler = false; } : "-=" ;
DEC options { defaultErrorHandler = false; } : "--" ;
STAR options { defaultErrorHandler = false; } : '*' ;
STAR_ASSIGN options { defaultErrorHandler = false; } : "*=" ;
MOD options { defaultErrorHandler = false; } : '%' ;
MOD_ASSIGN options { defaultErrorHandler = false; } : "%=" ;
SR options { defaultErrorHandler = false; } : ">>" ;
SR_ASSIGN options { defaultErrorHandler = false; } : ">>=" ;
BSR options { defaultErrorHandler = false; } : ">>>" ;
BSR_ASSIGN options { defaultErrorHandler = false; } : ">>>=" ;
GE options { defaultErrorHandler = false; } : ">=" ;
GT options { defaultErrorHandler = false; } : ">" ;
SL options { defaultErrorHandler = false; } : "<<" ;
SL_ASSIGN options { defaultErrorHandler = false; } : "<<=" ;
LE options { defaultErrorHandler = false; } : "<=" ;
LT_ options { defaultErrorHandler = false; } : '<' ;
BXOR options { defaultErrorHandler = false; } : '^' ;
BXOR_ASSIGN options { defaultErrorHandler = false; } : "^=" ;
BOR options { defaultErrorHandler = false; } : '|' ;
BOR_ASSIGN options { defaultErrorHandler = false; } : "|=" ;
LOR options { defaultErrorHandler = false; } : "||" ;
BAND options { defaultErrorHandler = false; } : '&' ;
BAND_ASSIGN options { defaultErrorHandler = false; } : "&=" ;
LAND options { defaultErrorHandler = false; } : "&&" ;

WS_ options { defaultErrorHandler = false; }
  : ( ' '
    | '\t'
    | '\f'
    | ( options { generateAmbigWarnings = false; } : "\r\n" | '\r' | '\n' ) { newline(); }
    )
    { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
  ;

// The closing line feed is required: a comment on the last line without one is reported.
SL_COMMENT options { defaultErrorHandler = false; }
  : "//" ( ~'\n' )* '\n'
    { newline(); $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
  ;

ML_COMMENT options { defaultErrorHandler = false; }
  : "/*"
    ( options { generateAmbigWarnings = false; }
    : { LA(2) != '/' }? '*'
    | '\n' { newline(); }
    | ~( '*' | '\n' )
    )*
    "*/"
    { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
  ;

// The text between the quotes, escapes kept as written.
STRING_LITERAL options { defaultErrorHandler = false; }
  : '"'! ( ESC | ~( '"' | '\\' ) )* '"'!
  ;

protected ESC options { defaultErrorHandler = false; }
  : '\\'
    ( 'n' | 'r' | 't' | 'b' | 'f' | '"' | '\'' | '\\'
    | ( 'u' )+ HEX_DIGIT HEX_DIGIT HEX_DIGIT HEX_DIGIT
    | '0'..'3'
      ( options { warnWhenFollowAmbig = false; } : '0'..'9'
        ( options { warnWhenFollowAmbig = false; } : '0'..'9' )?
      )?
    | '4'..'7' ( options { warnWhenFollowAmbig = false; } : '0'..'9' )?
    )
  ;

protected HEX_DIGIT options { defaultErrorHandler = false; }
  : ( '0'..'9' | 'a'..'f' )
  ;

protected VOCAB options { defaultErrorHandler = false; }
  : '\3'..'\377'
  ;

IDENT options { defaultErrorHandler = false; testLiterals = true; }
  : ( 'a'..'z' | '_' | '$' ) ( 'a'..'z' | '_' | '0'..'9' | '$' )*
  ;

protected EXPONENT options { defaultErrorHandler = false; }
  : 'e' ( '+' | '-' )? ( '0'..'9' )+
  ;

protected FLOAT_SUFFIX options { defaultErrorHandler = false; }
  : 'f' | 'd'
  ;
