// Reading and writing a playfile of 1,000 frames.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileTextFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

using lumi::FrameInfoClass;

// 1,000 frames: text frames of three RTF lines, pictures and command files.
FrameInfoClass thousandFrames() {
    FrameInfoClass p;
    p.TotalFrames(1000);
    for (int16_t f = 1; f <= 1000; ++f) {
        p.CurrentFrame(f);
        p.FrameType(f % 4 + 1);
        p.DelayTime(2000 + f * 0.5);
        p.PrefixCode(5000);
        p.SuffixCode(11006);
        p.FrameName("Frame " + std::to_string(f));
        if (f % 4 == 0) p.PicturefileName("C:\\Shows\\Pictures\\picture" + std::to_string(f) + ".bmp");
        if (f % 4 == 3) p.commandfile("C:\\Shows\\Commands\\SIGN" + std::to_string(f) + ".CMD");
        p.TotalLinesAllowed(3);
        for (int16_t l = 1; l <= 3; ++l) {
            p.CurrentLineNumber(l);
            p.CurrentLineText("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                              "\\viewkind4\\uc1\\pard\\qc\\cf1\\f0\\fs20 Line " +
                              std::to_string(l) + " of frame " + std::to_string(f) + "\\par\r\n}\r\n");
            p.LineFontSize(static_cast<int16_t>(l));
            p.Scrolling(l == 2);
        }
    }
    return p;
}

std::filesystem::path benchFolder() {
    static const std::filesystem::path dir = lumi::test::makeTempDir("bench");
    return dir;
}

void BM_WritePlayfile(benchmark::State& state) {
    FrameInfoClass p = thousandFrames();
    const std::string file = (benchFolder() / "write.LQ3").string();
    for (auto _ : state) benchmark::DoNotOptimize(p.WritePlayfileToDisk(file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_WritePlayfile)->Unit(benchmark::kMillisecond);

void BM_ReadPlayfile(benchmark::State& state) {
    FrameInfoClass source = thousandFrames();
    const std::string file = (benchFolder() / "read.LQ3").string();
    if (!source.WritePlayfileToDisk(file)) state.SkipWithError("cannot write the playfile");
    FrameInfoClass p;
    for (auto _ : state) benchmark::DoNotOptimize(p.GetPlayfileFromDisk(file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_ReadPlayfile)->Unit(benchmark::kMillisecond);

void BM_FormatOnly(benchmark::State& state) {
    const FrameInfoClass p = thousandFrames();
    for (auto _ : state) benchmark::DoNotOptimize(lumi::PlayfileTextFile::write(p.frames()));
}
BENCHMARK(BM_FormatOnly)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const std::string bytes = lumi::PlayfileTextFile::write(thousandFrames().frames());
    for (auto _ : state) benchmark::DoNotOptimize(lumi::PlayfileTextFile::read(bytes));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Temporary program, registry and data folders: nothing of the user's is touched.
    lumi::test::setUpTestEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lumi::test::tearDownTestEnvironment();
    return 0;
}
