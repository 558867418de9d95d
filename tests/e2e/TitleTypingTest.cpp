// Keys typed into an Object's title edited on the desk stay in the title: the caret keys, Delete
// and the editing commands move and change the text, and never move, select, copy, paste or take
// away the desk's Objects.

#include "tests/e2e/E2EFixture.h"

#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <string>

namespace e2e {
namespace {

constexpr KELId kTitleTypingPlaceX = 1000192;
constexpr KELId kTitleTypingPlaceY = 1000197;

class TitleTyping : public E2E {
protected:
    // How many places the store ever kept for the Object along one axis.
    std::size_t placesStored(KELI* item, KELId relation) const
    {
        return sql(database(), "SELECT 1 FROM ZEVLETS WHERE PARENT_ZEVLET = " + std::to_string(item->idInt()) +
                                   " AND RELATION = " + std::to_string(relation))
            .size();
    }
};

TEST_F(TitleTyping, CaretKeysDeleteAndEditingCommandsInATitleStayInTheTitle)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt"), QStringLiteral("other.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ZEVItemView* other = viewTitled(QStringLiteral("other.txt"));
    ASSERT_TRUE(v && other);
    KELI* item = v->item();
    const QPointF place = v->pos();
    const std::size_t xs = placesStored(item, kTitleTypingPlaceX);
    const std::size_t ys = placesStored(item, kTitleTypingPlaceY);
    const std::size_t onDesk = nowDesk()->itemViewSet().size();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QLineEdit* editor = openTitleEditor(v);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    ASSERT_EQ(editor->text(), QStringLiteral("notes.txt"));

    // The caret keys move the caret, whatever the desk would do with them.
    key(Qt::Key_End);
    EXPECT_EQ(editor->cursorPosition(), 9);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(editor->cursorPosition(), 7);
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        key(k);
        advance(0.3);
        EXPECT_EQ(v->pos(), place) << "key " << k << " moved the icon";
        EXPECT_EQ(editor->text(), QStringLiteral("notes.txt"));
    }
    key(Qt::Key_Home);
    EXPECT_EQ(editor->cursorPosition(), 0);
    key(Qt::Key_Left);
    EXPECT_EQ(editor->cursorPosition(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(editor->cursorPosition(), 1);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("n"));
    advance(0.5);
    ASSERT_EQ(QApplication::focusWidget(), editor) << "the edit ended under the keys";

    // Delete and Backspace take characters of the title, not Objects off the desk.
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->text(), QStringLiteral("otes.txt"));
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), QStringLiteral("otes.tx"));

    // The editing commands work on the text.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("otes.tx"));
    EXPECT_FALSE(space()->selections().isIconSelectedForItem(other->item())) << "Ctrl+A selected the desk";
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("otes.tx"));
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QString());
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("otes.txotes.tx"));
    advance(1.0);
    ASSERT_EQ(QApplication::focusWidget(), editor) << "the edit ended under the keys";

    key(Qt::Key_Return);
    advance(1.0);
    EXPECT_FALSE(space()->selections().isTitleEditing());
    EXPECT_EQ(v->itemTitle(), QStringLiteral("otes.txotes.tx"));
    EXPECT_EQ(liveObjectsTitled("otes.txotes.tx").size(), 1u);
    EXPECT_EQ(liveObjectsTitled("other.txt").size(), 1u);
    EXPECT_EQ(v->pos(), place) << "the arrows moved the icon";
    EXPECT_EQ(placesStored(item, kTitleTypingPlaceX), xs);
    EXPECT_EQ(placesStored(item, kTitleTypingPlaceY), ys);
    EXPECT_EQ(nowDesk()->itemViewSet().size(), onDesk) << "an Object was pasted or taken off the desk";
    EXPECT_TRUE(!other->isHidden());
}

} // namespace
} // namespace e2e
