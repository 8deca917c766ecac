// The two exported frame-header writers; the work is in KessaFrameHead.
#include "KessaClient.h"

KESSA_EXTERN_C KESSA_API int KESSA_CALL AddPrivateHead(KESSA_FRAME_DESC* desc, int kind, int payloadLength, FILE* file)
{
    return kessa::addPrivateHead(desc, kind, payloadLength, file);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL AddPrivateHead1(KESSA_FRAME_DESC* desc, unsigned char* out, int kind, int payloadLength)
{
    return kessa::addPrivateHead1(desc, out, kind, payloadLength);
}
