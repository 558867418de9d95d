// Release Now, then Recall Now, of 1,000 selected Objects on a desk of 2,000 icons, through the
// front viewer of the running program's object graph (started offscreen in a temporary home, on
// the session bus). The target is 0.5 s for each. The Objects are placed once; every round
// releases the selected half and recalls it, so each round adds two spans per Object. A summary
// with the target follows the usual report.

#include "bench/front/FrontBenchProgram.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontViewer.h"
#include "platform/QtScheduler.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tallomer;

constexpr int kIcons = 2000;
constexpr int kSelected = 1000;
constexpr double kTargetS = 0.5;

using bench::Program;
using bench::seconds;

Program* program = nullptr;
double releaseS = 0, recallS = 0, firstReleaseS = 0, firstRecallS = 0;

void BM_ReleaseThenRecallNow(benchmark::State& state)
{
    ZEVFrontViewer* f = program->front();
    double worstRelease = 0, worstRecall = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        f->userReleaseNow();
        const double r = seconds(t0);
        state.PauseTiming();
        program->pump();
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        f->menuEditRecallNow();
        const double c = seconds(t0);
        state.PauseTiming();
        program->pump();
        state.ResumeTiming();
        if (worstRelease == 0) {
            firstReleaseS = r;
            firstRecallS = c;
        }
        worstRelease = std::max(worstRelease, r);
        worstRecall = std::max(worstRecall, c);
    }
    releaseS = worstRelease;
    recallS = worstRecall;
    state.counters["release_ms"] = worstRelease * 1e3;
    state.counters["recall_ms"] = worstRecall * 1e3;
}
BENCHMARK(BM_ReleaseThenRecallNow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        Program p;
        if (!p.start()) {
            std::fprintf(stderr, "edit_actions_bench: the program did not start (is there a session bus?)\n");
            return 1;
        }
        p.placeIcons(kIcons, kSelected, [](int i) {
            return ZEVIconPosition{double(20 + (i % 50) * 30), double(20 + (i / 50) * 20), 48, 0};
        });
        program = &p;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        // The first round is the stated case; later rounds run over the spans the earlier ones added.
        std::printf("%d of %d icons, first round: Release Now %.3f s, Recall Now %.3f s (target %.1f s each): %s\n",
                    kSelected, kIcons, firstReleaseS, firstRecallS, kTargetS,
                    firstReleaseS <= kTargetS && firstRecallS <= kTargetS ? "met" : "MISSED");
        std::printf("worst of the rounds: Release Now %.3f s, Recall Now %.3f s\n", releaseS, recallS);
        program = nullptr;
        p.graph.reset();
    }
    KELResources::setDirectory(QString());
    return 0;
}
