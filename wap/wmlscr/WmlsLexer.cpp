/*
 * WMLScript lexer. It skips blanks and comments, then reads one identifier or keyword, number,
 * string or operator. A "+" or "-" right before a digit is read as the sign of a number only
 * where no operand can end before it, so "f(x)-1", "(a+b)-1" and "i++ -1" stay subtractions.
 */
#include "wap/wmlscr/WmlsLexer.h"

#include "platform/QVBalString.h"
#include "wap/wmlsec/WmlsWebCoreInterface.h"
#include <charconv>
#include <stdlib.h>
#include <string.h>

typedef struct Keyword {
    const char* name;
    int code; /* 0 for a reserved word */
} Keyword;

/* Keywords and reserved words, sorted by name for the binary search. */
static const Keyword s_keywords[] = {
    { "access", WMLS_TOK_ACCESS },
    { "agent", WMLS_TOK_AGENT },
    { "break", WMLS_TOK_BREAK },
    { "case", 0 },
    { "catch", 0 },
    { "class", 0 },
    { "const", 0 },
    { "continue", WMLS_TOK_CONTINUE },
    { "debugger", 0 },
    { "default", 0 },
    { "delete", 0 },
    { "div", WMLS_TOK_DIV },
    { "do", 0 },
    { "domain", WMLS_TOK_DOMAIN },
    { "else", WMLS_TOK_ELSE },
    { "enum", 0 },
    { "equiv", WMLS_TOK_EQUIV },
    { "export", 0 },
    { "extends", 0 },
    { "extern", WMLS_TOK_EXTERN },
    { "finally", 0 },
    { "for", WMLS_TOK_FOR },
    { "function", WMLS_TOK_FUNCTION },
    { "header", WMLS_TOK_HEADER },
    { "http", WMLS_TOK_HTTP },
    { "if", WMLS_TOK_IF },
    { "import", 0 },
    { "in", 0 },
    { "isvalid", WMLS_TOK_ISVALID },
    { "lib", 0 },
    { "meta", WMLS_TOK_META },
    { "name", WMLS_TOK_NAME },
    { "new", 0 },
    { "null", 0 },
    { "path", WMLS_TOK_PATH },
    { "private", 0 },
    { "public", 0 },
    { "return", WMLS_TOK_RETURN },
    { "sizeof", 0 },
    { "struct", 0 },
    { "super", 0 },
    { "this", 0 },
    { "throw", 0 },
    { "try", 0 },
    { "typeof", WMLS_TOK_TYPEOF },
    { "url", WMLS_TOK_URL },
    { "use", WMLS_TOK_USE },
    { "user", WMLS_TOK_USER },
    { "var", WMLS_TOK_VAR },
    { "void", 0 },
    { "while", WMLS_TOK_WHILE },
    { "with", 0 },
};

typedef struct Operator {
    const char* text;
    int code;
} Operator;

/* Multi-character operators, longest first where one is a prefix of another. */
static const Operator s_operators[] = {
    { ">>>=", WMLS_TOK_RSZSHIFT_ASG },
    { ">>>", WMLS_TOK_RSZSHIFT },
    { ">>=", WMLS_TOK_RSSHIFT_ASG },
    { "<<=", WMLS_TOK_LSHIFT_ASG },
    { "==", WMLS_TOK_EQ },
    { "<=", WMLS_TOK_LE },
    { ">=", WMLS_TOK_GE },
    { "!=", WMLS_TOK_NE },
    { "&&", WMLS_TOK_AND },
    { "||", WMLS_TOK_OR },
    { "++", WMLS_TOK_INCR },
    { "--", WMLS_TOK_DECR },
    { "<<", WMLS_TOK_LSHIFT },
    { ">>", WMLS_TOK_RSSHIFT },
    { "+=", WMLS_TOK_ADD_ASG },
    { "-=", WMLS_TOK_SUB_ASG },
    { "*=", WMLS_TOK_MUL_ASG },
    { "/=", WMLS_TOK_DIV_ASG },
    { "&=", WMLS_TOK_AND_ASG },
    { "|=", WMLS_TOK_OR_ASG },
    { "^=", WMLS_TOK_XOR_ASG },
    { "%=", WMLS_TOK_REM_ASG },
};

/* Single-character operators. */
static const char s_singleText[] = "!#%&()*+,-.:;<=>?^{|}~/";
static const int s_singleCode[] = {
    WMLS_TOK_NOT, WMLS_TOK_HASH, WMLS_TOK_REM, WMLS_TOK_BAND, WMLS_TOK_LPAREN, WMLS_TOK_RPAREN,
    WMLS_TOK_STAR, WMLS_TOK_PLUS, WMLS_TOK_COMMA, WMLS_TOK_MINUS, WMLS_TOK_DOT, WMLS_TOK_COLON,
    WMLS_TOK_SEMICOLON, WMLS_TOK_LT, WMLS_TOK_ASSIGN, WMLS_TOK_GT, WMLS_TOK_QUESTION, WMLS_TOK_BXOR,
    WMLS_TOK_LBRACE, WMLS_TOK_BOR, WMLS_TOK_RBRACE, WMLS_TOK_BNOT, WMLS_TOK_SLASH
};

/* Largest magnitude of a single-precision float literal. */
static const double s_floatMax = 3.402823469980947E+38;

/* The unit at `offset` past the read position, or -1 beyond the end. */
static int peek(const WmlsLexer* lexer, uint32_t offset)
{
    uint32_t at = lexer->position + offset;
    return at < lexer->length ? lexer->text[at] : -1;
}

/* Whether a unit may start an identifier: a letter or "_". */
static int isLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

/* Whether a unit is a decimal digit. */
static int isDigit(int c)
{
    return c >= '0' && c <= '9';
}

/* Starts a lexer; 0 or -1. */
int WmlsLexerStart(WmlsLexer* lexer, const uint16_t* text, uint32_t length, WmlsConstants* constants)
{
    memset(lexer, 0, sizeof *lexer);
    lexer->text = text;
    lexer->length = length;
    lexer->constants = constants;
    lexer->previous = -2;
    lexer->bufferCapacity = WMLS_TOKEN_MAX;
    lexer->buffer = (uint16_t*)WmlsMemCalloc(lexer->bufferCapacity, 2);
    return lexer->buffer ? 0 : -1;
}

/* Frees the lexer's buffer. */
void WmlsLexerEnd(WmlsLexer* lexer)
{
    WmlsMemFree(lexer->buffer);
    lexer->buffer = NULL;
}

/* Adds a unit to the token text; 0, or -1 when an identifier or number grows past the limit
   or memory is short. Strings may grow without limit. */
static int bufferUnit(WmlsLexer* lexer, int c, int unlimited)
{
    if (lexer->bufferLength == lexer->bufferCapacity) {
        if (!unlimited)
            return -1;
        uint32_t capacity = lexer->bufferCapacity * 2;
        uint16_t* grown = (uint16_t*)WmlsMemRealloc(lexer->buffer, capacity * 2);
        if (!grown) {
            lexer->error = -1;
            return -1;
        }
        lexer->buffer = grown;
        lexer->bufferCapacity = capacity;
    }
    lexer->buffer[lexer->bufferLength++] = (uint16_t)c;
    return 0;
}

/* Copies the current identifier as ASCII. */
void WmlsLexerIdentifier(const WmlsLexer* lexer, char* out)
{
    uint32_t n = lexer->bufferLength < WMLS_TOKEN_MAX ? lexer->bufferLength : WMLS_TOKEN_MAX;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = (char)lexer->buffer[i];
    out[n] = 0;
}

/* Finishes an identifier or keyword; the token code. */
static int identifierEnd(WmlsLexer* lexer)
{
    char name[WMLS_TOKEN_MAX + 1];
    WmlsLexerIdentifier(lexer, name);
    if (!strcmp(name, "div") && peek(lexer, 0) == '=') {
        ++lexer->position;
        return WMLS_TOK_IDIV_ASG;
    }
    if (!strcmp(name, "invalid"))
        return WMLS_TOK_INVALID;
    if (!strcmp(name, "true"))
        return WMLS_TOK_TRUE;
    if (!strcmp(name, "false"))
        return WMLS_TOK_FALSE;
    size_t low = 0, high = sizeof s_keywords / sizeof s_keywords[0];
    while (low < high) {
        size_t mid = (low + high) / 2;
        int order = strcmp(name, s_keywords[mid].name);
        if (!order)
            return s_keywords[mid].code ? s_keywords[mid].code : WMLS_TOK_ERROR;
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return WMLS_TOK_IDENTIFIER;
}

/* Finishes a numeric literal of the buffered text; the token code. */
static int numberEnd(WmlsLexer* lexer, int isFloat)
{
    if (isLetter(peek(lexer, 0)))
        return WMLS_TOK_ERROR;
    char text[WMLS_TOKEN_MAX + 1];
    WmlsLexerIdentifier(lexer, text);
    const char* digits = text + (text[0] == '+' || text[0] == '-');
    int negative = text[0] == '-';
    const char* end = text + strlen(text);
    int index;
    if (isFloat) {
        double value = 0;
        std::from_chars_result parsed = std::from_chars(digits, end, value);
        /* A literal too small for a double is zero; one too large is refused below. */
        if (parsed.ec == std::errc::result_out_of_range && parsed.ptr == end && strstr(digits, "e-"))
            value = 0;
        else if (parsed.ec != std::errc() || parsed.ptr != end || value > s_floatMax)
            return WMLS_TOK_ERROR;
        index = WmlsConstantsAddFloat(lexer->constants, (float)(negative ? -value : value));
    } else {
        int64_t value = 0;
        for (const char* p = digits; p < end; ++p) {
            value = value * 10 + (*p - '0');
            if (value > 2147483648LL)
                return WMLS_TOK_ERROR;
        }
        if (negative)
            value = -value;
        if (value > 2147483647LL)
            return WMLS_TOK_ERROR;
        if (value == 0 || value == 1 || value == -1) {
            lexer->value = value == 0 ? WMLS_LITERAL_ZERO : value == 1 ? WMLS_LITERAL_ONE
                                                                       : WMLS_LITERAL_MINUS_ONE;
            return WMLS_TOK_INTEGER;
        }
        index = WmlsConstantsAddInteger(lexer->constants, (int32_t)value);
    }
    if (index < 0) {
        lexer->error = index;
        return WMLS_TOK_ERROR;
    }
    lexer->value = index;
    return isFloat ? WMLS_TOK_FLOAT : WMLS_TOK_INTEGER;
}

/* Moves the unit at the read position, stored as `c`, into the bounded buffer; 0, or -1 when
   the buffer is full. */
static int takeUnit(WmlsLexer* lexer, int c)
{
    if (bufferUnit(lexer, c, 0))
        return -1;
    ++lexer->position;
    return 0;
}

/* Moves the decimal digits at the read position into the bounded buffer; 0 or -1. */
static int takeDigits(WmlsLexer* lexer)
{
    while (isDigit(peek(lexer, 0))) {
        if (takeUnit(lexer, peek(lexer, 0)))
            return -1;
    }
    return 0;
}

/* Reads a number whose first character (a digit, a sign or ".") is at the read position. */
static int readNumber(WmlsLexer* lexer)
{
    int isFloat = 0;
    int c = peek(lexer, 0);
    if ((c == '+' || c == '-') && takeUnit(lexer, c))
        return WMLS_TOK_ERROR;
    if (takeDigits(lexer))
        return WMLS_TOK_ERROR;
    if (peek(lexer, 0) == '.') {
        isFloat = 1;
        if (takeUnit(lexer, '.') || takeDigits(lexer))
            return WMLS_TOK_ERROR;
    }
    c = peek(lexer, 0);
    if (c == 'e' || c == 'E') {
        isFloat = 1;
        if (takeUnit(lexer, 'e'))
            return WMLS_TOK_ERROR;
        c = peek(lexer, 0);
        if ((c == '+' || c == '-') && takeUnit(lexer, c))
            return WMLS_TOK_ERROR;
        if (!isDigit(peek(lexer, 0)) || takeDigits(lexer))
            return WMLS_TOK_ERROR;
    }
    return numberEnd(lexer, isFloat);
}

/* Reads an escape sequence after "\\"; the character, or -1. */
static int readEscape(WmlsLexer* lexer)
{
    int c = peek(lexer, 0);
    if (c < 0 || c == '\r' || c == '\n')
        return -1;
    ++lexer->position;
    if (c == 'x' || c == 'u') {
        int digits = c == 'x' ? 2 : 4;
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            int h = QVBalHexDigitValue(peek(lexer, 0));
            if (h < 0)
                return -1;
            value = value * 16 + h;
            ++lexer->position;
        }
        return value;
    }
    if (c >= '0' && c <= '7') {
        int value = c - '0';
        int most = c <= '3' ? 3 : 2;
        for (int i = 1; i < most && peek(lexer, 0) >= '0' && peek(lexer, 0) <= '7'; ++i)
            value = value * 8 + (peek(lexer, 0) - '0'), ++lexer->position;
        return value;
    }
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return c;
    }
}

/* Reads a string literal after its opening quote; the token code. */
static int readString(WmlsLexer* lexer, int quote)
{
    for (;;) {
        int c = peek(lexer, 0);
        if (c < 0 || c == '\r' || c == '\n')
            return WMLS_TOK_ERROR;
        ++lexer->position;
        if (c == quote)
            return WMLS_TOK_STRING;
        if (c == '\\') {
            c = readEscape(lexer);
            if (c < 0)
                return WMLS_TOK_ERROR;
        }
        if (bufferUnit(lexer, c, 1))
            return WMLS_TOK_ERROR;
    }
}

/* Reads an operator at the read position; the token code. */
static int readOperator(WmlsLexer* lexer)
{
    int first = peek(lexer, 0);
    for (size_t i = 0; i < sizeof s_operators / sizeof s_operators[0]; ++i) {
        const char* op = s_operators[i].text;
        if (op[0] != first)
            continue;
        size_t n = strlen(op);
        size_t k = 1;
        while (k < n && peek(lexer, (uint32_t)k) == op[k])
            ++k;
        if (k == n) {
            lexer->position += (uint32_t)n;
            return s_operators[i].code;
        }
    }
    int c = peek(lexer, 0);
    const char* found = c > 0 && c < 128 ? strchr(s_singleText, c) : NULL;
    if (!found)
        return WMLS_TOK_ERROR;
    ++lexer->position;
    return s_singleCode[found - s_singleText];
}

/* Whether a token can end an operand, so that a following sign is an operator. */
static int endsOperand(int code)
{
    return (code >= WMLS_TOK_INVALID && code <= WMLS_TOK_STRING) || code == WMLS_TOK_RPAREN || code == WMLS_TOK_INCR || code == WMLS_TOK_DECR;
}

/* Reads one token after the blanks and comments; its code. */
static int scan(WmlsLexer* lexer)
{
    for (;;) {
        int c = peek(lexer, 0);
        if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ') {
            ++lexer->position;
            continue;
        }
        if (c == '/' && peek(lexer, 1) == '/') {
            while (peek(lexer, 0) >= 0 && peek(lexer, 0) != '\r' && peek(lexer, 0) != '\n')
                ++lexer->position;
            continue;
        }
        if (c == '/' && peek(lexer, 1) == '*') {
            lexer->position += 2;
            while (!(peek(lexer, 0) == '*' && peek(lexer, 1) == '/')) {
                if (peek(lexer, 0) < 0)
                    return WMLS_TOK_ERROR;
                ++lexer->position;
            }
            lexer->position += 2;
            continue;
        }
        if (c < 0)
            return WMLS_TOK_END;
        if (isLetter(c)) {
            while (isLetter(peek(lexer, 0)) || isDigit(peek(lexer, 0))) {
                if (takeUnit(lexer, peek(lexer, 0)))
                    return WMLS_TOK_ERROR;
            }
            return identifierEnd(lexer);
        }
        if (isDigit(c))
            return readNumber(lexer);
        if (c == '.' && isDigit(peek(lexer, 1)))
            return readNumber(lexer);
        if ((c == '+' || c == '-') && !endsOperand(lexer->previous)
            && (isDigit(peek(lexer, 1)) || (peek(lexer, 1) == '.' && isDigit(peek(lexer, 2)))))
            return readNumber(lexer);
        if (c == '\'' || c == '"') {
            ++lexer->position;
            return readString(lexer, c);
        }
        return readOperator(lexer);
    }
}

/* Reads the next token; its code. */
int WmlsLexerNext(WmlsLexer* lexer)
{
    lexer->bufferLength = 0;
    lexer->value = 0;
    lexer->code = scan(lexer);
    lexer->previous = lexer->code;
    return lexer->code;
}
