// A search typed at the keyboard against names written by other systems: an accented letter may
// come as one letter or as a letter and an accent, in either case.

#include "widgets/TextEntry.h"

#include <QString>

#include <gtest/gtest.h>

using namespace tallomer;

TEST(TypingTextMatch, AccentsFoundHoweverTheyAreWrittenAndCaseAside)
{
    const QString decomposed = QStringLiteral("Cafe\u0301 cre\u0300me.txt");
    const QString composed = QStringLiteral("Caf\u00e9 cr\u00e8me.txt");
    EXPECT_TRUE(holdsTyped(decomposed, QStringLiteral("caf\u00e9")));
    EXPECT_TRUE(holdsTyped(decomposed, QStringLiteral("CAF\u00c9 CR\u00c8ME")));
    EXPECT_TRUE(holdsTyped(composed, QStringLiteral("cafe\u0301")));
    EXPECT_TRUE(holdsTyped(QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30e1\u30e2"), QStringLiteral("\u672c\u8a9e")));
    EXPECT_TRUE(holdsTyped(QStringLiteral("\u041f\u0420\u0418\u0412\u0415\u0422.txt"), QStringLiteral("\u043f\u0440\u0438\u0432")));
    // An accent typed is not dropped: "café" is not "cafe".
    EXPECT_FALSE(holdsTyped(QStringLiteral("Cafeteria.txt"), QStringLiteral("caf\u00e9")));
    EXPECT_FALSE(holdsTyped(decomposed, QStringLiteral("cafe ")));
    EXPECT_TRUE(holdsTyped(decomposed, QString()));
}
