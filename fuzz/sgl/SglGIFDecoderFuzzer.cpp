// Fuzzed bytes through the GIF decoder and the GIF movie, every frame composed twice over.
#include "SglDecoderFuzz.h"
#include "sgl/SglMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzDecoder(SglCreateGIFDecoder, data, size);
    if (size > (1 << 20))
        return 0;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    SglMovie* movie = SglMovie::DecodeMemory(bytes.get(), size);
    if (!movie)
        return 0;
    // Screens of more than 16 million pixels are not composed here.
    if ((uint64_t)movie->width() * movie->height() <= (1u << 24)) {
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < movie->frameCount(); ++i)
                movie->showFrame(i);
        (void)movie->duration();
    }
    movie->unref();
    return 0;
}
