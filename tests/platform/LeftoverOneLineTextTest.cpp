// Names drawn on one line: what a break or a control character held shows, in its place, as a
// person can see it, in a menu item too; a name without any comes back as it is.

#include "platform/MenuText.h"
#include "platform/OneLineText.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace tallomer;

namespace {

TEST(LeftoverOneLineText, BreaksPartWordsAndOtherControlsShowAsAMark)
{
    EXPECT_EQ(oneLineText(QStringLiteral("two\nlines.txt")), QStringLiteral("two lines.txt"));
    EXPECT_EQ(oneLineText(QStringLiteral("a\r\nb\tc\u2028d\u2029e\u0085f")), QStringLiteral("a  b c d e f"));
    EXPECT_EQ(oneLineText(QStringLiteral("bell\u0007.txt\u007f")), QStringLiteral("bell\ufffd.txt\ufffd"));
    EXPECT_EQ(oneLineText(QStringLiteral("\n")), QStringLiteral(" ")) << "a name of a break alone is not blank";
    // Letters, accents, joiners and emoji are no controls: left as they are, same length.
    const QString plain = QStringLiteral("caf\u00e9 e\u0301 \u200d\U0001F600 \u05d0\u200f.txt");
    EXPECT_EQ(oneLineText(plain), plain);
    EXPECT_EQ(oneLineText(QString()), QString());
}

TEST(LeftoverOneLineText, AMenuItemNamingAFileShowsItsBreakAsASpace)
{
    QMenu menu;
    QAction* a = menu.addAction(menuText(QStringLiteral("R&D\nplan.txt")));
    EXPECT_EQ(a->text(), QStringLiteral("R&&D plan.txt"));
    EXPECT_EQ(shownMenuText(a->text()), QStringLiteral("R&D plan.txt"));
}

} // namespace
