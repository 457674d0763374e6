/*
 * Instruction buffers and the emitters that choose between the short, byte and word forms of
 * an instruction.
 */
#include "wap/wmlscr/WmlsUtils.h"

#include "wap/wmlsec/WmlsWebCoreInterface.h"
#include <string.h>

/* Frees the buffer's storage and leaves it empty. */
void WmlsBufFree(WmlsBuf* buf)
{
    WmlsMemFree(buf->data);
    WmlsMemFree(buf->fixups);
    memset(buf, 0, sizeof *buf);
}

/* Makes room for `count` more bytes; 0 or -1. */
static int reserve(WmlsBuf* buf, uint32_t count)
{
    if (buf->length + count <= buf->capacity)
        return 0;
    if (buf->length + count < buf->length || buf->length + count > 0x7FFFFFF)
        return -1;
    uint32_t capacity = buf->capacity ? buf->capacity : 16;
    while (capacity < buf->length + count)
        capacity *= 2;
    uint8_t* data = (uint8_t*)WmlsMemRealloc(buf->data, capacity);
    if (!data)
        return -1;
    buf->data = data;
    buf->capacity = capacity;
    return 0;
}

/* Appends bytes; 0 or -1. */
int WmlsBufAppend(WmlsBuf* buf, const uint8_t* bytes, uint32_t count)
{
    if (!count)
        return 0;
    if (reserve(buf, count))
        return -1;
    memcpy(buf->data + buf->length, bytes, count);
    buf->length += count;
    return 0;
}

/* Appends one byte; 0 or -1. */
int WmlsBufByte(WmlsBuf* buf, uint8_t b)
{
    return WmlsBufAppend(buf, &b, 1);
}

/* Appends two bytes; 0 or -1. */
int WmlsBufBytes2(WmlsBuf* buf, uint8_t b0, uint8_t b1)
{
    uint8_t b[2] = { b0, b1 };
    return WmlsBufAppend(buf, b, 2);
}

/* Appends three bytes; 0 or -1. */
int WmlsBufBytes3(WmlsBuf* buf, uint8_t b0, uint8_t b1, uint8_t b2)
{
    uint8_t b[3] = { b0, b1, b2 };
    return WmlsBufAppend(buf, b, 3);
}

/* Adds a pending jump at `position`; 0 or -1. */
static int addFixup(WmlsBuf* buf, uint32_t position, int kind)
{
    if (buf->fixupCount == buf->fixupCapacity) {
        uint32_t capacity = buf->fixupCapacity ? buf->fixupCapacity * 2 : 4;
        WmlsFixup* fixups = (WmlsFixup*)WmlsMemRealloc(buf->fixups, capacity * sizeof(WmlsFixup));
        if (!fixups)
            return -1;
        buf->fixups = fixups;
        buf->fixupCapacity = capacity;
    }
    buf->fixups[buf->fixupCount].position = position;
    buf->fixups[buf->fixupCount].kind = kind;
    ++buf->fixupCount;
    return 0;
}

/* Moves `from` to the end of `to`; 0 or -1. `from` is freed in both cases. */
int WmlsBufJoin(WmlsBuf* to, WmlsBuf* from)
{
    int rc = 0;
    if (!to->length && !to->fixupCount) {
        WmlsBufFree(to);
        *to = *from;
        memset(from, 0, sizeof *from);
        return 0;
    }
    uint32_t base = to->length;
    rc = WmlsBufAppend(to, from->data, from->length);
    for (uint32_t i = 0; !rc && i < from->fixupCount; ++i)
        rc = addFixup(to, base + from->fixups[i].position, from->fixups[i].kind);
    WmlsBufFree(from);
    return rc;
}

/* Reserves three bytes for a break or continue; 0 or -1. */
int WmlsBufLoopJump(WmlsBuf* buf, int kind)
{
    uint32_t position = buf->length;
    if (WmlsBufBytes3(buf, 0, 0, 0))
        return -1;
    return addFixup(buf, position, kind);
}

/* Patches the pending jumps of a finished loop; 0 or -4. */
int WmlsBufPatchLoop(WmlsBuf* buf, uint32_t breakTarget, uint32_t continueTarget)
{
    for (uint32_t i = 0; i < buf->fixupCount; ++i) {
        uint32_t at = buf->fixups[i].position;
        uint32_t target = buf->fixups[i].kind == WMLS_FIXUP_BREAK ? breakTarget : continueTarget;
        uint8_t op;
        uint32_t offset;
        if (target >= at + 3) {
            op = WMLS_OP_JUMP_FW_W;
            offset = target - (at + 3);
        } else {
            op = WMLS_OP_JUMP_BW_W;
            offset = at - target;
        }
        if (offset > 0xFFFF)
            return -4;
        buf->data[at] = op;
        buf->data[at + 1] = (uint8_t)(offset >> 8);
        buf->data[at + 2] = (uint8_t)offset;
    }
    buf->fixupCount = 0;
    return 0;
}

/* Size of the forward jump that skips `distance` bytes. */
uint32_t WmlsJumpForwardSize(uint32_t distance)
{
    if (distance < 32)
        return 1;
    return distance <= 255 ? 2 : 3;
}

/* Appends a forward jump over `distance` bytes; 0, -1 or -4. */
int WmlsEmitJumpForward(WmlsBuf* buf, uint32_t distance, int conditional)
{
    if (distance < 32)
        return WmlsBufByte(buf, (uint8_t)((conditional ? WMLS_OP_TJUMP_FW_S : WMLS_OP_JUMP_FW_S) | distance));
    if (distance <= 255)
        return WmlsBufBytes2(buf, conditional ? WMLS_OP_TJUMP_FW : WMLS_OP_JUMP_FW, (uint8_t)distance);
    if (distance > 0xFFFF)
        return -4;
    return WmlsBufBytes3(buf, conditional ? WMLS_OP_TJUMP_FW_W : WMLS_OP_JUMP_FW_W, (uint8_t)(distance >> 8), (uint8_t)distance);
}

/* Appends a backward jump of `distance` bytes; 0, -1 or -4. */
int WmlsEmitJumpBackward(WmlsBuf* buf, uint32_t distance)
{
    if (distance < 32)
        return WmlsBufByte(buf, (uint8_t)(WMLS_OP_JUMP_BW_S | distance));
    if (distance <= 255)
        return WmlsBufBytes2(buf, WMLS_OP_JUMP_BW, (uint8_t)distance);
    if (distance > 0xFFFF)
        return -4;
    return WmlsBufBytes3(buf, WMLS_OP_JUMP_BW_W, (uint8_t)(distance >> 8), (uint8_t)distance);
}

/* LOAD_VAR_S for indexes up to 31, else LOAD_VAR; 0 or -1. */
int WmlsEmitLoadVar(WmlsBuf* buf, uint32_t index)
{
    return index <= 31 ? WmlsBufByte(buf, (uint8_t)(WMLS_OP_LOAD_VAR_S | index)) : WmlsBufBytes2(buf, WMLS_OP_LOAD_VAR, (uint8_t)index);
}

/* STORE_VAR_S for indexes up to 15, else STORE_VAR; 0 or -1. */
int WmlsEmitStoreVar(WmlsBuf* buf, uint32_t index)
{
    return index <= 15 ? WmlsBufByte(buf, (uint8_t)(WMLS_OP_STORE_VAR_S | index)) : WmlsBufBytes2(buf, WMLS_OP_STORE_VAR, (uint8_t)index);
}

/* INCR_VAR_S for indexes up to 7, else INCR_VAR; 0 or -1. */
int WmlsEmitIncrVar(WmlsBuf* buf, uint32_t index)
{
    return index <= 7 ? WmlsBufByte(buf, (uint8_t)(WMLS_OP_INCR_VAR_S | index)) : WmlsBufBytes2(buf, WMLS_OP_INCR_VAR, (uint8_t)index);
}

/* LOAD_CONST_S for indexes up to 15, else LOAD_CONST; 0 or -1. */
int WmlsEmitLoadConst(WmlsBuf* buf, uint32_t index)
{
    return index <= 15 ? WmlsBufByte(buf, (uint8_t)(WMLS_OP_LOAD_CONST_S | index)) : WmlsBufBytes2(buf, WMLS_OP_LOAD_CONST, (uint8_t)index);
}

/* CALL_S for functions up to 7, else CALL; 0 or -1. */
int WmlsEmitCall(WmlsBuf* buf, uint32_t index)
{
    return index <= 7 ? WmlsBufByte(buf, (uint8_t)(WMLS_OP_CALL_S | index)) : WmlsBufBytes2(buf, WMLS_OP_CALL, (uint8_t)index);
}

/* CALL_LIB_S for function indexes up to 7, else CALL_LIB; 0 or -1. */
int WmlsEmitCallLib(WmlsBuf* buf, uint32_t function, uint32_t library)
{
    if (function <= 7)
        return WmlsBufBytes2(buf, (uint8_t)(WMLS_OP_CALL_LIB_S | function), (uint8_t)library);
    return WmlsBufBytes3(buf, WMLS_OP_CALL_LIB, (uint8_t)function, (uint8_t)library);
}

/* Size of the instruction with opcode `op`; 0 for undefined opcodes. */
uint32_t WmlsOpSize(uint8_t op)
{
    /* Operand bytes of 0x01 to 0x3C; the short forms are decoded from their high bits. */
    static const uint8_t s_operands[0x3D] = {
        0xFF, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 3, 3, 5, 1, 1, /* 0x00 - 0x0F */
        1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, /* 0x10 - 0x1F */
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, /* 0x20 - 0x2F */
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 /* 0x30 - 0x3C */
    };
    if (op & 0x80)
        return 1;
    if ((op & 0xE0) == 0x40)
        return 1;
    if ((op & 0xE0) == 0x60) {
        if (op >= 0x78)
            return 0;
        return (op & 0xF8) == WMLS_OP_CALL_LIB_S ? 2 : 1;
    }
    if (op == 0 || op > 0x3C)
        return 0;
    return 1u + s_operands[op];
}
