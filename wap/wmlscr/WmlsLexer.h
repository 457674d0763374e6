/*
 * Lexer of WMLScript source held as UTF-16 code units: one token a call, numeric literals
 * entered into the compilation's constant pool as they are read.
 */
#ifndef WMLS_LEXER_H
#define WMLS_LEXER_H

#include "wap/wmlscr/WmlsConstants.h"
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Token codes. */
enum {
    WMLS_TOK_END = 0,
    WMLS_TOK_INVALID = 258,
    WMLS_TOK_TRUE = 259,
    WMLS_TOK_FALSE = 260,
    WMLS_TOK_INTEGER = 261,
    WMLS_TOK_FLOAT = 262,
    WMLS_TOK_IDENTIFIER = 263,
    WMLS_TOK_STRING = 264,
    WMLS_TOK_ACCESS = 265,
    WMLS_TOK_AGENT = 266,
    WMLS_TOK_BREAK = 267,
    WMLS_TOK_CONTINUE = 268,
    WMLS_TOK_DIV = 269,
    WMLS_TOK_DOMAIN = 270,
    WMLS_TOK_EQUIV = 271,
    WMLS_TOK_EXTERN = 272,
    WMLS_TOK_FOR = 273,
    WMLS_TOK_FUNCTION = 274,
    WMLS_TOK_HEADER = 275,
    WMLS_TOK_HTTP = 276,
    WMLS_TOK_IF = 277,
    WMLS_TOK_ISVALID = 278,
    WMLS_TOK_META = 279,
    WMLS_TOK_NAME = 280,
    WMLS_TOK_PATH = 281,
    WMLS_TOK_RETURN = 282,
    WMLS_TOK_TYPEOF = 283,
    WMLS_TOK_USE = 284,
    WMLS_TOK_USER = 285,
    WMLS_TOK_VAR = 286,
    WMLS_TOK_WHILE = 287,
    WMLS_TOK_URL = 288,
    WMLS_TOK_LBRACE = 289,
    WMLS_TOK_RBRACE = 290,
    WMLS_TOK_SEMICOLON = 291,
    WMLS_TOK_HASH = 292,
    WMLS_TOK_ELSE = 294,
    WMLS_TOK_COMMA = 295,
    WMLS_TOK_OR_ASG = 296,
    WMLS_TOK_XOR_ASG = 297,
    WMLS_TOK_AND_ASG = 298,
    WMLS_TOK_RSZSHIFT_ASG = 299,
    WMLS_TOK_RSSHIFT_ASG = 300,
    WMLS_TOK_LSHIFT_ASG = 301,
    WMLS_TOK_SUB_ASG = 302,
    WMLS_TOK_ADD_ASG = 303,
    WMLS_TOK_REM_ASG = 304,
    WMLS_TOK_DIV_ASG = 305,
    WMLS_TOK_MUL_ASG = 306,
    WMLS_TOK_ASSIGN = 307,
    WMLS_TOK_COLON = 308,
    WMLS_TOK_QUESTION = 309,
    WMLS_TOK_OR = 310,
    WMLS_TOK_AND = 311,
    WMLS_TOK_BOR = 312,
    WMLS_TOK_BXOR = 313,
    WMLS_TOK_BAND = 314,
    WMLS_TOK_NE = 317,
    WMLS_TOK_EQ = 318,
    WMLS_TOK_GE = 319,
    WMLS_TOK_GT = 320,
    WMLS_TOK_LE = 321,
    WMLS_TOK_LT = 322,
    WMLS_TOK_RSZSHIFT = 323,
    WMLS_TOK_RSSHIFT = 324,
    WMLS_TOK_LSHIFT = 325,
    WMLS_TOK_MINUS = 326,
    WMLS_TOK_PLUS = 327,
    WMLS_TOK_IDIV_ASG = 328,
    WMLS_TOK_REM = 329,
    WMLS_TOK_SLASH = 330,
    WMLS_TOK_STAR = 331,
    WMLS_TOK_NOT = 335,
    WMLS_TOK_BNOT = 336,
    WMLS_TOK_DECR = 337,
    WMLS_TOK_INCR = 338,
    WMLS_TOK_RPAREN = 340,
    WMLS_TOK_LPAREN = 341,
    WMLS_TOK_DOT = 344,
    WMLS_TOK_ERROR = -1
};

/* Markers of the integer literals that have their own opcodes. */
enum { WMLS_LITERAL_ZERO = 256,
    WMLS_LITERAL_ONE = 257,
    WMLS_LITERAL_MINUS_ONE = 258 };

#define WMLS_TOKEN_MAX 256

/* Lexer state of one compilation. */
typedef struct WmlsLexer {
    const uint16_t* text;
    uint32_t length;
    uint32_t position;
    int previous; /* code of the previous token */
    WmlsConstants* constants;
    int error; /* a pool error (-4) or memory failure (-1) behind a lexical error, else 0 */
    /* The current token. */
    int code;
    int value; /* literals: constant index or marker; identifiers and strings: unused */
    uint16_t* buffer; /* token text: identifiers, numbers and strings */
    uint32_t bufferLength;
    uint32_t bufferCapacity;
} WmlsLexer;

/* Starts a lexer over `length` units; 0 or -1 when memory is short. */
int WmlsLexerStart(WmlsLexer* lexer, const uint16_t* text, uint32_t length, WmlsConstants* constants);

/* Frees the lexer's buffer. */
void WmlsLexerEnd(WmlsLexer* lexer);

/* Reads the next token into the lexer; returns its code (-1 for a lexical error). */
int WmlsLexerNext(WmlsLexer* lexer);

/* Copies the current identifier as an ASCII text into `out` (WMLS_TOKEN_MAX + 1 bytes). */
void WmlsLexerIdentifier(const WmlsLexer* lexer, char* out);

#ifdef __cplusplus
}
#endif

#endif
