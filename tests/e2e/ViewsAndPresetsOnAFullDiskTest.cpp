// The Object views and the ruler bar met by a full disk: a preset saved, cleared or renamed, and an
// icon's place kept in the past, that the store refuses. The user is told once, the store keeps what
// it held, and the button, name field or icon shows what the store holds, without the sound that
// says a preset was saved.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"

#include "engine/KELICurseur.h"
#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerPresetButton.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceParts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace e2e {
namespace {

class PresetsOnAFullDisk : public E2EWithSound<RecordingSound> {
protected:
    ZEVRulerPresetButton* button(int n) const { return bar()->presetButtons()[std::size_t(n - 1)]; }
    ZEVStampServices& presets() const { return *ruler()->stampClass(); }

    void hold(ZEVRulerPresetButton* b, double seconds)
    {
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        advance(seconds);
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        pump();
    }
    // The preset menu opened on the button with a right click, then closed: its items act on it.
    void menuOn(ZEVRulerPresetButton* b)
    {
        QTest::mouseClick(b, Qt::RightButton, {}, b->rect().center());
        pump();
        ASSERT_TRUE(bar()->presetMenu()->isVisible());
        bar()->presetMenu()->close();
        pump();
    }
    // The stamp's links of a relation in the store that are still open.
    std::size_t openLinks(KELId stamp, KELId relation) const
    {
        return sql(database(), "SELECT ZEVLET_ID FROM ZEVLETS WHERE PARENT_ZEVLET = " + std::to_string(stamp) +
                                   " AND RELATION = " + std::to_string(relation) + " AND DATE_OUT > 4.5e15")
            .size();
    }
    void toldOnce()
    {
        advance(0.1);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
        alerts.clear();
    }
    void startClean()
    {
        startWithTheBar();
        alerts.clear(); // the first run's welcome
        sound.played.clear();
    }
};

TEST_F(PresetsOnAFullDisk, ASaveTheStoreRefusesLeavesTheButtonEmptyAndSilent)
{
    startClean();
    ZEVRulerPresetButton* p3 = button(3);
    constexpr KELId kP3 = 2000011;

    // Held past the arming: "Bottle" says the save is armed, the release finds no room.
    {
        FullLinkBase full(KELRELATION_STAMP_CURSEUR);
        hold(p3, 1.4);
    }
    toldOnce();
    EXPECT_EQ(openLinks(kP3, KELRELATION_STAMP_CURSEUR), 0u);
    EXPECT_FALSE(presets().siPresetWithStampInt(kP3));
    EXPECT_EQ(p3->imageName(), "preset_empty.tiff");
    EXPECT_FALSE(p3->siEnabled());

    // From the menu: no "Bottle" for a save that did not happen.
    sound.played.clear();
    ASSERT_NO_FATAL_FAILURE(menuOn(p3));
    {
        FullLinkBase full(KELRELATION_STAMP_CURSEUR);
        bar()->presetMenuNew()->trigger();
        pump();
    }
    toldOnce();
    EXPECT_TRUE(sound.played.isEmpty()) << sound.played.join(' ').toStdString();
    EXPECT_EQ(p3->imageName(), "preset_empty.tiff");
    EXPECT_FALSE(p3->siEnabled());

    // With room again the same item saves, and says so.
    ASSERT_NO_FATAL_FAILURE(menuOn(p3));
    bar()->presetMenuNew()->trigger();
    pump();
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(sound.played, QStringList{"Bottle"});
    EXPECT_EQ(openLinks(kP3, KELRELATION_STAMP_CURSEUR), 1u);
    EXPECT_EQ(p3->imageName(), "now.tiff");
    EXPECT_TRUE(p3->siEnabled());
}

TEST_F(PresetsOnAFullDisk, AClearOrARenameTheStoreRefusesKeepsThePresetAndItsName)
{
    startClean();
    ZEVRulerPresetButton* p4 = button(4);
    constexpr KELId kP4 = 2000012;
    hold(p4, 1.4);
    ASSERT_TRUE(presets().siPresetWithStampInt(kP4));
    ASSERT_EQ(p4->imageName(), "now.tiff");

    ASSERT_NO_FATAL_FAILURE(menuOn(p4));
    {
        FullLinkBase full(KELRELATION_STAMP_CURSEUR);
        bar()->presetMenuClear()->trigger();
        pump();
    }
    toldOnce();
    EXPECT_EQ(openLinks(kP4, KELRELATION_STAMP_CURSEUR), 1u);
    EXPECT_TRUE(presets().siPresetWithStampInt(kP4));
    EXPECT_EQ(p4->imageName(), "now.tiff");
    EXPECT_TRUE(p4->siEnabled());

    // A new name typed and entered while the disk is full: the field gives back the name kept.
    ASSERT_NO_FATAL_FAILURE(menuOn(p4));
    bar()->presetMenuName()->trigger();
    pump();
    QLineEdit* field = bar()->presetTextField();
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, "Mornings");
    {
        FullLinkBase full(KELRELATION_STAMP_NAME);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
    }
    toldOnce();
    EXPECT_EQ(presets().nameWithStampInt(kP4), "preset 4");
    EXPECT_EQ(field->text(), "preset 4");
}

class KeepPosition : public E2E {
protected:
    // A drag of the icon's picture by (dx, dy) points of the desk, whose y grows upwards.
    void dragBy(ZEVItemView* v, QPoint by)
    {
        const QPoint from = onScreen(v->itemImageView()->sceneBoundingRect());
        QTest::mouseMove(canvas(), from);
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(canvas(), from + QPoint(by.x() * i / 4, -by.y() * i / 4));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, from + QPoint(by.x(), -by.y()));
        pump();
        advance(0.5);
    }
    // Keep Position chosen with the mouse in the menu of a right click on the icon.
    void keepFromTheMenu(ZEVItemView* v)
    {
        const QPoint p = onScreen(v->itemImageView()->sceneBoundingRect());
        QTest::mouseMove(canvas(), p);
        QTest::mouseClick(canvas(), Qt::RightButton, {}, p);
        pump();
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        QAction* keep =
            space()->itemViewerForCurseur(space()->searchCurseur())->itemMenu()->action(ZEVItemMenuSlot::KeepPosition);
        ASSERT_NE(keep, nullptr);
        ASSERT_TRUE(keep->isVisible());
        chooseInMenu(popup, keep);
        advance(0.5);
    }
};

TEST_F(KeepPosition, APlaceKeptInThePastIsStoredAndOneTheFullDiskRefusesGoesBack)
{
    start();
    addHomeFiles({"a.txt"});
    alerts.clear();
    ZEVItemView* onNow = viewTitled(QStringLiteral("a.txt"));
    ASSERT_NE(onNow, nullptr);
    KELI* item = onNow->item();
    advance(20.0);
    ASSERT_NO_FATAL_FAILURE(searchAt(clock.now() - 10));
    auto* v = dynamic_cast<ZEVItemView*>(desk(space()->searchCurseur())->itemViewForItem(item));
    ASSERT_NE(v, nullptr);
    const ZEVIconPosition before = v->iconPosition();
    const auto ys = [&] {
        return sql(database(), "SELECT 1 FROM ZEVLETS WHERE RELATION = " + std::to_string(KELRELATION_ICON_RATIO_Y) +
                                   " AND PARENT_ZEVLET = " + item->idTxt())
            .size();
    };
    const std::size_t stored = ys();

    dragBy(v, QPoint(120, 80));
    ASSERT_TRUE(v->siRetablir()) << "a place moved in the past waits to be kept";
    ASSERT_NEAR(v->iconPosition().x, before.x + 120, 1);
    {
        FullLinkBase full(KELRELATION_ICON_RATIO_Y);
        ASSERT_NO_FATAL_FAILURE(keepFromTheMenu(v));
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    alerts.clear();
    EXPECT_NEAR(v->iconPosition().x, before.x, 0.5) << "the desk shows a place the store does not hold";
    EXPECT_NEAR(v->iconPosition().y, before.y, 0.5);
    EXPECT_FALSE(v->siRetablir());
    EXPECT_EQ(ys(), stored);

    // With room the same gesture keeps the place, past the time an unkept one goes back.
    advance(2.0); // the icon's glide back ends
    dragBy(v, QPoint(120, 80));
    ASSERT_NO_FATAL_FAILURE(keepFromTheMenu(v));
    EXPECT_TRUE(alerts.empty());
    EXPECT_GT(ys(), stored) << "the place kept is stored";
    advance(8.0);
    EXPECT_NEAR(v->iconPosition().x, before.x + 120, 1);
    EXPECT_NEAR(v->iconPosition().y, before.y + 80, 1);
}

} // namespace
} // namespace e2e
