// The program as main() builds it (ApplicationGraph), run by a benchmark in a home of its own on
// a virtual clock that starts today, with every question answered at once.
#pragma once

#include "app/ApplicationGraph.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "platform/QtScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "platform/hid/FakeEvdevSystem.h"
#include "platform/thumbs/Thumbnails.h"
#include "runtime/Clock.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <ctime>
#include <functional>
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

    // The program started (startGraph) and run on until its window and Now desk are there.
    bool start()
    {
        if (!startGraph())
            return false;
        for (int i = 0; i < 40 && !(window() && nowDesk()); ++i)
            advance(0.05);
        return window() && nowDesk();
    }

    // One round of the performs advance() runs: when it was due, in seconds after the advance
    // began, and what its performs and then its event passes cost.
    struct Round {
        double at = 0;
        double performsMs = 0;
        double eventsMs = 0;
    };

    // Every perform due within `seconds` runs now: the delays cost no wall time. Each round is
    // followed by `passes` (settle(), when a bench has none of its own) and told to `onRound`.
    void advance(double seconds)
    {
        const double start = clock.now();
        const double end = start + seconds;
        double due = 0;
        while (graph && graph->scheduler().nextDue(&due) && due <= end) {
            clock.set(std::max(clock.now(), due));
            QElapsedTimer t;
            t.start();
            graph->scheduler().clockMoved();
            const double ran = t.nsecsElapsed() / 1e6;
            runPasses();
            if (onRound)
                onRound(Round{due - start, ran, t.nsecsElapsed() / 1e6 - ran});
        }
        clock.set(end);
        if (graph)
            graph->scheduler().clockMoved();
        runPasses();
    }
    std::function<void()> passes;
    std::function<void(const Round&)> onRound;

    // The event passes, and the work handed to other threads, until none is left. The wallpaper is
    // rendered on the program's own pool, not Qt's: left unwaited, the renders a resize starts run
    // into what is measured next. A hand-back may start the next render (a load asked while one
    // ran): that one is waited too.
    void settle()
    {
        for (int chained = 0; chained < 8; ++chained) {
            QThreadPool::globalInstance()->waitForDone();
            workPool().waitForDone();
            graph->thumbnails().waitForDone();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (workPool().activeThreadCount() == 0)
                break;
        }
    }

    // After the quit (Ctrl+Q sent), the graph torn down as main() does once its event loop ended:
    // the quit closes the store, and the loop ends on that turn with only deferred deletes sent
    // after it. A turn of paints there would ask the closed store for the rows still on screen.
    void endAfterQuit()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        graph.reset();
    }

    ZEVSpaceWindow* window() const { return space() ? space()->spaceWindow() : nullptr; }
    ZEVSpaceController* space() const { return graph && graph->space() ? graph->space()->space() : nullptr; }
    ZEVDeskViewer* nowDesk() const { return space() ? space()->deskViewerForCurseur(space()->nowCurseur()) : nullptr; }

    FixedClock clock{dateFromUnix(double(std::time(nullptr)))};
    UserDefaults defaults;
    UserDefaultsController values;
    EvdevRegistry devices;
    // The welcome and every other question answered at once, as a user who knows the program.
    ScopedAlertAnswerer answerer{[](const ZEVAlertRequest&) { return 1; }};
    std::unique_ptr<ApplicationGraph> graph;

private:
    void runPasses()
    {
        if (passes)
            passes();
        else
            settle();
    }
};

} // namespace tallomer::bench
