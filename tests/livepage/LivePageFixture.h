// The steps the live page tests share, over the real main window: the live
// page of a function, its panes and split buttons, a tree row brought on
// the screen, a command of the tree's menu, closing every pane; and the
// click, toast and clear both suites use.
#pragma once

#include "GuiTestSupport.h"
#include "LivePaneMarks.h"

#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CNorlaMainWidget.h"
#include "CRealPlayWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QStandardItem>
#include <QTest>
#include <QTimer>

#include <memory>

namespace live_steps {

inline void click(QWidget* w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

inline QString toast() { return FancyMessageBox::Instance()->text(); }
inline void clearToast() { FancyMessageBox::Instance()->setText(QString()); }

class LivePageFixture : public QObject
{
protected:
    CGlobalLogic* f = nullptr;
    std::unique_ptr<CNorlaMainWidget> window;

    CRealPlayWidget* page(int function = 2)
    {
        window->onSelectedFuction(function);
        auto* p = qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::Instance()->getWidget(function));
        if (p && (!live_marks::waitFor([p] { return p->isVisible(); }, 5000) ||
                  !kessa_test::pageInPlace(window.get())))
            return nullptr;
        return p;
    }
    CVideoWnd* panes(CRealPlayWidget* p) { return p->display()->videoWnd(); }
    void clickSplit(CRealPlayWidget* p, int n)
    {
        QAbstractButton* b = p->toolPanel()->splitGroup()->button(n);
        QVERIFY(b);
        click(b);
        QTRY_COMPARE(p->getWindowMode(), n);
    }
    // The item's row expanded to and scrolled on the screen, laid out.
    QModelIndex showRow(CDeviceTreeWidget* tree, QStandardItem* item)
    {
        CDeviceTreeView* view = tree->tree()->view();
        for (QStandardItem* up = item->parent(); up; up = up->parent())
            view->expand(up->index());
        view->scrollTo(item->index());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        return item->index();
    }
    // Picks the entry of that text from the tree's menu on the item's row;
    // the menu closes either way, so a missing entry fails without a hang.
    void treeMenu(CDeviceTreeWidget* tree, QStandardItem* item, const QString& text)
    {
        CDeviceTreeView* view = tree->tree()->view();
        const QModelIndex index = showRow(tree, item);
        bool picked = false;
        QMetaObject::Connection c = connect(tree->tree(), &CDeviceTree::menuAboutToShow, this, [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->text() == text) {
                    picked = true;
                    QTimer::singleShot(50, menu, [menu, a] {
                        a->trigger();
                        menu->close();
                    });
                }
            if (!picked)
                QTimer::singleShot(50, menu, &QMenu::close);
        });
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
        disconnect(c);
        QVERIFY2(picked, qPrintable(text));
    }
    // Stops every pane of the page in the core and waits until none plays.
    void closeAll(CRealPlayWidget* p)
    {
        for (int i = 0; i < 64; ++i)
            f->stopPreviewByWnd(p->windowBase() + i);
        auto playing = [&] {
            QString list;
            for (int i = 0; i < panes(p)->createdCount(); ++i)
                if (panes(p)->paneAt(i)->isPlaying())
                    list += QStringLiteral("%1 (core %2) ").arg(i).arg(f->isWindowPlaying(p->windowBase() + i));
            return list;
        };
        QTRY_COMPARE_WITH_TIMEOUT(playing(), QString(), 10000);
        panes(p)->SetActiveWnd(0);
        p->onActiveWnd(0);
    }
};

} // namespace live_steps
