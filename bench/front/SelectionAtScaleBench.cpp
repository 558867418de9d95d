// Two thousand Objects selected together on the desk of the running program's object graph
// (offscreen, in a temporary home, on the session bus): Select All, a lasso over all of them (its
// first move and a move that changes nothing), a move of them all by one of them, and Copy. The
// target is a tenth of a second for each (well inside what a user takes for an answer). A summary
// with the target follows the usual report.
// Run it on a session bus of its own: dbus-run-session -- bench_front_SelectionAtScaleBench

#include "bench/front/FrontBenchProgram.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontViewer.h"
#include "objects/view/ZEVItemView.h"
#include "platform/QtScheduler.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tallomer;

constexpr int kIcons = 2000;
constexpr int kSelected = 1000;
constexpr double kTargetS = 0.1;

using bench::Program;
using bench::seconds;

Program* program = nullptr;
std::map<std::string, double> worst;

ZEVDeskViewer* nowDesk() { return program->space()->deskViewerForCurseur(program->space()->nowCurseur()); }

// `setup` untimed, then `act` timed, then the events it left handled, untimed.
void timed(benchmark::State& state, const char* name, const std::function<void()>& setup, const std::function<void()>& act)
{
    double w = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup();
        program->pump();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        act();
        w = std::max(w, seconds(t0));
        state.PauseTiming();
        program->pump();
        state.ResumeTiming();
    }
    worst[name] = w;
    state.counters["worst_ms"] = w * 1e3;
}

void selectHalf() { program->space()->selections().selectIconForItemSet(program->selected, nullptr); }

void BM_SelectAll(benchmark::State& state)
{
    timed(state, "select_all", selectHalf, [] { nowDesk()->deskView()->selectAll(); });
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Desk points: from the top left corner, over nothing, to the bottom right one.
void lassoOverAll()
{
    ZEVDeskView* v = nowDesk()->deskView();
    v->mouseDown(QPointF(2, v->frame().height() - 2));
    v->mouseDragged(QPointF(v->frame().width() - 2, 2), false);
}

void BM_LassoFirstMove(benchmark::State& state)
{
    timed(state, "lasso_first_move", selectHalf, [] {
        lassoOverAll();
        nowDesk()->deskView()->mouseUp();
    });
}
BENCHMARK(BM_LassoFirstMove)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LassoStill(benchmark::State& state)
{
    timed(state, "lasso_still_move", lassoOverAll, [] {
        ZEVDeskView* v = nowDesk()->deskView();
        v->mouseDragged(QPointF(v->frame().width() - 3, 3), false);
        v->mouseUp();
    });
}
BENCHMARK(BM_LassoStill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MoveAll(benchmark::State& state)
{
    timed(state, "move_all", [] { nowDesk()->deskView()->selectAll(); }, [] {
        auto* grip = dynamic_cast<ZEVItemView*>(nowDesk()->itemViewSet().front());
        const QPointF c = grip->imageCentre();
        grip->mouseDown(c, {});
        grip->mouseDragged(c + QPointF(3, 2));
        grip->mouseDragged(c + QPointF(6, 4));
        grip->mouseUp({});
    });
}
BENCHMARK(BM_MoveAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyAll(benchmark::State& state)
{
    timed(state, "copy_all", [] { nowDesk()->deskView()->selectAll(); }, [] { nowDesk()->deskView()->copy(); });
}
BENCHMARK(BM_CopyAll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        Program p;
        if (!p.start()) {
            std::fprintf(stderr, "selection_at_scale_bench: the program did not start (is there a session bus?)\n");
            return 1;
        }
        p.placeIcons(kIcons, kSelected, [](int i) { return ZEVIconPosition{60.0 + (i % 50) * 20, 60.0 + (i / 50) * 16, 24, 0}; });
        program = &p;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        bool met = true;
        for (const auto& [name, s] : worst) {
            std::printf("%s of %d icons: %.3f s (target %.1f s)\n", name.c_str(), kIcons, s, kTargetS);
            met = met && s <= kTargetS;
        }
        std::printf("%s\n", met ? "met" : "MISSED");
        program = nullptr;
        p.graph.reset();
    }
    KELResources::setDirectory(QString());
    return 0;
}
