// What a person reads that changes with the data: the Channels panel's field names the Space at
// the moment the timeline was clicked, as the window title does.

#include "tests/e2e/E2EFixture.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "inspectors/channels/ZEVChannelView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "ruler/ZEVTlineView.h"
#include "space/ZEVConstants.h"
#include "widgets/ZEVButton.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace e2e {
namespace {

class LooksDynamicTexts : public E2E {
protected:
    ZEVChannelViewer* channels() const
    {
        return dynamic_cast<ZEVChannelViewer*>(space()->viewerForEntityClassName("ZEVChannelViewer"));
    }
    ZEVChannelViewer* openChannelsFromTheBar()
    {
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        ZEVButton* b = bar ? bar->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER) : nullptr;
        EXPECT_NE(b, nullptr);
        if (!b)
            return nullptr;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        pump();
        advance(1.0);
        return channels();
    }
    ZEVBackViewer* images() const
    {
        return dynamic_cast<ZEVBackViewer*>(space()->viewerForEntityClassName("ZEVBackViewer"));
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
        ZEVItemClass* items = space()->itemClassForCurseur(now);
        KELI* o = items->creerItemWithChannelInt(canal, name.toStdString(), "file", "png", 0);
        ASSERT_NE(o, nullptr);
        o->setChannelInt(canal);
        ASSERT_TRUE(ZEVItemData::Current().createFileURL(path, QUrl(), o));
        KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, o, space()->defaultColorItem(), KELDateToujours,
                                           KELDateOuverte, now);
        KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, space()->channelForIdentityInt(canal), o,
                                           now->now() - 7 * 86400.0, KELDateOuverte, now);
        advance(1.0);
    }
    void clickStripAt(KELDate date)
    {
        ZEVTlineView* s = strip();
        ASSERT_NE(s, nullptr);
        const QPoint p(int(s->pointForDate(date).x()), 8);
        QTest::mouseClick(s, Qt::LeftButton, {}, p);
        pump();
    }
};

TEST_F(LooksDynamicTexts, TheChannelsFieldNamesTheSpaceOfTheMomentClickedOnTheTimeline)
{
    startWithTheBar();
    const auto [in, len] = placedTimelineSpan();
    seedTwoSpaces(space()->channelForIdentityInt(space()->currentChannelInt()), {"Shore", "Beach"},
                  {QColor(60, 90, 120), QColor(100, 90, 120)}, in, len);
    restartWithChannelsPanelHeight(220);
    ZEVChannelViewer* v = openChannelsFromTheBar();
    ASSERT_TRUE(v && v->siShowInspectView());
    QLineEdit* field = v->channelView()->countField();
    const QString maintenant = QString::fromStdString(nowDesk()->currentBackImageItemName());
    ASSERT_NE(maintenant, QStringLiteral("Shore"));
    EXPECT_TRUE(field->text().endsWith(QStringLiteral(" ") + maintenant)) << field->text().toStdString();

    clickStripAt(in + 0.3 * len);
    advance(1.5);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ASSERT_EQ(desk(space()->searchCurseur())->currentBackImageItemName(), "Shore");
    EXPECT_TRUE(window()->windowTitle().contains(QStringLiteral("Shore"))) << window()->windowTitle().toStdString();
    EXPECT_TRUE(field->text().endsWith(QStringLiteral(" Shore"))) << field->text().toStdString();
}

// A Space planned to start a little later: when the clock reaches it, the field names it, as the
// window title does, with no move of a cursor.
TEST_F(LooksDynamicTexts, TheChannelsFieldNamesTheSpaceTheClockReaches)
{
    startWithTheBar();
    advance(30.0);
    const KELDate now = space()->nowCurseur()->now();
    seedTwoSpaces(space()->channelForIdentityInt(space()->currentChannelInt()), {"Dawn", "Noon"},
                  {QColor(60, 90, 120), QColor(100, 90, 120)}, now - 10.0, 200.0);
    advance(1.0);
    ZEVChannelViewer* v = openChannelsFromTheBar();
    ASSERT_TRUE(v && v->siShowInspectView());
    QLineEdit* field = v->channelView()->countField();
    ASSERT_EQ(nowDesk()->currentBackImageItemName(), "Dawn");
    EXPECT_TRUE(field->text().endsWith(QStringLiteral(" Dawn"))) << field->text().toStdString();

    advance(150.0);
    ASSERT_EQ(nowDesk()->currentBackImageItemName(), "Noon");
    EXPECT_TRUE(window()->windowTitle().contains(QStringLiteral("Noon"))) << window()->windowTitle().toStdString();
    EXPECT_TRUE(field->text().endsWith(QStringLiteral(" Noon"))) << field->text().toStdString();
}

// The count at the foot of a panel is that of the Channel shown: another Channel's list, and
// back.
TEST_F(LooksDynamicTexts, TheImagesCountFollowsTheChannelShown)
{
    startWithTheBar();
    listImage(QStringLiteral("sea.png"));
    const KELId maison = space()->currentChannelInt();
    auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ASSERT_NE(bar, nullptr);
    click(bar->buttonForEntityInt(KELENTITY_BACK_VIEWER));
    advance(1.0);
    ASSERT_TRUE(images() && images()->siShowInspectView());
    QLabel* count = images()->inspectViewIfBuilt()->inspectField();
    EXPECT_EQ(count->text(), QStringLiteral("1 Image"));

    ASSERT_NE(showNewChannel("Work"), nullptr);
    advance(1.0);
    EXPECT_EQ(count->text(), QStringLiteral("0 Image"));
    space()->updateChannelWithIdentityInt(maison);
    advance(1.0);
    EXPECT_EQ(count->text(), QStringLiteral("1 Image"));
}

} // namespace
} // namespace e2e
