// Copying a block of a whole text of a million lines (^K C): the copy asks for free memory as
// it goes, and must not turn that into a system call per line.
#include <benchmark/benchmark.h>
#include <string>
#include "tools/editor/editor_blocks.h"
#include "tools/editor/editor_view.h"
#include "tools/editor/text_buffer.h"

namespace {
void CopyMillionLineBlock(benchmark::State& state) {
    EditorText text;
    uint32_t at = NoLine;
    for (int i = 1; i <= 1000000; ++i) InsertLineAfter(text, at, "Zeile " + std::to_string(i) + " mit etwas Text");
    Editor().Text = &text;
    BlockMarks marks;
    marks.Begin = {1, 1, 1};
    marks.End = {LineCount(text), 10, 11};
    for (auto _ : state) {
        EditorText copy = CopyBlockText(marks);
        benchmark::DoNotOptimize(LineCount(copy));
    }
    Editor().Text = nullptr;
}
BENCHMARK(CopyMillionLineBlock)->Unit(benchmark::kMillisecond);
}  // namespace
