// Speed of the result log's hex dump on large buffers.
// With --file PATH it dumps that file to stdout instead, for a comparison with xxd.

#include "log/HexDump.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDumpSize = 64 * 1024 * 1024;
constexpr std::size_t kLinesPerPiece = 4096;

std::vector<unsigned char> RandomBytes(int nCount)
{
    std::mt19937 rng(20030305);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(nCount));
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

void BM_HexDump(benchmark::State& state, const char* pszPrefix)
{
    const std::vector<unsigned char> bytes = RandomBytes(kDumpSize);
    std::string strOut;
    for (auto _ : state) {
        pakrun::HexDump(bytes.data(), kDumpSize, strOut, pszPrefix);
        benchmark::DoNotOptimize(strOut.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDumpSize);
    state.counters["out_MiB"] = static_cast<double>(strOut.size()) / (1024 * 1024);
}
BENCHMARK_CAPTURE(BM_HexDump, random_64MiB, nullptr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HexDump, random_64MiB_tab, "\t")->Unit(benchmark::kMillisecond);

// The same dump in pieces of 4096 lines into one reused string, as --file writes it.
void BM_HexDumpPieces(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = RandomBytes(kDumpSize);
    std::string strPiece;
    for (auto _ : state) {
        pakrun::CHexDumper dumper(bytes.data(), kDumpSize, nullptr);
        while (dumper.AppendLines(kLinesPerPiece, strPiece) > 0) {
            benchmark::DoNotOptimize(strPiece.data());
            strPiece.clear();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDumpSize);
}
BENCHMARK(BM_HexDumpPieces)->Unit(benchmark::kMillisecond);

// Reads the whole file, dumps it in one call and writes the dump to stdout.
int DumpFile(const char* pszPath)
{
    std::ifstream file(pszPath, std::ios::binary | std::ios::ate);
    const std::streamoff nSize = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (nSize < 0 || nSize > INT_MAX) {
        std::fprintf(stderr, "bench_hexdump: cannot read %s, or it is too large\n", pszPath);
        return 1;
    }
    // Not value-initialised: filling 64 MiB with zeros first would be measured too.
    const std::unique_ptr<unsigned char[]> pBytes(new unsigned char[static_cast<std::size_t>(nSize) + 1]);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(pBytes.get()), nSize)) {
        std::fprintf(stderr, "bench_hexdump: cannot read %s\n", pszPath);
        return 1;
    }
    // Written out piece by piece, as xxd does, instead of holding the whole text.
    pakrun::CHexDumper dumper(pBytes.get(), static_cast<int>(nSize), nullptr);
    std::string strPiece;
    while (dumper.AppendLines(kLinesPerPiece, strPiece) > 0) {
        if (std::fwrite(strPiece.data(), 1, strPiece.size(), stdout) != strPiece.size())
            return 1;
        strPiece.clear();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--file") == 0)
        return DumpFile(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
