// The windows that float beside the desk, used with the keyboard alone: the Go to panel shown by
// its key takes the keys, Tab and Shift+Tab walk its kinds and durations, Space or Return presses
// the one reached and Escape closes it, giving the keys back to the desk; shown by a click it
// leaves them to the desk. In the link base browser Tab walks each column's time strip, rows,
// buttons and field, Space presses the button reached, the strip's arrows move its cursor and the
// rows' arrows walk the rows and the columns.

#include "tests/e2e/LinkBrowserFixture.h"

#include "app/menu/KELMainMenu.h"
#include "browser/GUIRulerView.h"
#include "browser/KELVueDeBase.h"
#include "engine/KELICurseur.h"
#include "runtime/Clock.h"
#include "front/ZEVFrontGoToPanel.h"
#include "front/ZEVFrontToolButtons.h"
#include "front/ZEVFrontViewer.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace e2e {
namespace {

// A key typed where the keys go now, in whichever window has them.
void typedWhereTheKeysAre(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "the keys go nowhere";
    QTest::keyClick(target, k, modifiers);
}

class KeyboardOnlyGoTo : public E2EClosingPopups<> {
protected:
    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }
    ZEVFrontGoToPanel* panel() const { return front()->tools()->goToPanel(); }
    // The Go to panel's button of that tag: the one with the keys, or nullptr.
    long focusedTag() const
    {
        auto* b = qobject_cast<ZEVButton*>(QApplication::focusWidget());
        return b && panel() && panel()->isAncestorOf(b) ? long(b->property("tag").toLongLong()) : -1;
    }
    // Tab (Shift+Tab with `back`) typed until the button of that tag has the keys; false when it
    // never did.
    bool tabTo(long tag, bool back = false)
    {
        for (int i = 0; i < 14 && focusedTag() != tag; ++i) {
            typedWhereTheKeysAre(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            pump();
        }
        return focusedTag() == tag;
    }
};

TEST_F(KeyboardOnlyGoTo, ShownByItsKeyThePanelTakesTheKeysTabWalksItsButtonsAndEscapeGivesThemBack)
{
    start();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    pump();
    const long kindBefore = space()->goToTag();

    key(Qt::Key_G);
    ASSERT_TRUE(pumpUntil([this] { return panel() && panel()->isVisible(); })) << "G did not show the Go to panel";
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == panel(); })) << "the panel has not the keys";
    // It starts at the kind lit.
    EXPECT_EQ(focusedTag(), kindBefore >= 1 && kindBefore <= 5 ? kindBefore : space()->durationTag());

    // Shift+Tab and Space choose the kind Modified.
    ASSERT_TRUE(tabTo(4, true)) << "Modified is out of the keyboard's reach";
    typedWhereTheKeysAre(Qt::Key_Space);
    advance(0.5);
    EXPECT_EQ(space()->goToTag(), 4) << "Space on Modified chose nothing";
    EXPECT_TRUE(panel()->buttonWithTag(4)->isChecked()) << "Modified is not drawn lit";
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur()) << "a kind other than Now activates Search";
    EXPECT_EQ(QApplication::activeWindow(), panel()) << "pressing a button gave the keys away";

    // Tab goes on from the kinds to the durations; Space presses the one reached.
    ASSERT_TRUE(tabTo(14)) << "1 week is out of the keyboard's reach";
    typedWhereTheKeysAre(Qt::Key_Space);
    advance(0.5);
    EXPECT_EQ(space()->durationTag(), 14) << "Space on 1 week chose nothing";
    EXPECT_TRUE(panel()->buttonWithTag(14)->isChecked()) << "1 week is not drawn lit";

    // Shift+Tab back to 1 day; Return presses it too.
    ASSERT_TRUE(tabTo(13, true)) << "Shift+Tab never came back to 1 day";
    typedWhereTheKeysAre(Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(space()->durationTag(), 13) << "Return on 1 day chose nothing";
    EXPECT_FALSE(panel()->buttonWithTag(14)->isChecked());
    EXPECT_EQ(space()->goToTag(), 4);

    // Escape closes the panel as its window's close does, and the desk has the keys again.
    typedWhereTheKeysAre(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([this] { return !panel()->isVisible(); })) << "Escape left the panel open";
    EXPECT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == window(); }))
        << "the keys did not come back to the Space window";
    EXPECT_EQ(front()->toolbar()->button(QStringLiteral("btnGoToPanel"))->state(), 0);
    EXPECT_FALSE(space()->siGoToMode());
    // The desk's keys answer again: G shows the panel once more.
    key(Qt::Key_G);
    EXPECT_TRUE(pumpUntil([this] { return panel()->isVisible(); }));
}

// Shown by the toolbar's button the panel is one the window system never gives the keys to (the
// offscreen screen of the tests activates every window shown, so that is all it tells), and a
// click on its buttons chooses without taking them. Shown again by its key it takes them, and G
// typed there hides it and gives them back to the desk.
TEST_F(KeyboardOnlyGoTo, ShownByAClickThePanelLeavesTheKeysToTheDesk)
{
    start();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    pump();
    front()->tools()->menuGoToPanel();
    ASSERT_TRUE(pumpUntil([this] { return panel() && panel()->isVisible(); }));
    EXPECT_TRUE(panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        << "shown by a click, it asks for the keys";
    window()->activateWindow();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == window(); }));
    QWidget* keysBefore = QApplication::focusWidget();
    QTest::mouseClick(panel()->buttonWithTag(12), Qt::LeftButton);
    advance(0.5);
    EXPECT_EQ(space()->durationTag(), 12);
    EXPECT_EQ(QApplication::focusWidget(), keysBefore) << "a click on the panel's button took the keys";
    // Its key hides it; shown again by the key, it takes them.
    key(Qt::Key_G);
    ASSERT_TRUE(pumpUntil([this] { return !panel()->isVisible(); }));
    key(Qt::Key_G);
    ASSERT_TRUE(pumpUntil([this] { return panel()->isVisible(); }));
    EXPECT_FALSE(panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == panel(); }));
    EXPECT_EQ(focusedTag(), space()->goToTag() >= 1 && space()->goToTag() <= 5 ? space()->goToTag() : 12);
    // G typed while the panel has the keys hides it, and the keys go back to the desk.
    typedWhereTheKeysAre(Qt::Key_G);
    ASSERT_TRUE(pumpUntil([this] { return !panel()->isVisible(); })) << "G in the panel left it open";
    EXPECT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == window(); }));
}

class KeyboardOnlyBrowser : public LinkBrowserE2E {
protected:
    // Tab (Shift+Tab with `back`) typed in the browser window until `target` has the keys.
    bool tabTo(QWidget* target, bool back = false)
    {
        for (int i = 0; i < 16 && QApplication::focusWidget() != target; ++i) {
            typedWhereTheKeysAre(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            pump();
        }
        return QApplication::focusWidget() == target;
    }
    static QPushButton* button(KELVueDe* v, const QString& title)
    {
        for (auto* b : v->barreDeBoutons()->findChildren<QPushButton*>())
            if (b->text() == title)
                return b;
        return nullptr;
    }
};

// A word typed in the word column's field, then Shift+Tab to + and Space: the word is stored.
// Tab goes on to < and Space opens the column of its child relations; Tab walks into that
// column's buttons too.
TEST_F(KeyboardOnlyBrowser, TabWalksAColumnsButtonsAndFieldAndSpacePressesTheButtonReached)
{
    start({QStringLiteral("--link-browser"), QStringLiteral("3")});
    ASSERT_EQ(windows().size(), 1u);
    KELVueController* w = windows().front();
    auto* column = dynamic_cast<KELVueDeBaseMot*>(w->premiereVue());
    ASSERT_NE(column, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QLineEdit* field = column->champ();
    // The window opens with the keys in the field, not in the time strip above it.
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("jonquille"));

    QPushButton* plus = button(column, QStringLiteral("+"));
    ASSERT_NE(plus, nullptr);
    ASSERT_TRUE(tabTo(plus, true)) << "+ is out of the keyboard's reach";
    typedWhereTheKeysAre(Qt::Key_Space);
    pump();
    EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM WORD WHERE WORD = 'jonquille'").at(0, 0), "1")
        << "Space on + stored nothing";
    EXPECT_EQ(field->text(), QStringLiteral("jonquille")) << "the word typed stays for another";

    // Every button of the column comes in turn, left to right, then the field again.
    for (const char* title : {"-", "<", ">", "O", "S"}) {
        typedWhereTheKeysAre(Qt::Key_Tab);
        pump();
        EXPECT_EQ(QApplication::focusWidget(), button(column, QString::fromLatin1(title)))
            << "Tab did not reach " << title;
    }
    typedWhereTheKeysAre(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);

    QPushButton* children = button(column, QStringLiteral("<"));
    ASSERT_TRUE(tabTo(children, true));
    const std::size_t columns = w->vues().size();
    typedWhereTheKeysAre(Qt::Key_Space);
    advance(0.5);
    ASSERT_EQ(w->vues().size(), columns + 1) << "Space on < opened no column";
    EXPECT_TRUE(children->isChecked());
    KELVueDe* next = w->vues().back().get();
    QPushButton* reached = nullptr;
    for (auto* b : next->barreDeBoutons()->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled()) {
            reached = b;
            break;
        }
    ASSERT_NE(reached, nullptr) << "the new column has no button";
    EXPECT_TRUE(tabTo(reached)) << "Tab never reached the new column's buttons";
}

// With a cursor of its own, a column's time strip is reached by Shift+Tab from its buttons (it lies
// above them) and its arrows move the cursor; an arrow held as Tab takes the keys away ends its
// move rather than leaving the cursor running.
TEST_F(KeyboardOnlyBrowser, TabReachesTheTimeStripWhoseArrowsMoveTheCursorUntilTheKeysLeave)
{
    start(
        {QStringLiteral("--link-browser"), QStringLiteral("3"), QStringLiteral("--cursor"), QStringLiteral("2000094")});
    ASSERT_EQ(windows().size(), 1u);
    KELVueController* w = windows().front();
    KELVueDe* column = w->premiereVue();
    ASSERT_NE(column, nullptr);
    KELICurseur* search = space()->searchCurseur();
    ASSERT_EQ(column->curseur(), search);
    // A window two hours wide, so that a step of the arrows is minutes.
    search->decalerContexteIn((search->now() - 7200) - search->nowIn());
    advance(2.5);
    GUIRulerViewLine* strip = column->rulerViewLine();
    ASSERT_NE(strip, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QPushButton* plus = button(column, QStringLiteral("+"));
    ASSERT_NE(plus, nullptr);
    ASSERT_TRUE(tabTo(plus)) << "+ is out of the keyboard's reach";
    ASSERT_TRUE(tabTo(strip, true)) << "the time strip is out of the keyboard's reach";
    EXPECT_EQ(w->focusWidget(), strip);

    // Right held a moment: the cursor goes forward, and stops at the release (it keeps following
    // the clock, which the offsets below leave out).
    const auto offset = [&] { return search->now() - Clock::shared().now(); };
    const double before = offset();
    QTest::keyPress(strip, Qt::Key_Right);
    advance(0.4);
    QTest::keyRelease(strip, Qt::Key_Right);
    pump();
    const double moved = offset();
    EXPECT_GT(moved, before + 60.0) << "Right on the strip moved nothing";
    EXPECT_FALSE(column->siEnDeplacement());
    advance(1.0);
    EXPECT_NEAR(offset(), moved, 0.5) << "the cursor ran on after the release";

    // Right held again, then Tab: the move ends with the keys gone.
    QTest::keyPress(strip, Qt::Key_Right);
    advance(0.2);
    typedWhereTheKeysAre(Qt::Key_Tab);
    pump();
    EXPECT_NE(QApplication::focusWidget(), strip);
    EXPECT_FALSE(column->siEnDeplacement()) << "the move outlived the keys";
    const double left = offset();
    EXPECT_GT(left, moved + 60.0);
    advance(1.0);
    EXPECT_NEAR(offset(), left, 0.5) << "the cursor ran on after the keys left";
}

// The columns took no keys: a person could reach their rows with the mouse alone. A click or Tab
// gives a column the keys; Up and Down choose the row above or below as a click on it does, Right
// goes on to the next column (opened as a second click opens it, its top row chosen) and Left comes
// back, the choices kept.
TEST_F(KeyboardOnlyBrowser, AColumnTakesTheKeysAndItsArrowsWalkItsRowsAndTheColumns)
{
    start({QStringLiteral("--link-browser"), QStringLiteral("1")});
    ASSERT_EQ(windows().size(), 1u);
    KELVueController* w = windows().front();
    KELVueDe* models = w->premiereVue();
    ASSERT_NE(models, nullptr);
    ASSERT_GE(models->lignes().size(), 4u);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto chosen = [&](KELVueDe* v) {
        std::vector<int> rows;
        for (std::size_t r = 0; r < v->lignes().size(); ++r)
            if (v->selCtrl()->siChoisit(v->lignes()[r], w->selIdHl()))
                rows.push_back(int(r));
        return rows;
    };
    const auto type = [&](Qt::Key k) {
        typedWhereTheKeysAre(k);
        advance(0.3);
    };

    GUITableView* rows = models->tableView();
    // The table's frame shows where the keys are, round the rows it leaves whole.
    const auto framed = [rows] {
        const QImage shot = rows->grab().toImage();
        return shot.pixelColor(0, shot.height() / 2) == rows->palette().color(QPalette::Highlight);
    };
    EXPECT_FALSE(framed());
    ASSERT_TRUE(tabTo(rows)) << "the rows are out of the keyboard's reach";
    EXPECT_TRUE(framed()) << "nothing shows that the rows have the keys";
    ASSERT_TRUE(chosen(models).empty());
    type(Qt::Key_Down);
    EXPECT_EQ(chosen(models), std::vector<int>{0}) << "the first arrow lands on the top row";
    type(Qt::Key_Down);
    EXPECT_EQ(chosen(models), std::vector<int>{1});
    type(Qt::Key_Up);
    EXPECT_EQ(chosen(models), std::vector<int>{0});
    const int beeps = sound.beeps;
    type(Qt::Key_Up);
    EXPECT_EQ(chosen(models), std::vector<int>{0}) << "Up above the top row";
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(w->vues().size(), 1u) << "walking the rows opens no column";

    // The keys elsewhere, then a click on a row: the rows have them again, from that row.
    QPushButton* plus = button(models, QStringLiteral("+"));
    ASSERT_TRUE(plus && tabTo(plus));
    EXPECT_FALSE(framed()) << "the frame stayed with the keys gone";
    clickRow(models, models->lignes()[2]->idInt());
    EXPECT_EQ(QApplication::focusWidget(), rows) << "a click on a row gave the rows no keys";
    type(Qt::Key_Down);
    EXPECT_EQ(chosen(models), std::vector<int>{3});

    // The relation chosen there opens the column of its children, as a click on it does.
    type(Qt::Key_Right);
    ASSERT_GE(w->vues().size(), 2u) << "Right opened no column";
    const std::size_t opened = w->vues().size();
    KELVueDe* next = w->vues()[1].get();
    EXPECT_EQ(QApplication::focusWidget(), next->tableView()) << "the keys stayed behind";
    ASSERT_FALSE(next->lignes().empty());
    ASSERT_NE(next->selCtrl(), nullptr);
    EXPECT_EQ(chosen(next), std::vector<int>{0}) << "the next column's top row is not chosen";
    type(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), rows);
    EXPECT_EQ(chosen(models), std::vector<int>{3}) << "the choice went on the way";
    EXPECT_EQ(w->vues().size(), opened) << "Left closed the column";
    type(Qt::Key_Right);
    EXPECT_EQ(w->vues().size(), opened) << "Right opened a second column";
    EXPECT_EQ(QApplication::focusWidget(), next->tableView());
}

} // namespace
} // namespace e2e
