// A window placed before the window manager has framed it gets its decorations guessed (from its
// anchor, from the main window); when the guess is short, as beside a maximised window shown
// without its lower border, the frame it really gets is fitted back inside the screen's available
// area as soon as it is framed, and only then: where the user moves it later is theirs.
#include "widgets/ZEVWindowPlacement.h"

#include "tests/support/PumpUntil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tallomer;

namespace {

QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Shows w and waits until the manager has framed it and the frame lies inside the area.
bool shownWholeInside(QWidget& w)
{
    w.show();
    return test::pumpUntil(
        [&] { return w.frameGeometry() != w.geometry() && availableArea().contains(w.frameGeometry()); });
}

TEST(RestWindowPlacement, AWindowWhoseDecorationsWereGuessedShortIsFittedInsideOnceFramed)
{
    const QRect available = availableArea();
    // An anchor filling the area and never framed: the guess is no decorations at all, and the
    // window goes over its lower right corner against the area's edges.
    QWidget anchor;
    anchor.setGeometry(available);
    QWidget beside;
    beside.resize(available.width() / 3, available.height() / 3);
    placement::placeBeside(&beside, &anchor);
    EXPECT_TRUE(shownWholeInside(beside))
        << "frame " << beside.frameGeometry().bottom() << " area " << available.bottom();
    EXPECT_EQ(beside.frameGeometry().bottomRight(), available.bottomRight()) << "still against the edges";

    // No main window to take the decorations from: the same at a corner asked for.
    QWidget atCorner;
    atCorner.resize(available.width() / 4, available.height() / 4);
    placement::placeAt(&atCorner, available.bottomRight());
    EXPECT_TRUE(shownWholeInside(atCorner));
    EXPECT_EQ(atCorner.frameGeometry().bottomRight(), available.bottomRight());

    // Once fitted, a move of the user's own is left as it is, off the edge or not.
    const QPoint off = available.bottomRight() - QPoint(40, 40);
    atCorner.move(off);
    QCoreApplication::processEvents();
    EXPECT_EQ(atCorner.frameGeometry().topLeft(), off);
}

TEST(RestWindowPlacement, AWindowPlacedWhileShownIsNotMovedAgain)
{
    const QRect available = availableArea();
    QWidget shown;
    shown.resize(available.width() / 4, available.height() / 4);
    shown.show();
    ASSERT_TRUE(test::pumpUntil([&] { return shown.frameGeometry() != shown.geometry(); }));
    placement::placeAt(&shown, available.topLeft() + QPoint(10, 10));
    EXPECT_EQ(shown.frameGeometry().topLeft(), available.topLeft() + QPoint(10, 10));
    const QPoint off = available.bottomRight() - QPoint(40, 40);
    shown.move(off);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.frameGeometry().topLeft(), off) << "the user's move";
}

} // namespace
