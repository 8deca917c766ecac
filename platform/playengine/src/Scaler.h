// Resampling of 8-bit picture planes to the window's size: a tent filter
// (bilinear when enlarging, widened to the scale when shrinking so that
// every source pixel counts), separable, in fixed point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kessa::play {

class PlaneScaler {
public:
    // False for an empty size (nothing is scaled then). The scales are the
    // source columns (rows) per output column (row) where they are not
    // srcWidth / dstWidth (srcHeight / dstHeight), e.g. for chroma whose
    // samples must fall on pairs of luma pixels of an odd size.
    bool configure(int srcWidth, int srcHeight, int dstWidth, int dstHeight, double columnScale = 0,
                   double rowScale = 0);
    bool configuredFor(int srcWidth, int srcHeight, int dstWidth, int dstHeight, double columnScale = 0,
                       double rowScale = 0) const
    {
        return srcWidth == sw_ && srcHeight == sh_ && dstWidth == dw_ && dstHeight == dh_ &&
               columnScale == columnScale_ && rowScale == rowScale_;
    }
    void scale(const uint8_t *src, std::ptrdiff_t srcStride, uint8_t *dst, std::ptrdiff_t dstStride);
    // Whether lines are filtered across by byte permutes (else by turning
    // strips of rows into columns).
    bool acrossByPermutes() const { return !groups_.empty(); }

    // Weights in fixed point of 7 bits: two taps' sum of 8-bit pixels fits
    // the 16 bits of one multiply-add.
    static constexpr int kWeightBits = 7, kWeightOne = 1 << kWeightBits;
    // One output line (or column) of the filter: `taps` weights from `start`.
    struct Filter {
        int taps = 0;
        std::vector<int> start;
        std::vector<uint16_t> weights; // taps per output, summing to kWeightOne
    };
    // Output i centred on source (i + 0.5) * scale - 0.5; scale 0 is from / to.
    static Filter makeFilter(int from, int to, double scale = 0);

    // 32 outputs of a line filtered across from the 128 source bytes at
    // `base`; the masks keep the loads within the line and the store within
    // the output line.
    struct ColumnGroup {
        int base;
        uint32_t storeMask;
        uint64_t loadMask[2];
    };

private:
    // The columns' filter as groups of byte permutes, where the processor
    // has them and a group's taps lie within 128 bytes; false otherwise.
    bool groupColumns();
    // Output lines first .. first + lines - 1 of the filter.
    void filterLines(const uint8_t *src, std::ptrdiff_t srcStride, int width, const Filter &f, int first, int lines,
                     uint8_t *dst, std::ptrdiff_t dstStride);

    int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0;
    double columnScale_ = 0, rowScale_ = 0;
    bool rowsPlain_ = false, columnsPlain_ = false; // one to one: copied
    Filter rows_, columns_;
    // A strip of output rows filtered first (strip x sw); then the
    // horizontal filter runs as a vertical one over the transposed strip,
    // which keeps it vectorised.
    int strip_ = 0;
    std::vector<uint8_t> rowsDone_, turned_, turnedDone_;
    std::ptrdiff_t rowsStride_ = 0, turnedStride_ = 0;
    // Or, with byte permutes, a row filtered down into `line_` and then
    // across by groups (their tables: per pair of taps, indexes then weights).
    std::vector<ColumnGroup> groups_;
    std::vector<uint8_t> groupTables_, line_;
    int pairs_ = 0;
};

// The picture's rows transposed into columns (width x height -> height x width).
void transposePlane(const uint8_t *src, std::ptrdiff_t srcStride, int width, int height, uint8_t *dst,
                    std::ptrdiff_t dstStride);

} // namespace kessa::play
