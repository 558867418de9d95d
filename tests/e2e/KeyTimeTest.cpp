// KeyTime in the running program: a document made from the File menu, steps captured from the
// Search cursor dragged on the strip, undone and redone with the window's keys, saved, applied
// by a click on a row (the Search cursor and the bar's date boxes come back to the step's date),
// and read again from the file; the fields and the Now mode; unsaved changes asked about before
// a window closes or the program quits; a foreign file refused and left as it was; what is typed
// in a field or a title kept by the buttons, Save and Close, in the step it was typed for; Delete
// and Backspace on the rows taking steps away as the minus button does.

#include "tests/e2e/KeyTimeFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "keytime/ZEVKeyDocument.h"
#include "keytime/ZEVKeyDocumentController.h"
#include "keytime/ZEVKeyWindowController.h"
#include "platform/CalendarDate.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/files/RecordFile.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineView.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/SecondFileSystemMounted.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QCborArray>
#include <QCheckBox>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QAbstractFileIconProvider>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

class KeyTime : public KeyTimeE2E {
protected:
    // The program with its bar, a new KeyTime document from the File menu and the Space window
    // in front at the Now cursor; the document's window, null (with a failure) when there is none.
    ZEVKeyWindowController* startWithANewDocumentAtNow()
    {
        startWithTheBar();
        chooseMenuItem(KELMainMenu::kMenuFile, 1);
        ZEVKeyWindowController* w = keyWindow();
        EXPECT_NE(w, nullptr);
        window()->activateWindow();
        pump();
        EXPECT_TRUE(bar()->stateOfNowButton());
        return w;
    }
    // The next file dialog gets this path typed into its name field, then is accepted.
    void typeIntoNextFileDialog(const QString& path)
    {
        QTimer::singleShot(0, qApp, [this, path] { answerFileDialog(path); });
    }
    // Tried again every 10 ms until the dialog is up.
    void answerFileDialog(const QString& path)
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, qApp, [this, path] { answerFileDialog(path); });
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, path);
        // Return is left to the dialog's completer and folder model, which answer it on a later
        // turn or not at all while the folder is still being read: the dialog is accepted with
        // the typed name instead, as its Save button would.
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        dialogsAnswered++;
    }
    // A new document from the File menu, with one step captured from the active cursor: a change
    // not saved yet.
    ZEVKeyWindowController* newDocumentWithAStep()
    {
        chooseMenuItem(KELMainMenu::kMenuFile, 1);
        ZEVKeyWindowController* w = keyWindow();
        if (!w)
            return nullptr;
        click(w->addButton());
        keyInWindow(Qt::Key_Return);
        return w;
    }
    // The Search button, then a new document with one step captured from the Search cursor.
    ZEVKeyWindowController* newDocumentWithASearchStep()
    {
        QTest::mouseClick(bar()->searchButton(), Qt::LeftButton);
        pump();
        return newDocumentWithAStep();
    }
    QStringList titles() const
    {
        QStringList out;
        QAbstractItemModel* m = keyWindow()->tableView()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

    int dialogsAnswered = 0;
};

TEST_F(KeyTime, StepsCapturedFromTheSearchCursorAreSavedAppliedByAClickAndReadAgain)
{
    startWithTheBar();
    EXPECT_FALSE(mainMenu()->item(KELMainMenu::kMenuFile, 5)->isEnabled()) << "Add Step waits for a document";
    EXPECT_FALSE(mainMenu()->item(KELMainMenu::kMenuFile, 6)->isEnabled()) << "so does Start KeyTime";
    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ASSERT_NE(keyTime().currentDocument(), nullptr);
    ZEVKeyWindowController* w = keyWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), window()) << "above the Space window";
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_TRUE(w->startButton()->isEnabled());
    EXPECT_EQ(w->startButton()->text(), "Start");
    EXPECT_FALSE(w->animationButton()->isChecked());

    // The Search button, then the strip dragged to two dates, each captured with "+".
    window()->activateWindow();
    pump();
    QTest::mouseClick(bar()->searchButton(), Qt::LeftButton);
    pump();
    KELICurseur* search = space()->searchCurseur();
    ASSERT_EQ(space()->actifCurseur(), search);
    const KELDate start = search->now();
    scrub(start, start - 1800);
    const KELDate first = search->now();
    EXPECT_LT(first, start - 600) << "the drag took the Search cursor back";
    click(w->addButton());
    keyInWindow(Qt::Key_Return); // the title opened for editing is kept as it is
    scrub(first, first - 1800);
    const KELDate second = search->now();
    EXPECT_LT(second, first - 600);
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    EXPECT_EQ(titles(), (QStringList{"Search 1", "Search 2"}));

    // The window's own Undo and Redo.
    keyInWindow(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(titles(), QStringList{"Search 1"});
    keyInWindow(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(titles(), (QStringList{"Search 1", "Search 2"}));
    EXPECT_TRUE(keyTime().currentDocument()->isModified());

    // Save As from the File menu.
    const QString path = home + "/talk.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    EXPECT_EQ(dialogsAnswered, 1);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(keyTime().currentDocument()->isModified());
    EXPECT_TRUE(w->windowTitle().startsWith("talk.keytime"));

    // With the box off, a click on the first row brings the Search cursor back to its date.
    clickRow(0);
    EXPECT_NEAR(search->now(), first, 0.01);
    EXPECT_EQ(space()->actifCurseur(), search);
    EXPECT_TRUE(ruler()->siAccepteDeplacement()) << "the move ended";
    // The bar's boxes follow a moment later; the Search cursor goes on with the clock meanwhile.
    advance(0.3);
    const QDateTime shown = *ZEVChampsPourDate(search->now());
    EXPECT_NEAR(search->now(), first, 0.5);
    EXPECT_EQ(bar()->nowDatePicker()->date(), shown.date()) << "the bar's date box shows it";
    EXPECT_EQ(bar()->nowHourPicker()->time().toString("HHmmss"), shown.time().toString("HHmmss"));
    EXPECT_EQ(w->cursorPosTextField()->text(), QString::asprintf("%.2f", first));

    // Closed (nothing unsaved: no question), then opened again from its file.
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    advance(0.1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(keyTime().currentDocument(), nullptr);
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 2);
    ASSERT_NE(keyWindow(), nullptr);
    EXPECT_EQ(titles(), (QStringList{"Search 1", "Search 2"}));
    clickRow(1);
    EXPECT_NEAR(search->now(), second, 0.01);
}

TEST_F(KeyTime, ANowStepAppliedAtOnceMovesNothingAndItsFieldsCommitOnlyFiniteNumbers)
{
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    KELIContexte* tl = space()->tlContexte();
    KELIContexte* nowWindow = space()->nowCurseur()->contexte();
    ASSERT_TRUE(tl && nowWindow);
    // Add Step from the menu acts on the current document.
    chooseMenuItem(KELMainMenu::kMenuFile, 5);
    keyInWindow(Qt::Key_Return);
    EXPECT_EQ(titles(), QStringList{"Now 1"});
    const double in = tl->offsetIn(), out = tl->offsetOut(), cIn = nowWindow->offsetIn();
    clickRow(0);
    EXPECT_DOUBLE_EQ(tl->offsetIn(), in);
    EXPECT_DOUBLE_EQ(tl->offsetOut(), out);
    EXPECT_DOUBLE_EQ(nowWindow->offsetIn(), cIn);

    // A finite number typed into a field is one undoable change and is applied.
    QLineEdit* rulerIn = w->rulerInTextField();
    const double wider = in - 3600;
    rulerIn->setFocus();
    rulerIn->selectAll();
    QTest::keyClicks(rulerIn, QString::number(wider, 'f', 0));
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    EXPECT_NEAR(tl->offsetIn(), wider, 0.01);
    EXPECT_EQ(rulerIn->text(), QString::number(wider, 'f', 0)) << "the typed text is left alone";
    keyTime().currentDocument()->undoStack().undo();
    EXPECT_NEAR(keyTime().currentDocument()->steps()[0]->spaceDico()->value("RulerIn").toDouble(), in, 0.01);

    // Not a number: a beep, nothing stored. A range with its start after its end: stored, but
    // the ruler refuses it and nothing moves.
    const int beeps = sound.beeps;
    const double before = tl->offsetIn();
    rulerIn->selectAll();
    QTest::keyClicks(rulerIn, "-");
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    EXPECT_EQ(sound.beeps, beeps + 1);
    rulerIn->selectAll();
    QTest::keyClicks(rulerIn, QString::number(tl->offsetOut() + 100, 'f', 0));
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    EXPECT_DOUBLE_EQ(tl->offsetIn(), before);
    EXPECT_TRUE(ruler()->siAccepteDeplacement());
}

TEST_F(KeyTime, ANumberTypedIntoAFieldTheStepsKindDoesNotUseIsStoredButShownAsTheStepUsesIt)
{
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    chooseMenuItem(KELMainMenu::kMenuFile, 5);
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles(), QStringList{"Now 1"});
    ZEVKeyDocument* doc = keyTime().currentDocument();
    KELIContexte* nowWindow = space()->nowCurseur()->contexte();
    ASSERT_NE(nowWindow, nullptr);
    const double in = nowWindow->offsetIn(), out = nowWindow->offsetOut();
    auto enter = [&](QLineEdit* field, const QString& text) {
        w->activateWindow();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
    };

    // A Now step has no position: the number is kept in the step, and the field says "0".
    enter(w->cursorPosTextField(), QStringLiteral("5"));
    EXPECT_EQ(doc->steps()[0]->spaceDico()->value("CursorPos").toDouble(), 5.0);
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(w->cursorPosTextField()->text(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(nowWindow->offsetIn(), in);
    EXPECT_DOUBLE_EQ(nowWindow->offsetOut(), out);
    // A field the step uses keeps what was typed.
    enter(w->cursorInTextField(), QStringLiteral("-7200"));
    EXPECT_EQ(w->cursorInTextField()->text(), QStringLiteral("-7200"));
    EXPECT_NEAR(nowWindow->offsetIn(), -7200, 0.01);

    // A Search step has no end of window: the Out field stays empty.
    QTest::mouseClick(bar()->searchButton(), Qt::LeftButton);
    pump();
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles().size(), 2);
    ASSERT_EQ(selectedRow(), 1);
    enter(w->cursorOutTextField(), QStringLiteral("600"));
    EXPECT_EQ(doc->steps()[1]->spaceDico()->value("CursorOut").toDouble(), 600.0);
    EXPECT_TRUE(w->cursorOutTextField()->text().isEmpty()) << w->cursorOutTextField()->text().toStdString();
}

// A number entered in a field stays as typed while its step is shown; a step added or chosen
// next shows its own numbers there, and Return in that field then keeps the step as it is.
TEST_F(KeyTime, AFieldEnteredForOneStepShowsTheNextStepsNumberAndReturnThereStoresNothing)
{
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    chooseMenuItem(KELMainMenu::kMenuFile, 5);
    keyInWindow(Qt::Key_Return);
    ZEVKeyDocument* doc = keyTime().currentDocument();
    QLineEdit* rulerIn = w->rulerInTextField();
    w->activateWindow();
    rulerIn->setFocus();
    rulerIn->selectAll();
    QTest::keyClicks(rulerIn, QStringLiteral("-7200"));
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    ASSERT_EQ(doc->steps()[0]->spaceDico()->value("RulerIn").toDouble(), -7200.0);
    EXPECT_EQ(rulerIn->text(), QStringLiteral("-7200"));

    // A Search step half an hour back, added with the field still focused: the field shows that
    // step's number.
    searchAt(space()->nowCurseur()->now() - 1800.0);
    w->activateWindow();
    rulerIn->setFocus();
    pump();
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles().size(), 2);
    ASSERT_EQ(selectedRow(), 1);
    const double second = doc->steps()[1]->spaceDico()->value("RulerIn").toDouble();
    ASSERT_GT(std::abs(second + 7200.0), 1.0) << "the Search step's range begins elsewhere";
    const QString shown = QString::asprintf("%.2f", second);
    EXPECT_EQ(rulerIn->text(), shown);

    // Return in the field as it stands: the step keeps its number, and so does the first.
    w->activateWindow();
    rulerIn->setFocus();
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    EXPECT_EQ(doc->steps()[1]->spaceDico()->value("RulerIn").toDouble(), second);
    EXPECT_EQ(doc->steps()[0]->spaceDico()->value("RulerIn").toDouble(), -7200.0);

    // Back on the first step with the field focused: its entered number.
    QTest::mouseClick(w->tableView()->viewport(), Qt::LeftButton, {},
                      w->tableView()->visualRect(w->tableView()->model()->index(0, 0)).center());
    pump();
    ASSERT_EQ(selectedRow(), 0);
    EXPECT_EQ(rulerIn->text(), QStringLiteral("-7200.00"));
}

TEST_F(KeyTime, UnsavedChangesAreAskedAboutAndCancelKeepsTheWindowAndTheProgram)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithAStep();
    ASSERT_NE(w, nullptr);
    alertAnswer = 2; // Cancel
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    advance(0.1);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].buttons, (QStringList{"Save", "Don\u2019t Save", "Cancel"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(keyWindow(), w);

    // Quit asks the same before the quit sequence; Cancel keeps the program running.
    key(Qt::Key_Q, Qt::ControlModifier);
    pump();
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_TRUE(stops.empty());
    EXPECT_FALSE(app()->isTerminating());

    // Don't Save lets the window go.
    alertAnswer = 1;
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    advance(0.1);
    EXPECT_EQ(keyTime().currentDocument(), nullptr);
}

// A second quit (the session's signal, the bus) arriving while the quit's question about unsaved
// changes is open: no second question, and the quit the answer lets go runs once.
TEST_F(KeyTime, AQuitArrivingWhileTheUnsavedChangesQuestionIsOpenAsksNothingMoreAndEndsOnce)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithAStep();
    ASSERT_NE(w, nullptr);
    int asked = 0;
    int answer = 2; // Cancel
    ScopedAlertAnswerer whileOpen([&](const ZEVAlertRequest&) {
        if (++asked == 1)
            app()->terminate(nullptr);
        return answer;
    });

    key(Qt::Key_Q, Qt::ControlModifier);
    pump();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(stops.empty()) << "Cancel keeps the program";
    EXPECT_FALSE(app()->isTerminating());
    EXPECT_TRUE(w->isVisible());

    asked = 0;
    answer = 1; // Don't Save
    key(Qt::Key_Q, Qt::ControlModifier);
    pump();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stops.size(), 1u) << "the quit sequence ran again after the store was closed";
}

// A document opened while the quit's question about another is open (its question's event loop
// lets a timer or the menu's command run): the document list changes under the quit's round of
// questions, which asks about the new document's changes too, once, and Cancel there keeps both.
TEST_F(KeyTime, ADocumentOpenedWhileTheQuitsQuestionIsOpenIsAskedAboutInTheSameRound)
{
    startWithTheBar();
    ZEVKeyWindowController* first = newDocumentWithAStep();
    ASSERT_NE(first, nullptr);
    std::vector<ZEVKeyDocument*> askedAbout;
    ZEVKeyWindowController* second = nullptr;
    ScopedAlertAnswerer whileOpen([&](const ZEVAlertRequest&) {
        askedAbout.push_back(keyTime().currentDocument());
        if (askedAbout.size() == 1) {
            chooseMenuItem(KELMainMenu::kMenuFile, 1);
            second = keyWindow();
            if (second && second != first)
                click(second->addButton());
            pump();
            return 1; // Don't Save
        }
        return 2; // Cancel
    });

    key(Qt::Key_Q, Qt::ControlModifier);
    pump();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_EQ(askedAbout.size(), 2u) << "the document opened meanwhile was not asked about";
    EXPECT_EQ(askedAbout[1], &second->document());
    EXPECT_TRUE(stops.empty()) << "Cancel keeps the program";
    EXPECT_FALSE(app()->isTerminating());
    EXPECT_EQ(keyTime().documents().size(), 2u);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

// A second start while the quit's question about an unsaved document is open: the file it gives
// lands, no second question comes, and the quit the answer lets go keeps the file in the store.
TEST_F(KeyTime, AFileOpenedOnTheBusWhileTheQuitsQuestionIsOpenIsKeptByTheQuit)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithAStep();
    ASSERT_NE(w, nullptr);
    const QString arrived = writeFile(home + "/arrived.txt", "arrived");
    int asked = 0;
    bool landed = false;
    ScopedAlertAnswerer whileOpen([&](const ZEVAlertRequest&) {
        if (++asked == 1) {
            QDBusMessage call = QDBusMessage::createMethodCall(SingleInstance::serviceName(), SingleInstance::objectPath(),
                                                               SingleInstance::interfaceName(), QStringLiteral("Open"));
            call << QStringList{arrived};
            QDBusPendingCall pending = bus.connection().asyncCall(call);
            landed = pumpUntil([&] { return pending.isFinished() && viewTitled(QStringLiteral("arrived.txt")); });
        }
        return 1; // Don't Save
    });

    key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !stops.empty(); })) << "the quit did not go on";
    EXPECT_TRUE(landed) << "the file did not land while the question was open";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stops.size(), 1u);
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "arrived.txt");
}

// A document whose window closes while the question about another is open is not asked about
// (nor read) after it is gone.
TEST_F(KeyTime, ADocumentClosedWhileTheQuitsQuestionIsOpenIsNotAskedAboutAfterwards)
{
    startWithTheBar();
    std::vector<ZEVKeyWindowController*> windows;
    for (int i = 0; i < 3; ++i) {
        ZEVKeyWindowController* w = newDocumentWithAStep();
        ASSERT_NE(w, nullptr);
        windows.push_back(w);
    }
    ZEVKeyDocument* closing = &windows[1]->document();
    std::vector<QString> questions;
    bool closed = false;
    ScopedAlertAnswerer whileOpen([&](const ZEVAlertRequest& r) {
        questions.push_back(r.message);
        if (!closed) {
            // The second window closed from under the first question; its own question is
            // answered Don't Save, and it goes once its close event is over.
            closed = true;
            windows[1]->close();
            EXPECT_TRUE(pumpUntil([&] {
                const auto d = keyTime().documents();
                return std::find(d.begin(), d.end(), closing) == d.end();
            }));
        }
        return 1; // Don't Save
    });

    key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !stops.empty(); })) << "the quit did not go on";
    // The first's question, the closed window's own, and the third's.
    EXPECT_EQ(questions.size(), 3u);
    EXPECT_EQ(stops.size(), 1u);
}

// The desktop's session manager asks before a log-out: unsaved changes are asked about as at a
// quit, and Cancel calls the log-out off with everything left open.
TEST_F(KeyTime, AnEndingSessionAsksAboutUnsavedChangesAndCancelKeepsIt)
{
    startWithTheBar();
    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* w = keyWindow();
    ASSERT_NE(w, nullptr);
    struct Session final : tallomer::KELApplication::SessionEnd {
        bool allowsInteraction() override { return ++asked, allowed; }
        void cancel() override { ++cancelled; }
        bool allowed = true;
        int asked = 0, cancelled = 0;
    } session;

    // Nothing unsaved: nothing to ask.
    app()->sessionWillEnd(session);
    EXPECT_EQ(session.asked, 0);
    EXPECT_TRUE(alerts.empty());

    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    alertAnswer = 2; // Cancel
    app()->sessionWillEnd(session);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].buttons, (QStringList{"Save", "Don\u2019t Save", "Cancel"}));
    EXPECT_EQ(session.cancelled, 1);
    EXPECT_TRUE(w->isVisible());
    ASSERT_NE(keyTime().currentDocument(), nullptr);
    EXPECT_TRUE(keyTime().currentDocument()->isModified());
    EXPECT_FALSE(app()->isTerminating());
    EXPECT_TRUE(stops.empty());

    // Without leave to ask, nothing is shown and the session is not held up.
    session.allowed = false;
    app()->sessionWillEnd(session);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(session.cancelled, 1);

    // Don't Save lets the session end; the session's own quit follows.
    session.allowed = true;
    alertAnswer = 1;
    app()->sessionWillEnd(session);
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(session.cancelled, 1);
    EXPECT_TRUE(stops.empty()) << "the program goes when the session says so";
}

// The session's question answered Don't Save, its signal follows (SIGTERM's entry point) with no
// one left at the screen: the quit asks nothing again and ends, as long as nothing changed since
// the answer; a change made after it is asked about as at any quit.
TEST_F(KeyTime, TheSessionsSignalAfterDontSaveEndsWithoutAskingAgainUnlessTheDocumentChangedSince)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithAStep();
    ASSERT_NE(w, nullptr);
    struct Session final : tallomer::KELApplication::SessionEnd {
        bool allowsInteraction() override { return true; }
        void cancel() override { ++cancelled; }
        int cancelled = 0;
    } session;

    alertAnswer = 1; // Don't Save
    app()->sessionWillEnd(session);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(session.cancelled, 0);
    // The log-out was called off elsewhere; the person adds a step.
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    alertAnswer = 2; // Cancel
    app()->terminate(nullptr);
    EXPECT_EQ(alerts.size(), 2u) << "a change made after the answer was dropped without a word";
    EXPECT_TRUE(stops.empty());

    alertAnswer = 1;
    app()->sessionWillEnd(session);
    ASSERT_EQ(alerts.size(), 3u);
    app()->terminate(nullptr);
    EXPECT_EQ(alerts.size(), 3u) << "the session's end asked the same question again, with no one to answer";
    EXPECT_EQ(stops.size(), 1u) << "the session's signal did not end the program";
}

// The dialogs list whatever folder the person types, /proc included, whose files of the system's
// own may never answer a read (/proc/kmsg): their types are named without reading them.
TEST_F(KeyTime, TheOpenAndSaveDialogsNameTheSystemsOwnFilesWithoutReadingThem)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/version")))
        GTEST_SKIP() << "no /proc on this machine";
    startWithTheBar();
    // /proc/version holds words: a reading would name it a text.
    const QString read = QMimeDatabase().mimeTypeForFile(QStringLiteral("/proc/version")).comment();
    QStringList named;
    const auto nameAndCancel = [this, &named] {
        test::whenModalRuns<QFileDialog>(window(), [&named](QFileDialog* dialog) {
            named << (dialog->iconProvider() ? dialog->iconProvider()->type(QFileInfo(QStringLiteral("/proc/version")))
                                             : QStringLiteral("(no provider)"));
            dialog->reject();
        });
    };
    nameAndCancel();
    chooseMenuItem(KELMainMenu::kMenuFile, 2);
    ASSERT_NE(newDocumentWithASearchStep(), nullptr);
    nameAndCancel();
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_EQ(named.size(), 2);
    for (const QString& type : named)
        EXPECT_NE(type.toStdString(), read.toStdString()) << "the file was read to name its type";
    EXPECT_TRUE(keyTime().currentDocument()->isModified()) << "a cancelled Save As saves nothing";
}

// A name typed with a point of its own is still saved as a KeyTime document, which the Open
// dialog lists; a second document under that name is asked about before the first is replaced.
TEST_F(KeyTime, ANameWithAPointOfItsOwnIsSavedAsAKeyTimeDocumentAndAskedAboutOnceTaken)
{
    startWithTheBar();
    ASSERT_NE(newDocumentWithASearchStep(), nullptr);
    typeIntoNextFileDialog(home + "/talk.v2");
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_EQ(dialogsAnswered, 1);
    const QString path = home + "/talk.v2.keytime";
    EXPECT_TRUE(QFileInfo::exists(path)) << "saved under another name";
    EXPECT_FALSE(QFileInfo::exists(home + "/talk.v2")) << "saved as a file of no type";
    EXPECT_FALSE(keyTime().currentDocument()->isModified());
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray kept = first.readAll();
    first.close();

    // Another document under the same typed name: the question names the file that would be
    // replaced, and No keeps it.
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    advance(0.1);
    ASSERT_NE(newDocumentWithAStep(), nullptr);
    QString asked;
    test::whenModalRuns<QMessageBox>(window(), [&asked](QMessageBox* box) {
        asked = box->text();
        QTimer::singleShot(0, qApp, [] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        if (QAbstractButton* no = box->button(QMessageBox::No))
            no->click();
        else
            box->reject();
    });
    typeIntoNextFileDialog(home + "/talk.v2");
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    EXPECT_TRUE(asked.contains("talk.v2.keytime")) << "asked: " << asked.toStdString();
    EXPECT_TRUE(keyTime().currentDocument()->isModified()) << "the second document was saved";
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), kept) << "the first document was replaced";
}

TEST_F(KeyTime, AFileThatIsNotAKeyTimeDocumentIsRefusedInAnAlertNamingItAndLeftUntouched)
{
    startWithTheBar();
    const QString path = home + "/notes.keytime";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a KeyTime document");
    }
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 2);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].message.contains("notes.keytime"));
    EXPECT_EQ(keyTime().currentDocument(), nullptr);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a KeyTime document"));
}

TEST_F(KeyTime, AFileThatGivesNoDocumentIsNamedWithItsReasonAndTheOpenDocumentStaysAsItWas)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    const QString path = home + "/kept.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ZEVKeyDocument* kept = keyTime().currentDocument();
    ASSERT_NE(kept, nullptr);
    const QStringList before = titles();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();

    const struct {
        const char* name;
        QByteArray contents;
        const char* reason;
    } cases[] = {
        {"cut.keytime", bytes.left(bytes.size() - 5), "It is damaged: it was cut short or changed since it was saved."},
        {"words.keytime", "not a KeyTime document", "It is not a KeyTime document."},
        {"empty.keytime", "", "It is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = home + "/" + c.name;
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.contents);
        f.close();
        alerts.clear();
        typeIntoNextFileDialog(bad);
        chooseMenuItem(KELMainMenu::kMenuFile, 2);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("The document \u201c%1\u201d could not be opened.").arg(c.name));
        EXPECT_TRUE(alerts[0].informative.startsWith(QString::fromUtf8(c.reason))) << alerts[0].informative.toStdString();
        EXPECT_TRUE(alerts[0].informative.contains(QDir::toNativeSeparators(home)));
        EXPECT_EQ(keyTime().currentDocument(), kept);
        EXPECT_EQ(keyWindow(), w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(titles(), before);
        EXPECT_FALSE(kept->isModified());
        EXPECT_EQ(kept->filePath(), QFileInfo(path).absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.contents) << "the file was left as it was";
    }
}

TEST_F(KeyTime, AStepDatePastTheEndOfTimeIsRefusedTypedOrReadAndTheDeskStaysWhereItWas)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(titles(), QStringList{"Search 1"});
    KELICurseur* search = space()->searchCurseur();
    const KELDate date = search->now();

    // Typed: a beep, and nothing stored. The link base's own ends are no date either.
    QLineEdit* pos = w->cursorPosTextField();
    for (const QString& typed : {QStringLiteral("1e300"), QStringLiteral("-1e300"), QStringLiteral("4503599627370496")}) {
        const int beeps = sound.beeps;
        pos->setFocus();
        pos->selectAll();
        QTest::keyClicks(pos, typed);
        QTest::keyClick(pos, Qt::Key_Return);
        pump();
        EXPECT_EQ(sound.beeps, beeps + 1) << typed.toStdString();
        EXPECT_NEAR(keyTime().currentDocument()->steps()[0]->spaceDico()->value("CursorPos").toDouble(), date, 0.01);
        EXPECT_NEAR(search->now(), date, 1.0);
    }

    // Saved, then the file changed by another program: one date past the end of time, another
    // step's offset before its beginning.
    const QString path = home + "/far.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_TRUE(QFileInfo::exists(path));
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    advance(0.1);
    ASSERT_EQ(keyTime().currentDocument(), nullptr);
    const RecordRead read = readRecordFile(path);
    ASSERT_TRUE(read);
    for (const auto& [key, value] : std::vector<std::pair<QString, double>>{{"CursorPos", 1e300}, {"RulerIn", -1e300}}) {
        QCborMap fields = *read.fields;
        QCborArray steps = fields.value("Steps").toArray();
        QCborMap step = steps.at(0).toMap();
        QCborMap dico = step.value("SpaceDico").toMap();
        dico.insert(key, value);
        step.insert(QStringLiteral("SpaceDico"), dico);
        steps[0] = step;
        fields.insert(QStringLiteral("Steps"), steps);
        ASSERT_TRUE(writeRecordFile(path, fields));
        const QByteArray bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // Opened: the document's alert, no window, the desk where it was, the file untouched.
        alerts.clear();
        typeIntoNextFileDialog(path);
        chooseMenuItem(KELMainMenu::kMenuFile, 2);
        ASSERT_EQ(alerts.size(), 1u) << key.toStdString();
        EXPECT_TRUE(alerts[0].message.contains("far.keytime"));
        EXPECT_EQ(keyTime().currentDocument(), nullptr);
        EXPECT_NEAR(search->now(), date, 1.0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
}

TEST_F(KeyTime, AStepWhoseDateIsATextIsRefusedWhenOpenedAndTheDeskStaysWhereItWas)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    const KELDate date = space()->searchCurseur()->now();
    const QString path = home + "/worded.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_TRUE(QFileInfo::exists(path));
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    advance(0.1);
    ASSERT_EQ(keyTime().currentDocument(), nullptr);

    // Another program wrote a word where the step's date is.
    RecordRead read = readRecordFile(path);
    ASSERT_TRUE(read);
    QCborArray steps = read.fields->value("Steps").toArray();
    QCborMap step = steps.at(0).toMap();
    QCborMap dico = step.value("SpaceDico").toMap();
    dico.insert(QStringLiteral("CursorPos"), QStringLiteral("tomorrow"));
    step.insert(QStringLiteral("SpaceDico"), dico);
    steps[0] = step;
    read.fields->insert(QStringLiteral("Steps"), steps);
    ASSERT_TRUE(writeRecordFile(path, *read.fields));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 2);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("The document \u201cworded.keytime\u201d could not be opened."));
    EXPECT_TRUE(alerts[0].informative.startsWith(QStringLiteral("It is damaged: its step 1 cannot be read.")));
    EXPECT_EQ(keyTime().currentDocument(), nullptr);
    EXPECT_NEAR(space()->searchCurseur()->now(), date, 1.0) << "not sent to the first day of 2001";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(KeyTime, WhatIsTypedAndNotYetEnteredIsKeptBySaveCloseAndTheButtonsAndGoesToItsOwnStep)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    const QString path = home + "/typed.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_TRUE(QFileInfo::exists(path));
    ZEVKeyDocument* doc = keyTime().currentDocument();
    auto position = [&](int step) { return doc->steps()[std::size_t(step)]->spaceDico()->value("CursorPos").toDouble(); };
    auto typeInto = [&](QLineEdit* field, const QString& text) {
        w->activateWindow();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        pump();
    };

    // A date typed for the first step, then "+" without Return: the first step takes it, not the new one.
    typeInto(w->cursorPosTextField(), QStringLiteral("0.5"));
    click(w->addButton());
    ASSERT_EQ(titles().size(), 2);
    EXPECT_EQ(position(0), 0.5) << "the step the date was typed for";
    EXPECT_NEAR(space()->searchCurseur()->now(), 0.5, 1.0) << "and applied, as Return does";

    // The new step's title typed, then Ctrl+S: the file has the title.
    QTest::keyClicks(w->focusWidget(), QStringLiteral("Intro"));
    keyInWindow(Qt::Key_S, Qt::ControlModifier);
    {
        const RecordRead read = readRecordFile(path);
        ASSERT_TRUE(read);
        const QCborArray steps = read.fields->value("Steps").toArray();
        ASSERT_EQ(steps.size(), 2);
        EXPECT_EQ(steps.at(1).toMap().value("TableSummary").toString(), QStringLiteral("Intro"));
        EXPECT_EQ(steps.at(0).toMap().value("SpaceDico").toMap().value("CursorPos").toDouble(), 0.5);
    }
    EXPECT_FALSE(doc->isModified());

    // A date typed for the second step, then Ctrl+W: an unsaved change to ask about; Save keeps it.
    clickRow(1);
    typeInto(w->cursorPosTextField(), QStringLiteral("-1000000000"));
    alertAnswer = 0; // Save
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    advance(0.1);
    ASSERT_EQ(alerts.size(), 1u) << "the typed date is a change";
    EXPECT_EQ(keyTime().currentDocument(), nullptr);
    const RecordRead read = readRecordFile(path);
    ASSERT_TRUE(read);
    const QCborArray steps = read.fields->value("Steps").toArray();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.at(1).toMap().value("SpaceDico").toMap().value("CursorPos").toDouble(), -1000000000.0);
}

TEST_F(KeyTime, SaveOverAReadOnlyFileOrIntoAFolderRemovedIsToldAndLeavesTheFileAsItWas)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    const QString path = home + "/kept.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_TRUE(QFileInfo::exists(path));
    const auto bytesOf = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray saved = bytesOf(path);
    ZEVKeyDocument* doc = keyTime().currentDocument();

    // Made read-only by the user, then a step added and Save: told, and the file as it was.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles().size(), 2);
    keyInWindow(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("The document \u201ckept.keytime\u201d could not be saved."));
    EXPECT_TRUE(alerts[0].informative.contains("read-only")) << alerts[0].informative.toStdString();
    EXPECT_EQ(bytesOf(path), saved);
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::WriteOwner) << "still read-only";
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(w->windowTitle().startsWith("kept.keytime *")) << w->windowTitle().toStdString();

    // Save As into a folder that went meanwhile: told, nothing made, still unsaved.
    const QString gone = home + "/gone";
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    typeIntoNextFileDialog(gone + "/talk.keytime");
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].message, QStringLiteral("The document \u201ctalk.keytime\u201d could not be saved."));
    // Told in a sentence: the reason, then where it was to go; no line of the log.
    EXPECT_EQ(alerts[1].informative, QStringLiteral("Its folder is no longer there. It was to be saved in \u201c%1\u201d. "
                                                    "Your changes are still in its window.")
                                         .arg(gone));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->filePath(), QFileInfo(path).absoluteFilePath());

    // Save As onto a disk with no room left: told that the disk is full, and nothing left there.
    const QString full = tallomer::test::SecondFileSystem::full();
    if (tallomer::test::kSecondFileSystem && !full.isEmpty()) {
        const QString filler = full + "/keytime-filler";
        ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));
        typeIntoNextFileDialog(full + "/talk.keytime");
        chooseMenuItem(KELMainMenu::kMenuFile, 4);
        QFile::remove(filler);
        ASSERT_EQ(alerts.size(), 3u);
        EXPECT_EQ(alerts[2].message, QStringLiteral("The document \u201ctalk.keytime\u201d could not be saved."));
        EXPECT_EQ(alerts[2].informative, QStringLiteral("The disk is full. It was to be saved in \u201c%1\u201d. "
                                                        "Your changes are still in its window.")
                                             .arg(full));
        EXPECT_EQ(QDir(full).entryList({QStringLiteral("talk.keytime"), QStringLiteral(".tallomer-*")},
                                       QDir::Files | QDir::Hidden),
                  QStringList())
            << "no part of it left";
        EXPECT_TRUE(doc->isModified());
        alerts.pop_back();
    }

    // Writable again: Save writes both steps.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    keyInWindow(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_FALSE(doc->isModified());
    const RecordRead read = readRecordFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.fields->value("Steps").toArray().size(), 2);
}

TEST_F(KeyTime, TheProgramEndingWhileANumberIsTypedInTheActiveKeyTimeWindowEndsQuietly)
{
    // As when the session ends: the program goes without the Quit command's questions, its
    // KeyTime window still up and a number typed in one of its fields.
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    pump();
    ASSERT_EQ(QApplication::activeWindow(), w);
    QLineEdit* pos = w->cursorPosTextField();
    pos->setFocus();
    pos->selectAll();
    QTest::keyClicks(pos, QStringLiteral("12"));
    pump();
    ASSERT_TRUE(pos->hasFocus());
    graph.reset();
    const QWidgetList left = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](QWidget* t) { return t->isVisible(); }))
        << "no window of the program is left";
}

TEST_F(KeyTime, WithNoStepSelectedTheFieldsAreEmptyMinusAndUpdateAreOffAndANumberTypedIsRefusedAloud)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles().size(), 2);
    EXPECT_TRUE(w->removeButton()->isEnabled());
    EXPECT_TRUE(w->updateButton()->isEnabled());
    ZEVKeyDocument* doc = keyTime().currentDocument();
    const double rulerIn = doc->steps()[0]->spaceDico()->value("RulerIn").toDouble();

    // The step removed: no step is selected, and none is offered.
    click(w->removeButton());
    ASSERT_EQ(titles().size(), 1);
    ASSERT_EQ(selectedRow(), -1);
    EXPECT_FALSE(w->removeButton()->isEnabled());
    EXPECT_FALSE(w->updateButton()->isEnabled());
    for (QLineEdit* f : {w->cursorPosTextField(), w->cursorInTextField(), w->cursorOutTextField(),
                         w->rulerInTextField(), w->rulerOutTextField()})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();

    // A number typed with no step to take it: a beep, and the field does not keep it.
    const int beeps = sound.beeps;
    w->activateWindow();
    w->rulerInTextField()->setFocus();
    QTest::keyClicks(w->rulerInTextField(), QStringLiteral("-5000"));
    QTest::keyClick(w->rulerInTextField(), Qt::Key_Return);
    pump();
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_TRUE(w->rulerInTextField()->text().isEmpty());
    EXPECT_EQ(doc->steps()[0]->spaceDico()->value("RulerIn").toDouble(), rulerIn);

    // The remaining step clicked: its numbers, and both buttons again.
    clickRow(0);
    EXPECT_TRUE(w->removeButton()->isEnabled());
    EXPECT_TRUE(w->updateButton()->isEnabled());
    EXPECT_EQ(w->rulerInTextField()->text(), QString::asprintf("%.2f", rulerIn));
}

// Delete and Backspace on the step rows take the selected steps away as − does, undone by the
// window's Ctrl+Z; typed into a title being edited they edit it. With no step selected, or while
// playback runs, they beep and the list stays; they never reach the desk behind the window.
TEST_F(KeyTime, DeleteOrBackspaceOnTheRowsRemovesTheSelectedStepsAsMinusDoes)
{
    startWithTheBar();
    addHomeFiles({"one.txt"});
    const std::size_t selected = space()->selections().selectedItemsForChannelInt(space()->currentChannelInt()).size();
    ASSERT_EQ(selected, 1u);
    ZEVKeyWindowController* w = newDocumentWithAStep();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 2; ++i) {
        click(w->addButton());
        keyInWindow(Qt::Key_Return);
    }
    ASSERT_EQ(titles(), (QStringList{"Now 1", "Now 2", "Now 3"}));
    const auto keyOnRows = [&](Qt::Key k) {
        w->activateWindow();
        w->tableView()->setFocus();
        pump();
        keyInWindow(k);
    };

    clickRow(1);
    keyOnRows(Qt::Key_Delete);
    EXPECT_EQ(titles(), (QStringList{"Now 1", "Now 3"}));
    keyInWindow(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(titles(), (QStringList{"Now 1", "Now 2", "Now 3"})) << "undone";

    clickRow(0);
    keyOnRows(Qt::Key_Backspace);
    EXPECT_EQ(titles(), (QStringList{"Now 2", "Now 3"}));

    // A title being edited takes Backspace as its own.
    QTableView* t = w->tableView();
    t->setCurrentIndex(t->model()->index(0, 0));
    t->edit(t->currentIndex());
    pump();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    pump();
    EXPECT_EQ(titles(), (QStringList{"Now ", "Now 3"}));

    // Nothing selected: a beep, the steps stay.
    t->clearSelection();
    pump();
    ASSERT_EQ(selectedRow(), -1);
    int beeps = sound.beeps;
    keyOnRows(Qt::Key_Delete);
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(titles().size(), 2);

    // During playback the steps are not edited: a beep again.
    clickRow(1);
    chooseMenuItem(KELMainMenu::kMenuFile, 6);
    ASSERT_TRUE(app()->isKeyTimeRunning());
    beeps = sound.beeps;
    keyOnRows(Qt::Key_Delete);
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(titles().size(), 2);
    chooseMenuItem(KELMainMenu::kMenuFile, 6);
    ASSERT_FALSE(app()->isKeyTimeRunning());

    EXPECT_EQ(space()->selections().selectedItemsForChannelInt(space()->currentChannelInt()).size(), selected)
        << "the desk's selection is not touched";
}

TEST_F(KeyTime, TabAndShiftTabInAFieldGoToTheNextAndPreviousFieldAndLeaveTheDesksSelectionAlone)
{
    // The floating window lets the Space window's keys through while it is active: Tab is the
    // desk's Select Next there, but typed in a field it belongs to the field.
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    addHomeFiles({"one.txt", "two.txt"});
    ASSERT_EQ(itemsTitled({"one.txt", "two.txt"}).size(), 2u);
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles().size(), 1);
    auto selected = [this] {
        return space()->selections().selectedItemsForChannelInt(space()->currentChannelInt());
    };
    // What the drop selected.
    const std::vector<KELI*> before = selected();
    ASSERT_EQ(before.size(), 2u);

    w->activateWindow();
    w->cursorInTextField()->setFocus();
    pump();
    ASSERT_EQ(QApplication::activeWindow(), w);
    keyInWindow(Qt::Key_Tab);
    EXPECT_TRUE(w->cursorOutTextField()->hasFocus()) << "Tab goes to the next field";
    keyInWindow(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w->cursorInTextField()->hasFocus()) << "Shift+Tab comes back";
    EXPECT_EQ(selected(), before) << "the desk's selection did not walk";

    // Outside a field the window's keys still reach the desk.
    window()->activateWindow();
    pump();
    QTest::keyClick(window(), Qt::Key_Tab);
    EXPECT_TRUE(pumpUntil([&] { return selected().size() == 1u; }));
}

TEST_F(KeyTime, TheWindowsOwnKeysActWhileTheDeskHasASelectionWhoseMenuItemsTakeTheSameKeys)
{
    // With an icon selected, the Space window's Copy, Paste and Handle items are on, under the
    // same keys as the window's Copy, Paste and Save of steps.
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    addHomeFiles({"one.txt"});
    ASSERT_EQ(space()->selections().selectedItemsForChannelInt(space()->currentChannelInt()).size(), 1u);
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles(), QStringList{"Now 1"});
    w->activateWindow();
    w->tableView()->setFocus();
    pump();
    ASSERT_EQ(QApplication::activeWindow(), w);

    keyInWindow(Qt::Key_C, Qt::ControlModifier);
    keyInWindow(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(titles().size(), 2) << "the step copied and pasted";
    keyInWindow(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(titles().size(), 1) << "and the paste undone";

    const QString path = home + "/keys.keytime";
    typeIntoNextFileDialog(path);
    keyInWindow(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return QFileInfo::exists(path); })) << "saved";
    EXPECT_FALSE(keyTime().currentDocument()->isModified());

    // In a field, Ctrl+C is the field's: its text is copied, not the step.
    clickRow(0);
    QLineEdit* in = w->cursorInTextField();
    ASSERT_FALSE(in->text().isEmpty());
    in->setFocus();
    in->selectAll();
    pump();
    keyInWindow(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), in->text());
}

// Save As with a name typed without its extension: the document of that name already there is
// asked about before it is replaced, and No leaves it as it was.
TEST_F(KeyTime, SaveAsANameTypedWithoutItsExtensionAsksBeforeReplacingTheDocumentOfThatName)
{
    startWithTheBar();
    ASSERT_NE(newDocumentWithASearchStep(), nullptr);
    const QString path = home + "/talk.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_TRUE(QFileInfo::exists(path));
    const RecordRead before = readRecordFile(path);
    ASSERT_TRUE(before);
    ASSERT_EQ(before.fields->value("Steps").toArray().size(), 1);

    // A second document with two steps, saved as "talk".
    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* second = keyWindow();
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 2; ++i) {
        click(second->addButton());
        keyInWindow(Qt::Key_Return);
    }
    ASSERT_EQ(titles().size(), 2);
    ZEVKeyDocument* doc = keyTime().currentDocument();
    QString asked;
    auto answer = [&](QMessageBox::StandardButton choice) {
        test::whenModalRuns<QMessageBox>(window(), [&asked, choice](QMessageBox* box) {
            asked = box->text();
            box->button(choice)->click();
            // No leaves the file dialog up, for another name or Cancel.
            QTimer::singleShot(0, qApp, [] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
        });
    };
    answer(QMessageBox::No);
    typeIntoNextFileDialog(home + "/talk");
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    EXPECT_TRUE(asked.contains("talk.keytime")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("replace")) << asked.toStdString();
    const RecordRead kept = readRecordFile(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.fields->value("Steps").toArray().size(), 1) << "the first document was left as it was";
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(doc->filePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home + "/talk"));

    // Yes replaces it, under the name with its extension.
    asked.clear();
    answer(QMessageBox::Yes);
    typeIntoNextFileDialog(home + "/talk");
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    EXPECT_FALSE(asked.isEmpty());
    const RecordRead replaced = readRecordFile(path);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced.fields->value("Steps").toArray().size(), 2);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(QFileInfo(doc->filePath()).fileName(), QStringLiteral("talk.keytime"));
}

// Save As onto the file of a document open in another KeyTime window: the file holds the new
// document, and the other keeps its steps unsaved and without a file, so its Save asks where
// instead of overwriting the new one, and opening the file shows the document it holds.
TEST_F(KeyTime, SaveAsOverADocumentOpenInAnotherWindowLeavesThatOneUnsavedRatherThanOverwritingLater)
{
    startWithTheBar();
    ZEVKeyWindowController* first = newDocumentWithASearchStep();
    ASSERT_NE(first, nullptr);
    ZEVKeyDocument* firstDoc = keyTime().currentDocument();
    const QString path = home + "/talk.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_FALSE(firstDoc->isModified());

    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* second = keyWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ZEVKeyDocument* secondDoc = keyTime().currentDocument();
    for (int i = 0; i < 2; ++i) {
        click(second->addButton());
        keyInWindow(Qt::Key_Return);
    }
    ASSERT_EQ(titles().size(), 2);
    test::whenModalRuns<QMessageBox>(window(), [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    const auto stepsIn = [](const QString& p) {
        const RecordRead read = readRecordFile(p);
        return read ? read.fields->value("Steps").toArray().size() : qsizetype(-1);
    };
    ASSERT_EQ(stepsIn(path), 2);
    EXPECT_FALSE(secondDoc->isModified());

    // The first window no longer names the file, and its step is an unsaved change.
    EXPECT_TRUE(firstDoc->filePath().isEmpty()) << firstDoc->filePath().toStdString();
    EXPECT_TRUE(firstDoc->isModified());
    EXPECT_TRUE(first->windowTitle().startsWith("Untitled *")) << first->windowTitle().toStdString();
    ASSERT_EQ(firstDoc->countOfSteps(), 1);

    // Ctrl+S in it asks where; the file of the second is left as it was.
    first->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return first->isActiveWindow(); }));
    typeIntoNextFileDialog(home + "/first.keytime");
    QTest::keyClick(first->focusWidget() ? first->focusWidget() : first, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return dialogsAnswered == 3; })) << dialogsAnswered;
    EXPECT_EQ(stepsIn(path), 2);
    EXPECT_EQ(stepsIn(home + "/first.keytime"), 1);
    EXPECT_FALSE(firstDoc->isModified());
    EXPECT_TRUE(alerts.empty());

    // Opening the file shows the window of the document it holds.
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 2);
    EXPECT_EQ(keyTime().currentDocument(), secondDoc);
    EXPECT_EQ(keyTime().documents().size(), 2u);
}

// A document reached through a symbolic link is the one file it leads to: opened by the link while
// open under its own name, its window comes forward instead of a second window on it, and another
// document saved as the link leaves the first without a file, as when saved under its own name.
TEST_F(KeyTime, ADocumentReachedThroughALinkIsTheDocumentItLeadsTo)
{
    startWithTheBar();
    ASSERT_NE(newDocumentWithASearchStep(), nullptr);
    ZEVKeyDocument* firstDoc = keyTime().currentDocument();
    const QString path = home + "/talk.keytime";
    const QString link = home + "/link.keytime";
    typeIntoNextFileDialog(path);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_FALSE(firstDoc->isModified());
    ASSERT_TRUE(QFile::link(path, link));

    typeIntoNextFileDialog(link);
    chooseMenuItem(KELMainMenu::kMenuFile, 2);
    EXPECT_EQ(keyTime().documents().size(), 1u) << "no second window on the same file";
    EXPECT_EQ(keyTime().currentDocument(), firstDoc);

    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* second = keyWindow();
    ASSERT_NE(second, nullptr);
    ZEVKeyDocument* secondDoc = keyTime().currentDocument();
    ASSERT_NE(secondDoc, firstDoc);
    for (int i = 0; i < 2; ++i) {
        click(second->addButton());
        keyInWindow(Qt::Key_Return);
    }
    test::whenModalRuns<QMessageBox>(window(), [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    typeIntoNextFileDialog(link);
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    const RecordRead read = readRecordFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.fields->value("Steps").toArray().size(), 2) << "the file the link leads to holds the new document";
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_FALSE(secondDoc->isModified());
    EXPECT_TRUE(firstDoc->filePath().isEmpty()) << firstDoc->filePath().toStdString();
    EXPECT_TRUE(firstDoc->isModified()) << "its step is an unsaved change, no longer saved over the new document";
}

// An edit of a field undone with the window's Ctrl+Z, then redone: the fields and the ruler show
// the number the step holds at each turn, not the one typed last.
TEST_F(KeyTime, AFieldsEditUndoneAndRedoneShowsAndAppliesWhatTheStepHolds)
{
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    chooseMenuItem(KELMainMenu::kMenuFile, 5);
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles(), QStringList{"Now 1"});
    KELIContexte* tl = space()->tlContexte();
    ASSERT_NE(tl, nullptr);
    ZEVKeyDocument* doc = keyTime().currentDocument();
    const double in = tl->offsetIn();
    const double wider = in - 3600;
    QLineEdit* rulerIn = w->rulerInTextField();
    rulerIn->setFocus();
    rulerIn->selectAll();
    QTest::keyClicks(rulerIn, QString::number(wider, 'f', 0));
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    ASSERT_NEAR(tl->offsetIn(), wider, 0.01);

    // Back to the table, where Ctrl+Z is the document's.
    clickRow(0);
    ASSERT_TRUE(w->tableView()->hasFocus());
    keyInWindow(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NEAR(doc->steps()[0]->spaceDico()->value("RulerIn").toDouble(), in, 0.01);
    EXPECT_EQ(rulerIn->text(), QString::asprintf("%.2f", in));
    EXPECT_NEAR(tl->offsetIn(), in, 0.01);

    keyInWindow(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NEAR(doc->steps()[0]->spaceDico()->value("RulerIn").toDouble(), wider, 0.01);
    EXPECT_EQ(rulerIn->text(), QString::asprintf("%.2f", wider));
    EXPECT_NEAR(tl->offsetIn(), wider, 0.01);

    // A new title leaves the desk where the user put it since.
    ASSERT_TRUE(ruler()->userInitieDeplacementCurseur());
    ruler()->userPlaceRulerOffsetIn(-600, 0);
    ruler()->userTermineDeplacementCurseur();
    const double moved = tl->offsetIn();
    ASSERT_NEAR(moved, wider - 600, 0.01);
    doc->steps()[0]->setTableSummary(QStringLiteral("Opening"));
    pump();
    EXPECT_EQ(titles(), QStringList{"Opening"});
    EXPECT_DOUBLE_EQ(tl->offsetIn(), moved);
}

// A field entered as it shows the step, to two places, leaves the step's finer number alone and
// the document unchanged; a number typed over it is still taken.
TEST_F(KeyTime, AFieldEnteredAsItShowsTheStepKeepsTheStepsOwnNumberAndTheDocumentUnchanged)
{
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    // The ruler where a drag leaves it, between hundredths.
    ASSERT_TRUE(ruler()->userInitieDeplacementCurseur());
    ruler()->userPlaceRulerOffsetIn(-600.1234, 0);
    ruler()->userTermineDeplacementCurseur();
    chooseMenuItem(KELMainMenu::kMenuFile, 5);
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles(), QStringList{"Now 1"});
    ZEVKeyDocument* doc = keyTime().currentDocument();
    const double held = doc->steps()[0]->spaceDico()->value("RulerIn").toDouble();
    ASSERT_NE(QString::asprintf("%.2f", held).toDouble(), held) << "the step's number is one the field shows cut";
    const int edits = doc->undoStack().count();

    QLineEdit* rulerIn = w->rulerInTextField();
    ASSERT_EQ(rulerIn->text(), QString::asprintf("%.2f", held));
    click(rulerIn);
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    EXPECT_EQ(doc->steps()[0]->spaceDico()->value("RulerIn").toDouble(), held) << "the step's number was cut";
    EXPECT_EQ(doc->undoStack().count(), edits) << "an edit of nothing was recorded";

    rulerIn->selectAll();
    QTest::keyClicks(rulerIn, QString::number(held - 60, 'f', 2));
    QTest::keyClick(rulerIn, Qt::Key_Return);
    pump();
    EXPECT_NEAR(doc->steps()[0]->spaceDico()->value("RulerIn").toDouble(), held - 60, 0.01);
    EXPECT_EQ(doc->undoStack().count(), edits + 1);
}

TEST_F(KeyTime, ANumberRefusedInAFieldGivesWayToWhatTheStepHoldsOnceTheUserMovesOnInTheWindow)
{
    ZEVKeyWindowController* w = startWithANewDocumentAtNow();
    ASSERT_NE(w, nullptr);
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles(), QStringList{"Now 1"});
    ZEVKeyDocument* doc = keyTime().currentDocument();
    const double held = doc->steps()[0]->spaceDico()->value("CursorIn").toDouble();
    const QString shown = QString::asprintf("%.2f", held);
    QLineEdit* in = w->cursorInTextField();
    ASSERT_EQ(in->text(), shown);

    // Refused with Return: a beep, and the text stays to be put right.
    w->activateWindow();
    in->setFocus();
    pump();
    in->selectAll();
    QTest::keyClicks(in, QStringLiteral("12,5"));
    QTest::keyClick(in, Qt::Key_Return);
    pump();
    const int beeps = sound.beeps;
    EXPECT_GE(beeps, 1);
    EXPECT_EQ(in->text(), QStringLiteral("12,5"));
    // The user moves on to the same row: the field shows what the step holds, which is saved.
    clickRow(0);
    ASSERT_TRUE(w->tableView()->hasFocus());
    EXPECT_EQ(in->text(), shown);
    EXPECT_EQ(doc->steps()[0]->spaceDico()->value("CursorIn").toDouble(), held);

    // Refused as the field is left without Return: one beep, and the same.
    in->setFocus();
    pump();
    in->selectAll();
    QTest::keyClicks(in, QStringLiteral("abc"));
    clickRow(0);
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(in->text(), shown);

    // The position, which a Now step leaves unused, shows its "0" again.
    QLineEdit* position = w->cursorPosTextField();
    position->setFocus();
    pump();
    position->selectAll();
    QTest::keyClicks(position, QStringLiteral("1e999"));
    click(w->animationButton());
    EXPECT_EQ(sound.beeps, beeps + 2);
    EXPECT_EQ(position->text(), QStringLiteral("0"));
    EXPECT_FALSE(doc->steps()[0]->spaceDico()->contains("CursorPos"));

    // A number that is taken stays as typed.
    in->setFocus();
    pump();
    in->selectAll();
    QTest::keyClicks(in, QStringLiteral("-1800"));
    clickRow(0);
    EXPECT_EQ(in->text().toDouble(), -1800.0);
    EXPECT_EQ(doc->steps()[0]->spaceDico()->value("CursorIn").toDouble(), -1800.0);
}

// A number the Space would play as another (a window's start after its cursor, a visible range
// shorter than a minute or reversed, a date past the years the boxes show) was stored as the
// step's and shown, while playing it put the cursor elsewhere without a word. It is refused
// aloud and kept in its field to be put right; the step and the desk stay as they were.
TEST_F(KeyTime, ANumberTheStepWouldPlayAsAnotherIsRefusedAloudAndKeptInItsField)
{
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(titles(), QStringList{"Search 1"});
    ZEVKeyDocument* doc = keyTime().currentDocument();
    KELICurseur* search = space()->searchCurseur();
    KELIContexte* tl = space()->tlContexte();
    ASSERT_TRUE(search && search->contexte() && tl);
    const ZEVSpaceDico held = *doc->steps()[0]->spaceDico();
    const double rulerIn = held.value("RulerIn").toDouble(), rulerOut = held.value("RulerOut").toDouble();
    w->activateWindow();
    auto enter = [&](QLineEdit* field, const QString& typed) {
        field->setFocus();
        pump();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
    };

    const double windowIn = search->contexte()->offsetIn(), spanShown = tl->nowOut() - tl->nowIn();
    const int edits = doc->undoStack().count();
    const std::vector<std::pair<QLineEdit*, QString>> refused = {
        {w->cursorInTextField(), QStringLiteral("500")},
        {w->cursorInTextField(), QStringLiteral("0")},
        {w->rulerInTextField(), QString::number(rulerOut + 100, 'f', 0)},
        {w->rulerOutTextField(), QString::number(rulerIn + 30, 'f', 0)},
        {w->cursorPosTextField(), QString::number(CalendarDate::dernierMoment() + 400 * 86400.0, 'f', 0)},
        {w->cursorPosTextField(), QString::number(CalendarDate::premierMoment() - 86400.0, 'f', 0)},
    };
    for (const auto& [field, typed] : refused) {
        const int beeps = sound.beeps;
        enter(field, typed);
        EXPECT_EQ(sound.beeps, beeps + 1) << typed.toStdString();
        EXPECT_EQ(field->text(), typed) << "kept to be put right";
        EXPECT_EQ(*doc->steps()[0]->spaceDico(), held) << typed.toStdString();
        EXPECT_NEAR(search->contexte()->offsetIn(), windowIn, 0.01);
        EXPECT_NEAR(tl->nowOut() - tl->nowIn(), spanShown, 1.0);
    }
    EXPECT_EQ(doc->undoStack().count(), edits) << "no edit was recorded";

    // Numbers it plays as they read are stored and played: a window an hour long before the
    // cursor, and a visible range of a minute.
    enter(w->cursorInTextField(), QStringLiteral("-3600"));
    EXPECT_EQ(doc->steps()[0]->spaceDico()->value("CursorIn").toDouble(), -3600.0);
    EXPECT_NEAR(search->contexte()->offsetIn(), -3600.0, 0.01);
    enter(w->rulerOutTextField(), QString::number(rulerIn + 60, 'f', 2));
    EXPECT_NEAR(doc->steps()[0]->spaceDico()->value("RulerOut").toDouble(), rulerIn + 60, 0.01);
    EXPECT_NEAR(tl->nowOut() - tl->nowIn(), 60.0, 0.02);

    // A Now step's window ending before its cursor is refused the same.
    QTest::mouseClick(bar()->nowButton(), Qt::LeftButton);
    pump();
    click(w->addButton());
    keyInWindow(Qt::Key_Return);
    ASSERT_EQ(titles(), (QStringList{"Search 1", "Now 2"}));
    const ZEVSpaceDico nowHeld = *doc->steps()[1]->spaceDico();
    const int beeps = sound.beeps;
    enter(w->cursorOutTextField(), QStringLiteral("-5"));
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(w->cursorOutTextField()->text(), QStringLiteral("-5"));
    EXPECT_EQ(*doc->steps()[1]->spaceDico(), nowHeld);
}

TEST_F(KeyTime, SaveAsIntoAFolderThatTakesNoNewFileSaysSoRatherThanThatItIsGone)
{
    // The system's own folder of processes is there for everyone, and holds no file of ours.
    const QString refusing = QStringLiteral("/proc");
    if (!QFileInfo(refusing).isDir())
        GTEST_SKIP() << "no /proc here";
    startWithTheBar();
    ZEVKeyWindowController* w = newDocumentWithASearchStep();
    ASSERT_NE(w, nullptr);
    ZEVKeyDocument* doc = keyTime().currentDocument();
    typeIntoNextFileDialog(refusing + "/talk.keytime");
    chooseMenuItem(KELMainMenu::kMenuFile, 4);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("The document \u201ctalk.keytime\u201d could not be saved."));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Its folder does not take new files. It was to be saved in "
                                                    "\u201c/proc\u201d. Your changes are still in its window."));
    EXPECT_FALSE(QFileInfo::exists(refusing + "/talk.keytime"));
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(doc->filePath().isEmpty());
    EXPECT_EQ(titles().size(), 1);
}

} // namespace
} // namespace e2e
