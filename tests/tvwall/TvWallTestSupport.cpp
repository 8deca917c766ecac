#include "TvWallTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <memory>

namespace tvwall_test {

void whenModal(std::function<void(QWidget*)> fn)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    auto* deadline = new QDeadlineTimer(10000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline, fn] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !deadline->hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (modal)
            fn(modal);
    });
    poll->start();
}

void answerNextBox(const QString& button, QString* asked)
{
    whenModal([button, asked](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        if (asked)
            *asked = box->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
    });
}

void whenPopup(std::function<void(QWidget*)> fn)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    auto* deadline = new QDeadlineTimer(10000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline, fn] {
        QWidget* popup = QApplication::activePopupWidget();
        if ((!popup || !popup->isVisible()) && !deadline->hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (popup)
            fn(popup);
    });
    poll->start();
}

bool pointerChoose(QWidget* popup, const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu || !QTest::qWaitForWindowExposed(menu))
        return false;
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return pointerClick(menu->mapToGlobal(menu->actionGeometry(a).center()));
    }
    return false;
}

QPoint centreOf(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    return view->viewport()->mapToGlobal(view->visualRect(index).center());
}

} // namespace tvwall_test
