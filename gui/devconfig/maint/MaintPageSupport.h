// Helpers the maintenance pages share: device texts read within their
// fields, the enabling of a page's own widgets, and the file dialogs (a
// seam the tests answer).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>
#include <functional>

class CConfigPageBase;
class QObject;
class QValidator;
class QWidget;

namespace maint {

// The text of a fixed field: up to its first zero byte, never past the field.
inline QByteArray fieldBytes(const char* field, int size)
{
    const void* end = std::memchr(field, 0, size_t(size));
    return QByteArray(field, end ? int(static_cast<const char*>(end) - field) : size);
}
inline QString fieldLatin1(const char* field, int size) { return QString::fromLatin1(fieldBytes(field, size)); }
inline QString fieldLocal8Bit(const char* field, int size) { return QString::fromLocal8Bit(fieldBytes(field, size)); }

// Enables or disables every direct child widget of the page but the kept
// one and the loading overlay.
void setChildWidgetsEnabled(QWidget* page, QWidget* kept, QWidget* overlay, bool enabled);

// Integers from bottom to top, refused while typing once past top (Qt's
// QIntValidator lets such input stand as intermediate).
QValidator* strictIntValidator(int bottom, int top, QObject* parent);

// OK and Apply of a page that checks its form first: the save runs only
// when the checks passed; true when it ran (OK then leaves the page).
bool saveIfChecked(CConfigPageBase* page, bool checksPassed);

enum class FileDialog { OpenFile, Folder };
// Asks for a file or folder; an empty text when cancelled. Tests set a hook
// that answers in the dialog's place.
QString askPath(QWidget* parent, FileDialog kind, const QString& title, const QString& folder,
                const QString& filter = QString());
using PathHook = std::function<QString(FileDialog kind, const QString& title)>;
void setPathHook(PathHook hook);

}   // namespace maint
