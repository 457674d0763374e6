// The 2D library's file functions over the platform layer's files.
#include "platform/QVBalFile.h"
#include "sgl/SglOSFile.h"

// One is created only around a handle that opened successfully, and sgl_fclose both closes the
// handle and frees the record.
struct SglFILE {
    QVBalFileHandle handle;
};

SglFILE* sgl_fopen(const char path[], SglFILE_Flags flags)
{
    int mode;
    // Reading wins when both flags are set; with neither flag nothing is opened.
    if (flags & kRead_SglFILE_Flag)
        mode = QVBAL_FILE_MODE_READ;
    else if (flags & kWrite_SglFILE_Flag)
        mode = QVBAL_FILE_MODE_WRITE;
    else
        return nullptr;
    QVBalFileHandle handle = QVBalFileOpen(path, mode);
    if (handle == QVBAL_INVALID_FILE_HANDLE)
        return nullptr;
    return new SglFILE { handle };
}

void sgl_fclose(SglFILE* file)
{
    if (!file)
        return;
    QVBalFileClose(file->handle);
    delete file;
}

size_t sgl_fgetsize(SglFILE* file)
{
    // The position is saved and restored, so asking for the size does not disturb a read in
    // progress. A failure gives 0, the same as an empty file.
    int position = QVBalFileTell(file->handle);
    if (position < 0 || !QVBalFileSeek(file->handle, QVBAL_FILE_SEEK_END, 0))
        return 0;
    int size = QVBalFileTell(file->handle);
    QVBalFileSeek(file->handle, QVBAL_FILE_SEEK_SET, position);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

size_t sgl_fread(void* buffer, size_t size, SglFILE* file)
{
    // A null buffer means skip: the position moves forward by size and no data is read.
    if (!buffer) {
        int position = QVBalFileTell(file->handle);
        // The new position must still fit in an int. From position 100, at most 2147483547 bytes
        // can be skipped.
        if (position < 0 || size > static_cast<size_t>(INT32_MAX - position))
            return 0;
        if (!QVBalFileSeek(file->handle, QVBAL_FILE_SEEK_CUR, static_cast<int>(size)))
            return 0;
        return size;
    }
    size_t total = 0;
    while (total < size) {
        // The platform's length is an int, so larger requests are split. The loop also carries on
        // after short reads and returns what it got at the end of the file or on an error.
        size_t chunk = size - total;
        if (chunk > INT32_MAX)
            chunk = INT32_MAX;
        int read = 0;
        if (!QVBalFileRead(file->handle, static_cast<char*>(buffer) + total, static_cast<int>(chunk), &read) || read <= 0)
            break;
        total += static_cast<size_t>(read);
    }
    return total;
}

size_t sgl_fwrite(const void* buffer, size_t size, SglFILE* file)
{
    // A failure gives the largest size_t value, not 0, so it differs from a successful write of
    // zero bytes.
    if (size > INT32_MAX || !QVBalFileWrite(file->handle, buffer, static_cast<int>(size)))
        return static_cast<size_t>(-1);
    return size;
}

bool sgl_frewind(SglFILE* file)
{
    QVBalFileRewind(file->handle);
    return true;
}

void sgl_fflush(SglFILE* file)
{
    QVBalFileFlush(file->handle);
}
