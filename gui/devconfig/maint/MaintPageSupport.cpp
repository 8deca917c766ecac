/*
 * Gives the maintenance pages a strict number validator, bulk enabling of child widgets, path
 * dialogs and a guarded save. The path hook is process-wide state: once set, it answers each
 * askPath call until replaced by an empty one.
 */
#include "MaintPageSupport.h"

#include <QFileDialog>
#include <QValidator>
#include <QWidget>

#include "CConfigPageBase.h"

namespace maint {

namespace {

class StrictIntValidator : public QValidator
{
public:
    StrictIntValidator(int bottom, int top, QObject* parent)
        : QValidator(parent)
        , m_bottom(bottom)
        , m_top(top)
    {
    }
    // With 5 to 20, "1" is intermediate because "12" may follow, while "21" and any non-digit, a
    // minus sign included, are refused at once.
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        for (QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        bool ok = false;
        const int v = input.toInt(&ok);
        if (!ok || v > m_top)
            return Invalid;
        return v < m_bottom ? Intermediate : Acceptable;
    }

private:
    int m_bottom, m_top;
};

// A local static is built on first use, so the hook can be set at any time.
PathHook& hook()
{
    static PathHook h;
    return h;
}
}   // namespace

QValidator* strictIntValidator(int bottom, int top, QObject* parent)
{
    return new StrictIntValidator(bottom, top, parent);
}

void setChildWidgetsEnabled(QWidget* page, QWidget* kept, QWidget* overlay, bool enabled)
{
    const auto children = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // Child windows such as dialogs are skipped; deeper widgets follow their parent's state.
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

bool saveIfChecked(CConfigPageBase* page, bool checksPassed)
{
    if (checksPassed)
        page->onSaveConfig();
    return checksPassed;
}

}   // namespace maint
