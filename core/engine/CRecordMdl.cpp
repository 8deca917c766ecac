#include "engine/CRecordMdl.h"

namespace kessa {

CRecordMdl::CRecordMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

void CRecordMdl::startRecordThread() {}
void CRecordMdl::stopRecordThread() {}

} // namespace kessa
