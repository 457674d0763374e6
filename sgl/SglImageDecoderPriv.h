// Constructors of the decoders behind SglImageDecoder::Factory.
#pragma once

#include "sgl/SglImageDecoder.h"

SglImageDecoder* SglCreatePNGDecoder();
SglImageDecoder* SglCreateJPEGDecoder();
SglImageDecoder* SglCreateGIFDecoder();
SglImageDecoder* SglCreateBMPDecoder();
SglImageDecoder* SglCreateWBMPDecoder();

// The encoded bytes of a stream: used in place when they sit in memory, otherwise read into a
// block of the memory procs that lives as long as this object.
class SglStreamBytes {
public:
    explicit SglStreamBytes(SglStream*);
    ~SglStreamBytes();
    SglStreamBytes(const SglStreamBytes&) = delete;
    SglStreamBytes& operator=(const SglStreamBytes&) = delete;
    // Null when there are no bytes (or memory was short).
    const unsigned char* data() const { return m_data; }
    size_t length() const { return m_length; }

private:
    const unsigned char* m_data { nullptr };
    unsigned char* m_owned { nullptr };
    size_t m_length { 0 };
};
