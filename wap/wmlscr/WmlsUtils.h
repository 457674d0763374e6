/*
 * Instruction buffers of the WMLScript code generator. Every expression and statement is
 * compiled into its own buffer; buffers are joined bottom-up, so only break and continue need a
 * later fix-up. Those are kept as a list of pending jumps beside the bytes (not as marker bytes
 * inside the code, which a real instruction could equal) and are patched when their loop is
 * complete.
 */
#ifndef WMLS_UTILS_H
#define WMLS_UTILS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opcode bytes of the instructions the compiler emits. */
enum {
    WMLS_OP_JUMP_FW_S = 0x80,
    WMLS_OP_JUMP_BW_S = 0xA0,
    WMLS_OP_TJUMP_FW_S = 0xC0,
    WMLS_OP_LOAD_VAR_S = 0xE0,
    WMLS_OP_STORE_VAR_S = 0x40,
    WMLS_OP_LOAD_CONST_S = 0x50,
    WMLS_OP_CALL_S = 0x60,
    WMLS_OP_CALL_LIB_S = 0x68,
    WMLS_OP_INCR_VAR_S = 0x70,
    WMLS_OP_JUMP_FW = 0x01,
    WMLS_OP_JUMP_FW_W = 0x02,
    WMLS_OP_JUMP_BW = 0x03,
    WMLS_OP_JUMP_BW_W = 0x04,
    WMLS_OP_TJUMP_FW = 0x05,
    WMLS_OP_TJUMP_FW_W = 0x06,
    WMLS_OP_CALL = 0x09,
    WMLS_OP_CALL_LIB = 0x0A,
    WMLS_OP_CALL_URL = 0x0C,
    WMLS_OP_LOAD_VAR = 0x0E,
    WMLS_OP_STORE_VAR = 0x0F,
    WMLS_OP_INCR_VAR = 0x10,
    WMLS_OP_DECR_VAR = 0x11,
    WMLS_OP_LOAD_CONST = 0x12,
    WMLS_OP_CONST_0 = 0x14,
    WMLS_OP_CONST_1 = 0x15,
    WMLS_OP_CONST_M1 = 0x16,
    WMLS_OP_CONST_INVALID = 0x18,
    WMLS_OP_CONST_TRUE = 0x19,
    WMLS_OP_CONST_FALSE = 0x1A,
    WMLS_OP_ADD_ASG = 0x1D,
    WMLS_OP_SUB_ASG = 0x1E,
    WMLS_OP_UMINUS = 0x1F,
    WMLS_OP_ADD = 0x20,
    WMLS_OP_SUB = 0x21,
    WMLS_OP_MUL = 0x22,
    WMLS_OP_DIV = 0x23,
    WMLS_OP_IDIV = 0x24,
    WMLS_OP_REM = 0x25,
    WMLS_OP_B_AND = 0x26,
    WMLS_OP_B_OR = 0x27,
    WMLS_OP_B_XOR = 0x28,
    WMLS_OP_B_NOT = 0x29,
    WMLS_OP_B_LSHIFT = 0x2A,
    WMLS_OP_B_RSSHIFT = 0x2B,
    WMLS_OP_B_RSZSHIFT = 0x2C,
    WMLS_OP_EQ = 0x2D,
    WMLS_OP_LE = 0x2E,
    WMLS_OP_LT = 0x2F,
    WMLS_OP_GE = 0x30,
    WMLS_OP_GT = 0x31,
    WMLS_OP_NE = 0x32,
    WMLS_OP_NOT = 0x33,
    WMLS_OP_SCAND = 0x34,
    WMLS_OP_SCOR = 0x35,
    WMLS_OP_TOBOOL = 0x36,
    WMLS_OP_POP = 0x37,
    WMLS_OP_TYPEOF = 0x38,
    WMLS_OP_ISVALID = 0x39,
    WMLS_OP_RETURN = 0x3A,
    WMLS_OP_RETURN_ES = 0x3B
};

/* Kinds of a pending loop jump. */
enum { WMLS_FIXUP_BREAK = 0,
    WMLS_FIXUP_CONTINUE = 1 };

typedef struct WmlsFixup {
    uint32_t position; /* offset of the reserved three bytes in the buffer */
    int kind;
} WmlsFixup;

/* An owned instruction buffer with its pending loop jumps. */
typedef struct WmlsBuf {
    uint8_t* data;
    uint32_t length;
    uint32_t capacity;
    WmlsFixup* fixups;
    uint32_t fixupCount;
    uint32_t fixupCapacity;
} WmlsBuf;

/* Frees the buffer's storage and leaves it empty. */
void WmlsBufFree(WmlsBuf* buf);

/* Appends bytes; 0 or -1 when memory is short. */
int WmlsBufAppend(WmlsBuf* buf, const uint8_t* bytes, uint32_t count);

/* Appends one to three bytes; 0 or -1. */
int WmlsBufByte(WmlsBuf* buf, uint8_t b);
int WmlsBufBytes2(WmlsBuf* buf, uint8_t b0, uint8_t b1);
int WmlsBufBytes3(WmlsBuf* buf, uint8_t b0, uint8_t b1, uint8_t b2);

/* Moves `from` to the end of `to` with its fix-ups, leaving `from` empty; 0 or -1 (from freed). */
int WmlsBufJoin(WmlsBuf* to, WmlsBuf* from);

/* Reserves three bytes for a break or continue; 0 or -1. */
int WmlsBufLoopJump(WmlsBuf* buf, int kind);

/* Patches the loop's pending jumps: breaks to `breakTarget`, continues to `continueTarget`
   (offsets in the buffer). 0, or -4 when a distance needs more than 16 bits. */
int WmlsBufPatchLoop(WmlsBuf* buf, uint32_t breakTarget, uint32_t continueTarget);

/* Size of the forward jump that skips `distance` bytes (conditional or not). */
uint32_t WmlsJumpForwardSize(uint32_t distance);

/* Appends a forward jump over `distance` bytes; 0, -1, or -4 when too far. */
int WmlsEmitJumpForward(WmlsBuf* buf, uint32_t distance, int conditional);

/* Appends a backward jump to the byte `distance` bytes before the jump's own first byte. */
int WmlsEmitJumpBackward(WmlsBuf* buf, uint32_t distance);

/* Appends an instruction with a variable index, a constant index or a call index in the short
   form when the index fits it. */
int WmlsEmitLoadVar(WmlsBuf* buf, uint32_t index);
int WmlsEmitStoreVar(WmlsBuf* buf, uint32_t index);
int WmlsEmitIncrVar(WmlsBuf* buf, uint32_t index);
int WmlsEmitLoadConst(WmlsBuf* buf, uint32_t index);
int WmlsEmitCall(WmlsBuf* buf, uint32_t index);
int WmlsEmitCallLib(WmlsBuf* buf, uint32_t function, uint32_t library);

/* Size in bytes of the instruction whose opcode is `op`; 0 for undefined opcodes. */
uint32_t WmlsOpSize(uint8_t op);

#ifdef __cplusplus
}
#endif

#endif
