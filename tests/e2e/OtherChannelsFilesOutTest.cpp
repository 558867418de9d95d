// A file Object of another Channel shown on the current Channel's desk goes out to other programs
// with its own file, whether dragged out with a long press or copied with Ctrl+C: its Channel's
// records name the file, the current Channel's know nothing of it.

#include "tests/e2e/E2EFixture.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"

#include <QClipboard>
#include <QDir>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace e2e {
namespace {

class OtherChannelsFilesOut : public E2E {
protected:
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }

    // A file of the Elsewhere Channel, recorded in that Channel's store alone, whose icon the
    // current Channel's desk shows. Its view, nullptr when the set-up failed.
    ZEVItemView* farFileOnTheDesk()
    {
        KELICurseur* now = space()->nowCurseur();
        KELI* canal = space()->newIdentityNamed("Elsewhere");
        if (!canal || !ZEVItemDataChannels::CreateItemDataForChannelInt(canal->idInt()))
            return nullptr;
        far = writeFile(home + "/far/far.txt", "far");
        KELI* o = space()->itemClassForCurseur(now)->creerItemWithChannelInt(canal->idInt(), "far.txt", "file", "txt", 0);
        if (!o || !ZEVItemDataChannels::ItemDataForChannelInt(canal->idInt())->createFileURL(far, QUrl(), o))
            return nullptr;
        KELI* here = space()->channelForIdentityInt(space()->currentChannelInt());
        if (!KELServeurDeLiens::CreerLienRelInt(KELRELATION_ICON_VIEWER, here, o, now->now() - kHeure, KELDateOuverte,
                                                now))
            return nullptr;
        advance(1.0);
        item = o;
        EXPECT_NE(o->channelInt(), space()->currentChannelInt());
        EXPECT_TRUE(ZEVItemData::Current().recordedFilePathForItem(o).isEmpty()) << "the current Channel's store names it";
        return viewTitled(QStringLiteral("far.txt"));
    }
    static QStringList localFiles(const QMimeData& data)
    {
        QStringList out;
        for (const QUrl& url : data.urls())
            if (url.isLocalFile())
                out << QDir::cleanPath(url.toLocalFile());
        return out;
    }

    QString far;
    KELI* item = nullptr;
};

TEST_F(OtherChannelsFilesOut, AnotherChannelsFileIsDraggedOutAndCopiedWithItsOwnPath)
{
    startWithTheBar();
    ZEVItemView* view = farFileOnTheDesk();
    ASSERT_NE(view, nullptr) << "the other Channel's file is not on the desk";
    space()->selections().selectIconForItemSet({item}, nullptr);
    pump();

    // Dragged out with a long press, as to another program: the drag carries the file.
    QStringList dragged;
    bool ran = false;
    ZEVItemView::setDragRunner([&](QMimeData* data, const QImage&, ZEVItemView*) {
        std::unique_ptr<QMimeData> owned(data);
        ran = true;
        dragged = localFiles(*data);
        return Qt::IgnoreAction;
    });
    const QPoint press = at(view->imageFrame().center());
    QTest::mousePress(canvas(), Qt::LeftButton, {}, press);
    advance(0.8);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, press);
    ZEVItemView::setDragRunner({});
    advance(1.0);
    ASSERT_TRUE(ran) << "the long press started no drag";
    EXPECT_EQ(dragged, QStringList{QDir::cleanPath(far)}) << "the drag carries the wrong file or none";

    // Ctrl+C on the desk: the clipboard holds the same file.
    QGuiApplication::clipboard()->clear();
    view = viewTitled(QStringLiteral("far.txt"));
    ASSERT_NE(view, nullptr);
    space()->selections().selectIconForItemSet({item}, nullptr);
    canvas()->setFocus(Qt::OtherFocusReason);
    pump();
    key(Qt::Key_C, Qt::ControlModifier);
    pump();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(localFiles(*copied), QStringList{QDir::cleanPath(far)}) << "Ctrl+C copied the wrong file or none";
}

} // namespace
} // namespace e2e
