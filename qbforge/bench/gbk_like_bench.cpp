// The content search's match of one row in its worst case: a row of
// double-byte characters whose bytes keep meeting the term's first and last
// byte in the middle of characters ("啊" is B0 A1; the term A1 B0 stands at
// every odd byte), so that every byte hit must be told from a character
// start. Beside it, the same row searched for a term that appears nowhere,
// which only the byte scan sees: the floor of one pass over the row.
#include <benchmark/benchmark.h>

#include <string>

#include "core/gbk_like.h"

namespace qbforge {
namespace {

// Argument: the row's length in kilobytes.
std::string RowOfRepeatedCharacter(int64_t kilobytes) {
    std::string row;
    row.reserve(size_t(kilobytes) * 1024);
    while (row.size() + 2 <= size_t(kilobytes) * 1024) row += "\xB0\xA1";  // 啊
    return row;
}

void BM_TermMeetingEveryCharacterInTheMiddle(benchmark::State& state) {
    const std::string row = RowOfRepeatedCharacter(state.range(0));
    const GbkLikePattern pattern("%\xA1\xB0%");
    for (auto _ : state) benchmark::DoNotOptimize(pattern.Matches(row));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(row.size()));
}
BENCHMARK(BM_TermMeetingEveryCharacterInTheMiddle)->Arg(16)->Arg(160)->Unit(benchmark::kMillisecond);

void BM_TermFoundNowhere(benchmark::State& state) {
    const std::string row = RowOfRepeatedCharacter(state.range(0));
    const GbkLikePattern pattern("%\xA1\xA2%");
    for (auto _ : state) benchmark::DoNotOptimize(pattern.Matches(row));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(row.size()));
}
BENCHMARK(BM_TermFoundNowhere)->Arg(16)->Arg(160)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qbforge
