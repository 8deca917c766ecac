// The live page's status panel: once a second the program's own processor
// share, the machine's processor load and the program's resident memory,
// each red past its threshold. On Linux the panel watches its own process
// (/proc/self/stat, /proc/stat; the kernel time includes the idle time).
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

class CSystemState : public QWidget
{
    Q_OBJECT

public:
    explicit CSystemState(QWidget* parent);

    // One reading of the three figures.
    struct Times {
        qint64 idle = 0, kernel = 0, user = 0;  // whole machine, in clock ticks
    };
    // The texts and colours for a reading; false where the label keeps its
    // text (a share below 0, a load outside 0..100).
    static bool processCpuText(qint64 share, QString* text, QColor* color);
    static bool systemCpuText(qint64 load, QString* text, QColor* color);
    // A negative working set means the counters could not be read: empty.
    static void memoryText(qint64 bytes, QString* text, QColor* color);
    // Load in per cent from two readings; -1 when nothing changed.
    static qint64 systemLoad(const Times& before, const Times& now);

    static bool readProcessMs(qint64* ms);
    static bool readSystemTimes(Times* times);
    static qint64 readResidentBytes();

    QLabel* processValue() const { return m_values[0]; }
    QLabel* systemValue() const { return m_values[1]; }
    QLabel* memoryValue() const { return m_values[2]; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void setValue(QLabel* label, const QString& text, const QColor& color);

    QLabel* m_captions[3] = {};
    QLabel* m_values[3] = {};
    int m_timer = 0;
    qint64 m_lastTick = 0;
    qint64 m_lastProcessMs = 0;
    Times m_lastTimes;
};
