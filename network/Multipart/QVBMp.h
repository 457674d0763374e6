/* MIME multipart responses as the request manager uses them. */
#ifndef QVB_MP_H
#define QVB_MP_H

#ifdef __cplusplus
extern "C" {
#endif

struct QVBRmEntity;

/* 1 when the response header names a multipart type the module splits, else 0. */
int QVBMpIsMultipartResponse(const char* header);
/* Takes one header or body indication of a multipart response; 1 when taken or delivered
   split, 0 when the body was delivered unchanged or the request failed. */
int QVBMpReceiveBodyData(struct QVBRmEntity* entity);

#ifdef __cplusplus
}
#endif

#endif
