#include "TvWallTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace tvwall_test {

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
