// The program as main() builds it (ApplicationGraph), run by a benchmark in a home of its own on
// a virtual clock that starts today, with every question answered at once.
#pragma once

#include "app/ApplicationGraph.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "platform/UserDefaults.h"
#include "platform/hid/FakeEvdevSystem.h"
#include "runtime/Clock.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QString>
#include <QStringList>

#include <ctime>
#include <memory>

namespace tallomer::bench {

struct Program {
    // `home` is the one bench::useHome points HOME into.
    explicit Program(const QString& home)
        : defaults(home + "/.config/Tallomer/Tallomer.conf"), values(defaults),
          devices(std::make_unique<FakeEvdevSystem>())
    {
        Clock::setShared(&clock);
    }
    ~Program()
    {
        graph.reset();
        Clock::setShared(nullptr);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The graph built and started as far as the event loop, with no sidebar item, no real input
    // devices, the home's own preferences and the root as the only volume; false when the start
    // ended the program. The window comes on the turns that follow.
    bool startGraph()
    {
        ApplicationGraph::Options options;
        options.application.layout = KELStoreLayout::standard();
        options.application.addSidebarItem = false;
        options.application.hidRegistry = &devices;
        options.defaults = &values;
        options.volumeLister = [] { return QStringList{QStringLiteral("/")}; };
        graph = std::make_unique<ApplicationGraph>(std::move(options));
        if (graph->start())
            return false;
        graph->application()->setStopHandler([](int) {});
        return true;
    }

    ZEVSpaceController* space() const { return graph && graph->space() ? graph->space()->space() : nullptr; }
    ZEVDeskViewer* nowDesk() const { return space() ? space()->deskViewerForCurseur(space()->nowCurseur()) : nullptr; }

    FixedClock clock{dateFromUnix(double(std::time(nullptr)))};
    UserDefaults defaults;
    UserDefaultsController values;
    EvdevRegistry devices;
    // The welcome and every other question answered at once, as a user who knows the program.
    ScopedAlertAnswerer answerer{[](const ZEVAlertRequest&) { return 1; }};
    std::unique_ptr<ApplicationGraph> graph;
};

} // namespace tallomer::bench
