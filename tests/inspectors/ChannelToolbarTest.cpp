// The Channels toolbar: the zoom pop-up's titles, tags and placement, the zoom about the active
// cursor (held at the strip's ends, nothing without a strip or with a step that is no number),
// the go buttons' lighting, and the long press that steps the list.

#include "tests/inspectors/InspectorFixture.h"
#include "tests/support/DragOver.h"

#include "inspectors/channels/ZEVChannelRules.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "ruler/ZEVTlineType.h"
#include "widgets/ZEVButton.h"

#include <QComboBox>
#include <QMimeData>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <limits>

namespace inspecttest {
namespace {

namespace R = ZEVChannelRules;

TEST(ChannelToolbarZoom, TheExtraItemNamesTheStepInMinutesDaysOrYears)
{
    // 8640 s is two hours and twenty-four minutes, so a step under a day is written as hours and
    // minutes with two digits each.
    EXPECT_EQ(R::stringForDuration(8640), QStringLiteral("02:24")) << "48 hours over 960 points";
    // 90000 s is one day and one hour; from a day upward, the hours follow the days after a colon,
    // with a trailing "d".
    EXPECT_EQ(R::stringForDuration(90000), QStringLiteral("1:01d"));
    EXPECT_EQ(R::stringForDuration(8 * 86400.0), QStringLiteral("8d"));
    EXPECT_EQ(R::stringForDuration(400 * 86400.0), QStringLiteral("1.1y"));
    EXPECT_EQ(R::stringForDuration(4000 * 86400.0), QStringLiteral("11y"));
    // A step of 400000 days gets "---" instead of a count of years.
    EXPECT_EQ(R::stringForDuration(400000 * 86400.0), QStringLiteral("---"));
    // 86399.6 s rounds to 86400 s, a whole day, so the label becomes "1:00d" instead of "23:59".
    EXPECT_EQ(R::stringForDuration(86399.6), QStringLiteral("1:00d")) << "the rounded second carries into the day";
    EXPECT_EQ(R::stringForDuration(3599.7), QStringLiteral("01:00")) << "and into the hour";
}

TEST(ChannelToolbarZoom, APresetWithinTwoSecondsIsChosenElseTheExtraItemTakesItsSortedPlace)
{
    // 8640.9 s takes the tag 8640, which drops the fraction.
    EXPECT_EQ(R::tagForStep(8640.9), 8640u);
    EXPECT_EQ(R::tagForStep(346896000.0), 346896000u);
    // A step half a second above 346896000 gets kBeyondTag instead of its own tag, as the message
    // records.
    EXPECT_EQ(R::tagForStep(346896000.5), R::kBeyondTag) << "346896010, not 346896000";

    const std::vector<std::uint64_t> presets = {60, 3600, 8642, 86400};
    // Placement looks for a preset within 2 s of the tag; here 8642 matches 8640, so index 2 is
    // chosen and no extra item is needed.
    R::Placement p = R::placement(presets, 8640);
    EXPECT_EQ(p.index, 2);
    EXPECT_FALSE(p.extra) << "8642 is within 2 s";
    // 8643 is 3 s from 8640, so an extra item goes at index 2, ahead of 8643 in sorted order.
    p = R::placement({60, 3600, 8643, 86400}, 8640);
    EXPECT_EQ(p.index, 2);
    EXPECT_TRUE(p.extra);
    p = R::placement(presets, 3600);
    EXPECT_EQ(p.index, 1);
    EXPECT_FALSE(p.extra);
    // kBeyondTag sorts after every preset, so the extra item lands at index 4, past the last of
    // the four.
    p = R::placement(presets, R::kBeyondTag);
    EXPECT_EQ(p.index, 4);
    EXPECT_TRUE(p.extra) << "after the last preset";
}

TEST(ChannelToolbarZoom, TheAnchorKeepsItsPlaceHeldAtTheEndsAndNothingMovesWithoutAStrip)
{
    // 48 hours over 960 points: 8640 s per step; to 3600 about the middle.
    const double span = 48 * 3600.0, W = 960;
    // The new span is span - in + out. With span 172800, W 960 and step 3600, it is 3600 * 960 /
    // 48 = 72000. An anchor at 0.5 gives in = 50400 and out = -50400, so the middle date stays at
    // 86400.
    std::optional<R::Offsets> o = R::zoomOffsets(span, W, 0.5, 3600);
    ASSERT_TRUE(o);
    const double nouveau = span - o->in + o->out;
    EXPECT_DOUBLE_EQ(nouveau, 3600 * W / 48);
    EXPECT_DOUBLE_EQ(o->in + 0.5 * nouveau, 0.5 * span) << "the anchor's date stays in the middle";
    // Left of the strip: the in-date stays; right of it: the out-date.
    o = R::zoomOffsets(span, W, -0.7, 3600);
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->in, 0);
    // An anchor right of the strip, at 1.3, is held at the right end, so the out-date does not
    // move.
    o = R::zoomOffsets(span, W, 1.3, 3600);
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->out, 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No offsets for a zero or negative width, a NaN or zero span, an infinite or negative step,
    // or a NaN anchor.
    EXPECT_FALSE(R::zoomOffsets(span, 0, 0.5, 3600)) << "no width";
    EXPECT_FALSE(R::zoomOffsets(span, -1, 0.5, 3600));
    EXPECT_FALSE(R::zoomOffsets(nan, W, 0.5, 3600));
    EXPECT_FALSE(R::zoomOffsets(0, W, 0.5, 3600));
    EXPECT_FALSE(R::zoomOffsets(span, W, 0.5, inf));
    EXPECT_FALSE(R::zoomOffsets(span, W, 0.5, -60));
    EXPECT_FALSE(R::zoomOffsets(span, W, nan, 3600));
    // stepFor is the span per 48 points: 172800 * 48 / 960 = 8640. It gives nothing for a zero
    // width or an infinite span.
    EXPECT_FALSE(R::stepFor(span, 0));
    EXPECT_FALSE(R::stepFor(inf, W));
    EXPECT_DOUBLE_EQ(*R::stepFor(span, W), 8640);
}

TEST(ChannelToolbarLights, TheStepsLightTheirButtonsAndTheRestKeepsWhatABrowseShows)
{
    using M = R::Move;
    // Each Browsing lists, in order, whether Channels, Spaces or history are being browsed. Each
    // light reads 1, 0 or -1, and these tests read -1 as mixed.
    const R::Browsing rest, channels{true, false, false}, spaces{false, true, false}, history{false, false, true};
    R::Lights l = R::lightsFor(M::Up, rest, true, false);
    EXPECT_EQ(l.channelUp, 1);
    EXPECT_EQ(l.channelDown, 0);
    EXPECT_EQ(l.home, 0);
    EXPECT_FALSE(l.previousSpace);
    // Without the keys the aimed button reads -1, and with the last argument set Home also reads
    // -1.
    l = R::lightsFor(M::Down, rest, false, true);
    EXPECT_EQ(l.channelDown, -1) << "aimed without the keys: mixed";
    EXPECT_EQ(l.channelUp, 0);
    EXPECT_EQ(l.home, -1) << "the home Channel";
    l = R::lightsFor(M::Down, channels, false, false);
    EXPECT_EQ(l.channelDown, 1) << "on while the Channels menu is open";
    EXPECT_EQ(l.channelUp, -1);
    l = R::lightsFor(M::PreviousSpace, spaces, true, true);
    EXPECT_EQ(l.previousSpace, 1);
    EXPECT_EQ(l.nextSpace, -1);
    EXPECT_EQ(l.home, -1);
    l = R::lightsFor(M::NextObject, spaces, false, false);
    EXPECT_EQ(l.gotoNext, -1);
    EXPECT_EQ(l.gotoPrevious, 0);
    EXPECT_FALSE(l.channelUp);

    // Rest with no browse turns every step light off.
    l = R::lightsFor(M::Rest, rest, true, false);
    EXPECT_EQ(l.channelUp, 0);
    EXPECT_EQ(l.nextSpace, 0);
    EXPECT_EQ(l.gotoNext, 0);
    EXPECT_EQ(l.home, 0);
    // Rest during a Spaces browse keeps both Space buttons at -1 and leaves Home off.
    l = R::lightsFor(M::Rest, spaces, true, false);
    EXPECT_EQ(l.previousSpace, -1);
    EXPECT_EQ(l.nextSpace, -1);
    EXPECT_EQ(l.channelDown, 0);
    EXPECT_FALSE(l.home) << "Home shows what the browse shows";
    l = R::lightsFor(M::Rest, history, true, false);
    EXPECT_FALSE(l.home);
    EXPECT_EQ(l.channelUp, 0);
}

TEST(ChannelToolbarKeys, CtrlKeepsToTheSamePictureMetaAloneSkipsPicturesMetAndCtrlWithMetaIsCtrl)
{
    // Control alone keeps to the same picture and Meta alone to distinct ones. Control wins when
    // both are held, and Alt or Shift alone gives neither.
    auto k = R::spaceStepKeys({});
    EXPECT_FALSE(k.same || k.distinct);
    k = R::spaceStepKeys(Qt::ControlModifier);
    EXPECT_TRUE(k.same && !k.distinct);
    k = R::spaceStepKeys(Qt::MetaModifier);
    EXPECT_TRUE(!k.same && k.distinct);
    k = R::spaceStepKeys(Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(k.same && !k.distinct);
    k = R::spaceStepKeys(Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(k.same || k.distinct);
}

class ChannelToolbar : public Inspectors {
protected:
    void SetUp() override
    {
        defaults.setValue(QStringLiteral("ZEVInspectChannelH"), 200);
        Inspectors::SetUp();
        KELICurseur* now = space->nowCurseur();
        KELI* root = KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, now);
        KELI* c = space->newIdentityNamed("Work");
        ASSERT_NE(c, nullptr);
        // Lists a Channel named Work under the viewer root, from 1000 before now with an open end,
        // so the table shows two rows.
        ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_CHANNEL_VIEWER, root, c,
                                                     space->tlContexte()->nowIn() - 1000, KELDateOuverte, now),
                  nullptr);
        settle();
        channels = dynamic_cast<ZEVChannelViewer*>(viewer("ZEVChannelViewer"));
        ASSERT_NE(channels, nullptr);
        channels->showInspectView(true);
        // Gives the inspect view 0.8 s on the scheduler before its Channel view is read.
        sched.advance(0.8);
        settle();
        ASSERT_NE(channels->channelView(), nullptr);
        table = channels->channelTableView();
        ASSERT_EQ(table->tableModel()->rowCount(), 2);
    }
    int ligne() const
    {
        // Gives -1 unless exactly one row is selected.
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    void presser(ZEVButton* b, double seconds)
    {
        // Holds the button for the given seconds of scheduler time between press and release.
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        sched.advance(seconds);
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        // The long press's command comes on the next turn.
        sched.runUntilIdle();
        QCoreApplication::processEvents();
    }

    ZEVChannelViewer* channels = nullptr;
    ZEVChannelTableView* table = nullptr;
};

TEST_F(ChannelToolbar, ALongPressOnChannelDownStepsTheListAndAShortOneDoesNot)
{
    table->selectionModel()->select(table->tableModel()->index(0, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settle();
    ZEVButton* down = channels->channelView()->btnChannelDown();
    // A 0.05 s press is short, so the Channels menu opens and row 0 stays selected.
    presser(down, 0.05);
    EXPECT_EQ(ligne(), 0) << "a short press is the menu's";
    QMenu* menu = channels->toolbarMenu(ZEVChannelViewer::ToolbarMenu::Channels);
    ASSERT_TRUE(menu && menu->isVisible());
    // Escape closes the menu so that the long press that follows starts from a closed menu.
    QTest::keyClick(menu, Qt::Key_Escape);
    sched.advance(0.01);
    presser(down, ZEVButton::kLongClickDelay);
    EXPECT_EQ(ligne(), 1);
    // The steps light the buttons, and 0.2 s later they rest.
    EXPECT_NE(down->state(), kZEVStateOff);
    // 0.25 s is past the 0.2 s after which the lit button rests.
    sched.advance(0.25);
    EXPECT_EQ(down->state(), kZEVStateOff);
    presser(channels->channelView()->btnChannelUp(), ZEVButton::kLongClickDelay);
    EXPECT_EQ(ligne(), 0);
}

TEST_F(ChannelToolbar, ChoosingAPresetZoomsTheStripAboutTheActiveCursor)
{
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(space->rulerViewer());
    ASSERT_NE(ruler, nullptr);
    QComboBox* popUp = channels->channelView()->zoomPopUp();
    const double W = ruler->tlineWidth();
    ASSERT_GT(W, 0);
    const int heure = popUp->findText(QStringLiteral("1 hour"));
    ASSERT_GE(heure, 0);
    const KELDate ancre = space->nowCurseur()->now();
    // The anchor's relative place on the strip before the zoom, in the strip's 0 to 1 range.
    const double r = ruler->tlineType()->relativeCoordinateForDate(ancre);
    channels->popUpChangeZoom(heure);
    sched.advance(2.0);
    settle();
    // Span divided by one forty-eighth of the width gives the seconds per step, which should now
    // be 3600.
    EXPECT_NEAR(ruler->tlineSpan() / (ruler->tlineWidth() / 48), 3600, 1);
    // The anchor is only checked when it lay on the strip, because an anchor outside is held at an
    // end instead.
    if (r >= 0 && r <= 1) {
        EXPECT_NEAR(ruler->tlineType()->relativeCoordinateForDate(ancre), r, 0.01);
    }
    // Refreshing the pop-up from the strip should select the preset that was just chosen.
    channels->majZoomPopUp();
    EXPECT_EQ(popUp->currentText(), QStringLiteral("1 hour"));
}

// A drag resting 0.8 s on Channel down or up steps the list as a long press does; one that
// leaves sooner steps nothing.
TEST_F(ChannelToolbar, ADragRestingOnAChannelButtonStepsTheListAndOneLeavingSoonerDoesNot)
{
    table->selectionModel()->select(table->tableModel()->index(0, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settle();
    QMimeData donnees;
    donnees.setText(QStringLiteral("x"));
    // A fresh DragOver is built for each enter and each leave, always at the button's centre.
    auto entrer = [&](ZEVButton* b) { tallomer::test::DragOver(b, &donnees, Qt::CopyAction).enter(b->rect().center()); };
    auto sortir = [&](ZEVButton* b) { tallomer::test::DragOver(b, &donnees, Qt::CopyAction).leave(); };
    ZEVButton* down = channels->channelView()->btnChannelDown();
    entrer(down);
    // Leaves after 0.5 s, before the 0.8 s rest, so nothing steps.
    sched.advance(0.5);
    sortir(down);
    sched.advance(1.0);
    settle();
    EXPECT_EQ(ligne(), 0) << "left before 0.8 s";
    entrer(down);
    // Stays 0.05 s past kSpringDelay, so the button fires once.
    sched.advance(ZEVButton::kSpringDelay + 0.05);
    settle();
    EXPECT_EQ(ligne(), 1);
    EXPECT_FALSE(channels->toolbarMenu(ZEVChannelViewer::ToolbarMenu::Channels)->isVisible()) << "no menu";
    sortir(down);
    ZEVButton* up = channels->channelView()->btnChannelUp();
    entrer(up);
    sched.advance(ZEVButton::kSpringDelay + 0.05);
    settle();
    EXPECT_EQ(ligne(), 0);
    sortir(up);
    sched.advance(1.0);
}

} // namespace
} // namespace inspecttest
