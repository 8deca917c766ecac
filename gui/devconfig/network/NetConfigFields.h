// Reading and writing the fields of the network pages' records: fixed-width
// texts in the local 8-bit encoding, IPv4 addresses in address order, plain
// integers; and the validators the pages' edits share.
#pragma once

#include <QString>
#include <QValidator>

#include <cstdint>
#include <cstring>
#include <optional>

class QLabel;
class QLineEdit;

namespace netfields {

// The text of a field of width bytes, up to its first zero (none needed).
QString text(const char* field, int width);
// The text as plain 8-bit ASCII (passwords as the device keeps them): bytes
// above 127 are read as they are, in the local encoding, so nothing fetched
// changes when it goes back.
inline QString asciiText(const char* field, int width) { return text(field, width); }
// True when the text fits the field: its encoded bytes, plus the zero when
// keepZero.
bool fits(const QString& value, int width, bool keepZero);
// Writes the text zero-filled; the caller has checked fits().
void putText(char* field, int width, const QString& value);

// An IPv4 field (four bytes, first octet first) as dotted text and back.
QString dotted(const char* four);
void putAddress(char* four, quint32 hostOrder);
quint32 address(const char* four);

// A dotted text from a masked edit: Full (four octets 0-255), Empty (no
// digit at all) or Partial (anything else).
enum class Dotted { Full, Empty, Partial };
Dotted parseDotted(const QString& text, quint32* hostOrder);

template <typename T>
T get(const char* record, size_t offset)
{
    T v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}
template <typename T>
void put(char* record, size_t offset, T v)
{
    std::memcpy(record + offset, &v, sizeof v);
}

// The number a digits-only edit holds; 0 when empty.
quint32 number(const QString& text);

// Dotted IPv4 input: the mask "000.000.000.000" and a validator whose last
// octet goes up to lastOctetMax.
void setupAddressEdit(QLineEdit* edit, int lastOctetMax = 255);
// Digits only, at most max; a keystroke beyond max is refused.
void setupNumberEdit(QLineEdit* edit, quint32 max);

class RangeValidator : public QValidator
{
    Q_OBJECT
public:
    RangeValidator(quint32 max, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    quint32 m_max;
};

class AddressValidator : public QValidator
{
    Q_OBJECT
public:
    AddressValidator(int lastOctetMax, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int m_lastMax;
};

}   // namespace netfields

class QWidget;

namespace netfields {
// An answer for the page's type and the bound device and channel.
bool forTarget(int pageType, int type, long deviceId, int channel);
// Enables or disables the page's own controls (not its loading overlay).
void setControlsEnabled(QWidget* page, bool on);
}   // namespace netfields

namespace netfields {
// A text that does not fit its field is refused with "<label> is too long!".
bool tooLong(const QString& value, int width, bool keepZero, const QString& label);

// An edit, the fixed-width record field it fills and the label naming it.
struct TextField {
    QLineEdit* edit;
    char* field;
    int width;
    QLabel* label;
};
// True when every edit's text fits its field; the first that does not is
// refused as tooLong() refuses it, so nothing is written.
bool allFit(const TextField* fields, size_t count, bool keepZero);
template <size_t N>
bool allFit(const TextField (&fields)[N], bool keepZero)
{
    return allFit(fields, N, keepZero);
}
// Writes every edit's text into its field (the caller has checked allFit()).
void putTexts(const TextField* fields, size_t count);
template <size_t N>
void putTexts(const TextField (&fields)[N])
{
    putTexts(fields, N);
}

// The address a dotted edit holds (0 when empty); a partly filled edit is
// refused with "IP address error" and reads as nothing.
std::optional<quint32> readAddress(const QLineEdit* edit);
// The same as a server text: the dotted address, or empty when the edit is.
std::optional<QString> readServer(const QLineEdit* edit);
}   // namespace netfields
