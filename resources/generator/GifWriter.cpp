/*
 * Encodes a list of equally sized images as one animated GIF in memory and writes the file in a
 * single step at the end. A first pass over the frames settles one shared palette, because the
 * colour table precedes the frames in the file. Then the pixels of a frame are turned into palette
 * indices, packed by lzw through BitWriter and cut into length-prefixed blocks. A size mismatch
 * therefore returns before the target file is opened, and an existing file keeps its content.
 */
#include "GifWriter.h"

#include <QFile>
#include <QHash>

#include <vector>

namespace {

// Packs codes of varying width into bytes, lowest bit first, as GIF requires. Use one writer for
// one stream, since finish does not empty the collected bytes.
class BitWriter
{
public:
    void put(int code, int bits)
    {
        // At most 7 bits are left over from the last call, so with a 12-bit code 19 of the 32 bits
        // are in use. Example: 256 then 257 at 9 bits give the bytes 00 and 03, and finish adds
        // the remaining 02.
        m_acc |= uint32_t(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.push_back(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.push_back(char(m_acc & 0xFF));
        m_acc = 0;
        m_count = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    uint32_t m_acc = 0;
    int m_count = 0;
};

// LZW with 8-bit pixels: clear 256, end 257, codes up to 12 bits.
QByteArray lzw(const std::vector<uint8_t>& pixels)
{
    const int clear = 256, end = 257;
    BitWriter out;
    QHash<uint32_t, int> dict;
    int codeSize = 9;
    int next = 258;
    out.put(clear, codeSize);
    if (pixels.empty()) {
        out.put(end, codeSize);
        return out.finish();
    }
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint8_t c = pixels[i];
        // The string so far is known by its code, so code and next pixel identify the longer
        // string. Codes stay below 4096, so the key fits in 20 bits.
        const uint32_t key = uint32_t(prefix) << 8 | c;
        const auto it = dict.constFind(key);
        if (it != dict.constEnd()) {
            prefix = *it;
            continue;
        }
        out.put(prefix, codeSize);
        const int added = next++;
        dict.insert(key, added);
        // Code 512 is the first that needs 10 bits, so the width grows right after it is handed
        // out. The decoder runs one entry behind and reaches the same width at the same point.
        if (added >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // The table is full at 12 bits. The clear code goes out in the old width, then both sides
        // start again with 9 bits.
        if (added == 4095) {
            out.put(clear, codeSize);
            dict.clear();
            codeSize = 9;
            next = 258;
        }
        prefix = c;
    }
    out.put(prefix, codeSize);
    out.put(end, codeSize);
    return out.finish();
}

// Low byte first, as GIF stores its numbers: 300 becomes 2C 01. Higher bits are dropped.
void le16(QByteArray& b, int v)
{
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
}

// Exact colours when the frames use at most 255, else a 6x6x6 cube and greys.
struct Palette
{
    QList<QRgb> colours{qRgb(0, 0, 0)};  // index 0: transparent
    QHash<QRgb, int> index;
    bool cube = false;

    int of(QRgb c)
    {
        // GIF has no partial transparency, so alpha below half becomes the transparent index.
        // paletteFor uses the same limit.
        if (qAlpha(c) < 128)
            return 0;
        const QRgb rgb = c | 0xFF000000u;
        if (!cube)
            return index.value(rgb, 0);
        // Rounds to the nearest of six levels. (224, 123, 36) gives levels 4, 2, 1, thus index 1 +
        // 144 + 12 + 1 = 158, which holds (204, 102, 51). The loops in paletteFor must keep blue
        // fastest to match.
        const int r = (qRed(rgb) * 5 + 127) / 255, g = (qGreen(rgb) * 5 + 127) / 255, b = (qBlue(rgb) * 5 + 127) / 255;
        return 1 + r * 36 + g * 6 + b;
    }
};

Palette paletteFor(const QList<GifFrame>& frames)
{
    Palette p;
    for (const GifFrame& f : frames) {
        const QImage img = f.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(line[x]) < 128)
                    continue;
                const QRgb rgb = line[x] | 0xFF000000u;
                if (!p.index.contains(rgb)) {
                    // Entry 0 is reserved, so 255 colours fit and the next new one switches to the
                    // cube. The scan then stops, as further colours no longer matter.
                    if (p.colours.size() == 256) {
                        p.cube = true;
                        break;
                    }
                    p.index.insert(rgb, p.colours.size());
                    p.colours.append(rgb);
                }
            }
            if (p.cube)
                break;
        }
        if (p.cube)
            break;
    }
    if (p.cube) {
        p.colours = {qRgb(0, 0, 0)};
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.colours.append(qRgb(r * 51, g * 51, b * 51));
    }
    // The header promises 256 entries; after the cube's 217 the rest is black.
    while (p.colours.size() < 256)
        p.colours.append(qRgb(0, 0, 0));
    return p;
}

} // namespace

bool writeGif(const QString& path, const QList<GifFrame>& frames)
{
    if (frames.isEmpty())
        return false;
    const int w = frames.front().image.width(), h = frames.front().image.height();
    Palette palette = paletteFor(frames);
    QByteArray gif("GIF89a");
    le16(gif, w);
    le16(gif, h);
    gif.push_back(char(0xF7));  // global table of 256 colours
    gif.push_back(char(0));
    gif.push_back(char(0));
    for (QRgb c : palette.colours) {
        gif.push_back(char(qRed(c)));
        gif.push_back(char(qGreen(c)));
        gif.push_back(char(qBlue(c)));
    }
    // The length is given because the block contains zero bytes; the loop count 0 repeats without
    // end.
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame& f : frames) {
        const QImage img = f.image.convertToFormat(QImage::Format_ARGB32);
        if (img.width() != w || img.height() != h)
            return false;
        // Graphic control: restore to background, index 0 transparent.
        gif.append("\x21\xF9\x04", 3);
        gif.push_back(char((2 << 2) | 1));
        // GIF counts hundredths of a second: 125 ms is rounded to 13.
        le16(gif, (f.delayMs + 5) / 10);
        gif.push_back(char(0));
        gif.push_back(char(0));
        gif.push_back(char(0x2C));
        le16(gif, 0);
        le16(gif, 0);
        le16(gif, w);
        le16(gif, h);
        gif.push_back(char(0));
        std::vector<uint8_t> pixels;
        pixels.reserve(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x)
                pixels.push_back(uint8_t(palette.of(line[x])));
        }
        // Eight bits per pixel tells the decoder that clear is 256 and end is 257, as lzw assumes.
        gif.push_back(char(8));
        const QByteArray data = lzw(pixels);
        // A block holds at most 255 bytes: 600 bytes become 255, 255 and 90, and the zero length
        // after the loop ends the data.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const qsizetype n = qMin<qsizetype>(255, data.size() - at);
            gif.push_back(char(n));
            gif.append(data.mid(at, n));
        }
        gif.push_back(char(0));
    }
    gif.push_back(char(0x3B));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(gif) == gif.size();
}
