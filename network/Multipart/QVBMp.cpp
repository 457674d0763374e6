/* Multipart responses: until the parser exists no response is treated as multipart. */
#include "network/Multipart/QVBMp.h"

/* Tests a response header for a multipart type; answers 0. */
int QVBMpIsMultipartResponse(const char*)
{
    return 0;
}

/* Takes a multipart indication; answers 0 (nothing taken). */
int QVBMpReceiveBodyData(struct QVBRmEntity*)
{
    return 0;
}
