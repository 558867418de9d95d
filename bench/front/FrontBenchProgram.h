// The running program's object graph for the front benchmarks: started offscreen in a temporary home,
// on the session bus, with a desk of Objects of which the first ones are selected.
#pragma once

#include "app/ApplicationGraph.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "app/store/KELResources.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontViewer.h"
#include "platform/UserDefaults.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef TALLOMER_TEMPLATE_DB
#error "the benchmark needs the built template"
#endif

namespace tallomer::bench {

inline double seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Program {
    // Where the icon of the i-th Object lies on the desk.
    using Place = std::function<ZEVIconPosition(int)>;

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

    // `icons` Objects on the Now desk, the first `selectedCount` of them selected.
    void placeIcons(int icons, int selectedCount, const Place& place)
    {
        ZEVSpaceController& s = *space();
        KELICurseur* now = s.nowCurseur();
        ZEVItemClass* items = s.itemClassForCurseur(now);
        ZEVDeskViewer* desk = s.deskViewerForCurseur(now);
        const KELId channel = s.currentChannelInt();
        for (int i = 0; i < icons; ++i) {
            KELI* o = items->creerItemWithChannelInt(channel, "note " + std::to_string(i), "zevp", "", 0);
            desk->creerIconForItem(o, place(i), now->now() - 60, KELDateOuverte, 1.0f);
            if (i < selectedCount)
                selected.push_back(o);
        }
        s.selections().selectIconForItemSet(selected, nullptr);
        pump();
    }
};

} // namespace tallomer::bench
