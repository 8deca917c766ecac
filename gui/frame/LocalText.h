// Texts of the core's fixed record fields: the local 8-bit code page, cut
// to a byte limit without splitting a character.
#pragma once

#include <QByteArray>
#include <QString>

namespace LocalText {

// At most maxBytes bytes of the text in the local 8-bit code page, ending
// at a character boundary.
QByteArray cut(const QString& text, int maxBytes);

// Copies cut(text, min(maxBytes, size - 1)) into a zeroed field of size bytes.
void copyInto(char* field, int size, const QString& text, int maxBytes);

// The zero-terminated text of a field, read no further than the field.
QString read(const char* field, int size);

} // namespace LocalText
