/*
 * Device and system-message queries.
 */
#include "platform/QVBalSystem.h"

#include "krt/KrtInputService.h"
#include "krt/KrtSystemMessageService.h"
#include "platform/QVBalService.h"

/* The input service's yes/no answer; 0 without the service. */
int QVBalQueryDeviceFlag(void)
{
    const KrtInputService* input = QVBAL_GROUP(KrtInputService, KRT_GROUP_INPUT);
    return input && input->InputQueryDeviceFlag ? input->InputQueryDeviceFlag() : 0;
}

/* With null posts system message 46 (0, 0, 1) and returns 1; otherwise 0. */
int QVBalPostSystemMessage(const void* value)
{
    if (value)
        return 0;
    const KrtSystemMessageService* msg = QVBAL_GROUP(KrtSystemMessageService, KRT_GROUP_SYSTEM_MESSAGE);
    if (msg && msg->SysMsgPost)
        msg->SysMsgPost(46, 0, 0, 1);
    return 1;
}

/* A hook that does nothing. */
void QVBalGraphicsNop(int)
{
}
