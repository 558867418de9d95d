// The arrow keys that walk the Spaces of the current Channel, as a person presses them: Meta with
// Left or Right on the desk, and plain Left or Right in the focused Channels list. Each step is
// seen where the person sees it: the desk's colour and the window's title.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceView.h"
#include "widgets/ZEVButton.h"

#include <QTest>

#include <cmath>

namespace e2e {
namespace {

const QColor kPast(200, 40, 40);
const QColor kPresent(40, 40, 200);

class SpaceArrowKeys : public E2E {
protected:
    // A Work Channel given a past Space "Beach" and a present one "Office" over the shown span,
    // then a restart on the home Channel; false when they were not made.
    bool startOnTwoSpaces()
    {
        startWithTheBar();
        if (HasFatalFailure())
            return false;
        std::tie(in_, len_) = placedTimelineSpan();
        KELI* work = space()->newIdentityNamed("Work");
        if (!work)
            return false;
        work_ = work->idInt();
        seedTwoSpaces(work, {"Beach", "Office"}, {kPast, kPresent}, in_, len_);
        if (HasFailure())
            return false;
        restartWithChannelsPanelHeight(220);
        return !HasFailure() && space()->currentChannelInt() != work_;
    }
    // The desk's colour near its bottom middle, where no panel lies, as the window shows it.
    QColor deskColour() const
    {
        QWidget* canvas = window()->spaceView()->deskCanvas()->viewport();
        return canvas->grab().toImage().pixelColor(canvas->width() / 2, canvas->height() - 20);
    }
    std::string title() const { return window()->windowTitle().toStdString(); }
    ZEVChannelViewer* channels() const { return dynamic_cast<ZEVChannelViewer*>(space()->channelViewer()); }
    // The Channels panel opened from the context bar and the Work row clicked at the Now cursor,
    // as a person gives the list the keys without moving a cursor; nullptr unless the list then
    // has them and Work is current.
    ZEVChannelTableView* focusedListOnWork()
    {
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        ZEVButton* bouton = bar ? bar->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER) : nullptr;
        if (!bouton)
            return nullptr;
        QTest::mouseClick(bouton, Qt::LeftButton, {}, bouton->rect().center());
        advance(1.0);
        ZEVChannelViewer* v = channels();
        if (!v || !v->siShowInspectView())
            return nullptr;
        ZEVChannelTableView* table = v->channelTableView();
        if (table->tableModel()->rowCount() != 2)
            return nullptr;
        table->viewWillDraw();
        const int nowX = int(std::floor(table->curseurNowPosition())) + 1;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(nowX, table->rowViewportPosition(1) + 15));
        advance(1.0);
        return v->siFirstResponder() && space()->currentChannelInt() == work_ ? table : nullptr;
    }
    // Whether the Search cursor shows the past Space, as the desk and the title do.
    void expectThePastSpace(const char* after)
    {
        EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur()) << after;
        const double t = space()->searchCurseur()->now();
        EXPECT_GT(t, in_ + 0.05 * len_) << after;
        EXPECT_LT(t, in_ + 0.5 * len_) << after;
        EXPECT_EQ(deskColour(), kPast) << after;
        EXPECT_NE(title().find("Beach"), std::string::npos) << after << ": " << title();
    }
    void expectThePresentSpace(const char* after)
    {
        EXPECT_EQ(deskColour(), kPresent) << after;
        EXPECT_NE(title().find("Office"), std::string::npos) << after << ": " << title();
    }

    KELDate in_ = 0;
    double len_ = 0;
    KELId work_ = 0;
};

TEST_F(SpaceArrowKeys, MetaWithLeftAndRightOnTheDeskWalksToThePreviousAndNextSpace)
{
    ASSERT_TRUE(startOnTwoSpaces());
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QStringLiteral("Work"));
    advance(1.0);
    ASSERT_EQ(space()->currentChannelInt(), work_);
    expectThePresentSpace("on Work");

    // The Channels panel is closed: the step comes a moment later.
    key(Qt::Key_Left, Qt::MetaModifier);
    advance(1.5);
    expectThePastSpace("Meta and Left");

    key(Qt::Key_Right, Qt::MetaModifier);
    advance(1.5);
    expectThePresentSpace("Meta and Right");
}

TEST_F(SpaceArrowKeys, LeftAndRightInTheChannelsListWalkTheSpacesOfItsChannel)
{
    ASSERT_TRUE(startOnTwoSpaces());
    ZEVChannelTableView* table = focusedListOnWork();
    ASSERT_NE(table, nullptr);
    expectThePresentSpace("with the list focused");

    QTest::keyClick(table, Qt::Key_Left);
    advance(1.5);
    expectThePastSpace("Left in the list");
    EXPECT_EQ(space()->currentChannelInt(), work_);
    EXPECT_TRUE(table->hasFocus()) << "the list lost the keys";

    QTest::keyClick(table, Qt::Key_Right);
    advance(1.5);
    expectThePresentSpace("Right in the list");
    EXPECT_EQ(space()->currentChannelInt(), work_);
}

} // namespace
} // namespace e2e
