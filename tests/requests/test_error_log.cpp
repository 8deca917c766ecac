// The error-log file: name, first line, line format, order and the lines
// still queued at shutdown.
#include "api/CWriteLogThread.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace kessa;

namespace {

// One case: several processes writing in the same second share one file,
// so every assertion looks only for this process's own lines.
TEST(ErrorLog, FileNameHeaderLineFormatAndNoLostLineAtShutdown)
{
    // The file name holds whole seconds, so the lower bound is set a second back. Created at
    // 12:00:05.700, the stamp reads 12:00:05, which lies before the creation time but after
    // 12:00:04.700.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CWriteLogThread* writer = CWriteLogThread::Instance();
    EXPECT_EQ(CWriteLogThread::Instance(), writer);
    const QString path = writer->filePath();
    const QFileInfo info(path);
    // The link is resolved to the real executable, so the expected folder does not depend on the
    // working directory.
    EXPECT_EQ(info.absolutePath(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/ErrorLog"));
    const QRegularExpression name(QStringLiteral("^Norla_Error_Log_(\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d)\\.txt$"));
    const auto match = name.match(info.fileName());
    ASSERT_TRUE(match.hasMatch()) << info.fileName().toStdString();
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentDateTime());

    const QString tag = QStringLiteral("pid%1").arg(getpid());
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                writer->addLine(QStringLiteral("%1 t%2 line %3").arg(tag).arg(t).arg(i));
        });
    for (auto& t : threads)
        t.join();
    writer->addLine(tag + QStringLiteral(" Grüße"));
    // UnInstance may return only after the queued lines are written, because the file is read
    // immediately afterwards.
    CWriteLogThread::UnInstance(); // at once: the queue is still full

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("--------------------->Norla Error Info Start<----------------------\r\n"));
    // The final CR LF leaves one empty element at the end, and the loop below stops before it.
    const QList<QByteArray> lines = content.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    std::vector<int> next(kThreads, 0);
    bool umlauts = false;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        ASSERT_TRUE(l.endsWith('\r')) << l.toStdString();
        const QString text = QString::fromUtf8(l.chopped(1));
        // The space is part of the comparison; without it, pid12 would also accept the lines of
        // pid123.
        if (!text.startsWith(tag + QLatin1Char(' ')))
            continue;
        if (text == tag + QStringLiteral(" Grüße")) {
            umlauts = true;
            continue;
        }
        const QStringList parts = text.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 4);
        const int t = parts[1].mid(1).toInt();
        EXPECT_EQ(parts[3].toInt(), next[t]++) << "order of thread " << t;
    }
    // The order check cannot notice lines missing at the end of a thread's run; the final count
    // does.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kEach) << "lines of thread " << t;
    EXPECT_TRUE(umlauts) << "local 8-bit text is UTF-8";
}

} // namespace
