// A file Object of another Channel shown on the current Channel's desk goes out to other programs
// with its own file when dragged out: its Channel's records name the file, the current Channel's
// know nothing of it.

#include "tests/e2e/E2EFixture.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "objects/view/ZEVItemView.h"
#include "objects/view/ZEVItemViewCopy.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace e2e {
namespace {

class OtherChannelsFilesOut : public E2E {
protected:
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

TEST_F(OtherChannelsFilesOut, AnotherChannelsFileIsDraggedOutWithItsOwnPath)
{
    startWithTheBar();
    ZEVItemView* view = farFileOnTheDesk();
    ASSERT_NE(view, nullptr) << "the other Channel's file is not on the desk";
    space()->selections().selectIconForItemSet({item}, nullptr);
    pump();

    // Dragged out, as to another program: the drag carries the file.
    ZEVItemViewCopy dragCopy(QRectF(0, 0, 164, 169), 1.0f, nullptr, item);
    dragCopy.setItemType("file");
    dragCopy.setTitleForPB("far.txt");
    const std::unique_ptr<QMimeData> dragged =
        ZEVItemViewCopy::mimeDataForCopies({&dragCopy}, space()->currentChannelInt());
    EXPECT_EQ(localFiles(*dragged), QStringList{QDir::cleanPath(far)}) << "the drag carries the wrong file or none";
}

} // namespace
} // namespace e2e
