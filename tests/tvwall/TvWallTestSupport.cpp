/*
 * Answers message boxes from inside their own modal loop and finds the screen point of an item
 * view's row for the real pointer.
 */
#include "TvWallTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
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
        // The text has to match exactly; without a match nothing is pressed and the box stays
        // open.
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
    });
}

QPoint centreOf(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    return view->viewport()->mapToGlobal(view->visualRect(index).center());
}

} // namespace tvwall_test
