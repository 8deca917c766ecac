// The encode page's sums by hand: frame rates a power carries, the extra
// stream's plan after a main change, and the bit-rate list selection.
#include <QComboBox>
#include <QtTest>

#include <vector>

#include "CEncodeMediaConfig.h"
#include "EncodeTables.h"
#include "KessaConfigRecords.h"
#include "OverlayGeometry.h"
#include <QImage>
#include "RecordField.h"

// These tests call the calculations directly, with records built in memory, and need neither
// client nor simulator. QTEST_MAIN still provides the application object that the combo box of the
// bit-rate test requires.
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
    void overlayPlacement_data();
    void overlayPlacement();
    void maskRoundTrip();
    void clockSamples_data();
    void clockSamples();
    void bitmapPacking();
};

// A stored position is scaled to the preview and then held inside it. Middle: 4096 x 500 / 8192 =
// 250, plus 50 is 300. Right edge: 8000 gives 488, but 500 - 80 = 420 is the limit. Bottom: 350
// less the label height of 24 is 326. A label 560 wide sticks out on the left, since the right
// limit of -60 wins over the lower limit of 0.
void TablesTest::overlayPlacement_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("estimated");
    QTest::addColumn<QPoint>("at");
    // Preview at (50, 50), 500 x 350.
    QTest::newRow("middle") << 4096 << 4096 << 80 << QPoint(300, 225);
    QTest::newRow("right edge") << 8000 << 4096 << 80 << QPoint(50 + 420, 225);
    QTest::newRow("bottom edge") << 0 << 8192 << 80 << QPoint(50, 50 + 326);
    QTest::newRow("wider than the preview") << 0 << 0 << 560 << QPoint(50 - 60, 50);
    QTest::newRow("negative stored") << -100 << -100 << 80 << QPoint(50, 50);
}

void TablesTest::overlayPlacement()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, estimated);
    const QRect p(50, 50, 500, 350);
    QTEST(OverlayGeometry::placeLabel(p, x, y, estimated), "at");
    // The way back for the middle row: 250 x 8192 / 500 and 175 x 8192 / 350 are both 4096, with
    // nothing lost to rounding.
    const QPoint stored = OverlayGeometry::storePosition(p, QPoint(300, 225));
    QCOMPARE(stored, QPoint(4096, 4096));
}

void TablesTest::maskRoundTrip()
{
    const QRect p(50, 50, 500, 350);
    const QRect whole = OverlayGeometry::maskRect(p, 0, 0, 8192, 8192);
    // A QRect includes its last column and row, so the full preview ends at 549 and 399. storeMask
    // has to add that one back to reach 8192 again.
    QCOMPARE(whole, QRect(QPoint(50, 50), QPoint(549, 399)));
    int back[4];
    OverlayGeometry::storeMask(p, whole, back);
    QCOMPARE((std::vector<int>{back[0], back[1], back[2], back[3]}), (std::vector<int>{0, 0, 8192, 8192}));
    // An unmoved rectangle comes back up to the truncation.
    const QRect some = OverlayGeometry::maskRect(p, 1000, 2000, 3000, 4000);
    OverlayGeometry::storeMask(p, some, back);
    // One pixel of height is 8192 / 350, about 23.4 units, which explains the 24. The top edge,
    // for example, goes from 2000 to pixel 85 and comes back as 1989.
    for (int i = 0; i < 4; ++i)
        QVERIFY(std::abs(back[i] - (1000 + 1000 * i)) <= 24);
}

// Numbers carry no leading zeros. Separators 0, 1 and 2 are dot, dash and slash, and 7 puts
// nothing between the parts, so 5, 1 and 2026 run together. In the 12-hour format 0 and 12 both
// show as 12, and only the ending tells them apart.
void TablesTest::clockSamples_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("separator");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("24-hour") << 9 << 0 << 1 << 0 << "2026-1-5 9:5:3";
    QTest::newRow("12-hour afternoon") << 13 << 0 << 0 << 1 << "2026.1.5 1:5:3 PM";
    QTest::newRow("noon") << 12 << 0 << 2 << 1 << "2026/1/5 12:5:3 PM";
    QTest::newRow("midnight") << 0 << 0 << 2 << 1 << "2026/1/5 12:5:3 AM";
    QTest::newRow("morning") << 11 << 0 << 2 << 1 << "2026/1/5 11:5:3 AM";
    QTest::newRow("month first") << 9 << 1 << 1 << 0 << "1-5-2026 9:5:3";
    QTest::newRow("day first, no separator") << 9 << 2 << 7 << 0 << "512026 9:5:3";
}

void TablesTest::clockSamples()
{
    QFETCH(int, hour);
    QFETCH(int, order);
    QFETCH(int, separator);
    QFETCH(int, format);
    QTEST(OverlayGeometry::clockSample(2026, 1, 5, hour, 5, 3, order, separator, format), "text");
}

void TablesTest::bitmapPacking()
{
    // 12 x 2: row 0 black at 0 and 11, row 1 grey (199) at 8 and white (200) at 9.
    QImage image(12, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(11, 0, qRgb(10, 10, 10));
    image.setPixel(8, 1, qRgb(199, 199, 199));
    // Red alone is 200 here and the grey value is far lower, yet the pixel counts as white; one
    // step below, 199 counts as black.
    image.setPixel(9, 1, qRgb(200, 0, 0));
    const QByteArray bits = OverlayGeometry::packBitmap(image);
    // Bits run on from row to row, highest bit first, so 2 x 12 pixels fill 3 bytes; rows padded
    // to whole bytes would need 4. Pixel 11 is bit 3 of the second byte, 0x80 >> 3 = 0x10.
    QCOMPARE(bits.size(), 3);
    QCOMPARE(uchar(bits[0]), uchar(0x80));
    QCOMPARE(uchar(bits[1]), uchar(0x10));   // pixel 11 of row 0
    QCOMPARE(uchar(bits[2]), uchar(0x08));   // pixel 8 of row 1 = bit 20
}

// The last three rows are the special cases. A capacity one short of 405504 gives -1 for both
// results, a capacity of 0 leaves size and rate as they were, and size 26 is kept while its rate
// becomes 25.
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
    // Size and rate are both input and output, so the fetched values are overwritten and then
    // compared.
    t.computeFrameRate(size, fps, capacity);
    QTEST(size, "wantSize");
    QTEST(fps, "wantFps");
}

namespace {

// An empty encode record with a field view on it. The view points into the bytes, so the bytes
// must be declared first, and a copy of this struct would still write to the original's buffer.
struct Record {
    std::vector<char> bytes = std::vector<char>(CEncodeMediaConfig::kRecordSize, 0);
    RecordField f{bytes.data(), int(bytes.size())};
    void stream(int channel, int stream, int size, int fps, bool video)
    {
        // Each channel takes 396 bytes, with the main stream at its start and the extra stream 132
        // bytes later; any stream number other than 0 means the extra one.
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
    // The mask row is picked by the main stream's size, and each bit stands for an extra size of
    // the same number: 24 is bits 3 and 4.
    r.f.setU32(KESSA_ENCODE_EXTRA_MASKS_AT + 4 * 0, 24);   // row 0, main D1: CIF and QCIF
    // remaining = 30,000,000 - channel 1 (405,504 + 101,376) x 25 = 17,328,000;
    // extra capacity = 17,328,000 - 405,504 x 25 = 7,190,400: "6M" at 25 at most.
    EncodeTables::ExtraPlan p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
    QVERIFY(p.ok);
    QCOMPARE(p.extraSize, 3);
    QCOMPARE(p.allowed, 24u);
    QCOMPARE(p.largestSize, 21);
    // 7,190,400 would carry 70 frames of size 3 (101,376 pixels), so here the PAL cap of 25
    // decides and not the capacity.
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
    // 1,862,400 / 101,376 is 18.37, rounded down. Now the capacity decides.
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
    // Enough power for any of these sizes, so only the masks influence the result.
    r.f.setU32(KESSA_ENCODE_POWER_AT, 400000000);
    for (int main : {18, 21, 14}) {
        r.stream(0, 0, main, 25, true);
        r.stream(0, 1, 3, 25, true);
        r.f.setU32(KESSA_ENCODE_EXTRA_MASKS_AT + 4 * main, 0x1F);
        // 2075 has bits 0, 1, 3, 4 and 11, so together with 0x1F it leaves 0x1B: for main size 14
        // the extra size 2 drops out.
        const EncodeTables::ExtraPlan p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
        // "5M" and sizes without a mask: the device's mask alone; "1080P" its own mask too.
        QCOMPARE(p.allowed, main == 14 ? (0x1Fu & 2075u) : 0x1Fu);
    }
    // The extra size shrinks to the largest the device allows.
    r.stream(0, 0, 14, 25, true);
    r.stream(0, 1, 11, 25, true);
    const EncodeTables::ExtraPlan p = t.planExtraStream(r.f, 0, KESSA_ENCODE_ANALOG_AT, -1);
    // The mask written for size 14 in the loop still applies and does not contain 11. Of the sizes
    // left (0, 1, 3, 4) the result is 0, so "largest" goes by picture size and not by number.
    QCOMPARE(p.extraSize, 0);
}

// The first rate that is not below the wanted one is selected: 1000 picks 1024 at index 2. A zero
// or negative entry ends the list, so in "ended early" the 9000 behind the zero is never offered
// and the last entry before it is taken. An empty list gives -1.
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
    // An entry left from before; the expected counts hold only if the list is emptied first.
    box.addItem(QStringLiteral("old"));
    const int at = CEncodeMediaConfig::fillBitRateList(&box, area, wanted);
    QTEST(box.count(), "count");
    QTEST(at, "selected");
    // The returned index must also be the one selected in the box, including -1 when the list is
    // empty.
    QCOMPARE(box.currentIndex(), at);
}

QTEST_MAIN(TablesTest)
#include "test_tables.moc"
