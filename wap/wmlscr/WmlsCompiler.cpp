/*
 * WMLScript compiler: a recursive-descent parser of the WMLScript 1.1 grammar that builds each
 * function's code while it reads it, the variable, function and pragma pools, and the writer
 * of the compilation unit. Binary operators are parsed by precedence climbing, so nesting
 * depth, not expression length, is what uses the stack; it is bounded.
 */
#include "wap/wmlscr/WmlsCompiler.h"

#include "platform/QVBalDebug.h"
#include "wap/wmlscr/WmlsConstants.h"
#include "wap/wmlscr/WmlsLexer.h"
#include "wap/wmlscr/WmlsUtils.h"
#include "wap/wmlsec/WmlsWebCoreInterface.h"
#include <string.h>

#define WMLS_VARIABLES_MAX 256
#define WMLS_FUNCTIONS_MAX 127
#define WMLS_NESTING_MAX 500

// An entry is made by the first call or by the declaration, whichever is read first. Its position
// in the pool is the index that calls carry and the order in which functions are written, so
// entries must not be moved.
typedef struct WmlsFunction {
    char* name;
    // Fixed by the first mention of the function; later calls and the declaration must agree with
    // it.
    uint32_t argumentCount;
    // Variables declared in the body, parameters not counted; set once the body has been parsed.
    uint32_t localCount;
    // Stays 0 for a function that has been called but not declared yet; parseUnit rejects a unit
    // where such an entry is left.
    int defined;
    int isExtern;
    WmlsBuf code;
} WmlsFunction;

typedef struct WmlsPragma {
    uint8_t type;
    int operandCount;
    uint32_t operands[3];
} WmlsPragma;

// Maps the name written before "#" in an external call to the constant that holds its URL. The
// name is a copy owned by the entry and freed in resetCompiler.
typedef struct WmlsUseUrl {
    char* name;
    uint32_t nameIndex;
    uint32_t urlIndex;
} WmlsUseUrl;

struct WmlsCompiler {
    WmlsLexer lexer;
    WmlsConstants constants;
    /* Variable pool of the function being compiled: arguments first, then locals. */
    char* variables[WMLS_VARIABLES_MAX];
    uint32_t variableCount;
    WmlsFunction functions[WMLS_FUNCTIONS_MAX];
    uint32_t functionCount;
    WmlsPragma* pragmas;
    uint32_t pragmaCount;
    WmlsUseUrl* useUrls;
    uint32_t useUrlCount;
    // Many callers chain results with ||, which reduces an error code to 1, so they use the result
    // as a flag and return this field instead.
    int error; /* first error of the compile, 0 while none */
    // Raised while a loop body is parsed; break and continue are errors while it is 0.
    int loopDepth;
    // Open statements, assignments and unary operators counted together, since each of them
    // recurses; compared with WMLS_NESTING_MAX.
    int nesting;
    int seenAccess;
    uint8_t* bytecode;
    int32_t bytecodeLength;
};

/* An expression's code. A statement drops `dropHead` leading or `dropTail` trailing bytes
   (the reload of an assigned variable) instead of popping the value. */
typedef struct Expr {
    WmlsBuf code;
    // At most one of the two is nonzero. For "a++" the code is load, increment, and the load at
    // the head can go; for "a = 1" it is push, store, load, and the load at the tail can go.
    uint32_t dropHead;
    uint32_t dropTail;
    // A value of 0 or more also marks the expression as assignable, so code that wraps or extends
    // an expression must set this back to -1.
    int variable; /* index when the expression is a bare variable read, else -1 */
} Expr;

// A call is matched by both names and compiled with both indices. The order of the table's rows
// therefore does not matter, but the indices go into the bytecode as they stand.
typedef struct LibraryFunction {
    const char* library;
    uint8_t libraryIndex;
    uint8_t functionIndex;
    const char* name;
    uint8_t argumentCount;
} LibraryFunction;

/* The standard library functions a script may call, by library and function name. */
static const LibraryFunction s_libraryFunctions[] = {
    { "Lang", 0, 0, "abs", 1 },
    { "Lang", 0, 1, "min", 2 },
    { "Lang", 0, 2, "max", 2 },
    { "Lang", 0, 3, "parseInt", 1 },
    { "Lang", 0, 4, "parseFloat", 1 },
    { "Lang", 0, 5, "isInt", 1 },
    { "Lang", 0, 6, "isFloat", 1 },
    { "Lang", 0, 7, "maxInt", 0 },
    { "Lang", 0, 8, "minInt", 0 },
    { "Lang", 0, 9, "float", 0 },
    { "Lang", 0, 10, "exit", 1 },
    { "Lang", 0, 11, "abort", 1 },
    { "Lang", 0, 12, "random", 1 },
    { "Lang", 0, 13, "seed", 1 },
    { "Lang", 0, 14, "characterSet", 0 },
    { "Float", 1, 0, "int", 1 },
    { "Float", 1, 1, "floor", 1 },
    { "Float", 1, 2, "ceil", 1 },
    { "Float", 1, 3, "pow", 2 },
    { "Float", 1, 4, "round", 1 },
    { "Float", 1, 5, "sqrt", 1 },
    { "Float", 1, 6, "maxFloat", 0 },
    { "Float", 1, 7, "minFloat", 0 },
    { "String", 2, 0, "length", 1 },
    { "String", 2, 1, "isEmpty", 1 },
    { "String", 2, 2, "charAt", 2 },
    { "String", 2, 3, "subString", 3 },
    { "String", 2, 4, "find", 2 },
    { "String", 2, 5, "replace", 3 },
    { "String", 2, 6, "elements", 2 },
    { "String", 2, 7, "elementAt", 3 },
    { "String", 2, 8, "removeAt", 3 },
    { "String", 2, 9, "replaceAt", 4 },
    { "String", 2, 10, "insertAt", 4 },
    { "String", 2, 11, "squeeze", 1 },
    { "String", 2, 12, "trim", 1 },
    { "String", 2, 13, "compare", 2 },
    { "String", 2, 14, "toString", 1 },
    { "String", 2, 15, "format", 2 },
    { "URL", 3, 0, "isValid", 1 },
    { "URL", 3, 1, "getScheme", 1 },
    { "URL", 3, 2, "getHost", 1 },
    { "URL", 3, 3, "getPort", 1 },
    { "URL", 3, 4, "getPath", 1 },
    { "URL", 3, 5, "getParameters", 1 },
    { "URL", 3, 6, "getQuery", 1 },
    { "URL", 3, 7, "getFragment", 1 },
    { "URL", 3, 8, "getBase", 0 },
    { "URL", 3, 9, "getReferer", 0 },
    { "URL", 3, 10, "resolve", 2 },
    { "URL", 3, 11, "escapeString", 1 },
    { "URL", 3, 12, "unescapeString", 1 },
    { "URL", 3, 13, "loadString", 2 },
    { "WMLBrowser", 4, 0, "getVar", 1 },
    { "WMLBrowser", 4, 1, "setVar", 2 },
    { "WMLBrowser", 4, 2, "go", 1 },
    { "WMLBrowser", 4, 3, "prev", 0 },
    { "WMLBrowser", 4, 4, "newContext", 0 },
    { "WMLBrowser", 4, 5, "getCurrentCard", 0 },
    { "WMLBrowser", 4, 6, "refresh", 0 },
    { "Dialogs", 5, 0, "prompt", 2 },
    { "Dialogs", 5, 1, "confirm", 3 },
    { "Dialogs", 5, 2, "alert", 1 },
};

static int parseAssignment(WmlsCompiler* c, Expr* out);
static int parseStatement(WmlsCompiler* c, WmlsBuf* out);

/* Records the compile's first error; returns `code`. */
static int fail(WmlsCompiler* c, int code)
{
    // Later failures, met while the parser unwinds, must not hide the cause.
    if (!c->error)
        c->error = code;
    return code;
}

/* Fails with the code behind a lexical error token, or with `code` for any other token. */
static int failAt(WmlsCompiler* c, int code)
{
    // The lexer's own code says more than the caller's "unexpected token" code; -1 stands in when
    // the lexer has set none.
    if (c->lexer.code == WMLS_TOK_ERROR)
        return fail(c, c->lexer.error ? c->lexer.error : -1);
    return fail(c, code);
}

/* Fails with -1 on a memory or buffer error of the code generator, or with its own code. */
static int check(WmlsCompiler* c, int rc)
{
    return rc ? fail(c, rc) : 0;
}

/* The code of the current token. */
static int token(const WmlsCompiler* c)
{
    return c->lexer.code;
}

/* Moves to the next token. */
static void advance(WmlsCompiler* c)
{
    WmlsLexerNext(&c->lexer);
}

/* Consumes the expected token; 0, or fails with `code`. */
static int expect(WmlsCompiler* c, int expected, int code)
{
    if (token(c) != expected)
        return failAt(c, code);
    advance(c);
    return 0;
}

/* Consumes an identifier into `name`; 0, or fails with YAL_ERR_MISSING_ID. */
static int expectIdentifier(WmlsCompiler* c, char* name)
{
    if (token(c) != WMLS_TOK_IDENTIFIER)
        return failAt(c, YAL_ERR_MISSING_ID);
    // The text must be copied before advance, which replaces the current token. Callers pass a
    // buffer of WMLS_TOKEN_MAX + 1 bytes.
    WmlsLexerIdentifier(&c->lexer, name);
    advance(c);
    return 0;
}

/* Consumes a string literal into the constant pool; its index, or a failure. */
static int expectString(WmlsCompiler* c)
{
    if (token(c) != WMLS_TOK_STRING)
        return failAt(c, -1);
    // The literal is read from the lexer's token buffer, so it has to enter the pool before the
    // lexer moves on.
    int index = WmlsConstantsAddString(&c->constants, c->lexer.buffer, c->lexer.bufferLength);
    if (index < 0)
        return fail(c, index);
    advance(c);
    return index;
}

/* A copy of a name in engine memory, or null. */
static char* copyName(const char* name)
{
    size_t n = strlen(name) + 1;
    char* copy = (char*)WmlsMemCalloc((uint32_t)n, 1);
    if (copy)
        memcpy(copy, name, n);
    return copy;
}

/* ---- Variable pool ---- */

/* The index of a variable, or -3 when it is not declared. */
static int findVariable(const WmlsCompiler* c, const char* name)
{
    // Records no error itself, because for declareVariable a miss is the good case. Callers that
    // need the name pass the negative result to fail.
    for (uint32_t i = 0; i < c->variableCount; ++i) {
        if (!strcmp(c->variables[i], name))
            return (int)i;
    }
    return YAL_ERR_NAME_ABSENT;
}

/* Declares a variable; its index, or fails (declared twice, pool full, memory short). */
static int declareVariable(WmlsCompiler* c, const char* name)
{
    if (findVariable(c, name) >= 0)
        return fail(c, YAL_ERR_ID_DECLARED);
    // Keeps indices within 0 to 255, so that they fit the one-byte operand of instructions such as
    // WMLS_OP_DECR_VAR.
    if (c->variableCount >= WMLS_VARIABLES_MAX)
        return fail(c, YAL_ERR_TOO_LARGE);
    char* copy = copyName(name);
    if (!copy)
        return fail(c, -1);
    c->variables[c->variableCount] = copy;
    return (int)c->variableCount++;
}

/* Empties the variable pool for the next function. */
static void clearVariables(WmlsCompiler* c)
{
    // Slots at or above variableCount may hold stale pointers from an earlier function; the count
    // is what keeps them from being used or freed twice.
    for (uint32_t i = 0; i < c->variableCount; ++i)
        WmlsMemFree(c->variables[i]);
    c->variableCount = 0;
}

/* ---- Function pool ---- */

/* The index of a function by name, entering it (not yet defined) when absent; or a failure. */
static int functionIndex(WmlsCompiler* c, const char* name, uint32_t argumentCount)
{
    for (uint32_t i = 0; i < c->functionCount; ++i) {
        if (!strcmp(c->functions[i].name, name)) {
            // The count is compared at each mention, so a call f(1) followed by a declaration f(a,
            // b) fails at the declaration, and the reverse order fails at the call.
            if (c->functions[i].argumentCount != argumentCount)
                return fail(c, YAL_ERR_FUNCTION_ARG_MISMATCH);
            return (int)i;
        }
    }
    // The unit stores the function count and the indices of its name table in single bytes.
    if (c->functionCount >= WMLS_FUNCTIONS_MAX)
        return fail(c, YAL_ERR_TOO_LARGE);
    WmlsFunction* f = &c->functions[c->functionCount];
    memset(f, 0, sizeof *f);
    f->name = copyName(name);
    if (!f->name)
        return fail(c, -1);
    f->argumentCount = argumentCount;
    // The count is raised only after the name has been copied, so resetCompiler does not meet a
    // half-made entry.
    return (int)c->functionCount++;
}

/* Enters a pragma unless an equal one is there; 0 or a failure. */
static int addPragma(WmlsCompiler* c, uint8_t type, int count, const uint32_t* operands)
{
    // Equality means the same type and the same constant indices; the strings themselves are not
    // compared here.
    for (uint32_t i = 0; i < c->pragmaCount; ++i) {
        const WmlsPragma* p = &c->pragmas[i];
        if (p->type == type && p->operandCount == count && !memcmp(p->operands, operands, count * sizeof(uint32_t)))
            return 0;
    }
    /* The loader reads the pragma count as at most two 7-bit chunks. */
    if (c->pragmaCount >= 16383)
        return fail(c, YAL_ERR_TOO_LARGE);
    WmlsPragma* grown = (WmlsPragma*)WmlsMemRealloc(c->pragmas, (c->pragmaCount + 1) * sizeof(WmlsPragma));
    if (!grown)
        return fail(c, -1);
    c->pragmas = grown;
    WmlsPragma* p = &c->pragmas[c->pragmaCount++];
    memset(p, 0, sizeof *p);
    p->type = type;
    p->operandCount = count;
    memcpy(p->operands, operands, count * sizeof(uint32_t));
    return 0;
}

/* ---- Expressions ---- */

/* An empty expression. */
static void exprInit(Expr* e)
{
    memset(e, 0, sizeof *e);
    // Zero is a valid variable index, so the cleared structure alone would read as variable 0.
    e->variable = -1;
}

/* Frees an expression's code and leaves it empty. */
static void exprFree(Expr* e)
{
    WmlsBufFree(&e->code);
    exprInit(e);
}

/* Turns an expression into statement code: the value dropped. 0 or a failure. */
static int exprToStatement(WmlsCompiler* c, Expr* e, WmlsBuf* out)
{
    WmlsBuf* code = &e->code;
    // Three ways to lose the value. "a++;" with a one-byte load moves the rest down by 1 and keeps
    // just the increment; "a = 1;" is cut before its final load; "f();" has nothing to drop and
    // gets a WMLS_OP_POP.
    if (e->dropHead) {
        memmove(code->data, code->data + e->dropHead, code->length - e->dropHead);
        code->length -= e->dropHead;
    } else if (e->dropTail)
        code->length -= e->dropTail;
    else if (check(c, WmlsBufByte(code, WMLS_OP_POP))) {
        exprFree(e);
        return c->error;
    }
    int rc = WmlsBufJoin(out, code);
    // The expression is reset without being freed: after the join its buffer is treated as handed
    // over to `out`.
    exprInit(e);
    return check(c, rc);
}

/* Ends an expression's code with a reload of `variable` that a statement may drop. */
static int reloadVariable(WmlsCompiler* c, Expr* e, int variable)
{
    // The reload's size depends on the variable index, so it is measured as the growth of the
    // buffer instead of being assumed.
    uint32_t before = e->code.length;
    if (check(c, WmlsEmitLoadVar(&e->code, (uint32_t)variable)))
        return c->error;
    e->dropHead = 0;
    e->dropTail = e->code.length - before;
    e->variable = -1;
    return 0;
}

/* Joins `right` after `left` (both become plain code); 0 or a failure. */
static int exprJoin(WmlsCompiler* c, Expr* left, Expr* right)
{
    int rc = WmlsBufJoin(&left->code, &right->code);
    exprInit(right);
    // The drop marks must go, since the joined code may hold jumps or an operator that needs the
    // value. In "x ? a = 1 : b = 2", cutting the last reload would remove the value of one branch
    // and leave that of the other.
    left->dropHead = left->dropTail = 0;
    left->variable = -1;
    return check(c, rc);
}

/* Arguments of a call, pushed left to right; their count, or a failure. */
static int parseArguments(WmlsCompiler* c, WmlsBuf* out)
{
    if (expect(c, WMLS_TOK_LPAREN, -1))
        return c->error;
    int count = 0;
    if (token(c) != WMLS_TOK_RPAREN) {
        for (;;) {
            Expr argument;
            exprInit(&argument);
            // A failed parseAssignment has already released the argument's code, so there is
            // nothing to free on this path.
            if (parseAssignment(c, &argument))
                return c->error;
            int rc = WmlsBufJoin(out, &argument.code);
            if (check(c, rc))
                return c->error;
            // The count is not written here; the caller compares it with the callee's or emits it
            // as an operand.
            ++count;
            if (token(c) != WMLS_TOK_COMMA)
                break;
            advance(c);
        }
    }
    if (expect(c, WMLS_TOK_RPAREN, YAL_ERR_MISSING_RPAREN))
        return c->error;
    return count;
}

/* A library call after "Library" and "."; 0 or a failure. */
static int parseLibraryCall(WmlsCompiler* c, const char* library, Expr* out)
{
    char name[WMLS_TOKEN_MAX + 1];
    if (expectIdentifier(c, name))
        return c->error;
    // The arguments are compiled before the function is looked up, because the call instruction
    // has to follow the code that pushes them. An error inside an argument is thus reported ahead
    // of an unknown function name.
    int count = parseArguments(c, &out->code);
    if (count < 0)
        return c->error;
    for (size_t i = 0; i < sizeof s_libraryFunctions / sizeof s_libraryFunctions[0]; ++i) {
        const LibraryFunction* f = &s_libraryFunctions[i];
        if (strcmp(f->library, library) || strcmp(f->name, name))
            continue;
        if (f->argumentCount != (uint8_t)count)
            return fail(c, YAL_ERR_FUNCTION_ARG_MISMATCH);
        return check(c, WmlsEmitCallLib(&out->code, f->functionIndex, f->libraryIndex));
    }
    // Reached for an unknown library as well as for an unknown function of a known one.
    return fail(c, YAL_ERR_INVALID_LIB_CALL);
}

/* An external call after "name" and "#"; 0 or a failure. */
static int parseExternalCall(WmlsCompiler* c, const char* urlName, Expr* out)
{
    const WmlsUseUrl* use = NULL;
    for (uint32_t i = 0; i < c->useUrlCount && !use; ++i) {
        if (!strcmp(c->useUrls[i].name, urlName))
            use = &c->useUrls[i];
    }
    if (!use)
        return fail(c, YAL_ERR_UNDECL_NAME);
    uint32_t urlIndex = use->urlIndex;
    char name[WMLS_TOKEN_MAX + 1];
    if (expectIdentifier(c, name))
        return c->error;
    int nameIndex = WmlsConstantsAddAscii(&c->constants, name);
    if (nameIndex < 0)
        return fail(c, nameIndex);
    int count = parseArguments(c, &out->code);
    if (count < 0)
        return c->error;
    // The argument count is a one-byte operand of WMLS_OP_CALL_URL.
    if (count > 255)
        return fail(c, YAL_ERR_TOO_LARGE);
    return check(c, WmlsBufByte(&out->code, WMLS_OP_CALL_URL) || WmlsBufBytes3(&out->code, (uint8_t)urlIndex, (uint8_t)nameIndex, (uint8_t)count));
}

/* A primary expression: literal, variable, call or parenthesised expression; 0 or a failure. */
static int parsePrimary(WmlsCompiler* c, Expr* out)
{
    int rc = 0;
    switch (token(c)) {
    case WMLS_TOK_INTEGER:
    case WMLS_TOK_FLOAT: {
        // For an integer the lexer gives either a constant pool index or one of the marks from
        // WMLS_LITERAL_ZERO upwards, which stand for 0, 1 and -1 and have one-byte opcodes of
        // their own. A float is loaded from the pool whatever its value.
        int value = c->lexer.value;
        if (token(c) == WMLS_TOK_INTEGER && value >= WMLS_LITERAL_ZERO)
            rc = WmlsBufByte(&out->code, value == WMLS_LITERAL_ZERO ? WMLS_OP_CONST_0 : value == WMLS_LITERAL_ONE ? WMLS_OP_CONST_1
                                                                                                                  : WMLS_OP_CONST_M1);
        else
            rc = WmlsEmitLoadConst(&out->code, (uint32_t)value);
        advance(c);
        return check(c, rc);
    }
    case WMLS_TOK_STRING: {
        int index = expectString(c);
        if (index < 0)
            return c->error;
        return check(c, WmlsEmitLoadConst(&out->code, (uint32_t)index));
    }
    case WMLS_TOK_TRUE:
    case WMLS_TOK_FALSE:
    case WMLS_TOK_INVALID: {
        uint8_t op = token(c) == WMLS_TOK_TRUE ? WMLS_OP_CONST_TRUE : token(c) == WMLS_TOK_FALSE ? WMLS_OP_CONST_FALSE
                                                                                                 : WMLS_OP_CONST_INVALID;
        advance(c);
        return check(c, WmlsBufByte(&out->code, op));
    }
    case WMLS_TOK_LPAREN: {
        // The inner expression gets a buffer of its own, since each comma turns what has been read
        // so far into statement code. In "(a = 1, b)" the reload of a is dropped and b's load
        // supplies the value.
        advance(c);
        Expr inner;
        exprInit(&inner);
        rc = parseAssignment(c, &inner);
        /* The comma operator inside parentheses. */
        while (!rc && token(c) == WMLS_TOK_COMMA) {
            advance(c);
            Expr next;
            exprInit(&next);
            WmlsBuf code = {};
            rc = exprToStatement(c, &inner, &code);
            inner.code = code;
            if (!rc)
                rc = parseAssignment(c, &next);
            if (!rc) {
                // The last operand ends the joined code, so its droppable tail is still at the end
                // and is carried over: "(a, b = 1);" loses b's reload and needs no pop. A
                // droppable head is not carried, because it is no longer at the start.
                uint32_t tail = next.dropTail;
                rc = exprJoin(c, &inner, &next);
                inner.dropTail = tail;
            }
            exprFree(&next);
        }
        if (!rc)
            rc = expect(c, WMLS_TOK_RPAREN, YAL_ERR_MISSING_RPAREN);
        if (rc) {
            exprFree(&inner);
            return c->error;
        }
        *out = inner;
        // A parenthesised variable is a plain value, so "(a) = 1" is refused. The drop marks stay,
        // which lets "(a = 1);" end without a pop.
        out->variable = -1;
        return 0;
    }
    case WMLS_TOK_IDENTIFIER:
        break;
    default:
        return failAt(c, -1);
    }
    char name[WMLS_TOKEN_MAX + 1];
    // The next token decides what the identifier is: "." a library, "#" a URL name, "(" a local
    // function, otherwise a variable. The name is saved first, as advance replaces the token.
    WmlsLexerIdentifier(&c->lexer, name);
    advance(c);
    if (token(c) == WMLS_TOK_DOT) {
        advance(c);
        return parseLibraryCall(c, name, out);
    }
    if (token(c) == WMLS_TOK_HASH) {
        advance(c);
        return parseExternalCall(c, name, out);
    }
    if (token(c) == WMLS_TOK_LPAREN) {
        int count = parseArguments(c, &out->code);
        if (count < 0)
            return c->error;
        // Entering the callee here allows calls to functions declared further down. The arguments
        // come first, so in "f(g())" with both unknown, g gets the lower index.
        int index = functionIndex(c, name, (uint32_t)count);
        if (index < 0)
            return c->error;
        return check(c, WmlsEmitCall(&out->code, (uint32_t)index));
    }
    int variable = findVariable(c, name);
    if (variable < 0)
        return fail(c, variable);
    if (check(c, WmlsEmitLoadVar(&out->code, (uint32_t)variable)))
        return c->error;
    // Set only when the code is this one load; parsePostfix and parseAssignment build on that.
    out->variable = variable;
    return 0;
}

/* A postfix expression: a primary, or a variable followed by "++" or "--"; 0 or a failure. */
static int parsePostfix(WmlsCompiler* c, Expr* out)
{
    if (parsePrimary(c, out))
        return c->error;
    // After anything but a bare variable the "++" is left as the current token, and the caller
    // then fails on it because it fits nowhere in the grammar.
    if ((token(c) != WMLS_TOK_INCR && token(c) != WMLS_TOK_DECR) || out->variable < 0)
        return 0;
    int variable = out->variable;
    int rc = token(c) == WMLS_TOK_INCR ? WmlsEmitIncrVar(&out->code, (uint32_t)variable) : WmlsBufBytes2(&out->code, WMLS_OP_DECR_VAR, (uint8_t)variable);
    advance(c);
    // The old value is loaded first and then the variable changes, so a statement can skip that
    // load. Its size must match WmlsEmitLoadVar: variable 31 takes 1 byte, variable 32 takes 2. A
    // wrong size would cut into the instruction after it.
    out->dropHead = variable <= 31 ? 1 : 2;
    out->dropTail = 0;
    out->variable = -1;
    return check(c, rc);
}

/* A unary expression; 0 or a failure. */
static int parseUnary(WmlsCompiler* c, Expr* out)
{
    int op = token(c);
    if (op == WMLS_TOK_INCR || op == WMLS_TOK_DECR) {
        advance(c);
        char name[WMLS_TOKEN_MAX + 1];
        if (expectIdentifier(c, name))
            return c->error;
        int variable = findVariable(c, name);
        if (variable < 0)
            return fail(c, variable);
        int rc = op == WMLS_TOK_INCR ? WmlsEmitIncrVar(&out->code, (uint32_t)variable) : WmlsBufBytes2(&out->code, WMLS_OP_DECR_VAR, (uint8_t)variable);
        if (check(c, rc))
            return c->error;
        // The prefix form changes the variable first and loads it afterwards, so the value is the
        // new one and the load a statement may drop is at the tail, unlike in parsePostfix.
        return reloadVariable(c, out, variable);
    }
    uint8_t opcode;
    switch (op) {
    case WMLS_TOK_MINUS:
        opcode = WMLS_OP_UMINUS;
        break;
    case WMLS_TOK_BNOT:
        opcode = WMLS_OP_B_NOT;
        break;
    case WMLS_TOK_NOT:
        opcode = WMLS_OP_NOT;
        break;
    case WMLS_TOK_TYPEOF:
        opcode = WMLS_OP_TYPEOF;
        break;
    case WMLS_TOK_ISVALID:
        opcode = WMLS_OP_ISVALID;
        break;
    case WMLS_TOK_PLUS:
        /* Unary plus converts its operand to a number: x - 0. */
        opcode = WMLS_OP_SUB;
        break;
    default:
        return parsePostfix(c, out);
    }
    // A chain such as "- - - a" recurses here without passing through parseAssignment, so it has
    // to be counted separately.
    if (++c->nesting > WMLS_NESTING_MAX)
        return fail(c, -1);
    advance(c);
    int rc = parseUnary(c, out);
    --c->nesting;
    if (rc)
        return c->error;
    // The operator about to be appended consumes the operand's value, so the load behind it can no
    // longer be dropped.
    out->dropHead = out->dropTail = 0;
    out->variable = -1;
    if (opcode == WMLS_OP_SUB && check(c, WmlsBufByte(&out->code, WMLS_OP_CONST_0)))
        return c->error;
    return check(c, WmlsBufByte(&out->code, opcode));
}

/* The precedence of a binary operator token (1 loosest), or 0; its opcode in `opcode`. */
static int binaryPrecedence(int tok, uint8_t* opcode)
{
    // `opcode` is left alone for other tokens, so the caller has to test the result before using
    // it.
    switch (tok) {
    case WMLS_TOK_OR:
        *opcode = WMLS_OP_SCOR;
        return 1;
    case WMLS_TOK_AND:
        *opcode = WMLS_OP_SCAND;
        return 2;
    case WMLS_TOK_BOR:
        *opcode = WMLS_OP_B_OR;
        return 3;
    case WMLS_TOK_BXOR:
        *opcode = WMLS_OP_B_XOR;
        return 4;
    case WMLS_TOK_BAND:
        *opcode = WMLS_OP_B_AND;
        return 5;
    case WMLS_TOK_EQ:
        *opcode = WMLS_OP_EQ;
        return 6;
    case WMLS_TOK_NE:
        *opcode = WMLS_OP_NE;
        return 6;
    case WMLS_TOK_LT:
        *opcode = WMLS_OP_LT;
        return 7;
    case WMLS_TOK_GT:
        *opcode = WMLS_OP_GT;
        return 7;
    case WMLS_TOK_LE:
        *opcode = WMLS_OP_LE;
        return 7;
    case WMLS_TOK_GE:
        *opcode = WMLS_OP_GE;
        return 7;
    case WMLS_TOK_LSHIFT:
        *opcode = WMLS_OP_B_LSHIFT;
        return 8;
    case WMLS_TOK_RSSHIFT:
        *opcode = WMLS_OP_B_RSSHIFT;
        return 8;
    case WMLS_TOK_RSZSHIFT:
        *opcode = WMLS_OP_B_RSZSHIFT;
        return 8;
    case WMLS_TOK_PLUS:
        *opcode = WMLS_OP_ADD;
        return 9;
    case WMLS_TOK_MINUS:
        *opcode = WMLS_OP_SUB;
        return 9;
    case WMLS_TOK_STAR:
        *opcode = WMLS_OP_MUL;
        return 10;
    // "/" and the keyword "div" are different operators with the same precedence; "div" maps to
    // WMLS_OP_IDIV.
    case WMLS_TOK_SLASH:
        *opcode = WMLS_OP_DIV;
        return 10;
    case WMLS_TOK_DIV:
        *opcode = WMLS_OP_IDIV;
        return 10;
    case WMLS_TOK_REM:
        *opcode = WMLS_OP_REM;
        return 10;
    default:
        return 0;
    }
}

/* Joins `right` to `left` for operator `opcode`: short-circuit forms for && and ||. */
static int combineBinary(WmlsCompiler* c, Expr* left, Expr* right, uint8_t opcode)
{
    // Layout: left, the short-circuit opcode, a conditional jump, right, WMLS_OP_TOBOOL. The
    // conversion is added to `right` before the jump is sized, so that it is skipped too: a right
    // side of 4 bytes gives a jump over 5.
    if (opcode == WMLS_OP_SCAND || opcode == WMLS_OP_SCOR) {
        if (check(c, WmlsBufByte(&right->code, WMLS_OP_TOBOOL)) || check(c, WmlsBufByte(&left->code, opcode))
            || check(c, WmlsEmitJumpForward(&left->code, right->code.length, 1)))
            return c->error;
        return exprJoin(c, left, right);
    }
    if (exprJoin(c, left, right))
        return c->error;
    return check(c, WmlsBufByte(&left->code, opcode));
}

/* Binary operators of at least precedence `minimum`, by precedence climbing; 0 or a failure. */
static int parseBinary(WmlsCompiler* c, int minimum, Expr* out)
{
    if (parseUnary(c, out))
        return c->error;
    uint8_t opcode = 0;
    int precedence;
    // Asking for precedence + 1 on the right makes operators group to the left: in "a - b - c" the
    // right side of the first "-" stops at the second, which this loop then takes. In "a - b * c"
    // the right side goes on and takes "b * c". The minimum rises with each recursion and nothing
    // qualifies at 11, so this recursion needs no nesting count.
    while ((precedence = binaryPrecedence(token(c), &opcode)) >= minimum && precedence) {
        advance(c);
        Expr right;
        exprInit(&right);
        // Only `right` is freed here; `out` is released by the parseAssignment further up.
        if (parseBinary(c, precedence + 1, &right) || combineBinary(c, out, &right, opcode)) {
            exprFree(&right);
            return c->error;
        }
    }
    return 0;
}

/* A conditional expression; 0 or a failure. */
static int parseConditional(WmlsCompiler* c, Expr* out)
{
    if (parseBinary(c, 1, out))
        return c->error;
    if (token(c) != WMLS_TOK_QUESTION)
        return 0;
    advance(c);
    Expr yes, no;
    exprInit(&yes);
    exprInit(&no);
    // Final layout: condition, conditional jump, yes, plain jump, no. Both branches are parsed
    // into their own buffers before either jump can be sized.
    int rc = parseAssignment(c, &yes);
    if (!rc)
        rc = expect(c, WMLS_TOK_COLON, -1);
    if (!rc)
        rc = parseAssignment(c, &no);
    // This jump has to be added before the conditional one is sized, as it counts as part of the
    // yes branch. If yes has 6 bytes and its jump 1, the conditional jump skips 7 and lands on the
    // first byte of no.
    if (!rc)
        rc = check(c, WmlsEmitJumpForward(&yes.code, no.code.length, 0));
    if (!rc)
        rc = check(c, WmlsEmitJumpForward(&out->code, yes.code.length, 1));
    if (!rc)
        rc = exprJoin(c, out, &yes);
    if (!rc)
        rc = exprJoin(c, out, &no);
    // The joins leave these expressions empty, so the two calls matter on the failure paths.
    exprFree(&yes);
    exprFree(&no);
    return rc ? c->error : 0;
}

/* The opcode of a compound assignment token, 0 for "=", or -1 for no assignment. */
static int assignmentOpcode(int tok)
{
    // "+=" and "-=" have instructions that work on the variable directly. The others return the
    // plain binary opcode, and compileAssignment adds the load and the store around it.
    switch (tok) {
    case WMLS_TOK_ASSIGN:
        return 0;
    case WMLS_TOK_MUL_ASG:
        return WMLS_OP_MUL;
    case WMLS_TOK_DIV_ASG:
        return WMLS_OP_DIV;
    case WMLS_TOK_REM_ASG:
        return WMLS_OP_REM;
    case WMLS_TOK_ADD_ASG:
        return WMLS_OP_ADD_ASG;
    case WMLS_TOK_SUB_ASG:
        return WMLS_OP_SUB_ASG;
    case WMLS_TOK_LSHIFT_ASG:
        return WMLS_OP_B_LSHIFT;
    case WMLS_TOK_RSSHIFT_ASG:
        return WMLS_OP_B_RSSHIFT;
    case WMLS_TOK_RSZSHIFT_ASG:
        return WMLS_OP_B_RSZSHIFT;
    case WMLS_TOK_AND_ASG:
        return WMLS_OP_B_AND;
    case WMLS_TOK_XOR_ASG:
        return WMLS_OP_B_XOR;
    case WMLS_TOK_OR_ASG:
        return WMLS_OP_B_OR;
    case WMLS_TOK_IDIV_ASG:
        return WMLS_OP_IDIV;
    default:
        return -1;
    }
}

/* Compiles "variable op= value" into `out` (which holds the variable's load); 0 or a failure. */
static int compileAssignment(WmlsCompiler* c, int variable, int opcode, Expr* out, Expr* value)
{
    int rc;
    if (opcode == WMLS_OP_ADD_ASG || opcode == WMLS_OP_SUB_ASG || opcode == 0) {
        // "=", "+=" and "-=" do not need the variable on the stack, so its load is thrown away and
        // the value's code takes its place. `value` is then reset so that the buffer has one
        // owner.
        exprFree(out);
        *out = *value;
        exprInit(value);
        out->dropHead = out->dropTail = 0;
        rc = opcode ? WmlsBufBytes2(&out->code, (uint8_t)opcode, (uint8_t)variable) : WmlsEmitStoreVar(&out->code, (uint32_t)variable);
    } else {
        // Here the variable is the left operand and its load stays in front. "a *= 3" becomes load
        // a, push 3, multiply, store a, followed by the reload.
        if (exprJoin(c, out, value))
            return c->error;
        rc = WmlsBufByte(&out->code, (uint8_t)opcode) || WmlsEmitStoreVar(&out->code, (uint32_t)variable);
    }
    // The || above may leave 1 in rc, so a failure is passed on as -1.
    if (check(c, rc ? -1 : 0))
        return c->error;
    // An assignment is itself a value: "a = b = 1" stores b, reloads it, stores that in a and
    // reloads a. As a statement it loses the last reload.
    return reloadVariable(c, out, variable);
}

/* An assignment expression; 0 or a failure. */
static int parseAssignment(WmlsCompiler* c, Expr* out)
{
    // The count is not lowered on this exit; the error ends the compile and resetCompiler sets it
    // back to 0.
    if (++c->nesting > WMLS_NESTING_MAX)
        return fail(c, -1);
    int rc = parseConditional(c, out);
    int opcode = rc ? -1 : assignmentOpcode(token(c));
    if (!rc && opcode >= 0) {
        // Whatever is not a bare variable, such as "a + b" or a call, has -1 here and cannot be
        // assigned to.
        if (out->variable < 0)
            rc = fail(c, -1);
        else {
            int variable = out->variable;
            advance(c);
            Expr value;
            exprInit(&value);
            // Recursing for the value makes assignment group to the right. `variable` was saved
            // beforehand, because `out` is rebuilt by compileAssignment.
            rc = parseAssignment(c, &value);
            if (!rc)
                rc = compileAssignment(c, variable, opcode, out, &value);
            exprFree(&value);
        }
    }
    // From here on a failure leaves `out` empty, which is why callers can return at once after a
    // failed parse.
    --c->nesting;
    if (rc)
        exprFree(out);
    return rc ? c->error : 0;
}

/* An expression with the comma operator, as statement code (value dropped); 0 or a failure. */
static int parseExpressionStatement(WmlsCompiler* c, WmlsBuf* out)
{
    for (;;) {
        Expr e;
        exprInit(&e);
        // Each operand is joined to `out` as soon as it is complete, so after an error `out` may
        // hold the operands before it; the owner of that buffer frees it.
        if (parseAssignment(c, &e) || exprToStatement(c, &e, out)) {
            exprFree(&e);
            return c->error;
        }
        if (token(c) != WMLS_TOK_COMMA)
            return 0;
        advance(c);
    }
}

/* An expression whose value is kept (conditions, return values); 0 or a failure. */
static int parseValue(WmlsCompiler* c, WmlsBuf* out)
{
    Expr e;
    exprInit(&e);
    if (parseAssignment(c, &e))
        return c->error;
    // Operands before the last become statement code, so exactly one value is left on the stack.
    // exprToStatement empties `e`, which can then take the next operand.
    while (token(c) == WMLS_TOK_COMMA) {
        advance(c);
        if (exprToStatement(c, &e, out) || parseAssignment(c, &e)) {
            exprFree(&e);
            return c->error;
        }
    }
    return check(c, WmlsBufJoin(out, &e.code));
}

/* ---- Statements ---- */

/* "var" declarations after the keyword, as statement code; 0 or a failure. */
static int parseVariableDeclarations(WmlsCompiler* c, WmlsBuf* out)
{
    for (;;) {
        char name[WMLS_TOKEN_MAX + 1];
        if (expectIdentifier(c, name))
            return c->error;
        // The name is declared before its initialiser is read and lasts until the end of the
        // function, as blocks do not open a scope of their own. Two blocks of one function
        // therefore cannot declare the same name.
        int variable = declareVariable(c, name);
        if (variable < 0)
            return c->error;
        // Without an initialiser no code is produced; the variable just takes an index and is
        // counted among the locals.
        if (token(c) == WMLS_TOK_ASSIGN) {
            advance(c);
            Expr value, target;
            exprInit(&value);
            exprInit(&target);
            int rc = parseAssignment(c, &value);
            // Opcode 0 is a plain store, which discards the target's code, so `target` can start
            // empty.
            if (!rc)
                rc = compileAssignment(c, variable, 0, &target, &value);
            if (!rc)
                rc = exprToStatement(c, &target, out);
            exprFree(&value);
            exprFree(&target);
            if (rc)
                return c->error;
        }
        if (token(c) != WMLS_TOK_COMMA)
            return 0;
        advance(c);
    }
}

/* A parenthesised condition; 0 or a failure. */
static int parseCondition(WmlsCompiler* c, WmlsBuf* out)
{
    if (expect(c, WMLS_TOK_LPAREN, -1) || parseValue(c, out))
        return c->error;
    return expect(c, WMLS_TOK_RPAREN, YAL_ERR_MISSING_RPAREN);
}

/* A loop body with break and continue allowed; 0 or a failure. */
static int parseLoopBody(WmlsCompiler* c, WmlsBuf* out)
{
    // A counter and not a flag, so that leaving an inner loop still allows break in the outer one.
    ++c->loopDepth;
    int rc = parseStatement(c, out);
    --c->loopDepth;
    return rc;
}

/* if and if-else after the keyword; 0 or a failure. */
static int parseIf(WmlsCompiler* c, WmlsBuf* out)
{
    WmlsBuf cond = {}, yes = {}, no = {};
    int rc = parseCondition(c, &cond);
    if (!rc)
        rc = parseStatement(c, &yes);
    // An inner if reaches this test first, so an else belongs to the nearest if before it.
    int hasElse = !rc && token(c) == WMLS_TOK_ELSE;
    if (hasElse) {
        advance(c);
        rc = parseStatement(c, &no);
        if (!rc)
            rc = check(c, WmlsEmitJumpForward(&yes, no.length, 0));
    }
    // Sized after the yes branch has its closing jump, so a false condition lands on the first
    // byte of the else branch, or right after the if when there is none.
    if (!rc)
        rc = check(c, WmlsEmitJumpForward(&cond, yes.length, 1));
    if (!rc)
        rc = check(c, WmlsBufJoin(&cond, &yes)) || check(c, WmlsBufJoin(&cond, &no)) || check(c, WmlsBufJoin(out, &cond));
    WmlsBufFree(&cond);
    WmlsBufFree(&yes);
    WmlsBufFree(&no);
    return rc ? c->error : 0;
}

/* Size of the backward jump over `distance` bytes. */
static uint32_t backwardJumpSize(uint32_t distance)
{
    // The size is needed before the jump exists, so it must agree with what WmlsEmitJumpBackward
    // writes. Distance 31 gives 1, 32 gives 2, 255 gives 2 and 256 gives 3.
    return distance < 32 ? 1 : distance <= 255 ? 2
                                               : 3;
}

/* Builds a loop from its condition (may be empty), body and increment (may be empty):
   cond, TJUMP over the rest, body, increment, JUMP_BW to cond; then patches break and
   continue. The two jump sizes depend on each other, so they are settled together. */
static int buildLoop(WmlsCompiler* c, WmlsBuf* cond, int hasCondition, WmlsBuf* body, WmlsBuf* increment, int continueToCondition, WmlsBuf* out)
{
    // Where a continue in a for loop has to land; taken before the join makes the increment part
    // of the body.
    uint32_t incrementStart = body->length;
    if (check(c, WmlsBufJoin(body, increment)))
        return c->error;
    // Repeats until neither size changes. With a 4-byte condition, a 27-byte body and a 1-byte
    // TJUMP, the first pass sees distance 31 and a 1-byte jump back; the second counts the TJUMP,
    // sees 32 and needs 2 bytes; the third confirms both sizes.
    uint32_t tjump = 0, back = 1;
    for (;;) {
        uint32_t nextBack = backwardJumpSize(cond->length + tjump + body->length);
        uint32_t nextTjump = hasCondition ? WmlsJumpForwardSize(body->length + nextBack) : 0;
        if (nextBack == back && nextTjump == tjump)
            break;
        back = nextBack;
        tjump = nextTjump;
    }
    // Skips the body and the jump back, so a false condition leaves the loop. With no condition
    // there is no such exit, and the loop ends by break or return.
    if (hasCondition && check(c, WmlsEmitJumpForward(cond, body->length + back, 1)))
        return c->error;
    // `cond` now includes the TJUMP, so this becomes an offset from the start of the whole loop.
    incrementStart += cond->length;
    // Must be computed before the join, which moves the body's bytes into `cond`.
    uint32_t distance = cond->length + body->length;
    if (check(c, WmlsBufJoin(cond, body)) || check(c, WmlsEmitJumpBackward(cond, distance)))
        return c->error;
    // Break goes to the end of the code, past the jump back. Continue goes to offset 0 for while,
    // which tests again, and to the increment for a for loop. The offsets hold because `cond`
    // contains this loop and nothing before it.
    if (check(c, WmlsBufPatchLoop(cond, cond->length, continueToCondition ? 0 : incrementStart)))
        return c->error;
    return check(c, WmlsBufJoin(out, cond));
}

/* while after the keyword; 0 or a failure. */
static int parseWhile(WmlsCompiler* c, WmlsBuf* out)
{
    WmlsBuf cond = {}, body = {}, none = {};
    int rc = parseCondition(c, &cond);
    if (!rc)
        rc = parseLoopBody(c, &body);
    if (!rc)
        rc = buildLoop(c, &cond, 1, &body, &none, 1, out);
    WmlsBufFree(&cond);
    WmlsBufFree(&body);
    return rc ? c->error : 0;
}

/* for after the keyword, with or without var in the initialiser; 0 or a failure. */
static int parseFor(WmlsCompiler* c, WmlsBuf* out)
{
    // The source gives the increment before the body but it runs after it, so each part is parsed
    // into its own buffer and buildLoop sets the order.
    WmlsBuf init = {}, cond = {}, increment = {}, body = {};
    int hasCondition = 0;
    int rc = expect(c, WMLS_TOK_LPAREN, -1);
    if (!rc && token(c) == WMLS_TOK_VAR) {
        advance(c);
        rc = parseVariableDeclarations(c, &init);
    } else if (!rc && token(c) != WMLS_TOK_SEMICOLON)
        rc = parseExpressionStatement(c, &init);
    if (!rc)
        rc = expect(c, WMLS_TOK_SEMICOLON, -1);
    if (!rc && token(c) != WMLS_TOK_SEMICOLON) {
        // An empty condition cannot be told from the buffer alone by buildLoop, so the flag tells
        // it to leave out the TJUMP.
        hasCondition = 1;
        rc = parseValue(c, &cond);
    }
    if (!rc)
        rc = expect(c, WMLS_TOK_SEMICOLON, -1);
    if (!rc && token(c) != WMLS_TOK_RPAREN)
        rc = parseExpressionStatement(c, &increment);
    if (!rc)
        rc = expect(c, WMLS_TOK_RPAREN, YAL_ERR_MISSING_RPAREN);
    if (!rc)
        rc = parseLoopBody(c, &body);
    // The loop is appended after the initialiser, which stays outside it and runs once; the jump
    // back goes to the condition.
    if (!rc)
        rc = buildLoop(c, &cond, hasCondition, &body, &increment, 0, &init);
    if (!rc)
        rc = check(c, WmlsBufJoin(out, &init));
    WmlsBufFree(&init);
    WmlsBufFree(&cond);
    WmlsBufFree(&increment);
    WmlsBufFree(&body);
    return rc ? c->error : 0;
}

/* A block after its "{"; 0 or a failure. */
static int parseBlockBody(WmlsCompiler* c, WmlsBuf* out)
{
    while (token(c) != WMLS_TOK_RBRACE) {
        // Without this test a missing "}" would be reported as a faulty statement at the end of
        // the text.
        if (token(c) == WMLS_TOK_END)
            return fail(c, YAL_ERR_INVALID_BRACE);
        if (parseStatement(c, out))
            return c->error;
    }
    advance(c);
    return 0;
}

/* One statement; 0 or a failure. */
static int parseStatement(WmlsCompiler* c, WmlsBuf* out)
{
    // Counts blocks and nested if, while and for statements, which recurse through here.
    if (++c->nesting > WMLS_NESTING_MAX)
        return fail(c, -1);
    int rc = 0;
    switch (token(c)) {
    case WMLS_TOK_LBRACE:
        advance(c);
        rc = parseBlockBody(c, out);
        break;
    case WMLS_TOK_SEMICOLON:
        advance(c);
        break;
    case WMLS_TOK_VAR:
        advance(c);
        rc = parseVariableDeclarations(c, out) || expect(c, WMLS_TOK_SEMICOLON, -1);
        break;
    case WMLS_TOK_IF:
        advance(c);
        rc = parseIf(c, out);
        break;
    case WMLS_TOK_WHILE:
        advance(c);
        rc = parseWhile(c, out);
        break;
    case WMLS_TOK_FOR:
        advance(c);
        rc = parseFor(c, out);
        break;
    case WMLS_TOK_BREAK:
    case WMLS_TOK_CONTINUE: {
        int isBreak = token(c) == WMLS_TOK_BREAK;
        // Checked before a jump is recorded, because such a jump is filled in by buildLoop and
        // outside a loop nothing would do so.
        if (!c->loopDepth)
            rc = fail(c, isBreak ? YAL_ERR_ILLEGAL_BREAK : YAL_ERR_ILLEGAL_CONTINUE);
        else {
            advance(c);
            // The target is not known yet. The jump is recorded in the buffer and patched when the
            // enclosing loop is built.
            rc = check(c, WmlsBufLoopJump(out, isBreak ? WMLS_FIXUP_BREAK : WMLS_FIXUP_CONTINUE)) || expect(c, WMLS_TOK_SEMICOLON, -1);
        }
        break;
    }
    case WMLS_TOK_RETURN:
        advance(c);
        // A bare return uses an opcode of its own, so nothing has to be pushed first.
        if (token(c) == WMLS_TOK_SEMICOLON)
            rc = check(c, WmlsBufByte(out, WMLS_OP_RETURN_ES));
        else
            rc = parseValue(c, out) || check(c, WmlsBufByte(out, WMLS_OP_RETURN));
        rc = rc || expect(c, WMLS_TOK_SEMICOLON, -1);
        break;
    // parseBlockBody takes the "}" that closes a block, so this is met where a statement is
    // required, as in "if (a) }".
    case WMLS_TOK_RBRACE:
    case WMLS_TOK_END:
        rc = fail(c, YAL_ERR_INVALID_BRACE);
        break;
    default:
        rc = parseExpressionStatement(c, out) || expect(c, WMLS_TOK_SEMICOLON, -1);
        break;
    }
    // rc serves as a flag here, since the || chains above may have made it 1; the code comes from
    // c->error.
    --c->nesting;
    return rc ? c->error : 0;
}

/* ---- Declarations ---- */

/* A function declaration after "extern" (when given); 0 or a failure. */
static int parseFunction(WmlsCompiler* c, int isExtern)
{
    char name[WMLS_TOKEN_MAX + 1];
    if (expect(c, WMLS_TOK_FUNCTION, -1) || expectIdentifier(c, name) || expect(c, WMLS_TOK_LPAREN, -1))
        return c->error;
    // Parameters must be the first variables declared, so that they get indices from 0 and the
    // locals follow them.
    clearVariables(c);
    if (token(c) != WMLS_TOK_RPAREN) {
        for (;;) {
            char parameter[WMLS_TOKEN_MAX + 1];
            if (expectIdentifier(c, parameter) || declareVariable(c, parameter) < 0)
                return c->error;
            if (token(c) != WMLS_TOK_COMMA)
                break;
            advance(c);
        }
    }
    // Taken before the body adds its locals. For "function f(a, b) { var x; }" it is 2, x gets
    // index 2 and localCount becomes 1.
    uint32_t argumentCount = c->variableCount;
    if (expect(c, WMLS_TOK_RPAREN, YAL_ERR_MISSING_RPAREN))
        return c->error;
    if (token(c) != WMLS_TOK_LBRACE)
        return failAt(c, YAL_ERR_INVALID_BRACE);
    // Tested ahead of functionIndex, so a second declaration is reported as such even if its
    // parameter count differs.
    for (uint32_t i = 0; i < c->functionCount; ++i) {
        if (!strcmp(c->functions[i].name, name) && c->functions[i].defined)
            return fail(c, YAL_ERR_FUNCTION_DEFINED);
    }
    int index = functionIndex(c, name, argumentCount);
    if (index < 0)
        return c->error;
    // The pool is a fixed array inside the context, so this pointer stays valid while calls in the
    // body add further entries.
    WmlsFunction* f = &c->functions[index];
    f->defined = 1;
    f->isExtern = isExtern;
    advance(c);
    // The closing return is added even after an explicit one, so control cannot run off the end of
    // the code.
    if (parseBlockBody(c, &f->code) || check(c, WmlsBufByte(&f->code, WMLS_OP_RETURN_ES)))
        return c->error;
    f->localCount = c->variableCount - argumentCount;
    clearVariables(c);
    if (token(c) == WMLS_TOK_SEMICOLON)
        advance(c);
    return 0;
}

/* A pragma after "use"; 0 or a failure. */
static int parsePragma(WmlsCompiler* c)
{
    // The keyword is saved before the lexer moves past it. For an unknown keyword the lexer's
    // previous token then tells whether it was a lexical error.
    int tok = token(c);
    advance(c);
    if (tok == WMLS_TOK_URL) {
        char name[WMLS_TOKEN_MAX + 1];
        if (expectIdentifier(c, name))
            return c->error;
        int nameIndex = WmlsConstantsAddAscii(&c->constants, name);
        if (nameIndex < 0)
            return fail(c, nameIndex);
        int urlIndex = expectString(c);
        if (urlIndex < 0)
            return c->error;
        // A name may be bound to one URL, since parseExternalCall takes the first match.
        for (uint32_t i = 0; i < c->useUrlCount; ++i) {
            if (!strcmp(c->useUrls[i].name, name))
                return fail(c, YAL_ERR_ID_DECLARED);
        }
        WmlsUseUrl* grown = (WmlsUseUrl*)WmlsMemRealloc(c->useUrls, (c->useUrlCount + 1) * sizeof(WmlsUseUrl));
        if (!grown)
            return fail(c, -1);
        c->useUrls = grown;
        WmlsUseUrl* use = &c->useUrls[c->useUrlCount];
        use->name = copyName(name);
        if (!use->name)
            return fail(c, -1);
        use->nameIndex = (uint32_t)nameIndex;
        use->urlIndex = (uint32_t)urlIndex;
        // Raised last, so that resetCompiler frees names only from completed entries.
        ++c->useUrlCount;
    } else if (tok == WMLS_TOK_ACCESS) {
        if (c->seenAccess)
            return fail(c, YAL_ERR_MULTIPLE_ACCESS);
        c->seenAccess = 1;
        /* "domain" then "path", each optional, their pragma types 0 and 1; at least one. */
        static const int kAccessTokens[2] = { WMLS_TOK_DOMAIN, WMLS_TOK_PATH };
        int any = 0;
        for (uint8_t type = 0; type < 2; ++type) {
            if (token(c) != kAccessTokens[type])
                continue;
            advance(c);
            int index = expectString(c);
            uint32_t operand = (uint32_t)index;
            if (index < 0 || addPragma(c, type, 1, &operand))
                return c->error;
            any = 1;
        }
        if (!any)
            return failAt(c, -1);
    } else if (tok == WMLS_TOK_META) {
        if (token(c) == WMLS_TOK_NAME)
            advance(c);
        else if (token(c) == WMLS_TOK_HTTP) {
            advance(c);
            if (expect(c, WMLS_TOK_EQUIV, -1))
                return c->error;
        } else if (token(c) == WMLS_TOK_USER) {
            advance(c);
            if (expect(c, WMLS_TOK_AGENT, -1))
                return c->error;
        } else
            return failAt(c, -1);
        uint32_t operands[3];
        int count = 0;
        while (count < 3 && (count < 2 || token(c) == WMLS_TOK_STRING)) {
            int index = expectString(c);
            if (index < 0)
                return c->error;
            operands[count++] = (uint32_t)index;
        }
        if (addPragma(c, count == 3 ? 3 : 2, count, operands))
            return c->error;
    } else
        return fail(c, c->lexer.previous == WMLS_TOK_ERROR ? (c->lexer.error ? c->lexer.error : -1) : -1);
    return expect(c, WMLS_TOK_SEMICOLON, -1);
}

/* ---- Output ---- */

/* Writes the compilation unit into the output record; 0 or a failure. */
static int writeUnit(WmlsCompiler* c)
{
    // The unit starts with the length of its body, so the body is built first and then joined
    // behind the header.
    WmlsBuf body = {}, out = {};
    int rc = WmlsConstantsWrite(&c->constants, &body) || WmlsAppendMultiByte(&body, c->pragmaCount);
    for (uint32_t i = 0; !rc && i < c->pragmaCount; ++i) {
        rc = WmlsBufByte(&body, c->pragmas[i].type);
        for (int k = 0; !rc && k < c->pragmas[i].operandCount; ++k)
            rc = WmlsAppendMultiByte(&body, c->pragmas[i].operands[k]);
    }
    // The number of extern functions precedes the name table, so it has to be counted before the
    // table is written.
    uint32_t names = 0;
    for (uint32_t i = 0; i < c->functionCount; ++i)
        names += c->functions[i].isExtern ? 1 : 0;
    rc = rc || WmlsBufBytes2(&body, (uint8_t)c->functionCount, (uint8_t)names);
    for (uint32_t i = 0; !rc && i < c->functionCount; ++i) {
        const WmlsFunction* f = &c->functions[i];
        if (!f->isExtern)
            continue;
        size_t length = strlen(f->name);
        // The name length is stored in one byte.
        if (length > 255) {
            WmlsBufFree(&body);
            return fail(c, YAL_ERR_TOO_LARGE);
        }
        // The pool index goes with the name, because the table skips functions that are not extern
        // and its positions do not match the pool's.
        rc = WmlsBufBytes2(&body, (uint8_t)i, (uint8_t)length) || WmlsBufAppend(&body, (const uint8_t*)f->name, (uint32_t)length);
    }
    // Functions follow in pool order, so that the index in a call selects the right one.
    for (uint32_t i = 0; !rc && i < c->functionCount; ++i) {
        const WmlsFunction* f = &c->functions[i];
        rc = WmlsBufBytes2(&body, (uint8_t)f->argumentCount, (uint8_t)f->localCount) || WmlsAppendMultiByte(&body, f->code.length)
            || WmlsBufAppend(&body, f->code.data, f->code.length);
    }
    /* CodeSize is read as at most four 7-bit chunks. */
    if (!rc && body.length > 0x0FFFFFFF) {
        WmlsBufFree(&body);
        return fail(c, YAL_ERR_TOO_LARGE);
    }
    rc = rc || WmlsBufByte(&out, 0x01) || WmlsAppendMultiByte(&out, body.length) || WmlsBufJoin(&out, &body);
    WmlsBufFree(&body);
    if (rc) {
        WmlsBufFree(&out);
        return fail(c, -1);
    }
    // Only the data block passes to the context; the buffer's fixup list is a separate allocation
    // and is freed below.
    c->bytecode = out.data;
    c->bytecodeLength = (int32_t)out.length;
    WmlsMemFree(out.fixups);
    return 0;
}

/* A compilation unit: pragmas, then functions; 0 or a failure. */
static int parseUnit(WmlsCompiler* c)
{
    while (token(c) == WMLS_TOK_USE) {
        advance(c);
        if (parsePragma(c))
            return c->error;
    }
    while (token(c) != WMLS_TOK_END) {
        int isExtern = token(c) == WMLS_TOK_EXTERN;
        if (isExtern)
            advance(c);
        else if (token(c) == WMLS_TOK_RBRACE || token(c) == WMLS_TOK_LBRACE)
            return fail(c, YAL_ERR_INVALID_BRACE);
        if (parseFunction(c, isExtern))
            return c->error;
    }
    int anyExtern = 0;
    // Has to wait until the whole text is read, as a function may be called before it is declared.
    for (uint32_t i = 0; i < c->functionCount; ++i) {
        if (!c->functions[i].defined)
            return fail(c, YAL_ERR_UNDECL_NAME);
        anyExtern |= c->functions[i].isExtern;
    }
    // Extern functions are the ones listed by name in the unit, and at least one is required.
    if (!anyExtern)
        return fail(c, YAL_ERR_INVALID_COMP_UNIT);
    return writeUnit(c);
}

/* Frees everything a compile built, keeping the context. */
static void resetCompiler(WmlsCompiler* c)
{
    // Runs before each compile, after a failed one and from WmlsCompilerFree. Counts and pointers
    // are cleared along with what they refer to, so running it twice in a row frees nothing twice.
    WmlsLexerEnd(&c->lexer);
    WmlsConstantsClear(&c->constants);
    clearVariables(c);
    for (uint32_t i = 0; i < c->functionCount; ++i) {
        WmlsMemFree(c->functions[i].name);
        WmlsBufFree(&c->functions[i].code);
    }
    c->functionCount = 0;
    WmlsMemFree(c->pragmas);
    c->pragmas = NULL;
    c->pragmaCount = 0;
    for (uint32_t i = 0; i < c->useUrlCount; ++i)
        WmlsMemFree(c->useUrls[i].name);
    WmlsMemFree(c->useUrls);
    c->useUrls = NULL;
    c->useUrlCount = 0;
    WmlsMemFree(c->bytecode);
    c->bytecode = NULL;
    c->bytecodeLength = 0;
    c->error = 0;
    c->loopDepth = c->nesting = c->seenAccess = 0;
}

/* Creates a compiler context; 0 or -1. */
int WmlsCompilerCreate(WmlsCompiler** out)
{
    // Zeroed memory matters: the first reset reads the counts and pointers before anything has
    // been compiled.
    WmlsCompiler* c = (WmlsCompiler*)WmlsMemCalloc(1, sizeof(WmlsCompiler));
    if (!c)
        return -1;
    *out = c;
    return 0;
}

/* Compiles `length` UTF-16 units; 0 or a negative code. */
int WmlsCompilerCompile(WmlsCompiler* c, const uint16_t* text, uint32_t length)
{
    // Also frees bytecode of an earlier compile that was not taken.
    resetCompiler(c);
    if (WmlsLexerStart(&c->lexer, text, length, &c->constants))
        return fail(c, -1);
    // Loads the first token; the parse functions expect one to be current.
    advance(c);
    int rc = parseUnit(c);
    WmlsLexerEnd(&c->lexer);
    // The pools are kept after a success and freed by the next reset or by WmlsCompilerFree.
    if (!rc)
        return 0;
    const char* name = WmlsCompilerErrorName(rc);
    if (name)
        QVBalDebug(184, "\nSyntax error : %s", name);
    else
        QVBalDebug(184, "\nSyntax error : %d", rc);
    // The result is held in a local variable because the reset clears c->error.
    int code = rc;
    resetCompiler(c);
    return code;
}

/* Hands the bytecode to the caller. */
void WmlsCompilerTakeOutput(WmlsCompiler* c, uint8_t** bytecode, int32_t* length)
{
    *bytecode = c->bytecode;
    *length = c->bytecode ? c->bytecodeLength : -1;
    // Ownership passes to the caller, and the context forgets the block so that a reset does not
    // free it. A second call yields null and -1.
    c->bytecode = NULL;
    c->bytecodeLength = 0;
}

/* Frees the context. */
void WmlsCompilerFree(WmlsCompiler* c)
{
    if (!c)
        return;
    resetCompiler(c);
    WmlsMemFree(c);
}

/* The name of a compile result, or null. */
const char* WmlsCompilerErrorName(int code)
{
    // The order must follow the error codes, which step down by one: YAL_ERR_FUNCTION_ARG_MISMATCH
    // is entry 0 and YAL_ERR_INVALID_BRACE entry 10. A code outside that range, such as the
    // general -1, yields null and is logged as a number.
    static const char* const s_names[] = {
        "YAL_ERR_FUNCTION_ARG_MISMATCH", "YAL_ERR_INVALID_LIB_CALL", "YAL_ERR_MISSING_RPAREN",
        "YAL_ERR_ID_DECLARED", "YAL_ERR_INVALID_COMP_UNIT", "YAL_ERR_MISSING_ID", "YAL_ERR_UNDECL_NAME",
        "YAL_ERR_MULTIPLE_ACCESS", "YAL_ERR_ILLEGAL_BREAK", "YAL_ERR_ILLEGAL_CONTINUE", "YAL_ERR_INVALID_BRACE"
    };
    if (code <= YAL_ERR_FUNCTION_ARG_MISMATCH && code >= YAL_ERR_INVALID_BRACE)
        return s_names[YAL_ERR_FUNCTION_ARG_MISMATCH - code];
    return NULL;
}
