// The encode page's sums by hand: frame rates a power carries, the extra
// stream's plan after a main change, and the bit-rate list selection.
#include <QComboBox>
#include <QtTest>

#include <vector>

#include "CEncodeMediaConfig.h"
#include "EncodeTables.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"

class TablesTest : public QObject
{
    Q_OBJECT

private slots:
    void frameRates_data();
    void frameRates();
    void extraPlanByHand();
    void extraMasksOfSizesWithoutOne();
    void bitRateSelection_data();
    void bitRateSelection();
};

void TablesTest::frameRates_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qlonglong>("capacity");
    QTest::addColumn<int>("wantSize");
    QTest::addColumn<int>("wantFps");
    // PAL caps at 25, NTSC at 30; the largest size the capacity carries.
    QTest::newRow("PAL cap") << 0 << 3 << 10 << qlonglong(405504) * 30 << 23 << 25;
    QTest::newRow("NTSC cap") << 1 << 3 << 10 << qlonglong(337920) * 40 << 23 << 30;
    QTest::newRow("PAL exact") << 0 << 0 << 25 << qlonglong(405504) * 10 << 20 << 10;
    QTest::newRow("too small") << 0 << 0 << 25 << qlonglong(405503) << -1 << -1;
    QTest::newRow("no capacity") << 0 << 3 << 12 << qlonglong(0) << 3 << 12;
    QTest::newRow("no pixel count") << 0 << 26 << 12 << qlonglong(1000) << 26 << 25;
}

void TablesTest::frameRates()
{
    QFETCH(int, standard);
    QFETCH(int, size);
    QFETCH(int, fps);
    QFETCH(qlonglong, capacity);
    EncodeTables t;
    t.buildEncodeTables(standard);
    t.computeFrameRate(size, fps, capacity);
    QTEST(size, "wantSize");
    QTEST(fps, "wantFps");
}

namespace {

struct Record {
    std::vector<char> bytes = std::vector<char>(CEncodeMediaConfig::kRecordSize, 0);
    RecordField f{bytes.data(), int(bytes.size())};
    void stream(int channel, int stream, int size, int fps, bool video)
    {
        const long long at = KESSA_ENCODE_ANALOG_AT + channel * 396LL + (stream ? 132 : 0);
        f.setI32(at + 4, size);
        f.setI32(at + 16, fps);
        f.setU8(at + 40, video ? 1 : 0);
    }
};

}   // namespace

void TablesTest::extraPlanByHand()
{
    EncodeTables t;
    t.buildEncodeTables(0);
    Record r;
    r.f.setI32(KESSA_ENCODE_ANALOG_COUNT_AT, 2);
    r.f.setU32(KESSA_ENCODE_POWER_AT, 30000000);
    r.stream(0, 0, 0, 25, true);
    r.stream(0, 1, 3, 25, true);
    r.stream(1, 0, 0, 25, true);
    r.stream(1, 1, 3, 25, true);
    r.f.setU32(KESSA_ENCODE_EXTRA_MASKS_AT + 4 * 0, 24);   // row 0, main D1: CIF and QCIF
    // remaining = 30,000,000 - channel 1 (405,504 + 101,376) x 25 = 17,328,000;
    // extra capacity = 17,328,000 - 405,504 x 25 = 7,190,400: "6M" at 25 at most.
    EncodeTables::ExtraPlan p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
    QVERIFY(p.ok);
    QCOMPARE(p.extraSize, 3);
    QCOMPARE(p.allowed, 24u);
    QCOMPARE(p.largestSize, 21);
    QCOMPARE(p.extraLimit, 25);
    QCOMPARE(p.mainLimit, 25);
    QCOMPARE(p.offered, 24u);

    // A channel limit of 12,000,000 binds: extra capacity 12,000,000 - 10,137,600 =
    // 1,862,400 (the even share, (30,000,000 - 2 x 2,534,400) / 2, is larger): CIF
    // at 18 frames at most, "960P" the largest size below it.
    r.f.setI32(KESSA_ENCODE_SYNC_AT, 1);
    r.f.setU8(KESSA_ENCODE_EXTRA_SHARED_AT, 1);
    r.f.setU32(KESSA_ENCODE_LIMIT_AT, 12000000);
    p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
    QVERIFY(p.ok);
    QCOMPARE(p.largestSize, 12);
    QCOMPARE(p.extraLimit, 18);
    QCOMPARE(p.offered, 24u);
    // A device too small for the main stream: 3,328,000 left, minus 10,137,600 of
    // main load, is no capacity at all; the extra stream keeps its size and rate.
    r.f.setU32(KESSA_ENCODE_LIMIT_AT, 0);
    r.f.setU32(KESSA_ENCODE_POWER_AT, 16000000);
    p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
    QCOMPARE(p.largestSize, 3);
    QCOMPARE(p.extraLimit, 25);
}

void TablesTest::extraMasksOfSizesWithoutOne()
{
    EncodeTables t;
    t.buildEncodeTables(0);
    Record r;
    r.f.setI32(KESSA_ENCODE_ANALOG_COUNT_AT, 1);
    r.f.setU32(KESSA_ENCODE_POWER_AT, 400000000);
    for (int main : {18, 21, 14}) {
        r.stream(0, 0, main, 25, true);
        r.stream(0, 1, 3, 25, true);
        r.f.setU32(KESSA_ENCODE_EXTRA_MASKS_AT + 4 * main, 0x1F);
        const EncodeTables::ExtraPlan p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
        // "5M" and sizes without a mask: the device's mask alone; "1080P" its own mask too.
        QCOMPARE(p.allowed, main == 14 ? (0x1Fu & 2075u) : 0x1Fu);
    }
    // The extra size shrinks to the largest the device allows.
    r.stream(0, 0, 14, 25, true);
    r.stream(0, 1, 11, 25, true);
    const EncodeTables::ExtraPlan p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
    QCOMPARE(p.extraSize, 0);
}

void TablesTest::bitRateSelection_data()
{
    QTest::addColumn<std::vector<int>>("rates");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    const std::vector<int> six{512, 768, 1024, 1536, 2048, 3072};
    QTest::newRow("first not below") << six << 1000 << 6 << 2;
    QTest::newRow("exact") << six << 768 << 6 << 1;
    QTest::newRow("none qualifies: the last") << six << 4000 << 6 << 5;
    QTest::newRow("ended early") << std::vector<int>{256, 512, 0, 9000, 1, 1} << 9000 << 2 << 1;
    QTest::newRow("empty") << std::vector<int>{0, 512, 1, 1, 1, 1} << 10 << 0 << -1;
    QTest::newRow("negative first") << std::vector<int>{-5, 512, 1, 1, 1, 1} << 10 << 0 << -1;
}

void TablesTest::bitRateSelection()
{
    QFETCH(std::vector<int>, rates);
    QFETCH(int, wanted);
    int32_t area[32] = {};
    for (size_t i = 0; i < rates.size(); ++i)
        area[i] = rates[i];
    QComboBox box;
    box.addItem(QStringLiteral("old"));
    const int at = CEncodeMediaConfig::fillBitRateList(&box, area, wanted);
    QTEST(box.count(), "count");
    QTEST(at, "selected");
    QCOMPARE(box.currentIndex(), at);
}

QTEST_MAIN(TablesTest)
#include "test_tables.moc"
