/*
 * Turns numeric record types, sizes and lengths into colours and translated text for display.
 * fillRecordTypes builds its entries from recordTypeText and recordTypeColor, so the choice shows
 * the same names and colours as these return elsewhere. No state is kept between calls.
 */
#include "PlaybackTypes.h"

#include "Skin.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QPixmap>

namespace PlaybackTypes {

namespace {
// Translations are looked up under this context name; under another one the texts would lose the
// translations filed here.
QString tr(const char* text) { return QCoreApplication::translate("CPlaybackRecordList", text); }
} // namespace

QColor recordTypeColor(int type)
{
    switch (type) {
    case 1: return skinColor(RecordIOAlarm);
    case 2: return skinColor(RecordMotion);
    case 3: return skinColor(RecordRegular);
    default: return skinColor(RecordMannal);
    }
}

QString recordTypeText(int type)
{
    switch (type) {
    case 0: return tr("All");
    case 1: return tr("IOAlarm");
    case 2: return tr("MotionAlarm");
    case 3: return tr("Regular");
    case 4: return tr("Manual");
    default: return tr("Unknown");
    }
}

void fillRecordTypes(QComboBox* box)
{
    for (int code = 0; code <= 4; ++code) {
        QPixmap swatch(20, 20);
        // recordTypeColor would give code 0 the manual colour; a transparent swatch avoids that
        // and keeps the text in line with the others.
        swatch.fill(code == 0 ? QColor(Qt::transparent) : recordTypeColor(code));
        box->addItem(QIcon(swatch), recordTypeText(code), code);
    }
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setCurrentIndex(0);
}

QString sizeText(qint64 kib)
{
    // The comparisons are strict, so exactly 1048576 still reads "1024.0MB" and 1024 reads
    // "1024KB", while 1536 gives "1.5MB".
    if (kib > 1048576)
        return QString::asprintf("%0.1fGB", double(kib) / 1048576.0);
    if (kib > 1024)
        return QString::asprintf("%0.1fMB", double(kib) / 1024.0);
    if (kib == 0)
        return QString();
    return QStringLiteral("%1KB").arg(kib);
}

QString lengthText(qint64 s)
{
    // Seconds are dropped from one minute on: 3725 gives 1 hour and 2 minutes, 125 gives 2
    // minutes.
    if (s > 3599)
        return QStringLiteral("%1%2").arg(s / 3600).arg(tr("Hours"))
               + QStringLiteral("%1%2").arg((s / 60) % 60).arg(tr("Minutes"));
    if (s > 59)
        return QStringLiteral("%1%2").arg(s / 60).arg(tr("Minutes"));
    return QStringLiteral("%1%2").arg(s).arg(tr("Seconds"));
}

} // namespace PlaybackTypes
