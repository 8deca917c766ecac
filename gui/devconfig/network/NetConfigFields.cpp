/*
 * Converts between the raw bytes of the network records and the text in the pages' edits, and
 * checks that text on its way in. The checks (allFit(), readAddress(), readServer()) write
 * nothing, so a page that runs them before putTexts() and putAddress() keeps its record whole when
 * one refuses. The validators let half-typed input stand, which is why the readers parse the text
 * again.
 */
#include "NetConfigFields.h"

#include <QLineEdit>
#include <QStringList>

#include <algorithm>

#include "CConfigPageBase.h"

namespace netfields {

QString text(const char* field, int width)
{
    // A text that fills its field has no zero; the search stops at width and the whole field is
    // then the text.
    const void* end = std::memchr(field, 0, size_t(width));
    const int n = end ? int(static_cast<const char*>(end) - field) : width;
    return QString::fromLocal8Bit(field, n);
}

// Counts encoded bytes, not characters, as one character can take several. With keepZero a field
// of 32 bytes takes at most 31.
bool fits(const QString& value, int width, bool keepZero)
{
    return value.toLocal8Bit().size() <= (keepZero ? width - 1 : width);
}

void putText(char* field, int width, const QString& value)
{
    // Zeroing the whole field first removes the tail of a longer old value. The copy stops at
    // width, which could cut a multi-byte character, hence the fits() check beforehand.
    const QByteArray bytes = value.toLocal8Bit();
    std::memset(field, 0, size_t(width));
    std::memcpy(field, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), width)));
}

// Read as unsigned because a plain char may be signed: octet 200 would print as -56.
QString dotted(const char* four)
{
    const auto* b = reinterpret_cast<const unsigned char*>(four);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

quint32 address(const char* four)
{
    // The record keeps the first octet lowest; the host-order value of a host address.
    return quint32(swapByteOrder32(get<int>(four, 0)));
}

void putAddress(char* four, quint32 hostOrder)
{
    put<int>(four, 0, swapByteOrder32(int(hostOrder)));
}

Dotted parseDotted(const QString& text, quint32* hostOrder)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    const QStringList parts = t.split(QLatin1Char('.'));
    bool anyDigit = false;
    for (const QString& p : parts)
        if (!p.isEmpty())
            anyDigit = true;
    // Tested before the number of parts, so that an empty string (one part) and the bare dots of
    // the mask (four parts) both count as Empty and not as Partial.
    if (!anyDigit)
        return Dotted::Empty;
    if (parts.size() != 4)
        return Dotted::Partial;
    quint32 v = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const uint octet = p.toUInt(&ok);
        if (p.isEmpty() || p.size() > 3 || !ok || octet > 255)
            return Dotted::Partial;
        v = (v << 8) | octet;
    }
    if (hostOrder)
        *hostOrder = v;
    return Dotted::Full;
}

// Text that is no number gives 0, and a value beyond 32 bits is held at 4294967295 instead of
// wrapping round.
quint32 number(const QString& text)
{
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok);
    return ok ? quint32(std::min<qulonglong>(v, 0xffffffffu)) : 0;
}

void setupAddressEdit(QLineEdit* edit, int lastOctetMax)
{
    edit->setInputMask(QStringLiteral("000.000.000.000"));
    edit->setValidator(new AddressValidator(lastOctetMax, edit));
}

void setupNumberEdit(QLineEdit* edit, quint32 max)
{
    edit->setValidator(new RangeValidator(max, edit));
}

RangeValidator::RangeValidator(quint32 max, QObject* parent)
    : QValidator(parent)
    , m_max(max)
{
}

// Empty input is Intermediate so that the edit can be cleared. Ten digits are enough for the
// largest 32-bit value and cannot overflow the 64-bit conversion. The code limit of 127 shuts out
// digits of other scripts, which isDigit() accepts.
QValidator::State RangeValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Intermediate;
    for (QChar c : input)
        if (!c.isDigit() || c.unicode() > 127)
            return Invalid;
    if (input.size() > 10)
        return Invalid;
    return input.toULongLong() <= m_max ? Acceptable : Invalid;
}

AddressValidator::AddressValidator(int lastOctetMax, QObject* parent)
    : QValidator(parent)
    , m_lastMax(lastOctetMax)
{
}

QValidator::State AddressValidator::validate(QString& input, int&) const
{
    QString t = input;
    t.remove(QLatin1Char(' '));
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() > 4)
        return Invalid;
    bool complete = parts.size() == 4;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty()) {
            complete = false;
            continue;
        }
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        if (p.size() > 3)
            return Invalid;
        const int max = i == 3 ? m_lastMax : 255;
        if (p.toInt() > max)
            return Invalid;
    }
    return complete ? Acceptable : Intermediate;
}

}   // namespace netfields

#include "CLoadingWidget.h"
#include "DeviceConfigTarget.h"

namespace netfields {

bool forTarget(int pageType, int type, long deviceId, int channel)
{
    return type == pageType && deviceId == DeviceConfigTarget::deviceId && channel == DeviceConfigTarget::channel;
}

void setControlsEnabled(QWidget* page, bool on)
{
    // The overlay is spared if the page has one. Direct children are enough, since Qt passes the
    // disabled state down to their own children.
    auto* base = qobject_cast<CLoadingWidget*>(page);
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!base || w != base->overlay())
            w->setEnabled(on);
}

}   // namespace netfields

#include <QCoreApplication>

#include "FancyMessageBox.h"

namespace netfields {

bool tooLong(const QString& value, int width, bool keepZero, const QString& label)
{
    if (fits(value, width, keepZero))
        return false;
    FancyMessageBox::showMessage(QCoreApplication::translate("CNetworkConfig", "%1 is too long!").arg(label));
    return true;
}

}   // namespace netfields

#include <QLabel>

namespace netfields {

bool allFit(const TextField* fields, size_t count, bool keepZero)
{
    for (size_t i = 0; i < count; ++i)
        if (tooLong(fields[i].edit->text(), fields[i].width, keepZero, fields[i].label->text()))
            return false;
    return true;
}

void putTexts(const TextField* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        putText(fields[i].field, fields[i].width, fields[i].edit->text());
}

std::optional<quint32> readAddress(const QLineEdit* edit)
{
    quint32 address = 0;
    switch (parseDotted(edit->text(), &address)) {
    case Dotted::Full:
        return address;
    case Dotted::Empty:
        return 0;
    case Dotted::Partial:
        break;
    }
    FancyMessageBox::showMessage(QCoreApplication::translate("CNetworkConfig", "IP address error"));
    return std::nullopt;
}

std::optional<QString> readServer(const QLineEdit* edit)
{
    // Tested first because readAddress() turns an empty edit into 0, which would come out as
    // 0.0.0.0.
    if (parseDotted(edit->text(), nullptr) == Dotted::Empty)
        return QString();
    const std::optional<quint32> a = readAddress(edit);
    if (!a)
        return std::nullopt;
    return QStringLiteral("%1.%2.%3.%4").arg(*a >> 24).arg((*a >> 16) & 0xff).arg((*a >> 8) & 0xff).arg(*a & 0xff);
}

}   // namespace netfields
