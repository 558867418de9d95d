// The Contacts add panel and retrieve panel in the running program: the Object menu's "Add
// Contacts…" with the panel focused opens the add panel, two people clicked there retitle its
// button at the next poll and Add makes their contact Objects from the active cursor's date,
// icon-selected; the panel's own Add button and the title bar's close end a run without go-to
// mode left on; a double click on a contact whose card is gone opens the retrieve panel, which
// binds it to the card chosen.

#include "tests/e2e/AddingContactsFixture.h"
#include "tests/e2e/NoFileWatches.h"

#include "inspectors/contacts/ZEVPersonAddPanel.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace e2e {
namespace {

constexpr long long kNotFound = 0x4;

// The row of the picker showing that title, clicked (with Ctrl: added to the selection).
void clickPerson(PeoplePicker* picker, const QString& title, Qt::KeyboardModifiers modifiers = {})
{
    PeopleListModel* m = picker->listModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->personAt(r).title == title) {
            QTreeView* list = picker->listView();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(m->index(r, 0)).center());
            QCoreApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no row titled " << title.toStdString();
}

ZEVPersonAddPanel* addPanelUp() { return qobject_cast<ZEVPersonAddPanel*>(QApplication::activeModalWidget()); }

TEST_F(AddingContacts, TwoPeopleClickedAreAddedFromTheActiveCursorsDateAndSelected)
{
    // The Object menu's Add while the panel has the keys.
    focusTable();
    QMenu* object = openMenu(4);
    ASSERT_NE(object, nullptr);
    QAction* add = nullptr;
    for (QAction* a : object->actions())
        if (a->property("tag").toLongLong() == 31)
            add = a;
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QString::fromUtf8("Add Contacts\u2026"));
    chooseInMenu(object, add);
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(space()->siGoToMode());
    EXPECT_EQ(panel->addButton()->text(), "Add");
    clickPerson(panel->picker(), "Bob Bell");
    clickPerson(panel->picker(), "Dee Dunn", Qt::ControlModifier);
    advance(0.4);
    EXPECT_EQ(panel->addButton()->text(), "Add 2 Contacts");

    const double from = space()->actifCurseur()->now();
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    advance(1.0);
    EXPECT_EQ(addPanelUp(), nullptr);
    EXPECT_FALSE(space()->siGoToMode());

    const Rows made = contactObjects();
    ASSERT_EQ(made.size(), 2u);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const std::string id = made.at(i, 0);
        ids.push_back(id);
        const auto p = presences(id);
        ASSERT_EQ(p.size(), 1u) << made.at(i, 1);
        EXPECT_NEAR(p[0].first, from, 2.0) << "from the active cursor's date";
        EXPECT_EQ(options(id) & 0x2, 0x2) << "held by the program";
    }
    EXPECT_EQ(made.at(0, 1), "Bob Bell");
    EXPECT_EQ(recordUid(ids[0]), "bob-add");
    EXPECT_EQ(made.at(1, 1), "Dee Dunn");
    EXPECT_EQ(recordUid(ids[1]), "dee-add");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(selectedIconIds(), ids);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Bob Bell", "Dee Dunn"}));
}

TEST_F(AddingContacts, ThePanelsAddButtonOpensItAndTheTitleBarsCloseEndsTheRunAddingNothing)
{
    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(space()->siGoToMode());
    clickPerson(panel->picker(), "Ann Ames");
    advance(0.4);
    EXPECT_EQ(panel->addButton()->text(), "Add 1 Contact");
    panel->close();
    advance(1.0);
    EXPECT_EQ(addPanelUp(), nullptr);
    EXPECT_FALSE(space()->siGoToMode());
    EXPECT_TRUE(contactObjects().empty());

    // Opened again: the same panel, its selection kept, and Escape ends it too.
    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ASSERT_EQ(addPanelUp(), panel);
    advance(0.4);
    EXPECT_EQ(panel->addButton()->text(), "Add 1 Contact");
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
    EXPECT_FALSE(space()->siGoToMode());
    EXPECT_TRUE(contactObjects().empty());
}

// A card whose names carry escaped line breaks and a tab is listed on one line, its whole name in
// sight, where the list would have shown it cut at its first break; once its card is gone, the
// retrieve panel names it on one line and finds the card of the same words.
TEST_F(AddingContacts, ANameWithLineBreaksIsListedOnOneLine)
{
    {
        QFile f(contacts + "/broken-lines.vcf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:lines-add\r\nN:Line\\nBreak;Eve\\nMay;;;\r\n"
                "ORG:North\tSouth\r\nEND:VCARD\r\n");
    }
    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    tallomer::PeopleListModel* list = panel->picker()->listModel();
    const int row = [&] {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->personAt(r).uid == "lines-add")
                return r;
        return -1;
    }();
    ASSERT_GE(row, 0) << "the card is listed";
    EXPECT_EQ(list->personAt(row).title, "Eve\nMay Line\nBreak") << "the card's names as they are";
    EXPECT_EQ(list->data(list->index(row, 0), Qt::DisplayRole).toString(), "Eve May Line Break");
    EXPECT_EQ(list->data(list->index(row, 1), Qt::DisplayRole).toString(), "North South");

    // Added, then its card gone: the retrieve panel names it on one line and looks for its words.
    clickPerson(panel->picker(), "Eve\nMay Line\nBreak");
    advance(0.4);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    advance(1.0);
    ASSERT_EQ(contactObjects().size(), 1u);
    ASSERT_TRUE(QFile::remove(contacts + "/broken-lines.vcf"));
    {
        QFile f(contacts + "/eve-new.vcf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cardOf("eve-new", "Break", "Eve May Line"));
    }
    pump();
    advance(1.0);
    const QPoint picture = table()->visualRect(table()->tableModel()->index(0, 4)).center();
    QTest::mouseDClick(window()->windowHandle(), Qt::LeftButton, {}, table()->viewport()->mapTo(window(), picture));
    pump();
    auto* retrieve = qobject_cast<ZEVPersonRetrievePanel*>(QApplication::activeModalWidget());
    ASSERT_NE(retrieve, nullptr);
    EXPECT_EQ(retrieve->prompt()->text(), "Select a Contact for \"Eve May Line Break\"");
    EXPECT_EQ(retrieve->picker()->searchText(), "Eve May Line Break");
    ASSERT_EQ(retrieve->picker()->listModel()->rowCount(), 1) << "the namesake listed";
    EXPECT_EQ(retrieve->picker()->listModel()->personAt(0).uid, "eve-new");
    QTest::mouseClick(retrieve->cancelButton(), Qt::LeftButton);
    advance(1.0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A name typed as soon as the panel opens again is searched for, though Add was clicked last
// time, and takes the place of the search left from before.
TEST_F(AddingContacts, ANameTypedWhenThePanelOpensAgainIsSearchedFor)
{
    const auto typeInPanel = [](ZEVPersonAddPanel* panel, const char* text) {
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : panel->focusWidget();
        ASSERT_NE(keys, nullptr) << "the keys go nowhere";
        QTest::keyClicks(keys, QString::fromUtf8(text));
        QCoreApplication::processEvents();
    };
    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeInPanel(panel, "Ann"));
    EXPECT_EQ(panel->picker()->searchText(), "Ann");
    clickPerson(panel->picker(), "Ann Ames");
    advance(0.4);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    advance(1.0);
    ASSERT_EQ(addPanelUp(), nullptr);
    ASSERT_EQ(contactObjects().size(), 1u);

    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ASSERT_EQ(addPanelUp(), panel);
    ASSERT_NO_FATAL_FAILURE(typeInPanel(panel, "Dee"));
    EXPECT_EQ(panel->picker()->searchText(), "Dee");
    ASSERT_EQ(panel->picker()->listModel()->rowCount(), 1);
    EXPECT_EQ(panel->picker()->listModel()->personAt(0).title, "Dee Dunn");
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
}

// The panel is kept between runs: a Cancel clicked in one must not answer the Return of the next,
// which would throw away the people chosen.
TEST_F(AddingContacts, ReturnAddsThePeopleChosenEvenAfterCancelWasClickedInAnEarlierRun)
{
    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    advance(1.0);
    ASSERT_EQ(addPanelUp(), nullptr);

    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ASSERT_EQ(addPanelUp(), panel);
    clickPerson(panel->picker(), "Ann Ames");
    advance(0.4);
    EXPECT_EQ(panel->addButton()->text(), "Add 1 Contact");
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : panel->focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(addPanelUp(), nullptr);
    const Rows made = contactObjects();
    ASSERT_EQ(made.size(), 1u) << "Return chose Add, not the Cancel clicked last time";
    EXPECT_EQ(made.at(0, 1), "Ann Ames");
}

TEST_F(AddingContacts, AGoneCardsContactIsBoundToTheCardChosenInTheRetrievePanel)
{
    click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    clickPerson(panel->picker(), "Cid Cole");
    advance(0.4);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    advance(1.0);
    const Rows made = contactObjects();
    ASSERT_EQ(made.size(), 1u);
    const std::string cid = made.at(0, 0);

    // The card goes from the book, never archived; the same person comes back under a new UID.
    ASSERT_TRUE(QFile::remove(contacts + "/cid-add.vcf"));
    QFile f(contacts + "/cid-new.vcf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cardOf("cid-new", "Cole", "Cid"));
    f.close();
    pump();
    advance(1.0);

    // A double click on its picture in the Contacts table.
    ASSERT_EQ(rowTitles(), std::vector<std::string>{"Cid Cole"});
    const QPoint picture = table()->visualRect(table()->tableModel()->index(0, 4)).center();
    QTest::mouseDClick(window()->windowHandle(), Qt::LeftButton, {}, table()->viewport()->mapTo(window(), picture));
    pump();
    auto* retrieve = qobject_cast<ZEVPersonRetrievePanel*>(QApplication::activeModalWidget());
    ASSERT_NE(retrieve, nullptr);
    EXPECT_NE(options(cid) & kNotFound, 0) << "marked while the panel is up";
    EXPECT_EQ(retrieve->prompt()->text(), "Select a Contact for \"Cid Cole\"");
    EXPECT_EQ(retrieve->picker()->searchText(), "Cid Cole");
    ASSERT_EQ(retrieve->picker()->listModel()->rowCount(), 1) << "only the namesake listed";
    clickPerson(retrieve->picker(), "Cid Cole");
    QTest::mouseClick(retrieve->selectButton(), Qt::LeftButton);
    advance(1.0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(recordUid(cid), "cid-new");
    EXPECT_EQ(options(cid) & kNotFound, 0);
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_TRUE(opened.empty()) << "bound, not opened";
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// A new user's address book folder is often made only after the program started (by the desktop's
// contacts program, or by hand): the add panel, opened again, lists the cards it has come to hold
// instead of staying as empty as at its first opening.
class AddressBookMadeLater : public E2E {};

TEST_F(AddressBookMadeLater, TheAddPanelOpenedAgainListsTheCardsOfABookFolderMadeSinceTheStart)
{
    const QString book = home + "/Contacts made later";
    useContactsFolder(book);
    startWithTheBar();
    openInspectorFromMenu(kContacts);
    auto* contacts = dynamic_cast<ZEVPersonViewer*>(space()->viewerForEntityClassName("ZEVPersonViewer"));
    ASSERT_TRUE(contacts && contacts->inspectViewIfBuilt());
    click(contacts->inspectViewIfBuilt()->btnAdd());
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->picker()->listModel()->rowCount(), 0);
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
    ASSERT_EQ(addPanelUp(), nullptr);

    ASSERT_TRUE(QDir().mkpath(book));
    QFile card(book + "/anna.vcf");
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Berg\r\nN:Berg;Anna;;;\r\nEND:VCARD\r\n");
    card.close();
    advance(2.0);

    click(contacts->inspectViewIfBuilt()->btnAdd());
    pump();
    ASSERT_EQ(addPanelUp(), panel);
    ASSERT_EQ(panel->picker()->listModel()->rowCount(), 1) << "the book's card is not listed";
    EXPECT_EQ(panel->picker()->listModel()->personAt(0).title, "Anna Berg");
    clickPerson(panel->picker(), "Anna Berg");
    advance(0.4);
    EXPECT_EQ(panel->addButton()->text(), "Add 1 Contact");
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// A person often saves a card in the contacts program while the add panel is open, to add it at
// once: the panel lists it without being closed and opened again, whether the card is new,
// rewritten where it lies or removed, and whether the book's folder was there before or made now.
void writeCard(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); // in place, as an editor may
    ASSERT_EQ(f.write(bytes), bytes.size());
}

bool listed(ZEVPersonAddPanel* panel, const QString& title)
{
    PeopleListModel* m = panel->picker()->listModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->personAt(r).title == title)
            return true;
    return false;
}

class AddPanelFollowsTheBook : public AddingContacts {
protected:
    ZEVPersonAddPanel* openAddPanel()
    {
        click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
        pump();
        return addPanelUp();
    }
};

class AddPanelOnABookMadeLater : public E2E {};

TEST_F(AddPanelFollowsTheBook, CardsAddedRewrittenAndRemovedWhileItIsOpenAreListedAndTheSelectionStays)
{
    ZEVPersonAddPanel* panel = openAddPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->picker()->listModel()->rowCount(), 4);
    clickPerson(panel->picker(), "Bob Bell");
    ASSERT_EQ(panel->picker()->selectedUids(), QStringList{"bob-add"});

    writeCard(contacts + "/eve-add.vcf", cardOf("eve-add", "Eads", "Eve"));
    ASSERT_TRUE(pumpUntil([&] { return listed(panel, "Eve Eads"); })) << "a card saved while open is not listed";
    EXPECT_EQ(panel->picker()->listModel()->rowCount(), 5);
    EXPECT_EQ(panel->picker()->selectedUids(), QStringList{"bob-add"});

    // The selected card rewritten where it lies: its row changes and stays selected.
    writeCard(contacts + "/bob-add.vcf", cardOf("bob-add", "Bellamy", "Bob"));
    ASSERT_TRUE(pumpUntil([&] { return listed(panel, "Bob Bellamy"); })) << "a card changed in place is not shown";
    EXPECT_FALSE(listed(panel, "Bob Bell"));
    EXPECT_EQ(panel->picker()->selectedUids(), QStringList{"bob-add"});

    ASSERT_TRUE(QFile::remove(contacts + "/cid-add.vcf"));
    ASSERT_TRUE(pumpUntil([&] { return !listed(panel, "Cid Cole"); })) << "a removed card is still listed";
    EXPECT_EQ(panel->picker()->listModel()->rowCount(), 4);
    EXPECT_EQ(panel->picker()->selectedUids(), QStringList{"bob-add"});

    // The selection removed from the book: nothing is left to add.
    ASSERT_TRUE(QFile::remove(contacts + "/bob-add.vcf"));
    ASSERT_TRUE(pumpUntil([&] { return !listed(panel, "Bob Bellamy"); }));
    EXPECT_TRUE(panel->picker()->selectedUids().isEmpty());
    advance(0.4);
    EXPECT_EQ(panel->addButton()->text(), "Add");
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
}

// With the system's watches all taken, the open panel looks at the book's cards every few
// seconds instead: a card rewritten where it lies, which changes nothing of its folder, is shown
// anew without the panel being closed.
TEST_F(AddPanelFollowsTheBook, WithTheSystemsFileWatchesAllTakenACardRewrittenWhileItIsOpenIsShownAnew)
{
    if (!whereNoFileWatchCanBeHad())
        return;
    ZEVPersonAddPanel* panel = openAddPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(listed(panel, "Bob Bell"));
    writeCard(contacts + "/bob-add.vcf", cardOf("bob-add", "Bellamy", "Bob"));
    EXPECT_TRUE(advanceUntil([&] { return listed(panel, "Bob Bellamy"); }, 0.25, 8.0))
        << "a card changed in place is not shown";
    EXPECT_EQ(panel->picker()->listModel()->rowCount(), 4);
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
}

// A card saved elsewhere while a person is chosen in the list reloads the rows: the next arrow
// steps from the person chosen, not from the top of the list.
TEST_F(AddPanelFollowsTheBook, AfterACardSavedElsewhereTheArrowsStepFromThePersonChosen)
{
    ZEVPersonAddPanel* panel = openAddPanel();
    ASSERT_NE(panel, nullptr);
    QTreeView* list = panel->picker()->listView();
    struct Case {
        Qt::Key arrow;
        const char* uid; // of the card saved, which sorts above every row
        const char* family;
        const char* given;
        const char* reached;
    };
    for (const Case& c : {Case{Qt::Key_Down, "aaron-add", "Abbot", "Aaron", "dee-add"},
                          Case{Qt::Key_Up, "al-add", "Alder", "Al", "bob-add"}}) {
        SCOPED_TRACE(c.given);
        clickPerson(panel->picker(), "Cid Cole");
        ASSERT_EQ(panel->picker()->selectedUids(), QStringList{"cid-add"});
        ASSERT_TRUE(pumpUntil([list] { return QApplication::focusWidget() == list; }));
        const QString title = QString::fromLatin1(c.given) + ' ' + QString::fromLatin1(c.family);
        writeCard(contacts + "/" + c.uid + ".vcf", cardOf(c.uid, c.family, c.given));
        ASSERT_TRUE(pumpUntil([&] { return listed(panel, title); })) << "the card saved is not listed";
        ASSERT_EQ(panel->picker()->selectedUids(), QStringList{"cid-add"});
        QTest::keyClick(list, c.arrow);
        EXPECT_EQ(panel->picker()->selectedUids(), QStringList{c.reached});
    }
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
}

TEST_F(AddPanelOnABookMadeLater, ItListsTheCardsOfTheBookFolderMadeWhileItIsOpen)
{
    const QString book = home + "/Contacts made while open";
    useContactsFolder(book);
    startWithTheBar();
    openInspectorFromMenu(kContacts);
    auto* contacts = dynamic_cast<ZEVPersonViewer*>(space()->viewerForEntityClassName("ZEVPersonViewer"));
    ASSERT_TRUE(contacts && contacts->inspectViewIfBuilt());
    click(contacts->inspectViewIfBuilt()->btnAdd());
    pump();
    ZEVPersonAddPanel* panel = addPanelUp();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->picker()->listModel()->rowCount(), 0);

    ASSERT_TRUE(QDir().mkpath(book));
    writeCard(book + "/anna.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna\r\nFN:Anna Berg\r\nN:Berg;Anna;;;\r\nEND:VCARD\r\n");
    ASSERT_TRUE(pumpUntil([&] { return listed(panel, "Anna Berg"); })) << "the new folder's card is not listed";
    clickPerson(panel->picker(), "Anna Berg");
    advance(0.4);
    EXPECT_EQ(panel->addButton()->text(), "Add 1 Contact");
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(1.0);
    EXPECT_EQ(addPanelUp(), nullptr);
}

} // namespace
} // namespace e2e
