// A name of any length in a menu item: short ones whole, long ones cut with an ellipsis between
// whole characters, and each "&" of what is kept shown as it is written.

#include "platform/MenuText.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>

#include <gtest/gtest.h>

using namespace tallomer;

namespace {

TEST(LargeMenuName, AShortNameReadsWholeAndALongOneIsCutWithAnEllipsis)
{
    const QString longest(kLongestMenuName, QLatin1Char('n'));
    EXPECT_EQ(menuName(longest), longest);
    EXPECT_EQ(shortMenuName(longest), longest);
    EXPECT_EQ(menuName(QStringLiteral("R&D")), QStringLiteral("R&&D"));

    const QString page = QString(5000, QLatin1Char('p'));
    EXPECT_EQ(shortMenuName(page), QString(kLongestMenuName - 1, QLatin1Char('p')) + QChar(0x2026));

    // Breaks become blanks before the cut, so a page of lines is one line in the item.
    EXPECT_EQ(shortMenuName(QStringLiteral("first\nsecond")), QStringLiteral("first second"));
}

TEST(LargeMenuName, TheCutFallsBetweenWholeCharactersAndKeepsEachAmpersand)
{
    // A picture character (two units) across the cut is left out whole.
    const QString picture = QString(kLongestMenuName - 2, QLatin1Char('w')) + QStringLiteral("\U0001F3D6") +
                            QString(300, QLatin1Char('x'));
    EXPECT_EQ(shortMenuName(picture), QString(kLongestMenuName - 2, QLatin1Char('w')) + QChar(0x2026));

    // An "&" just before the cut is doubled after it, never split from its double.
    const QString amp = QString(kLongestMenuName - 2, QLatin1Char('a')) + QStringLiteral("&") + QString(300, QLatin1Char('b'));
    QMenu menu;
    QAction* a = menu.addAction(menuName(amp));
    EXPECT_EQ(shownMenuText(a->text()), QString(kLongestMenuName - 2, QLatin1Char('a')) + QStringLiteral("&\u2026"));
    EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty());
}

TEST(LargeMenuName, AMenuOfPageLongNamesIsNoWiderThanOneOfCutNames)
{
    QString page;
    while (page.size() < 20000)
        page += QStringLiteral("Every word of a page pasted as a name. ");
    QMenu cut;
    QMenu reference;
    for (int i = 0; i < 3; ++i)
        cut.addAction(menuName(page));
    reference.addAction(menuName(page.left(kLongestMenuName - 1) + QChar(0x2026)));
    EXPECT_EQ(cut.sizeHint().width(), reference.sizeHint().width());
    EXPECT_LT(cut.sizeHint().width(), QFontMetrics(cut.font()).horizontalAdvance(QString(120, QLatin1Char('M'))));
}

} // namespace
