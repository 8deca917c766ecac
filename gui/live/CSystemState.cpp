/*
 * Samples processor and memory figures from /proc on a timer and shows them in a three-row grid of
 * labels. The processor figures are differences between two readings, so the constructor sets a
 * baseline and timerEvent moves it forward. The read functions report failure instead of a figure,
 * and the text functions turn a figure into a text and a colour. A failed processor reading keeps
 * the label's last text, while a failed memory reading empties its label.
 */
#include "CSystemState.h"

#include "CAppVersionInfo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QTimerEvent>

#include <unistd.h>

namespace {

// Milliseconds since the first call, from one clock for all callers. A change of the system time
// does not move it, so differences hold as tick lengths.
qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

CSystemState::CSystemState(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SystemState"));
    setFixedSize(210, 65);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    const QString appName = CAppVersionInfo::Instance()->mainVersion().appName;
    const QString captions[3] = {appName + QLatin1Char(' ') + tr("CPU State: "), tr("ALL CPU State: "),
                                 tr("Memory State: ")};
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    for (int i = 0; i < 3; ++i) {
        m_captions[i] = new QLabel(captions[i], this);
        m_values[i] = new QLabel(this);
        for (QLabel* label : {m_captions[i], m_values[i]}) {
            label->setFixedHeight(18);
            label->setPalette(palette);
        }
        grid->addWidget(m_captions[i], i, 0);
        grid->addWidget(m_values[i], i, 1);
    }
    m_lastTick = monotonicMs();
    m_lastProcessMs = 0;
    // The baseline for the first tick's load; without it the first figure would be the average
    // since the machine started.
    readSystemTimes(&m_lastTimes);
    m_timer = startTimer(1000);
}

bool CSystemState::processCpuText(qint64 share, QString* text, QColor* color)
{
    if (share > 100)
        share = 0;
    if (share < 0)
        return false;
    *text = QStringLiteral("   %1%").arg(share);
    *color = share < 90 ? QColor(Qt::black) : QColor(255, 0, 0);
    return true;
}

bool CSystemState::systemCpuText(qint64 load, QString* text, QColor* color)
{
    if (load < 0 || load > 100)
        return false;
    *text = QStringLiteral("   %1%").arg(load);
    *color = load < 90 ? QColor(Qt::black) : QColor(255, 0, 0);
    return true;
}

void CSystemState::memoryText(qint64 bytes, QString* text, QColor* color)
{
    if (bytes < 0) {
        text->clear();
        *color = Qt::black;
        return;
    }
    const qint64 mib = bytes >> 20;
    *text = QStringLiteral("   %1MB").arg(mib);
    *color = mib < 1024 ? QColor(Qt::black) : QColor(255, 0, 0);
}

// Kernel time already contains idle time, so kernel plus user is the whole span and taking idle
// off leaves the busy part. With 300 idle, 340 kernel and 60 user ticks between readings, the load
// is (400 - 300) * 100 / 400 = 25. An empty span gives -1, which avoids a division by zero and
// which systemCpuText turns down.
qint64 CSystemState::systemLoad(const Times& before, const Times& now)
{
    const qint64 dIdle = now.idle - before.idle;
    const qint64 dKernel = now.kernel - before.kernel;
    const qint64 dUser = now.user - before.user;
    if (dKernel + dUser == 0)
        return -1;
    return (dKernel + dUser - dIdle) * 100 / (dKernel + dUser);
}

bool CSystemState::readProcessMs(qint64* ms)
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    // The command name may hold blanks: the fields follow its closing ')'.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    // Past the bracket and one blank the first item is field 3, so field n has index n - 3. With
    // 100 ticks a second, 250 + 50 ticks give 3000 ms.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
    if (fields.size() < 14)
        return false;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0)
        return false;
    *ms = (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticks;
    return true;
}

bool CSystemState::readSystemTimes(Times* times)
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // simplified() folds the two blanks after "cpu" into one; without it an empty item would shift
    // the columns.
    const QList<QByteArray> f = file.readLine().simplified().split(' ');
    if (f.size() < 8 || f[0] != "cpu")
        return false;
    const qint64 user = f[1].toLongLong(), nice = f[2].toLongLong(), system = f[3].toLongLong();
    const qint64 idle = f[4].toLongLong(), iowait = f[5].toLongLong();
    const qint64 irq = f[6].toLongLong(), softirq = f[7].toLongLong();
    const qint64 steal = f.size() > 8 ? f[8].toLongLong() : 0;
    times->idle = idle + iowait;
    times->kernel = system + irq + softirq + steal + idle + iowait;
    times->user = user + nice;
    return true;
}

qint64 CSystemState::readResidentBytes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> f = file.readAll().simplified().split(' ');
    if (f.size() < 2)
        return -1;
    return f[1].toLongLong() * sysconf(_SC_PAGESIZE);
}

void CSystemState::setValue(QLabel* label, const QString& text, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setText(text);
}

void CSystemState::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        QWidget::timerEvent(event);
        return;
    }
    // sysconf may return -1; the floor of 1 keeps the divisor positive.
    const long processors = qMax(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const qint64 now = monotonicMs();
    const qint64 elapsed = now - m_lastTick;
    m_lastTick = now;
    qint64 share = -1;
    qint64 processMs = 0;
    if (readProcessMs(&processMs)) {
        // Processor time is summed over all threads, so it may exceed the elapsed time; dividing
        // by the processor count makes it a share of the whole machine. 2000 ms used in 1000 ms on
        // 8 processors is 200 / 8 = 25 per cent.
        if (elapsed > 0)
            share = (processMs - m_lastProcessMs) * 100 / elapsed / processors;
        m_lastProcessMs = processMs;
    }
    QString text;
    QColor color;
    if (elapsed > 0 && processCpuText(share, &text, &color))
        setValue(m_values[0], text, color);
    Times times;
    if (readSystemTimes(&times)) {
        // The load must be taken before m_lastTimes is overwritten, or both readings would be the
        // same and the result -1.
        const qint64 load = systemLoad(m_lastTimes, times);
        m_lastTimes = times;
        if (systemCpuText(load, &text, &color))
            setValue(m_values[1], text, color);
    }
    memoryText(readResidentBytes(), &text, &color);
    setValue(m_values[2], text, color);
}
