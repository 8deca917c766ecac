// Exports of the snapshot and record folders. Returned texts are always
// terminated: a folder that does not fit the caller's buffer gives an empty
// text and -1, since a cut path would name another folder.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/ExportGate.h"
#include "store/NameRule.h"

#include <cstring>

using namespace kessa;

namespace {

int copyFolder(const QString& folder, char* buffer, int length)
{
    const QByteArray bytes = folder.toLocal8Bit();
    if (bytes.size() + 1 > length) {
        buffer[0] = '\0';
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    }
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()) + 1);
    return 1;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetCapturePath(const char* folder)
{
    auto call = ExportGate::afterLoad(USER_RIGHT_CLIENT_CONFIG);
    if (!call)
        return call.refusal();
    if (!folder)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    if (!isUsableFolder(folder))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter* center = CDataCenter::Instance();
    center->setCapturePath(QString::fromLocal8Bit(folder));
    center->savePaths();
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetCapturePath(char* buffer, int length)
{
    // The operator's folder, not the empty one of a load still under way.
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (!buffer || length <= 0)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return copyFolder(CDataCenter::Instance()->getCapturePath(), buffer, length);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RecordPath(char* folder, unsigned char set)
{
    auto call = ExportGate::afterLoad(set ? USER_RIGHT_CLIENT_CONFIG : ExportGate::kNoRight);
    if (!call)
        return call.refusal();
    if (!folder)
        return 0;
    CDataCenter* center = CDataCenter::Instance();
    if (set) {
        const size_t n = strnlen(folder, KESSA_RECORD_PATH_LENGTH);
        if (n == KESSA_RECORD_PATH_LENGTH)
            return KESSA_CLIENT_ERROR_INVALID_PARAM;
        if (n == 0)
            return 0;
        center->setRecordPath(QString::fromLocal8Bit(folder, qsizetype(n)));
        return 1;
    }
    return copyFolder(center->getRecordPath(), folder, KESSA_RECORD_PATH_LENGTH);
}
