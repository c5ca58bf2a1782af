// Typing into the text entry: one keystroke (insert, cut to width, redraw)
// against the 33 ms a typist at 30 characters a second leaves, and against a
// plain clear of the same surface measured in the same run.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <functional>

#include "controls/nyxTextEntryControls4/TextEntryEngine.h"
#include "tests/support/TestEnvironment.h"

namespace {

using lumi::TextEntryEngine;

// A 160-dot line at magnification 3, as the frame editor shows it.
void setUp(TextEntryEngine& e, bool autoLimit) {
    e.DisplayWidth(160);
    e.Magnification(3);
    e.AutoLimitLength(autoLimit);
    e.gotFocus();
}

void keystroke(TextEntryEngine& e, int i) {
    if (e.model().SelStart >= 40) e.model().setText("");
    e.keyDown(65, 0);
    e.keyPress(static_cast<int16_t>('a' + i % 26));
    e.keyUp(65, 0);
}

void BM_Keystroke(benchmark::State& state) {
    TextEntryEngine e(100, 8);
    setUp(e, state.range(0) != 0);
    int i = 0;
    for (auto _ : state) keystroke(e, i++);
}
BENCHMARK(BM_Keystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ClearSurface(benchmark::State& state) {
    QImage surface(480, 24, QImage::Format_RGB32);
    for (auto _ : state) {
        surface.fill(0);
        benchmark::DoNotOptimize(surface.bits());
    }
}
BENCHMARK(BM_ClearSurface)->Unit(benchmark::kMicrosecond);

double secondsPer(int n, const std::function<void(int)>& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
    lumi::test::setUpTestEnvironment();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    TextEntryEngine e(100, 8);
    setUp(e, true);
    const double key = secondsPer(300, [&](int i) { keystroke(e, i); });
    QImage surface(480, 24, QImage::Format_RGB32);
    const double clear = secondsPer(3000, [&](int) { surface.fill(0); });
    const double budget = 1.0 / 30;
    std::printf(
        "keystroke %.3f ms; budget at 30 characters a second %.1f ms; keystroke/budget %.4f; "
        "keystroke/clear %.1f\n",
        key * 1000, budget * 1000, key / budget, key / clear);
    benchmark::Shutdown();
    lumi::test::tearDownTestEnvironment();
    return key < budget ? 0 : 1;
}
