// Shift and Alt pressed while typing into a field of the Space window (an Object's title, a date of
// the time bar) are part of the typing: capitals, a colon. They lend no front mode and a quick
// second Shift opens no Channels panel. On the desk they do, and the toolbar's count names the mode
// lent while the key is held and the mode back once it is let go.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "objects/view/ZEVItemView.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerViewbar.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <string>

namespace e2e {
namespace {

class ModifiersTypedInFields : public E2E {
protected:
    ZEVFrontViewer* front() const { return space() ? dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()) : nullptr; }
    bool channelsShown() const
    {
        auto* v = dynamic_cast<ZEVChannelViewer*>(space()->viewerForEntityClassName("ZEVChannelViewer"));
        return v && v->siShowInspectView();
    }
    // A capital typed as a keyboard types it: Shift goes down, the letter, Shift comes up, each
    // to the widget holding the keyboard.
    void typeCapital(char letter)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyPress(w, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(w, letter, Qt::ShiftModifier);
        QTest::keyRelease(w, Qt::Key_Shift, Qt::NoModifier);
    }
    void expectModeKept(int mode, const char* when)
    {
        EXPECT_EQ(front()->frontMode(), mode) << when;
        EXPECT_FALSE(front()->isUserChangingFlag()) << when;
        EXPECT_FALSE(channelsShown()) << when;
    }
};

TEST_F(ModifiersTypedInFields, CapitalsAndAltTypedIntoATitleLendNoModeAndOpenNoChannels)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(front(), nullptr);
    chooseMenuItem(KELMainMenu::kMenuModes, 2);
    ASSERT_EQ(front()->frontMode(), ZEVFrontModeTitles);

    // Held as a guard: a mode lent or a panel opened ends the edit and deletes the editor.
    const QPointer<QLineEdit> editor = openTitleEditor(v);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Backspace);

    // Two capitals in a row: Shift twice well within the double press's 0.2 s.
    QTest::keyPress(editor, Qt::Key_Shift, Qt::ShiftModifier);
    pump();
    expectModeKept(ZEVFrontModeTitles, "Shift held in the title");
    ASSERT_NE(editor, nullptr) << "Shift ended the edit";
    QTest::keyClick(editor, 'Q', Qt::ShiftModifier);
    QTest::keyRelease(editor, Qt::Key_Shift, Qt::NoModifier);
    typeCapital('A');
    pump();
    expectModeKept(ZEVFrontModeTitles, "two capitals typed");
    ASSERT_NE(editor, nullptr) << "the capitals ended the edit";
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("QA"));

    // Alt held (for a character of the layout's third level) lends no Filter mode either; let go
    // alone, it hands the keyboard to the menu bar, and the title leaves as a click away does.
    QTest::keyPress(editor, Qt::Key_Alt, Qt::AltModifier);
    pump();
    expectModeKept(ZEVFrontModeTitles, "Alt held in the title");
    ASSERT_NE(editor, nullptr) << "Alt ended the edit";
    QTest::keyRelease(editor, Qt::Key_Alt, Qt::NoModifier);
    if (editor)
        key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return v->itemTitle() == QStringLiteral("QA"); }));
    EXPECT_EQ(liveObjectsTitled("QA").size(), 1u);
    expectModeKept(ZEVFrontModeTitles, "after the edit");
}

TEST_F(ModifiersTypedInFields, AColonTypedIntoTheTimeBarLendsNoMode)
{
    startWithTheBar();
    ASSERT_NE(front(), nullptr);
    chooseMenuItem(KELMainMenu::kMenuModes, 3);
    ASSERT_EQ(front()->frontMode(), ZEVFrontModeFilters);
    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    QTest::mouseClick(hour, Qt::LeftButton, {}, QPoint(4, hour->height() / 2));
    pump();
    ASSERT_EQ(window()->focusWidget(), hour) << "the picker takes the keyboard";

    QTest::keyPress(hour, Qt::Key_Shift, Qt::ShiftModifier);
    pump();
    expectModeKept(ZEVFrontModeFilters, "Shift held in the picker");
    QTest::keyClick(hour, ':', Qt::ShiftModifier);
    QTest::keyRelease(hour, Qt::Key_Shift, Qt::NoModifier);
    typeCapital(':');
    pump();
    expectModeKept(ZEVFrontModeFilters, "two colons typed");
    EXPECT_EQ(window()->focusWidget(), hour);
}

TEST_F(ModifiersTypedInFields, TheToolbarCountNamesTheModeAShiftOnTheDeskLendsAndTheModeBack)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(front(), nullptr);
    chooseMenuItem(KELMainMenu::kMenuModes, 2);
    ASSERT_EQ(front()->frontMode(), ZEVFrontModeTitles);
    space()->selections().selectTitleForItem(v->item());
    pump();
    ZEVFrontToolbar* toolbar = front()->toolbar();
    ASSERT_NE(toolbar, nullptr);
    const QString titles = front()->nameForFrontMode(ZEVFrontModeTitles);
    ASSERT_EQ(titles, QStringLiteral("1 Title selected"));
    ASSERT_TRUE(toolbar->countText().startsWith(titles)) << toolbar->countText().toStdString();

    window()->activateWindow();
    window()->setFocus();
    pump();
    QTest::keyPress(window(), Qt::Key_Shift, Qt::ShiftModifier);
    pump();
    ASSERT_EQ(front()->frontMode(), ZEVFrontModeIcons);
    EXPECT_TRUE(toolbar->countText().startsWith(front()->nameForFrontMode(ZEVFrontModeIcons)))
        << toolbar->countText().toStdString();
    QTest::keyRelease(window(), Qt::Key_Shift, Qt::NoModifier);
    pump();
    ASSERT_EQ(front()->frontMode(), ZEVFrontModeTitles);
    EXPECT_TRUE(toolbar->countText().startsWith(titles)) << toolbar->countText().toStdString();
}

} // namespace
} // namespace e2e
