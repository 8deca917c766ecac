// The configuration window's pages by function id: the class each id shows,
// its record type and size; ids without a page keep the page shown.
#include <QStackedLayout>
#include <QTabWidget>
#include <QtTest>

#include <vector>

#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CGlobalLogic.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"

namespace {

struct Row {
    int functionId;
    const char* className;
    std::vector<int> types;   // one for a page, its tabs' for a container
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {17, "CNetworkConfig", {}},   // its tabs are made at its first show (tests/netcfg)
        {18, "CEncodeConfig", {41}},
        {39, "COutputModeConfig", {42}},
        {20, "CCameraParamConfig", {45}},
        {19, "CPTZConfig", {44}},
        {30, "CSystemVersion", {1}},
        {29, "CSystemConfig", {39}},
        {22, "CExceptionHandling", {46}},
        {23, "CVideoDetectConfig", {}},   // its tabs follow the capability record (alarm pages' tests)
        {24, "CAlarmInputConfig", {50}},
        {25, "CAlarmOutputConfig", {51}},
        {26, "CDiskConfig", {36}},
        {27, "CRecordConfig", {37}},
        {28, "CSnapConfig", {38}},
        {32, "CUserManagerConfig", {54}},
        {33, "CResumeDefaultConfig", {40}},
        {34, "COtherToolFunctionConfig", {68}},
        {36, "CDigitalChannelConfig", {63}},
        {38, "CDigitalChannelStatusConfig", {70}},
        {37, "CChannelModeConfig", {71}},
    };
    return table;
}

QStackedLayout* stackOf(CDeviceConfigWidget& window)
{
    for (QStackedLayout* stack : window.findChildren<QStackedLayout*>())
        if (stack->indexOf(window.menu()) >= 0)
            return stack;
    return nullptr;
}

}   // namespace

class PageTableTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyIdShowsItsPage();
    void idsWithoutPageKeepCurrent();
};

void PageTableTest::init()
{
    DeviceConfigTarget::deviceId = 7;
    DeviceConfigTarget::channel = 2;
}

void PageTableTest::everyIdShowsItsPage()
{
    CDeviceConfigWidget window;
    QStackedLayout* stack = stackOf(window);
    QVERIFY(stack);
    // Menu first, then the pages in table order; the serial page stays out.
    QCOMPARE(stack->count(), int(rows().size()) + 1);
    QCOMPARE(stack->widget(0), static_cast<QWidget*>(window.menu()));
    for (size_t i = 0; i < rows().size(); ++i) {
        const Row& row = rows()[i];
        QWidget* page = window.page(row.functionId);
        QVERIFY2(page, row.className);
        QCOMPARE(page->metaObject()->className(), row.className);
        QCOMPARE(stack->indexOf(page), int(i) + 1);
        QCOMPARE(page->parentWidget(), static_cast<QWidget*>(&window));
        std::vector<CConfigPageBase*> pages;
        if (auto* base = qobject_cast<CConfigPageBase*>(page))
            pages.push_back(base);
        else if (auto* tabs = page->findChild<QTabWidget*>())
            for (int t = 0; t < tabs->count(); ++t)
                pages.push_back(qobject_cast<CConfigPageBase*>(tabs->widget(t)));
        QCOMPARE(pages.size(), row.types.size());
        for (size_t t = 0; t < pages.size(); ++t) {
            QCOMPARE(pages[t]->configType(), row.types[t]);
            QCOMPARE(pages[t]->configSize(), int(Kessa_ConfigTypeInfo(row.types[t])->size));
        }
    }
    QCOMPARE(window.page(21)->metaObject()->className(), "cuartconfig");
    QCOMPARE(stack->indexOf(window.page(21)), -1);
    QVERIFY(window.uartPage());
    QVERIFY(window.alarmOutputPage());
}

void PageTableTest::idsWithoutPageKeepCurrent()
{
    CDeviceConfigWidget window;
    window.show();
    window.onFunctionSelected(25);
    QWidget* shown = window.currentPage();
    QCOMPARE(shown, window.page(25));
    for (int id : {21, 99, 0, -1, 31, 35}) {
        window.onFunctionSelected(id);
        QCOMPARE(window.currentPage(), shown);
    }
    QVERIFY(!window.page(21)->isVisible());
    // Each show of the window starts at the menu.
    window.hide();
    window.show();
    QCOMPARE(window.currentPage(), static_cast<QWidget*>(window.menu()));
}

QTEST_MAIN(PageTableTest)
#include "test_page_table.moc"
