// The encode page's tables and sums, apart from its widgets: capture sizes
// with their pixel counts and extra-size masks, compression names, the frame
// rate an encoding power allows, and what the extra stream may still use
// after the main stream changed.
#pragma once

#include <QString>

#include <cstdint>

class RecordField;

struct KessaCaptureSizeEntry {
    const char* name;
    int64_t pixels;
    uint32_t extraMask;
    bool maskDefined;
};

class EncodeTables
{
public:
    static constexpr int kSizes = 32;
    static constexpr int kCompressions = 9;

    // Rebuilds the size table for the video standard (0 PAL, else NTSC).
    void buildEncodeTables(int standard);
    bool isPal() const { return m_pal; }
    const KessaCaptureSizeEntry& size(int n) const;
    int64_t pixels(int n) const { return n >= 0 && n < kSizes ? m_sizes[n].pixels : 0; }
    static const char* compressionName(int n);
    static QString captureSizeName(int n);

    // Frames a second and the largest capture size a capacity (pixels a
    // second) carries. Nothing changes for capacity <= 0; both become -1
    // when the size alone does not fit.
    void computeFrameRate(int& size, int& fps, int64_t capacity) const;

    struct ExtraPlan {
        bool ok = false;            // false: the extra stream stays as it is
        int extraSize = -1;         // the edited record's extra size after the device mask
        uint32_t allowed = 0;       // extra sizes the main size admits
        int largestSize = -1;       // the largest extra size the capacity carries
        int extraLimit = 0;         // highest extra frame rate
        int mainLimit = 0;          // highest main frame rate
        uint32_t offered = 0;       // bit n: extra size n offered
    };
    // Steps 1-6 of the recomputation, on the record: channel is the edited
    // channel, grid the edited record's offset, digital its row (< 0 analog).
    ExtraPlan planExtraStream(const RecordField& record, int channel, long long editedAt, int digital) const;

private:
    KessaCaptureSizeEntry m_sizes[kSizes] = {};
    bool m_pal = true;
};
