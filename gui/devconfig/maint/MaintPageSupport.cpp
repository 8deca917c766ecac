#include "MaintPageSupport.h"

#include <QFileDialog>
#include <QWidget>

namespace maint {

namespace {
PathHook& hook()
{
    static PathHook h;
    return h;
}
}   // namespace

void setChildWidgetsEnabled(QWidget* page, QWidget* kept, QWidget* overlay, bool enabled)
{
    const auto children = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w == kept || w == overlay || w->isWindow())
            continue;
        w->setEnabled(enabled);
    }
}

QString askPath(QWidget* parent, FileDialog kind, const QString& title, const QString& folder, const QString& filter)
{
    if (hook())
        return hook()(kind, title);
    if (kind == FileDialog::Folder)
        return QFileDialog::getExistingDirectory(parent, title, folder, QFileDialog::ShowDirsOnly);
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

void setPathHook(PathHook h)
{
    hook() = std::move(h);
}

}   // namespace maint
