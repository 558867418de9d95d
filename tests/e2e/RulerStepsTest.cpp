// The arrows of the time bar's From and Until boxes, clicked as a user does while the Now cursor is
// shown: the strip follows the context while it has a share of it, and never shrinks to a sliver
// nor is thrown off the Now cursor when the context is stepped down to nothing and out again.

#include "tests/e2e/E2EFixture.h"

#include "engine/KELICurseur.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <ostream>

namespace e2e {
namespace {

constexpr double kYear = 365.25 * 86400;

class RulerSteps : public E2E {
protected:
    void arrow(ZEVRulerDatePicker* p, bool up) { clickBoxArrow(p, up); }
    // A click on the box's text within the field that begins at letter `at`, as a person points at it.
    void clickField(ZEVRulerDatePicker* p, int at)
    {
        auto* line = p->findChild<QLineEdit*>();
        const QString text = line->text();
        const QFontMetrics metrics(line->font());
        // Between the field's first two letters: QLineEdit draws its text two pixels in.
        const int x =
            line->contentsRect().left() + line->textMargins().left() + 2 + metrics.horizontalAdvance(text.left(at + 1));
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
        advance(0.5);
    }
    // The field a box shows chosen: its selected letters, empty when none.
    static QString chosen(ZEVRulerDatePicker* p) { return p->findChild<QLineEdit*>()->selectedText(); }
    // The visible range no narrower than a minute, no wider than the ruler ever makes it, with the
    // Now cursor on it.
    void expectStripOnTheNowCursor(const char* step)
    {
        KELIContexte* tl = space()->tlContexte();
        const double t = space()->nowCurseur()->now();
        EXPECT_GE(tl->nowOut() - tl->nowIn(), ZEVRulerViewer::kSpanMin - 1e-6) << step;
        EXPECT_LE(tl->nowOut() - tl->nowIn(), ZEVRulerViewer::kSpanMax) << step;
        EXPECT_LE(tl->nowIn(), t) << step << ": the strip begins "
                                  << (ZEVChampsPourDate(tl->nowIn()) ? ZEVChampsPourDate(tl->nowIn())->toString().toStdString()
                                                                      : std::string("beyond the calendar"));
        EXPECT_GE(tl->nowOut(), t) << step;
    }
};

TEST_F(RulerSteps, TheStripKeepsToTheNowCursorWhateverItsContextIsSteppedThroughWithTheArrows)
{
    startWithTheBar();
    KELICurseur* now = space()->nowCurseur();
    KELIContexte* tl = space()->tlContexte();
    ASSERT_EQ(space()->actifCurseur(), now);
    ASSERT_FALSE(bar()->stateOfRulerButton());
    ZEVRulerDatePicker* from = bar()->fromDatePicker();
    ZEVRulerDatePicker* until = bar()->toDatePicker();
    ASSERT_TRUE(from->isVisible());
    ASSERT_TRUE(until->isVisible());

    // A context with room on both sides: the strip keeps its share of it.
    const double share = (now->nowOut() - now->nowIn()) / (tl->nowOut() - tl->nowIn());
    arrow(until, false);
    EXPECT_NEAR(now->nowOut(), now->now(), 1) << "the future side stepped down to nothing";
    EXPECT_NEAR((now->nowOut() - now->nowIn()) / (tl->nowOut() - tl->nowIn()), share, 0.01);
    expectStripOnTheNowCursor("Until down");

    // Its past side too: the context is empty, and the strip does not shrink with it.
    arrow(from, true);
    EXPECT_NEAR(now->nowIn(), now->now(), 1) << "the past side stepped down to nothing";
    expectStripOnTheNowCursor("From up");
    const double emptied = tl->nowOut() - tl->nowIn();
    EXPECT_GT(emptied, 3600) << "the strip shrank with the context";

    // Out again a year at a time, and the future side back: the context grows, and the strip
    // stays on the Now cursor instead of going thousands of years back or a year ahead.
    for (int i = 1; i <= 3; ++i) {
        const double before = now->nowIn();
        arrow(from, false);
        EXPECT_NEAR(before - now->nowIn(), kYear, 2 * 86400) << "From down " << i << " moves the context";
        expectStripOnTheNowCursor("From down");
    }
    for (int i = 1; i <= 2; ++i) {
        const double before = now->nowOut();
        arrow(until, true);
        EXPECT_NEAR(now->nowOut() - before, kYear, 2 * 86400) << "Until up " << i << " moves the context";
        expectStripOnTheNowCursor("Until up");
    }
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
}

// The From and Until boxes never take the keyboard, so no caret says which field their arrows
// step: a click on a field chooses it, shows it chosen, and the arrows step it, the year left
// alone, for as long as the box shows dates, the clock running meanwhile.
TEST_F(RulerSteps, TheArrowsOfTheFromAndUntilBoxesStepTheFieldClickedAndShowIt)
{
    startWithTheBar();
    KELICurseur* now = space()->nowCurseur();
    ASSERT_EQ(space()->actifCurseur(), now);
    ZEVRulerDatePicker* from = bar()->fromDatePicker();
    ZEVRulerDatePicker* until = bar()->toDatePicker();
    ASSERT_TRUE(from->isVisible());
    ASSERT_TRUE(until->isVisible());
    ASSERT_EQ(from->text().size(), 16) << from->text().toStdString();

    // The day of the From box ("yyyy-MM-dd HH:mm": it begins at the ninth letter), a day back.
    clickField(from, 8);
    EXPECT_EQ(chosen(from), from->text().mid(8, 2)) << "the day clicked is not shown chosen";
    const QString year = from->text().left(4);
    double in = now->nowIn();
    arrow(from, false);
    EXPECT_NEAR(in - now->nowIn(), 86400, 61) << "the arrow did not step the day clicked";
    EXPECT_EQ(chosen(from), from->text().mid(8, 2)) << "the field stepped is no longer shown";

    // The clock runs on: the box shows other minutes, and the day is still the field chosen.
    const QString shown = from->text();
    advance(150);
    ASSERT_NE(from->text(), shown) << "the box did not follow the clock";
    EXPECT_EQ(chosen(from), from->text().mid(8, 2));
    in = now->nowIn();
    arrow(from, false);
    EXPECT_NEAR(in - now->nowIn(), 86400, 61);
    EXPECT_EQ(from->text().left(4), year) << "the year stepped";

    // The Until box keeps its own field: its minute, a minute on; the From box's day stays chosen.
    clickField(until, 14);
    EXPECT_EQ(chosen(until), until->text().mid(14, 2));
    const double out = now->nowOut();
    arrow(until, true);
    EXPECT_NEAR(now->nowOut() - out, 60, 61) << "the arrow did not step the minute clicked";
    EXPECT_EQ(chosen(until), until->text().mid(14, 2));
    EXPECT_EQ(chosen(from), from->text().mid(8, 2));
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
}

} // namespace
} // namespace e2e
