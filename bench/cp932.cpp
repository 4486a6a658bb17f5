// Speed of the CP932 to UTF-8 conversion that pakrun-cli prints a log with: the log of a
// large receive (hex dump lines of random bytes) and a text of Japanese script lines, each
// converted in slices of 256 KiB as the console printer hands them over.

#include "cli/Console.h"
#include "log/HexDump.h"
#include "text/Cp932Codec.h"
#include "text/Cp932ToUtf8.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSlice = 256 * 1024;

/// The dump lines of 4 MiB of random bytes, as a log of a flood shows them (about 21 MB).
std::string FloodLog()
{
    std::mt19937 rng(20030305);
    std::vector<unsigned char> bytes(4 * 1024 * 1024);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    std::string strLog;
    pakrun::HexDump(bytes.data(), static_cast<int>(bytes.size()), strLog, nullptr);
    return strLog;
}

/// Script lines with comments in Japanese, repeated to about 16 MB.
std::string JapaneseText()
{
    // ">SEND[0]  # 開始を送る" and "# ｱﾝｻｰ待ち 応答を待つ" in CP932.
    const std::string strLines = ">SEND[0]  # \x8a\x4a\x8e\x6e\x82\xf0\x91\x97\x82\xe9\r\n"
                                 "# \xb1\xdd\xbb\xb0\x91\xd2\x82\xbf \x89\x9e\x93\x9a\x82\xf0\x91\xd2\x82\xc2\r\n";
    std::string strText;
    while (strText.size() < 16 * 1000 * 1000)
        strText += strLines;
    return strText;
}

void BM_Cp932ToUtf8(benchmark::State& state, std::string (*pfnMake)())
{
    const std::string strIn = pfnMake();
    std::string strOut;
    for (auto _ : state) {
        pakrun::CCp932ToUtf8 converter(pakrun::cli::ConsoleSafe);
        for (std::size_t nDone = 0; nDone < strIn.size(); nDone += kSlice) {
            strOut.clear();
            converter.Convert(strIn.data() + nDone, std::min(kSlice, strIn.size() - nDone), strOut);
            benchmark::DoNotOptimize(strOut.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strIn.size()));
}
BENCHMARK_CAPTURE(BM_Cp932ToUtf8, flood_log, FloodLog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cp932ToUtf8, japanese_text, JapaneseText)->Unit(benchmark::kMillisecond);

// For comparison: the text library's FromCp932 on each slice, then Qt's UTF-8 encoder.
void BM_FromCp932ThenUtf8(benchmark::State& state, std::string (*pfnMake)())
{
    const std::string strIn = pfnMake();
    for (auto _ : state) {
        for (std::size_t nDone = 0; nDone < strIn.size(); nDone += kSlice) {
            const QByteArray baSlice(strIn.data() + nDone, static_cast<qsizetype>(std::min(kSlice, strIn.size() - nDone)));
            const QByteArray baUtf8 = pakrun::FromCp932(baSlice).toUtf8();
            benchmark::DoNotOptimize(baUtf8.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strIn.size()));
}
BENCHMARK_CAPTURE(BM_FromCp932ThenUtf8, flood_log, FloodLog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromCp932ThenUtf8, japanese_text, JapaneseText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
