// AVI record writer throughput against a plain sequential write of the same
// bytes (header, chunk heads and payloads) to the same folder, in one run.
// The ratio counter is writer bytes/s over plain bytes/s.
#include "media/CAviFileWriter.h"

#include "KessaPrivateHead.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace kessa;

namespace {

// frames[i] belongs to infos[i]. The byte total covers private heads and payloads, not what the
// AVI container adds.
struct Stream {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<AviFrameInfo> infos;
    size_t bytes = 0;
};

// Twenty seconds at 25 fps, made before timing. Every 25th frame is a key frame: 20 of 120,000
// bytes and 480 of 12,000 give 8.16 MB, plus the heads.
Stream makeStream()
{
    Stream s;
    KESSA_FRAME_DESC desc{};
    desc.year = 2026;
    desc.month = 1;
    desc.day = 1;
    desc.frameRate = 25;
    desc.width = 1280;
    desc.height = 720;
    for (int i = 0; i < 500; ++i) {
        const int kind = i % 25 == 0 ? KESSA_FRAME_KEY : KESSA_FRAME_VIDEO;
        const uint32_t payload = kind == KESSA_FRAME_KEY ? 120000 : 12000;
        uint8_t head[16];
        const size_t n = writePrivateHead(desc, kind, payload, head);
        std::vector<uint8_t> f(head, head + n);
        // Keeps the head's n bytes and fills the payload behind them with the low byte of the
        // frame number.
        f.resize(n + payload, uint8_t(i));
        AviFrameInfo info;
        info.kind = 1;
        info.subKind = kind == KESSA_FRAME_KEY ? 0 : 1;
        s.bytes += f.size();
        s.frames.push_back(std::move(f));
        s.infos.push_back(info);
    }
    return s;
}

// The time runs from create to the end of finish, so the work of opening and closing the file
// counts along with the frames.
double writerSeconds(const Stream& s, const std::string& path)
{
    const auto t0 = std::chrono::steady_clock::now();
    CAviFileWriter* w = CAviFileWriter::create(path);
    for (size_t i = 0; i < s.frames.size(); ++i)
        CAviFileWriter::writeFrame(w, s.frames[i].data(), int(s.frames[i].size()), s.infos[i]);
    CAviFileWriter::finish(w);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The yardstick: 2,048 bytes of header, then 8 bytes and the frame for each chunk, written with
// bare system calls. No sync is asked for, so the data may still be in the page cache when the
// clock stops.
double plainSeconds(const Stream& s, const std::string& path)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<uint8_t> header(2048);
    bool ok = ::write(fd, header.data(), header.size()) == ssize_t(header.size());
    for (const auto& f : s.frames) {
        uint8_t chunkHead[8] = {};
        ok = ok && ::write(fd, chunkHead, 8) == 8;
        ok = ok && ::write(fd, f.data(), f.size()) == ssize_t(f.size());
    }
    ::close(fd);
    benchmark::DoNotOptimize(ok);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_AviWriterAgainstPlainWrite(benchmark::State& state)
{
    const Stream s = makeStream();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kessa_bench_avi";
    std::filesystem::create_directories(dir);
    const std::string avi = (dir / "w.avi").string(), plain = (dir / "p.bin").string();
    double writer = 0, base = 0;
    for (auto _ : state) {
        // Both ways run in turn within an iteration, so a slow spell of the disk tends to touch
        // both sums.
        writer += writerSeconds(s, avi);
        base += plainSeconds(s, plain);
    }
    state.counters["writer_MBps"] = double(s.bytes) * double(state.iterations()) / writer / 1e6;
    state.counters["plain_MBps"] = double(s.bytes) * double(state.iterations()) / base / 1e6;
    // Both wrote the same stream, so the byte counts cancel out: 2.0 s plain against 2.5 s for the
    // writer gives 0.8.
    state.counters["ratio"] = base / writer;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AviWriterAgainstPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
