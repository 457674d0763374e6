/* Feed reader: until it exists no response is treated as a feed. */
#include "network/RssViewer/QVBRss.h"

/* Tests a response header for a feed type; answers 0. */
int QVBRssIsFeedContentType(const char*)
{
    return 0;
}

/* Takes a feed indication; answers 0 (passed through). */
int QVBRssHandleResponse(struct QVBRmEntity*)
{
    return 0;
}
