// The update check: asks the update server for the newest client version.
// The core downloads and runs nothing; it only passes on an address that
// points at the configured update host over https.
#include "KessaClient.h"

#include "api/CCloudClient.h"
#include "api/CWriteLogThread.h"
#include "api/ExportGate.h"
#include "store/CCoreSettings.h"

#include <QUrl>

#include <cstring>
#include <vector>

using namespace kessa;

namespace {

// Field sizes count the terminator: 32 leaves room for 31 characters of version text.
constexpr int kVersionField = 32;
constexpr int kUrlField = 128;
constexpr int kNotesField = 1024;
const char kBuildDate[] = "2015-06-23-15";

// Copies at most field - 1 bytes of a source field and terminates.
void copyField(char* to, const char* from, int field)
{
    // The bounded scan lets the source lack a terminator: with field 32 it reads 31 bytes at most,
    // and the zero lands at to[31] at the latest.
    const size_t n = strnlen(from, size_t(field - 1));
    std::memcpy(to, from, n);
    to[n] = '\0';
}

bool trustedAddress(const QByteArray& address, const QString& server)
{
    if (address.isEmpty())
        return true;  // nothing to download
    auto settings = CCoreSettings::openApplication();
    QString host = settings->value(QStringLiteral("Cloud/UpdateHost")).toString();
    // Without a configured host, the update server's own host is the one to match; fromUserInput
    // also accepts a bare name without a scheme.
    if (host.isEmpty())
        host = QUrl::fromUserInput(server).host();
    const QUrl url(QString::fromLocal8Bit(address), QUrl::StrictMode);
    // The empty-host test matters because an empty expected host would otherwise equal the empty
    // host of an address that names none.
    return url.isValid() && url.scheme() == QLatin1String("https") && !host.isEmpty() &&
           url.host().compare(host, Qt::CaseInsensitive) == 0;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_CheckAppUpdate(char* buffer)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!buffer)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const QString server = CCoreSettings::openApplication()
                               ->value(QStringLiteral("Cloud/UpdateServer"), QStringLiteral("update.kessa.local"))
                               .toString();
    const CloudClientApi api = cloudClient();
    api.init(server.toLocal8Bit().constData(), kCloudPort, kCloudTimeoutMs);

    CloudUpdateAnswer answer;
    std::memset(&answer, 0, sizeof answer);
    // The buffer is input as well as output: it arrives with a version text at its start, which is
    // sent along in the answer record.
    copyField(answer.version, buffer, kVersionField);
    std::vector<char> client(NIMBREL_CLIENT_RECORD_SIZE, 0);
    client[4] = '1';
    // Copies 14 bytes, 13 characters and the terminator, into bytes 68 to 81.
    std::memcpy(client.data() + 68, kBuildDate, sizeof kBuildDate);
    if (api.testUpdate(&answer, client.data(), 1) < 0)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;

    // The url may fill its field without a terminator, so its length is bounded by the field.
    const QByteArray address(answer.url, int(strnlen(answer.url, sizeof answer.url)));
    if (!trustedAddress(address, server)) {
        // Nothing has been written to the caller's buffer yet, so a refused address leaves it
        // unchanged.
        CWriteLogThread::Instance()->addLine(QStringLiteral("Kessa_Client_CheckAppUpdate refused download address ") +
                                             QString::fromLocal8Bit(address));
        return 0;
    }
    copyField(buffer + KESSA_UPDATE_URL_OFFSET, answer.url, kUrlField);
    // The caller's buffer must extend at least 1024 bytes past the notes offset, since a full
    // notes text uses that whole field.
    copyField(buffer + KESSA_UPDATE_NOTES_OFFSET, answer.notes, kNotesField);
    copyField(buffer, answer.version, kVersionField);
    return answer.result;
}
