#include "Scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESSA_PLAY_X86 1
#endif

namespace kessa::play {

namespace {

constexpr int kOne = PlaneScaler::kWeightOne, kBits = PlaneScaler::kWeightBits;

// out[x] = sum over k of w[k] * src[k * stride + x], rounded; weights sum
// to kOne, so 16-bit sums of 8-bit pixels cannot overflow.
void filterLineScalar(const uint8_t *src, std::ptrdiff_t stride, const uint16_t *w, int taps, int from, int width,
                      uint8_t *out)
{
    for (int x = from; x < width; ++x) {
        unsigned a = kOne / 2;
        for (int k = 0; k < taps; ++k)
            a += unsigned(src[k * stride + x]) * w[k];
        out[x] = uint8_t(a >> kBits);
    }
}

#ifdef KESSA_PLAY_X86
// Four independent sums per step: one chain of multiply-adds would wait on
// its own latency.
void filterLineSse2(const uint8_t *src, std::ptrdiff_t stride, const uint16_t *w, int taps, int width, uint8_t *out)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(kOne / 2);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m128i a0 = half, a1 = half, a2 = half, a3 = half;
        for (int k = 0; k < taps; ++k) {
            const uint8_t *r = src + k * stride + x;
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r));
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r + 16));
            const __m128i wk = _mm_set1_epi16(short(w[k]));
            a0 = _mm_add_epi16(a0, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wk));
            a1 = _mm_add_epi16(a1, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), wk));
            a2 = _mm_add_epi16(a2, _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wk));
            a3 = _mm_add_epi16(a3, _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), wk));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x),
                         _mm_packus_epi16(_mm_srli_epi16(a0, kBits), _mm_srli_epi16(a1, kBits)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 16),
                         _mm_packus_epi16(_mm_srli_epi16(a2, kBits), _mm_srli_epi16(a3, kBits)));
    }
    filterLineScalar(src, stride, w, taps, x, width, out);
}

// Lines of 32 or more: the last block overlaps the one before instead of a
// scalar tail (the overlap is written twice with the same values).
void filterLineSse2Wide(const uint8_t *src, std::ptrdiff_t stride, const uint16_t *w, int taps, int width,
                        uint8_t *out)
{
    const int whole = width & ~31;
    filterLineSse2(src, stride, w, taps, whole, out);
    if (whole < width)
        filterLineSse2(src + width - 32, stride, w, taps, 32, out + width - 32);
}

// Two taps per multiply-add: the pixels of two lines interleaved, less 128
// to make them signed bytes, against the two weights (at most kOne, an
// unsigned byte). Each sum is then within 16 bits: |sum| <= kOne * 128,
// and the bias of kOne * 128 is added back with the rounding.
__attribute__((target("avx2"))) void filterLineAvx2(const uint8_t *src, std::ptrdiff_t stride, const uint16_t *w,
                                                    int taps, int width, uint8_t *out)
{
    const __m256i start = _mm256_set1_epi16(short(kOne * 128 + kOne / 2)), bias = _mm256_set1_epi8(char(0x80));
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        __m256i a0 = start, a1 = start, a2 = start, a3 = start;
        for (int k = 0; k < taps; k += 2) {
            const uint8_t *r = src + k * stride + x;
            const bool pair = k + 1 < taps; // a lone last tap goes with itself at weight 0
            const uint8_t *q = pair ? r + stride : r;
            const __m256i wk = _mm256_set1_epi16(short(w[k] | (pair ? w[k + 1] : 0) << 8));
#define KESSA_AT(p, i) _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>((p) + (i))), bias)
            const __m256i p0 = KESSA_AT(r, 0), q0 = KESSA_AT(q, 0), p1 = KESSA_AT(r, 32), q1 = KESSA_AT(q, 32);
#undef KESSA_AT
            a0 = _mm256_add_epi16(a0, _mm256_maddubs_epi16(wk, _mm256_unpacklo_epi8(p0, q0)));
            a1 = _mm256_add_epi16(a1, _mm256_maddubs_epi16(wk, _mm256_unpackhi_epi8(p0, q0)));
            a2 = _mm256_add_epi16(a2, _mm256_maddubs_epi16(wk, _mm256_unpacklo_epi8(p1, q1)));
            a3 = _mm256_add_epi16(a3, _mm256_maddubs_epi16(wk, _mm256_unpackhi_epi8(p1, q1)));
        }
        // The unpacks and the pack work within 128-bit lanes alike: the
        // bytes come back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                            _mm256_packus_epi16(_mm256_srli_epi16(a0, kBits), _mm256_srli_epi16(a1, kBits)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x + 32),
                            _mm256_packus_epi16(_mm256_srli_epi16(a2, kBits), _mm256_srli_epi16(a3, kBits)));
    }
    if (x == width)
        return;
    if (width >= 64) // the last block overlaps the one before
        filterLineAvx2(src + width - 64, stride, w, taps, 64, out + width - 64);
    else if (width >= 32)
        filterLineSse2Wide(src, stride, w, taps, width, out);
    else
        filterLineSse2(src, stride, w, taps, width, out);
}

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

bool hasAvx512()
{
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl");
    return yes;
}

bool hasAvx512Vbmi()
{
    static const bool yes = hasAvx512() && __builtin_cpu_supports("avx512vbmi");
    return yes;
}

// A line filtered across, 32 outputs at a time: the 128 source bytes from a
// group's first tap, permuted into each output's pairs of taps, against
// their weights (as in filterLineAvx2). No transposes, and one pass.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void
filterAcrossVbmi(const uint8_t *row, const PlaneScaler::ColumnGroup *g, int groups, const uint8_t *tables, int pairs,
                 uint8_t *out)
{
    const __m512i bias = _mm512_set1_epi8(char(0x80)), start = _mm512_set1_epi16(short(kOne * 128 + kOne / 2));
    for (int i = 0; i < groups; ++i, tables += pairs * 128) {
        // Masked: the line's last group reads nothing beyond its end.
        const __m512i lo = _mm512_xor_si512(_mm512_maskz_loadu_epi8(g[i].loadMask[0], row + g[i].base), bias);
        const __m512i hi = _mm512_xor_si512(_mm512_maskz_loadu_epi8(g[i].loadMask[1], row + g[i].base + 64), bias);
        __m512i a = start;
        for (int p = 0; p < pairs; ++p) {
            const __m512i idx = _mm512_loadu_si512(tables + p * 128), w = _mm512_loadu_si512(tables + p * 128 + 64);
            a = _mm512_add_epi16(a, _mm512_maddubs_epi16(w, _mm512_permutex2var_epi8(lo, idx, hi)));
        }
        _mm512_mask_cvtepi16_storeu_epi8(out + 32 * i, g[i].storeMask, _mm512_srli_epi16(a, kBits));
    }
}

// 16 x 16 bytes turned over in registers. Its 32 values fit the 32 vector
// registers of AVX-512 (the sixteen of SSE2 spill some to the stack).
__attribute__((always_inline)) inline void transpose16(const uint8_t *s, std::ptrdiff_t ss, uint8_t *d, std::ptrdiff_t ds)
{
    __m128i r[16], a[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i * ss));
    for (int i = 0; i < 8; ++i) {
        a[2 * i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i)
        for (int h = 0; h < 2; ++h) {
            r[4 * i + 2 * h] = _mm_unpacklo_epi16(a[4 * i + h], a[4 * i + 2 + h]);
            r[4 * i + 2 * h + 1] = _mm_unpackhi_epi16(a[4 * i + h], a[4 * i + 2 + h]);
        }
    for (int i = 0; i < 2; ++i)
        for (int h = 0; h < 4; ++h) {
            a[8 * i + 2 * h] = _mm_unpacklo_epi32(r[8 * i + h], r[8 * i + 4 + h]);
            a[8 * i + 2 * h + 1] = _mm_unpackhi_epi32(r[8 * i + h], r[8 * i + 4 + h]);
        }
    for (int h = 0; h < 8; ++h) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + (2 * h) * ds), _mm_unpacklo_epi64(a[h], a[8 + h]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + (2 * h + 1) * ds), _mm_unpackhi_epi64(a[h], a[8 + h]));
    }
}
#endif

void filterLine(const uint8_t *src, std::ptrdiff_t stride, const uint16_t *w, int taps, int width, uint8_t *out)
{
#ifdef KESSA_PLAY_X86
    if (hasAvx2())
        filterLineAvx2(src, stride, w, taps, width, out);
    else if (width >= 32)
        filterLineSse2Wide(src, stride, w, taps, width, out);
    else
        filterLineSse2(src, stride, w, taps, width, out);
#else
    filterLineScalar(src, stride, w, taps, 0, width, out);
#endif
}

// Output rows scaled together: a strip's passes stay in the second-level
// cache, and its turned lines are long enough for the widest vector filter.
constexpr int kStrip = 64;

std::ptrdiff_t padded(int n) { return (std::ptrdiff_t(n) + 31) & ~std::ptrdiff_t(31); }

} // namespace

#ifdef KESSA_PLAY_X86
namespace {

// Blocks of 16 x 16; the last ones along each edge overlap the ones before
// (written twice with the same bytes) instead of a scalar tail.
__attribute__((always_inline)) inline void transposeBlocks(const uint8_t *src, std::ptrdiff_t srcStride, int width,
                                                           int height, uint8_t *dst, std::ptrdiff_t dstStride)
{
    for (int y0 = 0; y0 < height; y0 += 16) {
        const int y = std::min(y0, height - 16);
        for (int x0 = 0; x0 < width; x0 += 16) {
            const int x = std::min(x0, width - 16);
            transpose16(src + y * srcStride + x, srcStride, dst + x * dstStride + y, dstStride);
        }
    }
}

void transposeBlocksSse2(const uint8_t *src, std::ptrdiff_t srcStride, int width, int height, uint8_t *dst,
                         std::ptrdiff_t dstStride)
{
    transposeBlocks(src, srcStride, width, height, dst, dstStride);
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void
transposeBlocksAvx512(const uint8_t *src, std::ptrdiff_t srcStride, int width, int height, uint8_t *dst,
                      std::ptrdiff_t dstStride)
{
    transposeBlocks(src, srcStride, width, height, dst, dstStride);
}

} // namespace
#endif

void transposePlane(const uint8_t *src, std::ptrdiff_t srcStride, int width, int height, uint8_t *dst,
                    std::ptrdiff_t dstStride)
{
#ifdef KESSA_PLAY_X86
    if (width >= 16 && height >= 16) {
        if (hasAvx512())
            transposeBlocksAvx512(src, srcStride, width, height, dst, dstStride);
        else
            transposeBlocksSse2(src, srcStride, width, height, dst, dstStride);
        return;
    }
#endif
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dst[x * dstStride + y] = src[y * srcStride + x];
}

PlaneScaler::Filter PlaneScaler::makeFilter(int from, int to, double scale)
{
    Filter f;
    const double s = scale > 0 ? scale : double(from) / to, radius = std::max(1.0, s);
    // An open interval of length 2 * radius holds at most ceil(2 * radius)
    // whole pixels (two for plain bilinear).
    f.taps = std::min(from, int(std::ceil(2 * radius)));
    f.start.resize(size_t(to));
    f.weights.assign(size_t(to) * size_t(f.taps), 0);
    std::vector<double> w(size_t(f.taps));
    for (int i = 0; i < to; ++i) {
        // Pixel centres line up: output i covers source (i + 0.5) * s - 0.5.
        const double c = (i + 0.5) * s - 0.5;
        const int lo = int(std::floor(c - radius)) + 1, hi = int(std::ceil(c + radius)) - 1;
        const int start = std::clamp(lo, 0, from - f.taps);
        std::fill(w.begin(), w.end(), 0.0);
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double wt = 1 - std::abs(j - c) / radius;
            if (wt <= 0)
                continue;
            // Beyond the edge the edge pixel repeats.
            const int k = std::clamp(std::clamp(j, 0, from - 1) - start, 0, f.taps - 1);
            w[size_t(k)] += wt;
            sum += wt;
        }
        uint16_t *out = &f.weights[size_t(i) * size_t(f.taps)];
        int total = 0, biggest = 0;
        for (int k = 0; k < f.taps; ++k) {
            out[k] = uint16_t(std::lround(sum > 0 ? w[size_t(k)] / sum * kOne : (k == 0 ? kOne : 0)));
            total += out[k];
            if (out[k] > out[biggest])
                biggest = k;
        }
        out[biggest] = uint16_t(out[biggest] + kOne - total); // exactly kOne: flat areas stay flat
        f.start[size_t(i)] = start;
    }
    return f;
}

bool PlaneScaler::configure(int srcWidth, int srcHeight, int dstWidth, int dstHeight, double columnScale,
                            double rowScale)
{
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) {
        sw_ = sh_ = dw_ = dh_ = 0;
        return false;
    }
    if (configuredFor(srcWidth, srcHeight, dstWidth, dstHeight, columnScale, rowScale))
        return true;
    sw_ = srcWidth;
    sh_ = srcHeight;
    dw_ = dstWidth;
    dh_ = dstHeight;
    columnScale_ = columnScale;
    rowScale_ = rowScale;
    rows_ = makeFilter(sh_, dh_, rowScale_);
    columns_ = makeFilter(sw_, dw_, columnScale_);
    rowsPlain_ = sh_ == dh_ && (rowScale_ == 0 || rowScale_ == 1);
    columnsPlain_ = sw_ == dw_ && (columnScale_ == 0 || columnScale_ == 1);
    groups_.clear();
    groupTables_.clear();
    line_.clear();
    rowsDone_.clear();
    turned_.clear();
    turnedDone_.clear();
    if (!columnsPlain_ && groupColumns()) {
        line_.assign(2 * size_t(sw_), 0);
        return true;
    }
    strip_ = std::min(dh_, kStrip);
    rowsStride_ = padded(sw_);
    turnedStride_ = padded(strip_);
    rowsDone_.assign(size_t(rowsStride_) * size_t(strip_), 0);
    turned_.assign(size_t(turnedStride_) * size_t(sw_), 0);
    turnedDone_.assign(size_t(turnedStride_) * size_t(dw_), 0);
    return true;
}

bool PlaneScaler::groupColumns()
{
#ifdef KESSA_PLAY_X86
    const int taps = columns_.taps;
    pairs_ = (taps + 1) / 2;
    if (!hasAvx512Vbmi() || pairs_ > 4)
        return false;
    const int count = (dw_ + 31) / 32;
    for (int i = 0; i < count; ++i) {
        const int x0 = 32 * i, n = std::min(32, dw_ - x0);
        const int base = columns_.start[size_t(x0)];
        if (columns_.start[size_t(x0 + n - 1)] + taps - base > 128) { // shrunk too far for one permute
            groups_.clear();
            groupTables_.clear();
            return false;
        }
        const auto loadMask = [&](int from) {
            const int bytes = std::clamp(sw_ - base - from, 0, 64);
            return bytes == 64 ? ~uint64_t(0) : (uint64_t(1) << bytes) - 1;
        };
        groups_.push_back({base, n == 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1, {loadMask(0), loadMask(64)}});
        // Each pair of taps: 64 indexes into the 128 bytes, then 64 weights.
        for (int p = 0; p < pairs_; ++p) {
            uint8_t idx[64] = {}, w[64] = {};
            for (int j = 0; j < n; ++j) {
                const int o = x0 + j, first = columns_.start[size_t(o)] - base + 2 * p;
                const uint16_t *ow = &columns_.weights[size_t(o) * size_t(taps)];
                const bool pair = 2 * p + 1 < taps; // a lone last tap goes with itself at weight 0
                idx[2 * j] = uint8_t(first);
                idx[2 * j + 1] = uint8_t(pair ? first + 1 : first);
                w[2 * j] = uint8_t(ow[2 * p]);
                w[2 * j + 1] = uint8_t(pair ? ow[2 * p + 1] : 0);
            }
            groupTables_.insert(groupTables_.end(), idx, idx + 64);
            groupTables_.insert(groupTables_.end(), w, w + 64);
        }
    }
    return true;
#else
    return false;
#endif
}

void PlaneScaler::filterLines(const uint8_t *src, std::ptrdiff_t srcStride, int width, const Filter &f, int first,
                              int lines, uint8_t *dst, std::ptrdiff_t dstStride)
{
    const int last = int(f.start.size()) - 1;
    for (int i = 0; i < lines; ++i) {
        const int o = first + i;
        // The lines that the line after next adds, asked for ahead: a
        // decoded picture is mostly no longer in the cache.
        const int next = std::min(o + 1, last), ahead = std::min(o + 2, last);
        for (int k = f.start[size_t(next)] + f.taps; k < f.start[size_t(ahead)] + f.taps; ++k)
            for (int x = 0; x < width; x += 64)
                __builtin_prefetch(src + k * srcStride + x);
        filterLine(src + f.start[size_t(o)] * srcStride, srcStride, &f.weights[size_t(o) * size_t(f.taps)], f.taps,
                   width, dst + i * dstStride);
    }
}

void PlaneScaler::scale(const uint8_t *src, std::ptrdiff_t srcStride, uint8_t *dst, std::ptrdiff_t dstStride)
{
    if (!dw_)
        return;
    if (columnsPlain_) { // rows only (or a plain copy)
        if (rowsPlain_)
            for (int y = 0; y < dh_; ++y)
                std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(dw_));
        else
            filterLines(src, srcStride, sw_, rows_, 0, dh_, dst, dstStride);
        return;
    }
#ifdef KESSA_PLAY_X86
    if (!groups_.empty()) {
        // A row at a time: filtered down into a line that stays in the
        // first-level cache, then across straight into the output. The
        // next row is filtered down before this one goes across: read back
        // at once, a line's stores would stall the wide loads that span them.
        uint8_t *lines[2] = {line_.data(), line_.data() + sw_};
        if (!rowsPlain_)
            filterLines(src, srcStride, sw_, rows_, 0, 1, lines[0], 0);
        for (int y = 0; y < dh_; ++y) {
            const uint8_t *row = src + y * srcStride;
            if (!rowsPlain_) {
                if (y + 1 < dh_)
                    filterLines(src, srcStride, sw_, rows_, y + 1, 1, lines[(y + 1) & 1], 0);
                row = lines[y & 1];
            }
            filterAcrossVbmi(row, groups_.data(), int(groups_.size()), groupTables_.data(), pairs_,
                             dst + y * dstStride);
        }
        return;
    }
#endif
    // Strips of output rows, each one filtered down, turned, filtered
    // across and turned back while it is in the cache: a pass over whole
    // planes would go out to memory and back three times. The last strip
    // overlaps the one before (those rows are written twice, the same).
    for (int y0 = 0; y0 < dh_; y0 += strip_) {
        const int y = std::min(y0, dh_ - strip_);
        const uint8_t *rows = src + y * srcStride;
        std::ptrdiff_t rowsStride = srcStride;
        if (!rowsPlain_) {
            filterLines(src, srcStride, sw_, rows_, y, strip_, rowsDone_.data(), rowsStride_);
            rows = rowsDone_.data();
            rowsStride = rowsStride_;
        }
        transposePlane(rows, rowsStride, sw_, strip_, turned_.data(), turnedStride_);
        filterLines(turned_.data(), turnedStride_, strip_, columns_, 0, dw_, turnedDone_.data(), turnedStride_);
        transposePlane(turnedDone_.data(), turnedStride_, strip_, dw_, dst + y * dstStride, dstStride);
    }
}

} // namespace kessa::play
