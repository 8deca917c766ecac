/*
 * Builds the search form and turns one press of its button into one record query per checked
 * channel. The helpers in the namespace create the editors and check the time span; they keep no
 * state, so the mode is passed to them. onSearch runs its checks, announces the search to
 * listeners and then has onGetedSearchedChannel emit each query. The queries of one press share a
 * sequence number, and the mode set by onChangeRecordPannelType decides whether the span must stay
 * within one day.
 */
#include "CPlaybackSearchDevice.h"

#include "CDeviceTreeWidget.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "PlaybackTypes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace PlaybackSearch {

void setupEditors(QDateTimeEdit* begin, QDateTimeEdit* end)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    begin->setDisplayFormat(format);
    end->setDisplayFormat(format);
    begin->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    end->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    // The day becomes the current section, so stepping an editor changes the date first and not
    // the year.
    begin->setCurrentSection(QDateTimeEdit::DaySection);
    end->setCurrentSection(QDateTimeEdit::DaySection);
}

void endToBeginDay(QDateTimeEdit* begin, QDateTimeEdit* end)
{
    // Only the date moves: with begin on the 3rd and end on the 5th at 18:00, end becomes the 3rd
    // at 18:00.
    end->setDateTime(QDateTime(begin->date(), end->time()));
}

bool checkSpan(QDateTimeEdit* begin, QDateTimeEdit* end, int mode)
{
    // Equal times pass, as only a begin later than the end is refused.
    if (begin->dateTime().toSecsSinceEpoch() > end->dateTime().toSecsSinceEpoch()) {
        FancyMessageBox::showMessage(QCoreApplication::translate("CPlaybackSearch",
                                                                 "The begin time should be earlier than the end time!"));
        return false;
    }
    if (mode == 1 && begin->date() != end->date()) {
        FancyMessageBox::showMessage(
            QCoreApplication::translate("CPlaybackSearch", "Time mode can only search a day of record!"));
        // The end is pulled back to the begin day, yet the check still fails, so the operator sees
        // the changed span before searching again.
        endToBeginDay(begin, end);
        return false;
    }
    return true;
}

Form buildForm(QWidget* page, QWidget* tree, int fieldColumns)
{
    Form f;
    f.type = new QComboBox(page);
    PlaybackTypes::fillRecordTypes(f.type);
    f.begin = new QDateTimeEdit(page);
    f.end = new QDateTimeEdit(page);
    setupEditors(f.begin, f.end);
    f.search = new QToolButton(page);
    f.search->setText(QCoreApplication::translate("CPlaybackSearch", "Search"));
    f.search->setObjectName(QStringLiteral("CommonToolButton"));
    f.search->setFixedHeight(30);
    f.search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tree spans the label column and all field columns, two in total when fieldColumns is 1.
    layout->addWidget(tree, 0, 0, 1, fieldColumns + 1);
    // The lambda translates a variable, which the translation tools cannot collect, so each caller
    // marks its literal with QT_TRANSLATE_NOOP under the same context.
    auto label = [page](const char* text) {
        auto* l = new QLabel(QCoreApplication::translate("CPlaybackSearch", text), page);
        l->setFixedWidth(45);
        return l;
    };
    layout->addWidget(label(QT_TRANSLATE_NOOP("CPlaybackSearch", "Type")), 2, 0);
    layout->addWidget(f.type, 2, 1, 1, fieldColumns);
    layout->addWidget(label(QT_TRANSLATE_NOOP("CPlaybackSearch", "Begin")), 3, 0);
    layout->addWidget(f.begin, 3, 1, 1, fieldColumns);
    layout->addWidget(label(QT_TRANSLATE_NOOP("CPlaybackSearch", "End")), 4, 0);
    layout->addWidget(f.end, 4, 1, 1, fieldColumns);
    layout->addWidget(f.search, 5, 0, 1, fieldColumns + 1);
    return f;
}

} // namespace PlaybackSearch

CPlaybackSearchDevice::CPlaybackSearchDevice(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaybackSearchDevice"));
    m_tree = new CDeviceTreeWidget(this, TreePlaybackDevice);
    m_tree->setMinimumWidth(205);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The form's widgets are children of this page, so the members copied from it are plain
    // pointers that need no delete.
    const PlaybackSearch::Form form = PlaybackSearch::buildForm(this, m_tree, 1);
    m_type = form.type;
    m_begin = form.begin;
    m_end = form.end;
    m_search = form.search;

    connect(m_search, &QToolButton::clicked, this, &CPlaybackSearchDevice::onSearch);
    connect(m_tree, &CDeviceTreeWidget::noticeHasSelectedChannels, this,
            &CPlaybackSearchDevice::noticeHasSelectedChannels);
}

void CPlaybackSearchDevice::onSearch()
{
    bool downloading = false;
    // The answer comes back through the reference, so the receiver must be connected directly.
    // With no receiver the flag stays false and the search goes on.
    emit isDownloading(downloading);
    if (downloading) {
        FancyMessageBox::showMessage(tr("Some record is downloading, please wait"));
        return;
    }
    if (!PlaybackSearch::checkSpan(m_begin, m_end, m_mode))
        return;
    // The sequence wraps as it steps, so every query carries 0-9.
    m_sequence = (m_sequence + 1) % 10;
    // The type and the notice of a new search go out before the first query, so listeners can
    // prepare for its answers. Both are sent before the channels are counted, so a notice may be
    // followed by no query at all.
    emit recordTypeSearch(m_type->currentData().toInt());
    emit preSearchRecord();
    const QList<DeviceChannelPair> channels = m_tree->getCheckedChannels();
    if (channels.isEmpty()) {
        FancyMessageBox::showMessage(tr("Select Some Channels Please!"));
        return;
    }
    // Exactly kMaxChannels channels are still accepted; one more stops the search before any query
    // is sent.
    if (channels.size() > kMaxChannels) {
        FancyMessageBox::showMessage(
            tr("%1 %2")
                .arg(tr("the selected channel is too much, the selected channel cann't more the"))
                .arg(kMaxChannels));
        return;
    }
    for (const DeviceChannelPair& pair : channels)
        onGetedSearchedChannel(pair.first, pair.second);
    emit noticeHasSelectedChannels(true);
}

void CPlaybackSearchDevice::onGetedSearchedChannel(long deviceId, int channel)
{
    // Type and span are read from the editors at each call, so a call from outside onSearch uses
    // what the form shows then, with the last sequence number.
    const int code = m_type->currentData().toInt();
    if (m_sequence < 0 || m_sequence >= 10)
        m_sequence = 0;
    emit queryRecord(deviceId, channel, m_begin->dateTime(), m_end->dateTime(), code, m_sequence);
}

void CPlaybackSearchDevice::onChangeRecordPannelType(int mode)
{
    m_mode = mode;
    // Entering time mode folds the span onto the begin day at once; other modes leave the editors
    // as they are.
    if (mode == 1)
        PlaybackSearch::endToBeginDay(m_begin, m_end);
}
