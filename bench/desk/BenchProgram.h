// The program as main() builds it (ApplicationGraph), run by a benchmark in a home of its own on
// a virtual clock that starts today, with every question answered at once.
#pragma once

#include "app/ApplicationGraph.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "platform/hid/FakeEvdevSystem.h"
#include "platform/thumbs/Thumbnails.h"
#include "runtime/Clock.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QThreadPool>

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
