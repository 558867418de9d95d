// A day's work in one run: the same actions done again and again leave nothing behind. After a
// few rounds to settle (first openings build their panels and caches), more rounds add no open
// files, threads, delayed performs, objects, scene items or temporary files.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "objects/view/ZEVItemView.h"
#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVSelections.h"
#include "engine/KELICurseur.h"
#include "space/ZEVSpaceParts.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <dirent.h>
#include <ostream>

namespace e2e {
namespace {

// Entries of a folder of /proc, counted without opening anything of ours but the listing.
int entriesOf(const char* folder)
{
    DIR* d = ::opendir(folder);
    if (!d)
        return -1;
    int n = 0;
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.')
            ++n;
    ::closedir(d);
    return n - 1; // the listing's own descriptor (harmless for the task list: compared, not read)
}

int filesUnder(const QString& folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

struct Footprint {
    int fds = 0;
    int threads = 0;
    std::size_t pending = 0;
    std::size_t objects = 0;
    std::size_t sceneItems = 0;
    int temporaries = 0;
    int storeFiles = 0;
};

std::ostream& operator<<(std::ostream& o, const Footprint& f)
{
    return o << "fds " << f.fds << ", threads " << f.threads << ", performs " << f.pending << ", objects "
             << f.objects << ", scene items " << f.sceneItems << ", temporaries " << f.temporaries
             << ", store files " << f.storeFiles;
}

class LongSession : public E2E {
protected:
    ZEVContextViewer* context() const { return dynamic_cast<ZEVContextViewer*>(space()->contextViewer()); }
    ZEVInspectViewer* viewer(const char* className) const
    {
        return dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(className));
    }
    Footprint footprint()
    {
        pump();
        // What went with deleteLater is gone once the loop it was left for turns again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Footprint f;
        f.fds = entriesOf("/proc/self/fd");
        f.threads = entriesOf("/proc/self/task") + 1;
        f.pending = graph->scheduler().pendingCount();
        for (QWidget* top : QApplication::topLevelWidgets())
            f.objects += 1 + std::size_t(top->findChildren<QObject*>().size());
        f.objects += std::size_t(QCoreApplication::instance()->findChildren<QObject*>().size());
        if (auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget()); view && view->scene())
            f.sceneItems = std::size_t(view->scene()->items().size());
        f.temporaries = filesUnder(QDir::tempPath());
        f.storeFiles = filesUnder(storeFolder());
        return f;
    }
    // Threads come and go with the pools' demand (an idle one expires on the wall clock): more is
    // growth only past what the pools may hold.
    static void expectNoGrowth(const Footprint& settled, const Footprint& later, const char* what)
    {
        SCOPED_TRACE(what);
        // Each measure found what it counts: a zero would prove nothing.
        ASSERT_TRUE(settled.fds > 0 && settled.threads > 0 && settled.objects > 0 && settled.sceneItems > 0 &&
                    settled.storeFiles > 0)
            << settled;
        EXPECT_LE(later.fds, settled.fds) << "settled: " << settled << "\nlater: " << later;
        EXPECT_LE(later.threads, settled.threads + QThreadPool::globalInstance()->maxThreadCount() + 2)
            << "settled: " << settled << "\nlater: " << later;
        EXPECT_LE(later.pending, settled.pending) << "settled: " << settled << "\nlater: " << later;
        EXPECT_LE(later.objects, settled.objects) << "settled: " << settled << "\nlater: " << later;
        EXPECT_LE(later.sceneItems, settled.sceneItems) << "settled: " << settled << "\nlater: " << later;
        EXPECT_LE(later.temporaries, settled.temporaries) << "settled: " << settled << "\nlater: " << later;
        EXPECT_LE(later.storeFiles, settled.storeFiles) << "settled: " << settled << "\nlater: " << later;
    }
    // `round` done `settle` times, measured, done `more` times, measured again.
    template <class Round>
    void repeated(const char* what, Round&& round, int settle = 2, int more = 10)
    {
        for (int i = 0; i < settle; ++i)
            round();
        advance(5);
        const Footprint settled = footprint();
        for (int i = 0; i < more; ++i)
            round();
        advance(5);
        expectNoGrowth(settled, footprint(), what);
    }
    ZEVItemView* placePicture(const QString& name, const QColor& colour)
    {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = home + "/" + name;
        EXPECT_TRUE(picture.save(path, "PNG"));
        addFiles({path}, 1.5);
        pump();
        return viewTitled(name);
    }
};

// Each panel opened from the Inspectors menu and closed by the same item, round after round.
TEST_F(LongSession, PanelsOpenedAndClosedAgainAndAgainLeaveNothingBehind)
{
    startWithTheBar();
    ASSERT_NE(placePicture("sea.png", Qt::blue), nullptr);
    const std::pair<KELId, const char*> kinds[] = {{kFiles, "ZEVFileViewer"},
                                                   {kImages, "ZEVBackViewer"},
                                                   {kContacts, "ZEVPersonViewer"},
                                                   {kLinks, "ZEVLinkViewer"},
                                                   {kIcons, "ZEVIconViewer"}};
    repeated("panels", [&] {
        for (const auto& [kind, className] : kinds) {
            openInspectorFromMenu(kind, 0.8);
            ZEVInspectViewer* v = viewer(className);
            ASSERT_TRUE(v && v->siShowInspectView()) << className;
            openInspectorFromMenu(kind, 0.8);
            ASSERT_FALSE(v->siShowInspectView()) << className;
        }
    });
}

// A picture previewed with the space bar and its title edited, round after round.
TEST_F(LongSession, PreviewsAndTitleEditsAgainAndAgainLeaveNothingBehind)
{
    start();
    ZEVItemView* v = placePicture("sea.png", Qt::blue);
    ASSERT_NE(v, nullptr);
    int n = 0;
    repeated("previews and titles", [&] {
        ASSERT_NE(previewPicture(v, Qt::blue), nullptr);
        key(Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([&] { return !window()->siPreviewPanelVisible(); }));
        QLineEdit* editor = openTitleEditor(v);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("sea %1").arg(++n));
        QTest::keyClick(editor, Qt::Key_Return);
        advance(1);
        ASSERT_FALSE(space()->selections().isTitleEditedForItem(v->item()));
    });
    EXPECT_EQ(v->item() ? titlesNowOf(v->item()) : std::vector<std::string>(),
              std::vector<std::string>{"sea " + std::to_string(n)});
}

// The Search cursor dragged along the strip and Now taken back, round after round.
TEST_F(LongSession, SearchCursorDragsAgainAndAgainLeaveNothingBehind)
{
    startWithTheBar();
    ASSERT_NE(placePicture("sea.png", Qt::blue), nullptr);
    advance(kHeure);
    searchAt(clock.now() - 30 * 60);
    KELICurseur* search = space()->searchCurseur();
    ZEVRulerViewerServices* ruler = space()->rulerViewer();
    // A drag of the Search cursor, as the ruler's gesture makes it.
    auto dragTo = [&](double date) {
        ASSERT_TRUE(ruler->userInitieDeplacementCurseur());
        search->decalerCurseur((date - search->now()) / 2);
        search->decalerCurseur(date - search->now());
        ruler->userTermineDeplacementCurseur();
        advance(1.5);
    };
    repeated("search drags", [&] {
        dragTo(clock.now() - 50 * 60);
        scrubStrip(strip(), clock.now() - 40 * 60, clock.now() - 10 * 60);
        dragTo(clock.now() - 20 * 60);
    });
}

// The Space window closed from the View menu and shown again, round after round.
TEST_F(LongSession, TheWindowClosedAndShownAgainAndAgainLeavesNothingBehind)
{
    startWithTheBar();
    ASSERT_NE(placePicture("sea.png", Qt::blue), nullptr);
    repeated("window", [&] {
        chooseMenuItemTitled(KELMainMenu::kMenuView, QStringLiteral("Close Window"));
        ASSERT_FALSE(window()->isVisible());
        advance(2);
        reopenWindowIfClosed();
        ASSERT_TRUE(window()->isVisible());
        advance(2);
    });
}

} // namespace
} // namespace e2e
