// Two thousand Objects selected together on the desk of the running program's object graph
// (offscreen, in a temporary home, on the session bus): Select All, a lasso over all of them (its
// first move and a move that changes nothing), a move of them all by one of them, and Copy. The
// target is a tenth of a second for each (well inside what a user takes for an answer). A summary
// with the target follows the usual report.
// Run it on a session bus of its own: dbus-run-session -- bench_front_SelectionAtScaleBench

#include "app/ApplicationGraph.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "app/store/KELResources.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontViewer.h"
#include "objects/view/ZEVItemView.h"
#include "platform/QtScheduler.h"
#include "platform/UserDefaults.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef TALLOMER_TEMPLATE_DB
#error "the benchmark needs the built template"
#endif

namespace {

using namespace tallomer;

constexpr int kIcons = 2000;
constexpr int kSelected = 1000;
constexpr double kTargetS = 0.1;

struct Program {
    // The first run's welcome, and any other question, is answered "Cancel" (or OK).
    ScopedAlertAnswerer answerer{[](const ZEVAlertRequest&) { return 1; }};
    QTemporaryDir home;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UserDefaultsController> values;
    std::unique_ptr<ApplicationGraph> graph;
    std::vector<KELI*> selected;

    bool start()
    {
        for (const auto& [name, sub] : std::vector<std::pair<const char*, const char*>>{
                 {"HOME", ""}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"},
                 {"XDG_CACHE_HOME", "/.cache"}}) {
            QDir().mkpath(home.path() + sub);
            qputenv(name, (home.path() + sub).toUtf8());
        }
        // The resources sit beside the built template.
        KELResources::setDirectory(QFileInfo(QStringLiteral(TALLOMER_TEMPLATE_DB)).absolutePath());
        defaults = std::make_unique<UserDefaults>(home.path() + "/.config/Tallomer/Tallomer.conf");
        values = std::make_unique<UserDefaultsController>(*defaults);
        ApplicationGraph::Options options;
        options.application.layout = KELStoreLayout::standard();
        options.application.addSidebarItem = false;
        options.defaults = values.get();
        options.volumeLister = [] { return QStringList{QStringLiteral("/")}; };
        graph = std::make_unique<ApplicationGraph>(std::move(options));
        if (graph->start())
            return false;
        for (int i = 0; i < 200 && !space(); ++i)
            pump();
        return space() != nullptr;
    }
    void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ZEVSpaceController* space() const { return graph && graph->space() ? graph->space()->space() : nullptr; }
    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }

    // Two thousand Objects on the Now desk; the first thousand selected (the lasso and Select All
    // then take them all).
    void placeIcons()
    {
        ZEVSpaceController& s = *space();
        KELICurseur* now = s.nowCurseur();
        ZEVItemClass* items = s.itemClassForCurseur(now);
        ZEVDeskViewer* desk = s.deskViewerForCurseur(now);
        const KELId channel = s.currentChannelInt();
        for (int i = 0; i < kIcons; ++i) {
            KELI* o = items->creerItemWithChannelInt(channel, "note " + std::to_string(i), "zevp", "", 0);
            desk->creerIconForItem(o, ZEVIconPosition{60.0 + (i % 50) * 20, 60.0 + (i / 50) * 16, 24, 0},
                                   now->now() - 60, KELDateOuverte, 1.0f);
            if (i < kSelected)
                selected.push_back(o);
        }
        s.selections().selectIconForItemSet(selected, nullptr);
        pump();
    }
};

Program* program = nullptr;
std::map<std::string, double> worst;

double seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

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
        p.placeIcons();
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
