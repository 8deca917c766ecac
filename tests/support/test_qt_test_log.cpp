// The harness's log routing: a thread that logs while the test functions
// and their data rows change one after the other, as the core's threads do
// through a whole GUI test, must not bring Qt Test's log down; the main
// thread's lines still go through Qt Test.
#include "GuiTestSupport.h"

#include <QLoggingCategory>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcBusy, "kessa.test.busy")
}

class QtTestLog : public QObject
{
    Q_OBJECT

    std::atomic<bool> m_stop{false};
    std::atomic<long> m_lines{0};
    std::thread m_busy;

private slots:
    void initTestCase()
    {
        QTest::qWait(10);   // the harness's start has run
        m_busy = std::thread([this] {
            while (!m_stop.load()) {
                qCDebug(lcBusy) << "a line of another thread" << m_lines.load();
                ++m_lines;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        QTRY_VERIFY(m_lines.load() > 100);
    }
    void cleanupTestCase()
    {
        m_stop = true;
        m_busy.join();
    }

    // Each row is a change of the running test's name under the other
    // thread's lines.
    void manyRowsUnderAnotherThreadsLines_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < 40000; ++i)
            QTest::addRow("row %d", i) << i;
    }
    void manyRowsUnderAnotherThreadsLines()
    {
        QFETCH(int, row);
        QVERIFY(row >= 0);
    }

    // A main-thread warning still reaches Qt Test: it can be expected.
    void mainThreadLinesStillReachQtTest()
    {
        QTest::ignoreMessage(QtWarningMsg, "an expected warning of the main thread");
        qWarning("an expected warning of the main thread");
        QVERIFY(m_lines.load() > 100);
    }
};

int main(int argc, char** argv)
{
    // Every line counts: Qt Test stops logging after 2,000 by default, and
    // the hazard is in its logging.
    std::vector<char*> args(argv, argv + argc);
    char maxWarnings[] = "-maxwarnings", none[] = "0";
    args.push_back(maxWarnings);
    args.push_back(none);
    return kessa_test::runOnXvfb<QtTestLog>(int(args.size()), args.data());
}

#include "test_qt_test_log.moc"
