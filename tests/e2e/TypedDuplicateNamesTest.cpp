// Names typed into the Duplicate to… panel of the running program, in its real save dialog: a
// name ending with the file's type in capitals keeps them, without the type given twice; a name
// longer than a file name can be, or one in a folder that is not there, is told before any Object
// is made, and the panel comes back holding it to be mended.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/ModalDialogs.h"

#include "inspectors/ZEVTransferQueue.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace e2e {
namespace {

class TypedDuplicateNames : public E2E {
protected:
    // What each Duplicate to… panel shown held in its name field, in order.
    QStringList shownNames;
    // One typed name per panel, in order; a panel past them is cancelled.
    QStringList typedNames;

    // The panel answered as a person does: its name field cleared and typed into, then its
    // Duplicate button clicked. The next panel is waited for in turn.
    void answerPanels()
    {
        test::whenModalRuns<QFileDialog>(window(), [this](QFileDialog* dialog) { answer(dialog); });
    }
    void answer(QFileDialog* dialog)
    {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!field || !buttons || typedNames.isEmpty()) {
            ADD_FAILURE_IF(!field || !buttons, "the panel has no name field or buttons");
            dialog->reject();
            return;
        }
        shownNames << field->text();
        // The keys reach the field as a person's do: the panel active, the field focused.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typedNames.takeFirst());
        if (QCompleter* c = field->completer(); c && c->popup())
            c->popup()->hide();
        QPushButton* duplicate = nullptr;
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                duplicate = qobject_cast<QPushButton*>(b);
        if (!duplicate || !duplicate->isEnabled()) {
            ADD_FAILURE() << "the panel's Duplicate button cannot be clicked";
            dialog->reject();
            return;
        }
        // The panel that comes back is another modal run: watched for from now on.
        QPointer<QFileDialog> done = dialog;
        test::whenModalRuns<QFileDialog>(window(), [this, done](QFileDialog* next) {
            if (next != done.data())
                answer(next);
        });
        QTest::mouseClick(duplicate, Qt::LeftButton);
    }
    // Object > Handle Objects > Duplicate to…, the panels answered with typedNames in turn.
    void duplicateToThroughTheMenu()
    {
        answerPanels();
        QMenu* handle = openHandleSubmenu();
        ASSERT_NE(handle, nullptr);
        QAction* duplicateTo = menuItemTagged(handle, 25);
        ASSERT_TRUE(duplicateTo && duplicateTo->isEnabled());
        chooseInMenu(handle, duplicateTo);
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            ZEVTransferQueue::shared().waitForDone();
            advance(0.5);
        }
    }
    static void ADD_FAILURE_IF(bool failed, const char* what)
    {
        if (failed)
            ADD_FAILURE() << what;
    }
};

TEST_F(TypedDuplicateNames, TheTypeInCapitalsIsKeptAndANameTooLongIsToldWithThePanelKeepingIt)
{
    start();
    ZEVItemViewForDesks* report = placeHomeFile(QStringLiteral("Report.pdf"));
    ASSERT_NE(report, nullptr);
    space()->selections().selectIconForItemSet({report->item()}, nullptr);
    pump();
    const std::size_t before = placedObjectsOfType("file").size();
    alerts.clear();

    // 252 letters pass the dialog's own count, but with ".pdf" take 256 bytes.
    const QString tooLong(252, QLatin1Char('r'));
    typedNames = {tooLong, QStringLiteral("Report.PDF")};
    duplicateToThroughTheMenu();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(shownNames.size(), 2) << "the panel did not come back after the name too long";
    EXPECT_EQ(shownNames[1], tooLong) << "the panel came back without the name typed";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("The name is too long."));
    EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("256"))) << alerts[0].informative.toStdString();

    // One Object more, named as typed; its copy too. Nothing of the name too long.
    EXPECT_TRUE(QFileInfo::exists(home + "/Report.PDF"));
    EXPECT_FALSE(QFileInfo::exists(home + "/Report.PDF.pdf")) << "the type given twice";
    EXPECT_EQ(QFileInfo(home + "/Report.PDF").size(), QFileInfo(home + "/Report.pdf").size());
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), before + 1);
    EXPECT_EQ(placed.at(placed.size() - 1, 1), "Report.PDF");
    EXPECT_EQ(QDir(home).entryList({tooLong.left(40) + "*"}, QDir::Files), QStringList());
}

// A name typed with a folder that is not there ("plans/Report"): said, and the panel comes back
// in the folder it showed, holding what was typed, rather than showing itself again without a word
// in a folder that does not exist. A folder that is there takes the copy.
TEST_F(TypedDuplicateNames, ANameInAFolderThatIsNotThereIsToldAndTheOneInAFolderThereIsTaken)
{
    start();
    ZEVItemViewForDesks* report = placeHomeFile(QStringLiteral("Report.pdf"));
    ASSERT_NE(report, nullptr);
    space()->selections().selectIconForItemSet({report->item()}, nullptr);
    pump();
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("old")));
    alerts.clear();

    typedNames = {QStringLiteral("plans/Report"), QStringLiteral("old/Report")};
    duplicateToThroughTheMenu();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(shownNames.size(), 2) << "the panel did not come back";
    EXPECT_EQ(shownNames[1], QStringLiteral("plans/Report")) << "the panel came back without what was typed";
    ASSERT_EQ(alerts.size(), 1u) << "the folder that is not there was not told";
    EXPECT_TRUE(alerts[0].message.contains(QStringLiteral("plans"))) << alerts[0].message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + "/plans"));
    EXPECT_TRUE(QFileInfo::exists(home + "/old/Report.pdf"));
}

} // namespace
} // namespace e2e
