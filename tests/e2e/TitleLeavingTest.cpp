// An Object's title typed on the desk and left by something other than Return: Tab keeps the text
// as Return does without walking the selection under the open editor, and a title emptied is
// refused with a beep however the edit ends, the old one kept in the store and on the icon.

#include "tests/e2e/E2EFixture.h"

#include "objects/view/ZEVItemTitleView.h"
#include "objects/view/ZEVItemView.h"
#include "platform/sound/Sound.h"
#include "space/ZEVSelections.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

class TitleLeaving : public E2EWithSound<RecordingSound> {
protected:
    // The title opened as the user does, and holding the keyboard.
    QLineEdit* openTitleOf(ZEVItemView* v)
    {
        QLineEdit* editor = openTitleEditor(v);
        return editor && QApplication::focusWidget() == editor ? editor : nullptr;
    }
};

TEST_F(TitleLeaving, TabEndsTheEditWithTheTitleTypedAndLeavesTheSelectionWhereItWas)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt"), QStringLiteral("other.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ZEVItemView* other = viewTitled(QStringLiteral("other.txt"));
    ASSERT_TRUE(v && other);
    ZEVSelections& sel = space()->selections();

    for (const auto& [tab, text] : {std::pair{Qt::Key_Tab, QStringLiteral("Agenda")},
                                    std::pair{Qt::Key_Backtab, QStringLiteral("Minutes")}}) {
        SCOPED_TRACE(text.toStdString());
        QLineEdit* editor = openTitleOf(v);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(sel.isIconSelectedForItem(v->item()));
        QTest::keyClicks(editor, text);
        key(tab, tab == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        pump();
        // Tab itself ends the edit and leaves the selection alone; left open, the edit is ended
        // later by whatever comes next.
        EXPECT_FALSE(sel.isTitleEditing()) << "Tab left the title open";
        EXPECT_TRUE(sel.isIconSelectedForItem(v->item())) << "Tab walked the selection under the title";
        EXPECT_FALSE(sel.isIconSelectedForItem(other->item()));
        EXPECT_EQ(titlesNowOf(v->item()), std::vector<std::string>{text.toStdString()});
        EXPECT_EQ(v->itemTitle(), text);
    }
}

TEST_F(TitleLeaving, AnEmptiedTitleIsRefusedWithABeepWhetherReturnOrAClickOnTheDeskEndsIt)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(v, nullptr);
    ZEVSelections& sel = space()->selections();
    const QPoint emptyDesk(canvas()->width() / 2, canvas()->height() / 3);
    ASSERT_FALSE(v->sceneBoundingRect().contains(QPointF(emptyDesk)));

    // Emptied, then Return; then blanks typed over it and a click on the empty desk.
    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        SCOPED_TRACE("typed '" + typed.toStdString() + "'");
        const int beeps = sound.beeps;
        QLineEdit* editor = openTitleOf(v);
        ASSERT_NE(editor, nullptr);
        key(Qt::Key_Backspace);
        ASSERT_TRUE(editor->text().isEmpty());
        QTest::keyClicks(editor, typed);
        if (typed.isEmpty()) {
            key(Qt::Key_Return);
        } else {
            QTest::mouseMove(canvas(), emptyDesk);
            QTest::mouseClick(canvas(), Qt::LeftButton, {}, emptyDesk);
        }
        ASSERT_TRUE(pumpUntil([&] { return !sel.isTitleEditing(); }));
        EXPECT_EQ(sound.beeps, beeps + 1) << "the refusal was not heard";
        EXPECT_EQ(titlesNowOf(v->item()), std::vector<std::string>{"notes.txt"});
        EXPECT_EQ(v->itemTitle(), QStringLiteral("notes.txt"));
        EXPECT_EQ(v->titleView()->text(), QStringLiteral("notes.txt")) << "the icon shows a title not kept";
    }

    // A title typed is still taken after the refusals.
    QLineEdit* editor = openTitleOf(v);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Plans"));
    key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !sel.isTitleEditing(); }));
    EXPECT_EQ(titlesNowOf(v->item()), std::vector<std::string>{"Plans"});
}

} // namespace
} // namespace e2e
