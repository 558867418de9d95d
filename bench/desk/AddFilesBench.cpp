// Files opened from the desktop arriving on a desk that already holds many Objects, measured
// through the program's own object graph (ApplicationGraph, as main() builds it) offscreen, on a
// virtual clock (the turns between batches cost no wall time). Reports, by name:
//   add/N_on_M    N files given at once to the Now desk of M Objects, until the last is placed
//                 and all are selected, the turns run as they come;
//   quit/N_on_M   the same N files given, then at once finished as a quit finishes them.
// Each case runs in a process of its own (the program runs itself with --measure), so that
// `perf stat -e instructions:u -- bench_desk_AddFilesBench --case add 2000 10000` counts one case,
// its seeding included (run it with --case seed 0 M for the seeding alone). Run it on a session
// bus of its own: dbus-run-session -- bench_desk_AddFilesBench

#include "bench/desk/BenchHome.h"
#include "bench/desk/BenchProgram.h"
#include "app/ApplicationGraph.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "app/store/KELResources.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELLien.h"
#include "engine/store/KELChercheurDe.h"
#include "platform/QtScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/hid/FakeEvdevSystem.h"
#include "platform/thumbs/Thumbnails.h"
#include "runtime/Clock.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceParts.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVAlert.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

#ifndef TALLOMER_TEMPLATE_DB
#define TALLOMER_TEMPLATE_DB "share/tallomer/zev.sqlite"
#endif

namespace {

using namespace tallomer;

using bench::useHome;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The program of one home, its turns run as they come.
struct Program : bench::Program {
    explicit Program(const QString& home) : bench::Program(home)
    {
        passes = [this] { pump(); };
    }

    // Lighter than settle(): the turns are timed as they come, and the work on the program's own
    // pool runs on beside them as it would.
    void pump()
    {
        QThreadPool::globalInstance()->waitForDone();
        graph->thumbnails().waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// One case in a process of its own: `objects` Objects placed on the Now desk through the desk
// model, then `files` files given; prints "MEASURE wall_ms cpu_ms views".
int measure(const QString& home, const QString& kind, int files, int objects)
{
    useHome(home);
    Program p(home);
    if (!p.start())
        return 1;
    ZEVDeskViewer* desk = p.nowDesk();
    {
        ZEVDeskClass* model = desk->deskClass();
        ZEVItemClass* items = desk->itemClass();
        std::mt19937 random(objects);
        std::uniform_real_distribution<double> x(20, 1800), y(20, 1100);
        const double now = p.clock.now();
        for (int i = 0; i < objects;) {
            KELChercheurDe::Ensemble lot;
            for (int n = 0; n < 500 && i < objects; ++n, ++i) {
                KELI* item = items->creerItemWithChannelInt(KELOBJECT_HOME_CHANNEL, "Object " + std::to_string(i),
                                                            "file", "txt", 0);
                model->creerIconAttributsForItem(item, ZEVIconPosition{x(random), y(random), 64, 0});
                model->creerIconForItem(item, now - 10 * 86400.0, KELDateOuverte);
            }
        }
        p.advance(2);
    }
    const std::size_t before = desk->nbDeItemViews();
    QDir().mkpath(home + "/files");
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString path = home + QStringLiteral("/files/file %1.txt").arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        paths << path;
    }
    QElapsedTimer wall;
    const double cpu0 = cpuMs();
    wall.start();
    if (kind != QLatin1String("seed")) {
        desk->addFilenames(paths);
        if (kind == QLatin1String("quit"))
            desk->finishAddingFilenames();
        for (int i = 0; i < 100000 && desk->nbDeItemViews() < before + std::size_t(files); ++i)
            p.advance(0.001);
    }
    const double wallMs = wall.nsecsElapsed() / 1e6, cpu = cpuMs() - cpu0;
    std::printf("MEASURE %.1f %.1f %zu %zu\n", wallMs, cpu, before, desk->nbDeItemViews());
    std::fflush(stdout);
    return 0;
}

} // namespace

// Options: --case KIND N M runs one case (KIND add, quit or seed) in this process.
int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    const bool one = argc == 5 && QByteArray(argv[1]) == "--case";
    const bool child = argc == 6 && QByteArray(argv[1]) == "--measure";
    useHome(temporary.path() + "/main");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KELResources::setDirectory(QFileInfo(QStringLiteral(TALLOMER_TEMPLATE_DB)).absolutePath());
    if (child)
        return measure(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]), atoi(argv[4]), atoi(argv[5]));
    auto run = [&](const QString& kind, int files, int objects) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString home = temporary.path() + QStringLiteral("/%1-%2-%3").arg(kind).arg(files).arg(objects);
        process.start(QString::fromLocal8Bit(argv[0]),
                      {QStringLiteral("--measure"), home, kind, QString::number(files), QString::number(objects)});
        process.waitForFinished(-1);
        double wallMs = 0, cpu = 0;
        long before = 0, after = 0;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (line.startsWith("MEASURE "))
                std::sscanf(line.constData(), "MEASURE %lf %lf %ld %ld", &wallMs, &cpu, &before, &after);
        std::printf("%s/%d_on_%d: %.0f ms wall, %.0f ms main-thread processor (%ld views before, %ld after)\n",
                    qPrintable(kind), files, objects, wallMs, cpu, before, after);
        std::fflush(stdout);
    };
    if (one) {
        run(QString::fromLatin1(argv[2]), atoi(argv[3]), atoi(argv[4]));
        return 0;
    }
    for (int objects : {0, 2000, 10000})
        run(QStringLiteral("add"), 2000, objects);
    for (int objects : {0, 2000})
        run(QStringLiteral("quit"), 2000, objects);
    return 0;
}
