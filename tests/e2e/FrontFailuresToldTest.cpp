// Failures of the front's own acts reach the user: a web page dropped onto a folder that cannot
// take its location file is told by name and heard, and its Object stays the web page it was.

#include "tests/e2e/E2EFixture.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemOptions.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/ZEVTransferQueue.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/sound/Sound.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace e2e {
namespace {

// Fixture whose sound is a RecordingSound, so a test compares sound.beeps before and after an act
// to know whether a failure was heard. TearDown clears the drag runner that dragOnto installs
// before the base fixture tears down.
class FrontFailuresTold : public E2EWithSound<RecordingSound> {
protected:
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    // Desk points have y growing upward while widget y grows downward, so y is flipped against the
    // viewport height: with height 400, (10, 30) becomes (10, 370); both coordinates are truncated
    // to int.
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }
    ZEVFrontClass* frontClass() const
    {
        // Gives nullptr when the space's front viewer is not a ZEVFrontViewer.
        auto* f = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
        return f ? f->frontClass() : nullptr;
    }
    void settle()
    {
        // Each round waits for the shared transfer queue, pumps events and moves the virtual clock
        // half a second, so work one round starts can finish in a later round.
        for (int i = 0; i < 3; ++i) {
            ZEVTransferQueue::shared().waitForDone();
            pump();
            advance(0.5);
        }
    }
    // A web page's address pasted on the desk: its view, once the page is downloaded.
    ZEVItemViewForDesks* pastedWebPage(const QUrl& address)
    {
        pasteWebAddress(address);
        ZEVItemViewForDesks* web = nullptr;
        // If several views have the type "http", the last one in the set is taken.
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->itemType() == QStringLiteral("http"))
                web = v;
        if (!web) {
            ADD_FAILURE() << "the pasted address has no icon";
            return nullptr;
        }
        // The page arrives from the server in its own time, not on the virtual clock.
        EXPECT_TRUE(pumpUntil([&] { return !ZEVItemData::Current().fileUrlForItem(web->item()).isEmpty(); }))
            << "the page's download";
        settle();
        return web;
    }
    // The view dragged with the mouse and dropped onto `onto`, as the desk's own drag runs.
    void dragOnto(ZEVItemViewForDesks* dragged, ZEVItemViewForDesks* onto)
    {
        const QPointF to = onto->imageFrame().center();
        // Stands in for the desk's drag loop: the runner owns the mime data, freeing it on return,
        // and plays enter, move and drop at the target's centre. Its result says whether the drop
        // was taken.
        ZEVItemView::setDragRunner([this, to](QMimeData* data, const QImage&, ZEVItemView*) {
            std::unique_ptr<QMimeData> owned(data);
            const DragOver drag(canvas(), data, Qt::CopyAction | Qt::LinkAction);
            drag.enter(at(to));
            drag.move(at(to));
            return drag.drop(at(to), Qt::NoModifier).taken();
        });
        // The press, 0.8 s of virtual time and the release at the target make the desk start a
        // drag, which calls the runner above.
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at(dragged->imageFrame().center()));
        advance(0.8);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to));
        settle();
    }
    void TearDown() override
    {
        // Cleared first, so the runner, which captures this fixture, is not left behind for later
        // tests.
        ZEVItemView::setDragRunner({});
        E2EWithSound<RecordingSound>::TearDown();
    }
};

TEST_F(FrontFailuresTold, AWebPageDroppedOnAFolderThatCannotBeWrittenIsToldAndHeardAndStaysAWebPage)
{
    start();
    const QString box = QDir(home).filePath(QStringLiteral("links"));
    ASSERT_TRUE(QDir().mkpath(box));
    addFiles({box}, 1.5);
    tallomer::test::LocalHttpServer server;
    server.route("/today", {"<html>today</html>", {{"Content-Type", "text/html"}}});
    ZEVItemViewForDesks* web = pastedWebPage(server.url("/today"));
    ZEVItemViewForDesks* folder = viewTitled(QStringLiteral("links"));
    ASSERT_TRUE(web && folder);
    // Read before the drop, so the checks below can show that the drop changed neither.
    const QString page = ZEVItemData::Current().fileUrlForItem(web->item());
    const QString title = web->itemTitle();
    // Cleared and counted here, so only what the drop causes is measured.
    alerts.clear();
    const int beeps = sound.beeps;
    {
        // The folder is read-only only inside this block, and the alert must arrive while it is.
        tallomer::test::ReadOnlyFolder readOnly(box);
        ASSERT_TRUE(readOnly.ok());
        dragOnto(web, folder);
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0)) << "the failed drop was not told";
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("A file could not be moved or copied."));
    // With a title "today", the text must start with "“today.webloc” could not be copied to
    // <home>/links. ".
    EXPECT_TRUE(alerts[0].informative.startsWith(
        QStringLiteral("\u201c%1.webloc\u201d could not be copied to %2. ").arg(title, box)))
        << alerts[0].informative.toStdString();
    EXPECT_FALSE(alerts[0].informative.contains(QStringLiteral("The system refused it")))
        << "why is told in the user's words: " << alerts[0].informative.toStdString();
    EXPECT_GT(sound.beeps, beeps) << "the failure is heard as well";
    // Hidden entries are listed too, so even a partly written file fails the check.
    EXPECT_TRUE(QDir(box).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(web->item()), page) << "its download stays";
    // The failed drop leaves the Object typed as a web page, not as a file.
    EXPECT_EQ(frontClass()->typeForItem(web->item()), QStringLiteral("http"));
    EXPECT_TRUE(siItemOption(web->item(), ZEVOPTION_ERROR)) << "marked with the error sign";
    EXPECT_FALSE(web->isHidden());
}

} // namespace
} // namespace e2e
