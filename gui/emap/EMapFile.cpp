/*
 * Locates, builds and saves the XML map layout, and limits which picture files may be named or
 * deleted. Both paths derive from the logged-in user's folder and are empty without one; save()
 * and copyTarget() refuse an empty path or folder, so that result can be passed straight on. The
 * folder used for deletion is separate state, g_pictures, and must be set before removePicture()
 * deletes anything.
 */
#include "EMapFile.h"

#include "LoginedUser.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <tinyxml2.h>

namespace EMapFile {

namespace {
QString g_pictures;
}

QString mapFilePath()
{
    const QString folder = LoginedUser::folder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/map.xml");
}

QString picturesFolder()
{
    const QString folder = LoginedUser::folder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/maps");
}

void setPicturesFolder(const QString& folder)
{
    g_pictures = folder;
}

QString currentPicturesFolder()
{
    return g_pictures;
}

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QByteArray bytes(const QString& text)
{
    return text.toUtf8();
}

// "12:-5" gives (12, -5). The text is split at the first colon only, so "7" gives (7, 0) and
// "1:2:3" gives (1, 0), because "2:3" is not a number. A null element counts as a missing value.
QPoint readPos(const tinyxml2::XMLElement* element)
{
    const char* value = element ? element->Attribute("pos") : nullptr;
    if (!value)
        return QPoint(0, 0);
    const QString s = QString::fromLatin1(value);
    const int colon = s.indexOf(QLatin1Char(':'));
    const QString xs = colon < 0 ? s : s.left(colon);
    const QString ys = colon < 0 ? QString() : s.mid(colon + 1);
    bool ok = false;
    int x = xs.toInt(&ok);
    if (!ok)
        x = 0;
    int y = ys.toInt(&ok);
    if (!ok)
        y = 0;
    return QPoint(x, y);
}

void writePos(tinyxml2::XMLElement* element, int x, int y)
{
    element->SetAttribute("pos", QStringLiteral("%1:%2").arg(x).arg(y).toLatin1().constData());
}

void makeSkeleton(tinyxml2::XMLDocument& doc)
{
    // Clear() deletes the document's nodes, so element pointers taken earlier must not be used
    // afterwards. The declaration goes in first because XML allows it only at the start.
    doc.Clear();
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement* root = doc.NewElement("MapInfo");
    doc.InsertEndChild(root);
    root->InsertEndChild(doc.NewElement("Maps"));
    tinyxml2::XMLElement* next = doc.NewElement("NextMap");
    next->SetAttribute("id", "1");
    root->InsertEndChild(next);
}

bool save(tinyxml2::XMLDocument& doc, const QString& path)
{
    if (path.isEmpty())
        return false;
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // CStrSize() counts the closing zero byte, which must not reach the file.
    const qint64 size = qint64(printer.CStrSize()) - 1;
    if (file.write(printer.CStr(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString copyTarget(const QString& folder, const QString& name, const QString& extension)
{
    if (folder.isEmpty() || !isSafeName(name) || extension.contains(QLatin1Char('/')) ||
        extension.contains(QLatin1Char('\\')))
        return QString();
    // The canonical path of a folder that does not exist is empty, so the folder must be created
    // before a copy target is asked for.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    const QString target = canonical + QLatin1Char('/') + name + extension;
    if (QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() != canonical)
        return QString();
    return target;
}

void removePicture(const QString& path)
{
    if (path.isEmpty())
        return;
    // Links are resolved before the comparison, so a link in the folder that leads elsewhere is
    // kept, and so is its target.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return;  // not there: nothing to report
    // The parent must equal the folder itself: a picture in a subfolder stays. With g_pictures
    // unset the canonical folder is empty and nothing is deleted.
    const QString folder = QFileInfo(g_pictures).canonicalFilePath();
    if (folder.isEmpty() || QFileInfo(file).absolutePath() != folder) {
        qDebug() << "E-map: picture outside the maps folder kept:" << path;
        return;
    }
    QFile::remove(file);
}

} // namespace EMapFile
