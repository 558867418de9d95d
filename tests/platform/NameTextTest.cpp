// Names of the user's things in lists and inside the program's sentences.

#include "platform/MenuText.h"
#include "platform/NameText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <QStringList>

using namespace tallomer;

namespace {
QStringList sorted(std::vector<QString> names)
{
    sortByName(names, [](const QString& n) { return n; });
    return QStringList(names.begin(), names.end());
}
const QChar kFsi(0x2068);
const QChar kPdi(0x2069);
} // namespace

TEST(NameOrder, CaseAsideAccentsByTheirLetterAndNumbersByValue)
{
    EXPECT_EQ(sorted({"file 10.txt", "Zebra", "File 2.txt", "apple", "file 1.txt", QStringLiteral("\u00e9clair"),
                      "eclair", "fa"}),
              (QStringList{"apple", "eclair", QStringLiteral("\u00e9clair"), "fa", "file 1.txt", "File 2.txt",
                           "file 10.txt", "Zebra"}));
    // Names alike but for case keep one order, whatever order they came in.
    EXPECT_EQ(sorted({"readme", "README", "Readme"}), sorted({"Readme", "readme", "README"}));
}

TEST(NameIsolation, OnlyNamesThatTurnTextAreIsolated)
{
    EXPECT_EQ(isolatedName("report 2.pdf"), "report 2.pdf");
    EXPECT_EQ(isolatedName(QStringLiteral("caf\u00e9")), QStringLiteral("caf\u00e9"));
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd.txt");
    EXPECT_EQ(isolatedName(hebrew), kFsi + hebrew + kPdi);
    // An override left open, as a file name can carry one to hide its true extension.
    const QString override = QStringLiteral("invoice\u202Efdp.exe");
    EXPECT_EQ(isolatedName(override), kFsi + override + QChar(0x202C) + kPdi) << "the override is closed";
}

TEST(NameIsolation, AnAlertsQuotedNamesAreIsolatedAndTheRestLeftAsItIs)
{
    const QString plain = QStringLiteral("\u201cnotes.txt\u201d could not be opened.");
    EXPECT_EQ(withQuotedNamesIsolated(plain), plain);
    const QString turned = QStringLiteral("a\u202Eb");
    EXPECT_EQ(withQuotedNamesIsolated(QStringLiteral("\u201c%1\u201d could not be opened.").arg(turned)),
              QStringLiteral("\u201c%1\u201d could not be opened.").arg(kFsi + turned + QChar(0x202C) + kPdi));
    // Two names: each in its own isolate, the plain one untouched.
    const QString hebrew = QStringLiteral("\u05d0\u05d1");
    EXPECT_EQ(withQuotedNamesIsolated(QStringLiteral("\u201c%1\u201d belongs in \u201cplain\u201d").arg(hebrew)),
              QStringLiteral("\u201c%1\u201d belongs in \u201cplain\u201d").arg(kFsi + hebrew + kPdi));
    // A name holding a closing quote of its own stays whole.
    const QString quoting = QStringLiteral("\u05d0\u201d\u05d1");
    EXPECT_EQ(withQuotedNamesIsolated(QStringLiteral("\u201c%1\u201d is gone.").arg(quoting)),
              QStringLiteral("\u201c%1\u201d is gone.").arg(kFsi + quoting + kPdi));
    // No closing quote: nothing is taken for a name.
    const QString open = QStringLiteral("\u201c\u05d0 is gone.");
    EXPECT_EQ(withQuotedNamesIsolated(open), open);
}

// What decides the drawn direction of an alert's lines: Qt's text document, as its selectable
// labels lay them out.
TEST(NameIsolation, EachLineOfAnAlertIsLaidOutInTheWindowsDirectionWhateverNameOpensIt)
{
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd 2.txt");
    const QString arabic = QStringLiteral("\u0645\u0644\u0641");
    const QString text = withQuotedNamesIsolated(QStringLiteral("\u201c%1\u201d is neither a file nor a folder.\n"
                                                                "\u201c%2\u201d is gone.\nplain words")
                                                     .arg(hebrew, arabic));
    for (Qt::LayoutDirection window : {Qt::LeftToRight, Qt::RightToLeft}) {
        QTextDocument document;
        document.setPlainText(withParagraphsIn(text, window));
        int lines = 0;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next(), ++lines)
            EXPECT_EQ(b.textDirection(), window) << b.text().toStdString();
        EXPECT_EQ(lines, 3);
    }
    // Text naming nothing that turns is left as it is.
    EXPECT_EQ(withParagraphsIn(QStringLiteral("a\nb"), Qt::LeftToRight), QStringLiteral("a\nb"));
}

// Where the words of a sentence land on its line as Qt lays it out: a path set bare in it (no
// quotes for the alert to find), isolated, leaves the words after it in their order; left as it
// is, the override in its file name turns the rest of the sentence around.
TEST(NameIsolation, ABarePathIsolatedLeavesTheWordsAfterItInTheirOrder)
{
    auto xOf = [](const QString& text, const QString& word) {
        QTextLayout layout(text);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        return line.cursorToX(int(text.indexOf(word)));
    };
    const QString sentence = QStringLiteral("There is no file at %1 any more: it was moved.");
    for (const QString& path : {QStringLiteral("/home/ann/invoice\u202Efdp.exe"),
                                QStringLiteral("/home/ann/\u05e9\u05dc\u05d5\u05dd/\u202Enotes.txt")}) {
        SCOPED_TRACE(path.toStdString());
        const QString isolated = sentence.arg(isolatedName(path));
        EXPECT_LT(xOf(isolated, "There"), xOf(isolated, "any"));
        EXPECT_LT(xOf(isolated, "any"), xOf(isolated, "moved"));
        const QString bare = sentence.arg(path);
        EXPECT_GT(xOf(bare, "any"), xOf(bare, "moved")) << "the fault this guards against is gone from Qt";
    }
}

TEST(FirstCharacters, ACutNeverPartsALetterFromItsAccents)
{
    EXPECT_EQ(firstCharacters("abc", 3), "abc");
    EXPECT_EQ(firstCharacters("abcd", 3), QStringLiteral("abc\u2026"));
    EXPECT_EQ(firstCharacters(QString(), 3), QString());
    // The third character is an e with a combining acute accent: two units, one character.
    EXPECT_EQ(firstCharacters(QStringLiteral("abe\u0301f"), 3), QStringLiteral("abe\u0301\u2026"));
    EXPECT_EQ(firstCharacters(QStringLiteral("abe\u0301"), 3), QStringLiteral("abe\u0301"));
    // A family emoji: one character of several code points.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(firstCharacters("a" + family + "b", 2), "a" + family + QChar(0x2026));
}
