// The map layout file "map.xml" and the pictures folder beside it: the
// document's skeleton, positions, safe picture names and the two writes
// that must not leave a broken file or delete a foreign one.
#pragma once

#include <QPoint>
#include <QString>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace EMapFile {

// "<user folder>/map.xml" and "<user folder>/maps" of the logged-in
// operator; empty when nobody is logged in.
QString mapFilePath();
QString picturesFolder();

// The folder pictures may be deleted from (set by the page; tests set it).
void setPicturesFolder(const QString& folder);
QString currentPicturesFolder();

// Text <-> attribute value: both files hold UTF-8.
QString text(const char* value);
QByteArray bytes(const QString& text);

// "x:y" with signed decimal parts; a missing value or a part that is not a
// number reads as 0.
QPoint readPos(const tinyxml2::XMLElement* element);
void writePos(tinyxml2::XMLElement* element, int x, int y);

// The skeleton of a new file: declaration, MapInfo with an empty Maps and
// NextMap id 1.
void makeSkeleton(tinyxml2::XMLDocument& doc);

// Writes the whole document to a temporary file beside the path and renames
// it over the path, so a cut save leaves the old file whole.
bool save(tinyxml2::XMLDocument& doc, const QString& path);

// A map name usable as one file name: not empty, no "/", "\", "..",
// control character or leading ".".
bool isSafeName(const QString& name);

// The copy target "<folder>/<name><extension>" when it lies in the
// canonical folder, else empty.
QString copyTarget(const QString& folder, const QString& name, const QString& extension);

// Deletes a picture named by the file only when its canonical path lies in
// the pictures folder; else a debug line and the file stays.
void removePicture(const QString& path);

} // namespace EMapFile
