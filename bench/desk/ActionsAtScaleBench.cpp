// What each everyday action costs the main thread on a desk of 2,000 Objects with 20 past moves
// each (about 10^5 links), through the program's own object graph: Select All and Deselect All,
// the Titles mode switched on (every title drawn in another look),
// a click on one icon, a lasso over all at once and one drawn in moves of the pointer, the main
// menus opening with everything selected, the inspector panels opening with everything selected,
// the Channel and Space steps, Send to Front, Open on Click, Find in Channels and Send to Back of
// everything shown, a type-select finding every Object in the selection list, the Links panel and
// the Files panel, and Release, Retain, Recall, a drag of them all from the Search desk back onto
// the Now desk and Release again of them all. Each action is timed from its call until the
// performs it scheduled within the next 100 ms (on the virtual clock, so the delays themselves
// cost nothing) and the paints it asked have run. The target is one frame (16 ms); a summary
// follows. An action that finds nothing to act on, or a menu item not offered, fails the run: its
// time would measure nothing.
// Options: --keep DIR keeps the store in DIR/s2000 (the desk bench's layout: a store it left there
// is used as it is). The actions run on a copy of it, where every Object is listed in the Files
// panel and linked to one other: what they write never reaches the kept store.
// TALLOMER_BENCH_ONLY=NAME runs one action; under callgrind with --collect-atstart=no only that
// action's own work is counted (and --instr-atstart=no spares the start the slow instrumentation).
// `--prepare HOME` and `--measure HOME` run the two steps alone on a copy made by hand. Run it on a
// session bus of its own: dbus-run-session -- bench_desk_ActionsAtScaleBench

#include "bench/desk/BenchHome.h"
#include "bench/desk/BenchProgram.h"
#include "bench/desk/MovedObjects.h"
#include "app/menu/KELMainMenu.h"
#include "app/store/KELResources.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/core/ZEVRowsClass.h"
#include "inspectors/core/ZEVRowsViewer.h"
#include "inspectors/links/ZEVLinkClass.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/QtScheduler.h"
#include "platform/WorkPool.h"
#include "platform/thumbs/Thumbnails.h"
#include "space/ZEVConstants.h"
#include "space/ZEVInspectorViewers.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"
#include "space/ZEVSpaceParts.h"
#include "tests/support/DragOver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QGraphicsView>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_START_INSTRUMENTATION
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifndef TALLOMER_TEMPLATE_DB
#define TALLOMER_TEMPLATE_DB "share/tallomer/zev.sqlite"
#endif

namespace {

using namespace tallomer;

constexpr int kObjects = 2000;
constexpr int kMoves = 20;
constexpr double kDay = 86400.0;
constexpr double kTargetMs = 16;
// The desk bench's canvas: its store and this one's are one.
const QSizeF kDeskBenchCanvas(1260, 788);

struct Program : bench::Program {
    using bench::Program::Program;

    void pump() { settle(); }
    KELMainMenu* menu() const { return graph->space()->mainMenu(); }
    void quit()
    {
        QTest::keyClick(window(), Qt::Key_Q, Qt::ControlModifier);
        endAfterQuit();
    }
};

// The desk bench's store: n Objects on the home Channel's Now desk, each moved `moves` times over
// the two years before today.
void seed(const QString& home, int n, int moves)
{
    bench::useHome(home);
    Program p(home);
    if (!p.start()) {
        std::fprintf(stderr, "bench: the program did not start\n");
        std::exit(1);
    }
    bench::placeMovedObjects(p, kDeskBenchCanvas, n, moves);
    p.quit();
}

// Waits for the Now desk to show every Object of the store.
ZEVDeskViewer* fullDesk(Program& p)
{
    ZEVDeskViewer* desk = p.nowDesk();
    for (int i = 0; i < 400 && desk && int(desk->nbDeItemViews()) < kObjects; ++i)
        p.advance(0.02);
    return desk;
}

// What the panels' type-selects find, written on the copy measured: every Object listed in the
// Files panel since it came, and the Objects linked two by two from now on, as a person links
// them, each pair a row of the Links panel.
int prepare(const QString& home)
{
    bench::useHome(home);
    Program p(home);
    if (!p.start())
        return 1;
    ZEVDeskViewer* desk = fullDesk(p);
    ZEVSpaceController* space = p.space();
    KELICurseur* now = space->nowCurseur();
    KELI* channel = space->channelForIdentityInt(space->currentChannelInt());
    ZEVItemViewer* viewer = space->itemViewerForCurseur(now);
    if (!desk || !channel || !viewer || int(desk->nbDeItemViews()) < kObjects) {
        std::fprintf(stderr, "bench: the desk of the copy does not show its %d Objects\n", kObjects);
        return 1;
    }
    std::vector<KELI*> items;
    for (ZEVItemViewForDesks* v : desk->itemViewSet())
        items.push_back(v->item());
    std::sort(items.begin(), items.end(), [](KELI* a, KELI* b) { return a->idInt() < b->idInt(); });
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!KELServeurDeLiens::CreerLienRelInt(KELRELATION_FILE_VIEWER, channel, items[i], now->now() - 800 * kDay,
                                                KELDateOuverte, now)) {
            std::fprintf(stderr, "bench: Object %zu not listed in the Files panel\n", i);
            return 1;
        }
        if (i % 2 == 1)
            viewer->userRecallLinkWithItem(items[i - 1], items[i]);
        if (i % 100 == 99)
            p.advance(0.1);
    }
    p.advance(2);
    p.quit();
    return 0;
}

// A copy of a home, its lock left behind.
bool copyHome(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (it.fileName() != QLatin1String(".lock") &&
                   !(QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(path, target))) {
            return false;
        }
    }
    return true;
}

struct Result {
    std::string name;
    double ms;
};

int measure(const QString& home)
{
    bench::useHome(home);
    Program p(home);
    if (!p.start())
        return 1;
    ZEVDeskViewer* desk = fullDesk(p);
    p.window()->resize(1280, 900);
    p.advance(1);
    const QString only = qEnvironmentVariable("TALLOMER_BENCH_ONLY");
    std::vector<Result> results;
    bool failed = false;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "bench: %s\n", what.c_str());
        failed = true;
    };
    // `act` timed with what it leaves to the event loop and the performs of its next 100 ms;
    // `before` and `after`, untimed, set each run up and undo it.
    auto timed = [&](const std::string& name, const std::function<void()>& act,
                     const std::function<void()>& before = {}, const std::function<void()>& after = {}) {
        if (!only.isEmpty() && only.toStdString() != name)
            return;
        std::vector<double> runs;
        // Under callgrind with --instr-atstart=no the start runs uninstrumented, many times faster.
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < 3; ++i) {
            if (before) {
                before();
                p.advance(2);
            }
            QElapsedTimer t;
            t.start();
            CALLGRIND_TOGGLE_COLLECT;
            act();
            p.advance(0.1);
            CALLGRIND_TOGGLE_COLLECT;
            runs.push_back(t.nsecsElapsed() / 1e6);
            p.advance(2);
            if (after) {
                after();
                p.advance(2);
            }
        }
        std::sort(runs.begin(), runs.end());
        std::printf("%-28s %8.1f ms  (runs %.1f %.1f %.1f)\n", name.c_str(), runs[1], runs[0], runs[1], runs[2]);
        std::fflush(stdout);
        results.push_back({name, runs[1]});
    };
    KELMainMenu* menu = p.menu();
    auto choose = [&](int menuTag, long tag) {
        menu->menuWillOpen(menuTag);
        if (QAction* a = menu->item(menuTag, tag); a && a->isEnabled())
            a->trigger();
        else
            fail("item " + std::to_string(menuTag) + "/" + std::to_string(tag) + " is not offered");
        menu->menuDidClose(menuTag);
    };
    ZEVDeskView* deskView = desk->deskView();

    timed("select_all", [&] { choose(KELMainMenu::kMenuEdit, 103); });
    timed("deselect_all", [&] {
        deskView->selectAll();
        p.pump();
        choose(KELMainMenu::kMenuEdit, 104);
    });
    // Every title shown takes another look at once (the Titles mode's darker shadow): each is
    // drawn anew with its text, its width and its font unchanged.
    if (auto* modes = dynamic_cast<ZEVFrontViewer*>(p.space()->frontViewer()))
        timed("titles_mode", [&] { modes->menuModeTitle(); }, {}, [&] { modes->menuModeIcon(); });
    else
        fail("no front viewer to switch the Titles mode");
    // A person's click: pressed and released on the picture of an icon no other covers there,
    // through the desk's viewport as the window hands it the mouse.
    ZEVDeskCanvas* canvas = p.window()->spaceView()->deskCanvas();
    // An icon of the desk in front whose picture no other covers at its centre, and that centre.
    auto uncovered = [&](ZEVDeskViewer* on, QPoint* centre) -> ZEVItemView* {
        for (ZEVItemViewForDesks* candidate : on->itemViewSet()) {
            auto* v = dynamic_cast<ZEVItemView*>(candidate);
            if (!v || !v->isVisible())
                continue;
            const QPoint at = canvas->mapFromScene(v->itemImageView()->sceneBoundingRect().center());
            const QList<QGraphicsItem*> under = canvas->items(at);
            if (canvas->viewport()->rect().contains(at) && !under.isEmpty() && under.front()->topLevelItem() == v) {
                *centre = at;
                return v;
            }
        }
        return nullptr;
    };
    QPoint clickedAt;
    ZEVItemView* clicked = uncovered(desk, &clickedAt);
    if (!clicked)
        fail("no icon lies uncovered on the desk to be clicked");
    else
        timed("click_one_icon", [&] {
            QTest::mouseMove(canvas->viewport(), clickedAt);
            QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, clickedAt);
            QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, clickedAt);
            p.advance(0.1);
            const std::vector<KELI*>& selected = p.space()->selections().selectedIconItems();
            if (selected.size() != 1 || selected.front() != clicked->item())
                fail("the click did not select the icon clicked");
        });
    timed("lasso_all", [&] {
        deskView->mouseDown(QPointF(2, deskView->frame().height() - 2));
        deskView->mouseDragged(QPointF(deskView->frame().width() - 2, 2), false);
        deskView->mouseUp();
    });
    // A lasso drawn from a corner in 20 moves of the pointer out over all the desk and 20 back,
    // each move painted before the next as on screen.
    timed("lasso_moves", [&] {
        const QRectF f = deskView->frame();
        deskView->mouseDown(QPointF(2, f.height() - 2));
        for (int i = 1; i <= 40; ++i) {
            const double t = (i <= 20 ? i : 41 - i) / 20.0;
            deskView->mouseDragged(QPointF(2 + (f.width() - 4) * t, f.height() - 2 - (f.height() - 4) * t), false);
            p.pump();
        }
        deskView->mouseUp();
    });
    // With everything selected from here on.
    deskView->selectAll();
    p.advance(1);
    for (const auto& [tag, name] :
         std::vector<std::pair<int, const char*>>{{KELMainMenu::kMenuFile, "menu_file"},
                                                  {KELMainMenu::kMenuEdit, "menu_edit"},
                                                  {KELMainMenu::kMenuObject, "menu_object"},
                                                  {KELMainMenu::kMenuTime, "menu_time"},
                                                  {KELMainMenu::kMenuInspectors, "menu_inspectors"},
                                                  {KELMainMenu::kMenuView, "menu_view"},
                                                  {KELMainMenu::kMenuSpaces, "menu_spaces"},
                                                  {KELMainMenu::kMenuChannels, "menu_channels"},
                                                  {KELMainMenu::kMenuHistory, "menu_history"}})
        timed(name, [&, tag = tag] {
            QMenu* m = menu->menuWithTag(tag);
            m->popup(QPoint(100, 100));
            p.pump();
            m->close();
        });
    for (const auto& [kind, name] : std::vector<std::pair<long, const char*>>{{2000003, "panel_icons"},
                                                                              {2000004, "panel_links"},
                                                                              {2000005, "panel_files"},
                                                                              {2000006, "panel_contacts"},
                                                                              {2000007, "panel_images"},
                                                                              {2000194, "panel_channels"}})
        timed(name, [&, kind = kind] {
            choose(KELMainMenu::kMenuInspectors, kind);
            p.advance(1);
            choose(KELMainMenu::kMenuInspectors, 50);
        });
    timed("time_search_and_back", [&] {
        choose(KELMainMenu::kMenuTime, 2);
        p.advance(0.1);
        choose(KELMainMenu::kMenuTime, 1);
    });
    timed("spaces_now", [&] { choose(KELMainMenu::kMenuSpaces, 2000009); });
    // Everything shown brought forward or flagged at once, by the Object menu.
    auto chooseNamed = [&](int menuTag, const char* name) {
        menu->menuWillOpen(menuTag);
        if (QAction* a = menu->outlet(name); a && a->isEnabled())
            a->trigger();
        else
            std::fprintf(stderr, "bench: item %s is not offered\n", name);
        menu->menuDidClose(menuTag);
    };
    deskView->selectAll();
    p.advance(1);
    timed("send_to_front", [&] { chooseNamed(KELMainMenu::kMenuObject, "_menuObjectSendToFront"); });
    // Run three times, the option is left set: once more puts it back.
    if (only.isEmpty() || only == QLatin1String("open_on_click")) {
        timed("open_on_click", [&] { chooseNamed(KELMainMenu::kMenuObject, "_menuObjectOptionOpenOnClick"); });
        chooseNamed(KELMainMenu::kMenuObject, "_menuObjectOptionOpenOnClick");
        p.advance(1);
    }
    // Every Object found again in the Channels is brought forward on the desk.
    deskView->selectAll();
    p.advance(1);
    timed("find_in_channels", [&] { choose(KELMainMenu::kMenuObject, 36); });
    timed("send_to_back", [&] { chooseNamed(KELMainMenu::kMenuObject, "_menuObjectSendToBack"); });
    // A type-select in the selection list naming every Object brings them all forward.
    auto* front = dynamic_cast<ZEVFrontViewer*>(p.space()->frontViewer());
    timed("type_select_list", [&] {
        front->frontClass()->selectItemsWithString(*front->selectionItemTableView(), QStringLiteral("Object"), 0);
    });
    // The same in the Links panel, whose rows are the pairs, and in the Files panel, each open.
    auto inPanel = [&](const std::string& name, long kind, const std::function<int()>& act) {
        if (!only.isEmpty() && only.toStdString() != name)
            return;
        choose(KELMainMenu::kMenuInspectors, kind);
        p.advance(1);
        int found = -1;
        timed(name, [&] { found = act(); });
        if (found <= 0)
            fail(name + " found no rows");
        else
            std::printf("%-28s %8d rows found\n", name.c_str(), found);
        choose(KELMainMenu::kMenuInspectors, 50);
        p.advance(1);
    };
    inPanel("type_select_links", 2000004, [&] {
        auto* links = dynamic_cast<ZEVLinkClass*>(p.space()->linkClass());
        ZEVTableView* table = links ? links->inspectTableView() : nullptr;
        if (!table)
            return -1;
        links->selectItemsWithString(*table, QStringLiteral("Object"), 0);
        return int(table->selectionModel()->selectedRows().size());
    });
    inPanel("type_select_files", 2000005, [&] {
        auto* files = dynamic_cast<ZEVRowsViewer*>(p.space()->inspectors().viewerForEntityClassName("ZEVFileViewer"));
        ZEVTableView* table = files ? files->rows().inspectTableView() : nullptr;
        if (!table)
            return -1;
        files->rows().selectItemsWithString(*table, QStringLiteral("Object"), 0);
        return int(files->rows().foundedItemSet().size());
    });
    // Release and Retain of everything, which leaves it off the desk from now: Recall Now puts it
    // back for the next run and the cases after.
    auto recallNow = [&] { choose(KELMainMenu::kMenuEdit, 6); };
    auto allOnTheDesk = [&](const char* name) {
        if (int(p.space()->selections().selectedIconItems().size()) < kObjects)
            fail(std::string(name) + ": not every Object is selected");
    };
    deskView->selectAll();
    p.advance(1);
    timed(
        "release_retain",
        [&] {
            choose(KELMainMenu::kMenuEdit, 62);
            p.advance(0.2);
            deskView->selectAll();
            choose(KELMainMenu::kMenuEdit, 65);
        },
        [&] { allOnTheDesk("release_retain"); }, recallNow);
    // Recall Now of everything released brings it forward on the desk.
    timed("recall_now", recallNow, [&] {
        allOnTheDesk("recall_now");
        choose(KELMainMenu::kMenuEdit, 62);
    });
    // Everything shown on the Search desk, where it lay half a minute before Release Now took it off
    // the Now desk, long-pressed and dropped on the Now desk a few points away: each Object
    // recalled at Now where its copy lands, as a person drags them back.
    KELICurseur* searchCursor = p.space()->searchCurseur();
    ZEVRulerViewerServices* ruler = p.space()->rulerViewer();
    ZEVItemView* pressed = nullptr;
    QPoint pressedAt;
    const QPoint dropShift(6, 0);
    auto releasedAndSearched = [&] {
        allOnTheDesk("drag_search_to_now");
        // A minute on the desk, then a minute gone: the Search cursor, which keeps its distance
        // from the clock, shows them all half a minute before they went.
        p.advance(60);
        const double releasedAt = p.space()->nowCurseur()->now();
        choose(KELMainMenu::kMenuEdit, 62);
        p.advance(60);
        if (!ruler->userChangeActifCurseur(searchCursor) || !ruler->userInitieDeplacementCurseur()) {
            fail("drag_search_to_now: the Search cursor does not move");
            return;
        }
        searchCursor->decalerCurseur(releasedAt - 30 - searchCursor->now());
        ruler->userTermineDeplacementCurseur();
        p.advance(1.5);
        // The Search desk shows them all, and one to press.
        ZEVDeskViewer* searchDesk = p.space()->deskViewerForCurseur(searchCursor);
        for (int i = 0; i < 100 && int(searchDesk->itemViewSet().size()) < kObjects; ++i)
            p.advance(0.02);
        pressed = uncovered(searchDesk, &pressedAt);
        if (!pressed)
            fail("drag_search_to_now: no icon lies uncovered on the Search desk to be pressed");
    };
    if (only.isEmpty() || only == QLatin1String("drag_search_to_now")) {
        ZEVItemView::setDragRunner([&](QMimeData* data, const QImage&, ZEVItemView*) {
            std::unique_ptr<QMimeData> owned(data);
            const test::DragOver drag(canvas->viewport(), data, Qt::CopyAction | Qt::LinkAction);
            drag.enter(pressedAt);
            drag.move(pressedAt + dropShift);
            return drag.drop(pressedAt + dropShift).taken();
        });
        timed(
            "drag_search_to_now",
            [&] {
                if (!pressed)
                    return;
                QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, pressedAt);
                p.advance(0.8);
                QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, pressedAt + dropShift);
            },
            releasedAndSearched,
            [&] {
                ZEVDeskViewer* nowDesk = p.nowDesk();
                int shown = 0;
                for (ZEVItemViewForDesks* v : nowDesk->itemViewSet())
                    shown += !v->isHidden();
                if (shown < kObjects || p.space()->actifCurseur() != p.space()->nowCurseur())
                    fail("drag_search_to_now: " + std::to_string(shown) + " Objects back on the Now desk");
            });
        ZEVItemView::setDragRunner({});
    }
    timed(
        "release_all", [&] { choose(KELMainMenu::kMenuEdit, 62); }, {}, recallNow);
    int met = 0;
    std::printf("\nSummary (target %.0f ms)\n", kTargetMs);
    for (const Result& r : results) {
        std::printf("%-28s %8.1f ms: %s\n", r.name.c_str(), r.ms, r.ms <= kTargetMs ? "met" : "MISSED");
        met += r.ms <= kTargetMs;
    }
    std::printf("%d of %zu met\n", met, results.size());
    p.quit();
    return failed ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    QString folder = temporary.path();
    const bool child = argc == 3 && (QByteArray(argv[1]) == "--measure" || QByteArray(argv[1]) == "--prepare");
    for (int i = 1; !child && i + 1 < argc; i += 2)
        if (QByteArray(argv[i]) == "--keep")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    QDir().mkpath(folder);
    bench::useHome(child ? QString::fromLocal8Bit(argv[2]) : folder + "/empty");
    const QString screen = QDir::home().filePath(QStringLiteral("offscreen-screen.json"));
    {
        QFile config(screen);
        if (config.open(QIODevice::WriteOnly))
            config.write(R"({"screens": [{"name": "Main", "width": 1920, "height": 1200}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
    QApplication app(argc, argv);
    KELResources::setDirectory(QFileInfo(QStringLiteral(TALLOMER_TEMPLATE_DB)).absolutePath());
    if (child)
        return QByteArray(argv[1]) == "--prepare" ? prepare(QString::fromLocal8Bit(argv[2]))
                                                  : measure(QString::fromLocal8Bit(argv[2]));
    const QString store = folder + "/s2000";
    if (!QFileInfo::exists(store + "/.local/share/Tallomer/zev.sqlite")) {
        std::printf("seeding %d Objects with %d moves each...\n", kObjects, kMoves);
        std::fflush(stdout);
        seed(store, kObjects, kMoves);
    }
    // The actions write to the store they act on: they run on a copy.
    QTemporaryDir work;
    const QString copy = work.path() + "/s2000";
    if (!copyHome(store, copy)) {
        std::fprintf(stderr, "bench: the store could not be copied to %s\n", qPrintable(copy));
        return 1;
    }
    // The panels' rows in a start of their own, and the actions in another, as a person's session
    // starts.
    for (const char* step : {"--prepare", "--measure"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QString::fromLocal8Bit(argv[0]), {QLatin1String(step), copy});
        run.waitForFinished(-1);
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
    }
    return 0;
}
