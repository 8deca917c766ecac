// Small helpers of the page tests: children by name, records with a
// pattern, differences between records, waits for a toast.
#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "NetcfgSupport.h"

namespace netcfg_test {

template <typename T>
T* child(QWidget* page, const char* name)
{
    T* w = page->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// Byte i is (i * 7 + seed) mod 256: seed 5 gives 5, 12, 19 and so on. As 7 is odd, values repeat
// only after 256 bytes, so a field written a few bytes off its place shows.
inline std::vector<uint8_t> pattern(size_t len, int seed)
{
    std::vector<uint8_t> b(len);
    for (size_t i = 0; i < len; ++i)
        b[i] = uint8_t((i * 7 + size_t(seed)) & 0xff);
    return b;
}

inline void putAddr(uint8_t* four, const char* dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    std::memcpy(four, &a.s_addr, 4);
}

// A text of width bytes or more fills the field without a closing zero; textAt reads that back, as
// it stops at width.
inline void putText(uint8_t* field, size_t width, const char* text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::min(width, std::strlen(text)));
}

inline void putInt(uint8_t* at, int32_t v)
{
    std::memcpy(at, &v, 4);
}

// Copied rather than cast, because the offset need not be aligned; the value is in the host's byte
// order.
inline int32_t intAt(const std::vector<uint8_t>& r, size_t at)
{
    int32_t v;
    std::memcpy(&v, r.data() + at, 4);
    return v;
}

inline QByteArray textAt(const std::vector<uint8_t>& r, size_t at, size_t width)
{
    const char* p = reinterpret_cast<const char*>(r.data() + at);
    return QByteArray(p, int(qstrnlen(p, uint(width))));
}

using Ranges = std::vector<std::pair<size_t, size_t>>;

// The first offset where the records differ outside the ranges; -1 none.
inline long changedOutside(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const Ranges& ranges)
{
    // Records of different length count as different from offset 0.
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        bool inside = false;
        // A range is start and length: {10, 4} covers offsets 10 to 13.
        for (const auto& r : ranges)
            inside = inside || (i >= r.first && i < r.first + r.second);
        if (!inside)
            return long(i);
    }
    return -1;
}

// A toast already showing this part ends the wait at once, so call clearToast before the action.
inline bool waitToast(const QString& part, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!toast().contains(part)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Aims at the indicator: in a box stretched by its layout the centre can lie beyond the label,
// where a click does not toggle.
inline void clickBox(QWidget* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

}   // namespace netcfg_test

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QCoreApplication>

namespace netcfg_test {

// Text an input method commits (how CJK text reaches an edit), replacing
// what the edit held.
inline void commitText(QLineEdit* edit, const QString& text)
{
    // The committed string takes the place of the selection, hence selectAll first.
    edit->setFocus();
    edit->selectAll();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(edit, &e);
}

}   // namespace netcfg_test
