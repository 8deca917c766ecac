// Bounds-checked access to the fields of a configuration record: words are
// little-endian, texts stay within their field. A field outside the record
// reads as 0 (or empty) and is not written, so a wrong offset can never
// reach past a page's buffer.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

class RecordField
{
public:
    RecordField(char* data, int size)
        : m_data(reinterpret_cast<uint8_t*>(data))
        , m_size(data ? size : 0)
    {
    }

    bool fits(long long at, long long width) const { return at >= 0 && width >= 0 && at + width <= m_size; }

    int32_t i32(long long at) const { return int32_t(u32(at)); }
    uint32_t u32(long long at) const
    {
        if (!fits(at, 4))
            return 0;
        const uint8_t* p = m_data + at;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint8_t u8(long long at) const { return fits(at, 1) ? m_data[at] : 0; }

    void setI32(long long at, int32_t v) { setU32(at, uint32_t(v)); }
    void setU32(long long at, uint32_t v)
    {
        if (!fits(at, 4))
            return;
        uint8_t* p = m_data + at;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }
    void setU8(long long at, uint8_t v)
    {
        if (fits(at, 1))
            m_data[at] = v;
    }

    // The text up to its first zero or the field's end, in the local 8-bit code.
    QString text(long long at, int width) const { return QString::fromLocal8Bit(bytes(at, width)); }
    QByteArray bytes(long long at, int width) const
    {
        if (!fits(at, width))
            return QByteArray();
        const void* end = std::memchr(m_data + at, 0, size_t(width));
        const int n = end ? int(static_cast<const uint8_t*>(end) - (m_data + at)) : width;
        return QByteArray(reinterpret_cast<const char*>(m_data + at), n);
    }
    // Writes the bytes and zero-fills the rest of the field; false (nothing
    // written) when they do not fit with the terminating zero.
    bool setBytes(long long at, int width, const QByteArray& value, bool keepZero = true)
    {
        if (!fits(at, width) || value.size() > width - (keepZero ? 1 : 0))
            return false;
        std::memset(m_data + at, 0, size_t(width));
        std::memcpy(m_data + at, value.constData(), size_t(value.size()));
        return true;
    }
    bool setText(long long at, int width, const QString& value, bool keepZero = true)
    {
        return setBytes(at, width, value.toLocal8Bit(), keepZero);
    }
    void copy(long long to, long long from, int width)
    {
        if (fits(to, width) && fits(from, width))
            std::memmove(m_data + to, m_data + from, size_t(width));
    }
    uint8_t* at(long long offset, int width) const { return fits(offset, width) ? m_data + offset : nullptr; }

private:
    uint8_t* m_data;
    long long m_size;
};
