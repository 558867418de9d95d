// What a person reads that changes with the data: the Channels panel's field names the Space the
// desk shows, however the desk came to it; the Images panel's count follows its rows' selection
// and the Channel shown, while the toolbar above counts the icon selection and the desk's Objects.

#include "tests/e2e/E2EFixture.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/channels/ZEVChannelView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/images/ZEVBackTableView.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "ruler/ZEVTlineView.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

namespace e2e {
namespace {

class LooksDynamicTexts : public E2E {
protected:
    ZEVInspectViewer* openFromTheBar(KELId entity, const char* className)
    {
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        ZEVButton* b = bar ? bar->buttonForEntityInt(entity) : nullptr;
        EXPECT_NE(b, nullptr);
        if (!b)
            return nullptr;
        click(b);
        advance(1.0);
        auto* v = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(className));
        return v && v->siShowInspectView() ? v : nullptr;
    }
    // A picture listed in the Images panel of the current Channel for a week.
    void listImage(const QString& name)
    {
        const QString path = home + "/" + name;
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path));
        const KELId canal = space()->currentChannelInt();
        KELICurseur* now = space()->nowCurseur();
        KELI* o = space()->itemClassForCurseur(now)->creerItemWithChannelInt(canal, name.toStdString(), "file", "png", 0);
        ASSERT_NE(o, nullptr);
        o->setChannelInt(canal);
        ASSERT_TRUE(ZEVItemData::Current().createFileURL(path, QUrl(), o));
        KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, o, space()->defaultColorItem(), KELDateToujours,
                                           KELDateOuverte, now);
        KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, space()->channelForIdentityInt(canal), o,
                                           now->now() - 7 * 86400.0, KELDateOuverte, now);
        advance(1.0);
    }
};

// A Space planned to start a little later: when the clock reaches it, the field names it as the
// window title does, with no cursor moved; a click on the timeline back in the first Space names
// that one again.
TEST_F(LooksDynamicTexts, TheChannelsFieldNamesTheSpaceTheClockOrAClickBrings)
{
    startWithTheBar();
    advance(30.0);
    const KELDate now = space()->nowCurseur()->now();
    seedTwoSpaces(space()->channelForIdentityInt(space()->currentChannelInt()), {"Dawn", "Noon"},
                  {QColor(60, 90, 120), QColor(100, 90, 120)}, now - 10.0, 200.0);
    advance(1.0);
    auto* v = dynamic_cast<ZEVChannelViewer*>(openFromTheBar(KELENTITY_CHANNEL_VIEWER, "ZEVChannelViewer"));
    ASSERT_NE(v, nullptr);
    QLineEdit* field = v->channelView()->countField();
    ASSERT_EQ(nowDesk()->currentBackImageItemName(), "Dawn");
    EXPECT_EQ(field->text(), QStringLiteral("1-1 Dawn"));

    advance(150.0);
    ASSERT_EQ(nowDesk()->currentBackImageItemName(), "Noon");
    EXPECT_TRUE(window()->windowTitle().contains(QStringLiteral("Noon"))) << window()->windowTitle().toStdString();
    EXPECT_EQ(field->text(), QStringLiteral("1-1 Noon"));

    ZEVTlineView* s = strip();
    ASSERT_NE(s, nullptr);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(int(s->pointForDate(now + 20.0).x()), 8));
    advance(1.5);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ASSERT_EQ(desk(space()->searchCurseur())->currentBackImageItemName(), "Dawn");
    EXPECT_EQ(field->text(), QStringLiteral("1-1 Dawn"));
}

// The Images panel's own count reads the rows it lists, with the selected ones before a slash;
// the toolbar above names the icon selection the row made and the Objects lying on the desk,
// which an image listed there is not. In another Channel the selected image is listed and
// counted as the row it is there.
TEST_F(LooksDynamicTexts, TheImagesCountFollowsItsSelectionAndTheChannelShown)
{
    startWithTheBar();
    listImage(QStringLiteral("sea.png"));
    listImage(QStringLiteral("sky.png"));
    const KELId maison = space()->currentChannelInt();
    auto* images = dynamic_cast<ZEVBackViewer*>(openFromTheBar(KELENTITY_BACK_VIEWER, "ZEVBackViewer"));
    ASSERT_NE(images, nullptr);
    QLabel* count = images->inspectViewIfBuilt()->inspectField();
    EXPECT_EQ(count->text(), QStringLiteral("2 Images"));

    ZEVBackTableView* table = images->backTableView();
    ASSERT_NE(table, nullptr);
    const QRect cell = table->visualRect(table->tableModel()->index(0, 4));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 20, cell.top() + 20));
    advance(0.5);
    EXPECT_EQ(count->text(), QStringLiteral("1/2 Images"));
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_TRUE(front && front->toolbar());
    EXPECT_EQ(front->toolbar()->countText(), QStringLiteral("1 Icon selected / 0 Object"));

    // The image still selected is listed in the other Channel too, and counted with its row.
    ASSERT_NE(showNewChannel("Work"), nullptr);
    advance(1.0);
    EXPECT_EQ(table->tableModel()->rowCount(), 1);
    EXPECT_EQ(count->text(), QStringLiteral("1/1 Image"));
    space()->updateChannelWithIdentityInt(maison);
    advance(1.0);
    EXPECT_EQ(count->text(), QStringLiteral("1/2 Images"));
    // Nothing selected: nothing listed there but its own, and no slash.
    space()->selections().deselectAllIcons();
    advance(1.0);
    EXPECT_EQ(count->text(), QStringLiteral("2 Images"));
    ASSERT_NE(showNewChannel("Road"), nullptr);
    advance(1.0);
    EXPECT_EQ(count->text(), QStringLiteral("0 Image"));
}

} // namespace
} // namespace e2e
