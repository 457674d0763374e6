// Constructors of the decoders behind SglImageDecoder::Factory.
#pragma once

#include "sgl/SglImageDecoder.h"

SglImageDecoder* SglCreatePNGDecoder();
SglImageDecoder* SglCreateJPEGDecoder();
SglImageDecoder* SglCreateGIFDecoder();
SglImageDecoder* SglCreateBMPDecoder();
SglImageDecoder* SglCreateWBMPDecoder();

// Reads the whole stream into a block of the memory procs (freed with sgl_free); null when it
// is empty or memory is short.
unsigned char* SglReadWholeStream(SglStream*, size_t* length);
