/*
 * The platform layer as the request manager uses it.
 */
#ifndef QVB_RM_PLATFORM_H
#define QVB_RM_PLATFORM_H

#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalHttp.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalRmConfig.h"
#include "platform/QVBalString.h"
#include "platform/QVBalUnCompress.h"

#endif
