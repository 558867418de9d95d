// The store the desk benches measure: Objects with years of moves behind them, as people's desks
// hold after years of use.
#pragma once

#include "bench/desk/BenchProgram.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "space/ZEVConstants.h"

#include <QSizeF>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tallomer::bench {

// `n` Objects on the Now desk of the home Channel, made 800 days ago at random places on a desk
// canvas of `canvas` (an icon's room kept at its right and top), each moved `moves` times over
// the two years before today, written through the desk model of the running program. Answers
// the dates of the moves, sorted. The same n places the same Objects: a store kept by one bench
// serves the others.
inline std::vector<double> placeMovedObjects(Program& p, QSizeF canvas, int n, int moves)
{
    constexpr double kDay = 86400.0;
    ZEVDeskViewer* viewer = p.nowDesk();
    ZEVDeskClass* desk = viewer->deskClass();
    ZEVItemClass* items = viewer->itemClass();
    const double now = p.clock.now();
    std::mt19937 random(n);
    std::uniform_real_distribution<double> x(20, canvas.width() - 90), y(20, canvas.height() - 110),
        when(now - 730 * kDay, now - kDay);
    std::vector<double> dates;
    const char* types[] = {"txt", "pdf", "png", "html", "jpg", "doc", "mp3", "zip"};
    for (int i = 0; i < n; ++i) {
        KELI* item = items->creerItemWithChannelInt(KELOBJECT_HOME_CHANNEL, "Object " + std::to_string(i), "file",
                                                    types[i % 8], 0);
        ZEVIconPosition at{x(random), y(random), 64, 0};
        desk->creerIconAttributsForItem(item, at);
        desk->creerIconForItem(item, now - 800 * kDay, KELDateOuverte);
        std::vector<double> d(moves);
        for (double& t : d)
            t = when(random);
        std::sort(d.begin(), d.end());
        for (double t : d) {
            const ZEVIconPosition to{x(random), y(random), 64, 0};
            desk->updatePosition(to, at, item, t);
            at = to;
        }
        dates.insert(dates.end(), d.begin(), d.end());
        if (i % 100 == 99)
            p.advance(0.1);
    }
    p.advance(2);
    std::sort(dates.begin(), dates.end());
    return dates;
}

} // namespace tallomer::bench
