// The file functions the library needs from its port (implemented over the platform layer).
#pragma once

#include <cstddef>

struct SglFILE;

enum SglFILE_Flags { kRead_SglFILE_Flag = 1,
    kWrite_SglFILE_Flag = 2 };

// Opens a file to read (flag 1, also when both are given) or to write (flag 2 alone); null on failure.
SglFILE* sgl_fopen(const char path[], SglFILE_Flags);
void sgl_fclose(SglFILE*);
// The file's size in bytes; the position is kept.
size_t sgl_fgetsize(SglFILE*);
// Reads size bytes into buffer and returns the count read; with a null buffer skips size bytes
// and returns size, or 0 when the position cannot be read or moved.
size_t sgl_fread(void* buffer, size_t size, SglFILE*);
// Returns size on success, (size_t)-1 on failure.
size_t sgl_fwrite(const void* buffer, size_t size, SglFILE*);
bool sgl_frewind(SglFILE*);
void sgl_fflush(SglFILE*);
