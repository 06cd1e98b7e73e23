// One pointer move with the left button held, from the message's coordinates to the rectangle to
// invalidate: the pointer logic's decisions, the selection's drag and the frame's dirty rectangle.
// The goal is well under 10 microseconds per move.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "screen/pointer_logic.h"

namespace zel {
namespace {

struct Program {
    Settings settings = Settings::FirstRunValues();
    int32_t& dragThreshold = settings.dragThreshold;
    SelectionGeometry selection;
    int leftButtonHeld = 0;
    PointerTarget pointerTarget = PointerTarget::Nothing;
    PointerState state{selection, leftButtonHeld, pointerTarget};
    PointerFacts facts;

    Program() {
        selection.setMaxSize(3840, 2160);
        selection.linkSettings(&settings);
        facts.gridSize = 8;
        facts.magnifierShown = true;
    }
};

// The pointer sweeps back and forth so every move changes the rectangle.
int32_t Sweep(int64_t i) { return static_cast<int32_t>(i % 1024 < 512 ? i % 512 : 512 - i % 512); }

// Argument 0: step 1; argument 1: Shift held, so the size snaps to the grid.
void BM_HeldMoveResizing(benchmark::State& bench) {
    Program p;
    p.facts.shiftDown = bench.range(0) != 0;
    PointerPress(p.state, p.facts, 400, 300);
    PointerMove(p.state, p.facts, 420, 320);  // past the threshold: a resize from the press point
    int64_t i = 0;
    for (auto _ : bench) {
        const int32_t d = Sweep(i++);
        const MoveOutcome move = PointerMove(p.state, p.facts, 500 + d, 400 + d / 2);
        benchmark::DoNotOptimize(move);
        benchmark::DoNotOptimize(p.selection.frameDirtyRect());
    }
}
BENCHMARK(BM_HeldMoveResizing)->ArgName("grid")->Arg(0)->Arg(1);

void BM_HeldMoveMoving(benchmark::State& bench) {
    Program p;
    p.selection.left = 1000;
    p.selection.top = 600;
    p.selection.width = 800;
    p.selection.height = 500;
    PointerPress(p.state, p.facts, 1400, 850);  // the centre square
    int64_t i = 0;
    for (auto _ : bench) {
        const int32_t d = Sweep(i++);
        const MoveOutcome move = PointerMove(p.state, p.facts, 1400 + d, 850 - d / 2);
        benchmark::DoNotOptimize(move);
        benchmark::DoNotOptimize(p.selection.frameDirtyRect());
    }
}
BENCHMARK(BM_HeldMoveMoving);

void BM_HoverMove(benchmark::State& bench) {
    Program p;
    p.selection.left = 1000;
    p.selection.top = 600;
    p.selection.width = 800;
    p.selection.height = 500;
    int64_t i = 0;
    for (auto _ : bench) {
        const int32_t d = Sweep(i++);
        const MoveOutcome move = PointerMove(p.state, p.facts, 980 + d, 590 + d);
        benchmark::DoNotOptimize(move);
        benchmark::DoNotOptimize(p.selection.frameDirtyRect());
    }
}
BENCHMARK(BM_HoverMove);

}  // namespace
}  // namespace zel

BENCHMARK_MAIN();
