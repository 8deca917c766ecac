/*
 * Opens modal dialogs to scripted steps by posting them into the event loop, and aims left clicks
 * at a widget's centre, a check box's left edge or the middle of a scrolled-in table cell.
 */
#include "AlarmsysTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace alarmsys_test {

void whenModal(std::function<void()> fn)
{
    QTimer::singleShot(0, qApp, [fn] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        fn();
    });
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void clickBox(QWidget* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

QPoint cellPoint(QAbstractItemView* view, const QModelIndex& index)
{
    // A row outside the viewport has its rectangle outside it too.
    view->scrollTo(index);
    return view->visualRect(index).center();
}

} // namespace alarmsys_test
