/*
 * Inflation of gzip and deflate bodies through the platform's inflate service.
 */
#include "platform/QVBalUnCompress.h"

#include "krt/KrtZlibService.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalNetInternal.h"
#include "platform/QVBalService.h"

#include <string.h>

// Bounds the input of one call (which may equal it) and that call's output (which must stay below
// it). Output isn't added up across the pieces of a body.
#define QVBAL_INFLATE_LIMIT 0x100000
#define QVBAL_INFLATE_CHUNK 0x10000

enum { QVBAL_UNCOMPRESS_BAD_ARGUMENT = 12,
    QVBAL_UNCOMPRESS_NO_MEMORY = 118,
    QVBAL_UNCOMPRESS_BAD_DATA = 129 };

static const KrtZlibService* zlibService(void)
{
    return (const KrtZlibService*)QVBalGetGroup(KRT_GROUP_ZLIB);
}

/* 1 when a deflate body starts with a zlib header (as servers send "deflate"), so it is
 * inflated as a wrapped stream; 0 for a raw deflate stream. */
static int uncompressZlibWrapped(const uint8_t* input, int32_t length)
{
    // The low four bits must name method 8 and the high four a window size of at most 7: 0x78
    // passes with 8 and 7.
    if ((input[0] & 0x0F) != 8 || (input[0] >> 4) > 7)
        return 0;
    // With a single byte the checksum test below can't be made, so the first byte alone decides.
    if (length < 2)
        return 1;
    // The two header bytes, read as a big-endian number, must divide by 31: 0x78 0x9C is 30876,
    // which is 31 * 996.
    return ((input[0] << 8) | input[1]) % 31 == 0;
}

/* Ends and frees the stream, leaving the state as given. */
static void uncompressEnd(void** stream)
{
    const KrtZlibService* zlib = zlibService();
    if (*stream) {
        // The inflater's own memory hangs off this block, so it must be ended before the block is
        // freed. The pointer is then cleared, which makes a repeated call do nothing.
        if (zlib && zlib->ZlibInflateEnd)
            zlib->ZlibInflateEnd((z_stream*)*stream);
        QVBalMemFree(*stream);
        *stream = NULL;
    }
}

/* Gives up a stream: nothing out, state failed; returns code. */
static int32_t uncompressFail(int32_t code, uint8_t** out, int32_t* outLength, uint8_t* state, void** stream)
{
    uncompressEnd(stream);
    *out = NULL;
    *outLength = 0;
    *state = QVBAL_UNCOMPRESS_FAILED;
    return code;
}

void QVBalUnCompressRelease(uint8_t* state, void** stream)
{
    if (stream)
        uncompressEnd(stream);
    // Without this a later call would find an inflating state with no stream. A finished or not
    // yet started body keeps its state.
    if (state && *state == QVBAL_UNCOMPRESS_INFLATING)
        *state = QVBAL_UNCOMPRESS_FAILED;
}

int32_t QVBalUnCompress(const uint8_t* input, int32_t inputLength, int32_t kind, uint8_t** out, int32_t* outLength,
    uint8_t* state, void** stream)
{
    const KrtZlibService* zlib = zlibService();
    // Unlike the later failures, this one leaves the state, the stream and the outputs untouched.
    if (!input || inputLength <= 0 || !out || !outLength || !state || !stream) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalUnCompress: Invalid input parameter");
        return QVBAL_UNCOMPRESS_BAD_ARGUMENT;
    }
    *out = NULL;
    *outLength = 0;
    if (!zlib)
        return uncompressFail(QVBAL_UNCOMPRESS_NO_MEMORY, out, outLength, state, stream);
    if (*state == QVBAL_UNCOMPRESS_FINISHED)
        return 0; /* bytes after the end of the stream are not body */
    // Failure is final: once a body has failed, further pieces are refused here.
    if (*state != QVBAL_UNCOMPRESS_NOT_STARTED && (*state != QVBAL_UNCOMPRESS_INFLATING || !*stream))
        return uncompressFail(QVBAL_UNCOMPRESS_BAD_DATA, out, outLength, state, stream);

    if (*state == QVBAL_UNCOMPRESS_NOT_STARTED) {
        // Zeroed memory leaves the allocator hooks null, which makes zlib use its default ones.
        z_stream* z = (z_stream*)QVBalMemCalloc(1, sizeof(z_stream));
        if (!z)
            return uncompressFail(QVBAL_UNCOMPRESS_NO_MEMORY, out, outLength, state, stream);
        // 15 is the largest window; adding 16 selects the gzip wrapper, and a negative value means
        // a raw stream with no header.
        int windowBits = 31;
        if (kind == QVBAL_UNCOMPRESS_DEFLATE)
            windowBits = uncompressZlibWrapped(input, inputLength) ? 15 : -15;
        int result = zlib->ZlibInflateInit2(z, windowBits, zlib->ZlibVersion(), (int)sizeof(z_stream));
        if (result != Z_OK) {
            // *stream isn't set yet, so uncompressFail can't free this block.
            QVBalMemFree(z);
            return uncompressFail(result == Z_MEM_ERROR || result == Z_BUF_ERROR ? QVBAL_UNCOMPRESS_NO_MEMORY
                                                                                 : QVBAL_UNCOMPRESS_BAD_DATA,
                out, outLength, state, stream);
        }
        *stream = z;
        *state = QVBAL_UNCOMPRESS_INFLATING;
    }

    size_t largest = QVBalMemGetLargestFreeBlock();
    // Needs a free block of at least one chunk even for tiny input: with 40000 bytes as the
    // largest block, a 100-byte piece fails and the stream is given up.
    if (inputLength > QVBAL_INFLATE_LIMIT || (size_t)inputLength > largest || largest < QVBAL_INFLATE_CHUNK)
        return uncompressFail(QVBAL_UNCOMPRESS_NO_MEMORY, out, outLength, state, stream);

    uint8_t* chunk = (uint8_t*)QVBalMemAlloc(QVBAL_INFLATE_CHUNK);
    if (!chunk)
        return uncompressFail(QVBAL_UNCOMPRESS_NO_MEMORY, out, outLength, state, stream);
    z_stream* z = (z_stream*)*stream;
    z->next_in = (Bytef*)input;
    z->avail_in = (uInt)inputLength;
    uint8_t* output = NULL;
    size_t produced = 0;
    int result = Z_OK;
    // A completely filled chunk may mean more output is waiting, so the loop goes on until one is
    // left partly empty. 150000 bytes come out as 65536, 65536 and 18928.
    do {
        z->next_out = chunk;
        z->avail_out = QVBAL_INFLATE_CHUNK;
        result = zlib->ZlibInflate(z, Z_NO_FLUSH);
        // No dictionary is ever supplied, so a stream asking for one can't continue and counts as
        // bad data.
        if (result == Z_NEED_DICT || result == Z_STREAM_ERROR)
            result = Z_DATA_ERROR;
        // Z_BUF_ERROR is let through: it only means no progress was possible, as when the previous
        // round filled the chunk exactly and used up the input. The piece is then 0 and the loop
        // ends.
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR) {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalUnCompress:ZLIB INFLATE END IS NOT DONE for the URL.ErrorCode = %d\n", result);
            QVBalMemFree(chunk);
            QVBalMemFree(output);
            return uncompressFail(result == Z_MEM_ERROR ? QVBAL_UNCOMPRESS_NO_MEMORY : QVBAL_UNCOMPRESS_BAD_DATA, out,
                outLength, state, stream);
        }
        size_t piece = QVBAL_INFLATE_CHUNK - z->avail_out;
        if (piece) {
            size_t total = produced + piece;
            uint8_t* grown = NULL;
            // The total must stay strictly below the limit: after 15 full chunks (983040 bytes), a
            // sixteenth full one reaches 1048576 and fails the body.
            if (total < QVBAL_INFLATE_LIMIT && total < QVBalMemGetLargestFreeBlock())
                grown = (uint8_t*)(output ? QVBalMemRealloc(output, total) : QVBalMemAlloc(total));
            if (!grown) {
                QVBalDebug(QVBAL_TRACE_ERROR,
                    "QVBalUnCompress:ZLIB INFLATE IS NOT DONE for the URL. Not enough memory. Error = %d\n", result);
                QVBalMemFree(chunk);
                QVBalMemFree(output);
                return uncompressFail(QVBAL_UNCOMPRESS_NO_MEMORY, out, outLength, state, stream);
            }
            output = grown;
            memcpy(output + produced, chunk, piece);
            produced = total;
        }
    } while (z->avail_out == 0 && result != Z_STREAM_END);
    QVBalMemFree(chunk);
    // The stream is released as soon as it ends; otherwise it stays open, holding the inflater's
    // position for the next piece.
    if (result == Z_STREAM_END) {
        *state = QVBAL_UNCOMPRESS_FINISHED;
        uncompressEnd(stream);
    }
    *out = output;
    *outLength = (int32_t)produced;
    return 0;
}
