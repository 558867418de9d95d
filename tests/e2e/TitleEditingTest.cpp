// A title typed in place on an Object's icon while the desk's moment or the desk shown changes:
// what was typed belongs to the moment it was typed at, and the editor goes with the desk it
// stood on.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"

#include "engine/KELICurseur.h"
#include "objects/view/ZEVItemView.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVTlineView.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "widgets/LongestName.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <string>
#include <vector>

namespace e2e {
namespace {

class TitleEditing : public E2E {
protected:
    // A file of that name added to the desk; its Object, nullptr when no icon shows it.
    KELI* addedFile(const QString& name)
    {
        addFiles({writeFile(home + "/" + name, "x")}, 1.5);
        for (ZEVItemViewForDesks* w : nowDesk()->itemViewSet())
            if (w->itemTitle() == name)
                return w->item();
        return nullptr;
    }
    // The Object's titles the store keeps: (word, in, out), earliest first.
    Rows titlesOf(KELI* item) const
    {
        return sql(database(), "SELECT w.WORD, n.DATE_IN, n.DATE_OUT FROM ZEVLETS n JOIN WORD w ON w.ZEVLET_ID = "
                               "n.CHILD_ZEVLET WHERE n.RELATION = " + std::to_string(KELRELATION_ITEM_TITLE) +
                                   " AND n.PARENT_ZEVLET = " + std::to_string(item->idInt()) +
                                   " AND n.DATE_IN < 4503599627370497.0 ORDER BY n.DATE_IN");
    }
    // The store's title of the Object at a moment; empty when it has none there.
    std::string titleAt(KELI* item, double t) const
    {
        const Rows r = titlesOf(item);
        std::string found;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (std::stod(r.at(i, 1)) <= t && t < std::stod(r.at(i, 2)))
                found = r.at(i, 0);
        return found;
    }
    // Where each of the Object's titles of that word begins.
    std::vector<double> beginningsOf(KELI* item, const std::string& word) const
    {
        const Rows r = titlesOf(item);
        std::vector<double> in;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r.at(i, 0) == word)
                in.push_back(std::stod(r.at(i, 1)));
        return in;
    }
    // Whether one of the Object's titles begins after `t`.
    bool aTitleBeginsAfter(KELI* item, double t) const
    {
        const Rows r = titlesOf(item);
        for (std::size_t i = 0; i < r.size(); ++i)
            if (std::stod(r.at(i, 1)) > t)
                return true;
        return false;
    }
    ZEVItemView* viewOn(KELICurseur* c, KELI* item) const
    {
        return dynamic_cast<ZEVItemView*>(desk(c)->itemViewForItem(item));
    }
    // Every in-place title editor the desk's canvas shows.
    int shownTitleEditors() const
    {
        int n = 0;
        for (QLineEdit* e : canvas()->findChildren<QLineEdit*>(QStringLiteral("ZEVItemTitleEditor")))
            n += e->isVisible() ? 1 : 0;
        return n;
    }
    // The title of the Object's icon on the Search desk opened as the user does (a click on the
    // icon, then E), and `text` typed into it.
    void typeTitleOnTheSearchDesk(KELI* item, const QString& text)
    {
        ZEVItemView* v = viewOn(space()->searchCurseur(), item);
        ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
        QTest::keyClicks(v->titleEditor(), text);
        pump();
    }
    // The title editor of an icon opened as the user does (the fixture's steps), and given the keys.
    void openTitleEditor(ZEVItemView* v)
    {
        ASSERT_TRUE(v && !v->isHidden());
        QLineEdit* editor = E2E::openTitleEditor(v);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);
    }
    // The strip dragged from before the Object came to half an hour after, and `text` typed as
    // its title there; `typedAt` is the Search desk's moment of the typing.
    void typeTitleHalfAnHourIn(KELI* item, double added, const QString& text, double* typedAt)
    {
        KELICurseur* search = space()->searchCurseur();
        scrubStrip(strip(), added - 5400, added + 1800);
        ASSERT_EQ(space()->actifCurseur(), search);
        *typedAt = search->now();
        ASSERT_NEAR(*typedAt, added + 1800, 120);
        typeTitleOnTheSearchDesk(item, text);
    }
};

TEST_F(TitleEditing, MovingTheSearchCursorEndsTheEditAndKeepsTheTitleAtTheMomentItWasTypedAt)
{
    startWithTheBar();
    // A file's icon that was on the Now desk for one hour, two hours ago.
    const auto [item, added] = fileIconShownForAnHour(QStringLiteral("notes.txt"));
    ASSERT_NE(item, nullptr);
    KELICurseur* search = space()->searchCurseur();
    ZEVSelections& sel = space()->selections();

    // Half an hour after it came: typed there, then the strip dragged ten minutes on, where the
    // Object still is. The title is the one typed from the moment of the typing, not from the
    // moment the cursor came to.
    double typedAt = 0;
    ASSERT_NO_FATAL_FAILURE(typeTitleHalfAnHourIn(item, added, QStringLiteral("Minutes"), &typedAt));
    scrubStrip(strip(), typedAt, typedAt + 600);
    const double later = search->now();
    ASSERT_GT(later - typedAt, 300);
    ASSERT_LT(later, added + 3600) << "the Object is still on the desk";
    EXPECT_FALSE(sel.isTitleEditing()) << "the edit ended with the move";
    EXPECT_EQ(shownTitleEditors(), 0);
    const std::vector<double> minutes = beginningsOf(item, "Minutes");
    ASSERT_EQ(minutes.size(), 1u);
    EXPECT_NEAR(minutes[0], typedAt, 1.0) << "from the moment of the typing, not from " << later - typedAt
                                          << " s later where the cursor came to";
    EXPECT_EQ(titleAt(item, typedAt - 60), "notes.txt") << "before the typing the old title stays";
    ZEVItemView* v = viewOn(search, item);
    ASSERT_TRUE(v && !v->isHidden());
    EXPECT_EQ(v->itemTitle(), QStringLiteral("Minutes"));

    // Typed again, then the strip dragged past the hour the Object was on the desk: the editor
    // goes with the icon, the title is kept at the moment of the typing, and a Return pressed
    // after the move writes no title.
    typeTitleOnTheSearchDesk(item, QStringLiteral("Agenda"));
    ASSERT_FALSE(HasFatalFailure());
    const double secondTypedAt = search->now();
    scrubStrip(strip(), secondTypedAt, added + 3 * 3600);
    const double gone = search->now();
    ASSERT_GT(gone, added + 3600 + 600);
    v = viewOn(search, item);
    EXPECT_TRUE(!v || v->isHidden()) << "the Object is not on the desk then";
    EXPECT_FALSE(sel.isTitleEditing());
    EXPECT_EQ(shownTitleEditors(), 0) << "no editor is left over the desk";
    key(Qt::Key_Return);
    advance(0.5);
    const std::vector<double> agenda = beginningsOf(item, "Agenda");
    ASSERT_EQ(agenda.size(), 1u);
    EXPECT_NEAR(agenda[0], secondTypedAt, 1.0);
    EXPECT_FALSE(aTitleBeginsAfter(item, added + 3600)) << "a title written where the Object is not shown";
    EXPECT_EQ(titleAt(item, typedAt + 1), "Minutes") << "the first title keeps its moment";

    // Back at the first moment the desk shows what was typed there.
    scrubStrip(strip(), gone, typedAt + 1);
    v = viewOn(search, item);
    ASSERT_TRUE(v && !v->isHidden());
    EXPECT_EQ(v->itemTitle(), QStringLiteral("Minutes"));
}

TEST_F(TitleEditing, GoingBackToTheNowDeskEndsAnEditOnTheSearchDeskWithItsTitleKept)
{
    startWithTheBar();
    const auto [item, added] = fileIconShownForAnHour(QStringLiteral("notes.txt"));
    ASSERT_NE(item, nullptr);
    ZEVSelections& sel = space()->selections();
    double typedAt = 0;
    ASSERT_NO_FATAL_FAILURE(typeTitleHalfAnHourIn(item, added, QStringLiteral("Draft"), &typedAt));

    // The Now button of the time bar: the Now desk shows, where the Object is not; the editor
    // of the Search desk does not stay over it, and Return there writes no title.
    click(bar()->nowButton());
    advance(0.5);
    ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());
    EXPECT_FALSE(sel.isTitleEditing());
    EXPECT_EQ(shownTitleEditors(), 0);
    key(Qt::Key_Return);
    advance(0.5);
    const std::vector<double> draft = beginningsOf(item, "Draft");
    ASSERT_EQ(draft.size(), 1u);
    EXPECT_NEAR(draft[0], typedAt, 1.0);
    EXPECT_FALSE(aTitleBeginsAfter(item, added + 3600));
}


// Text copied from a page or a mail often spans lines: a title is one line, and what the lines
// held reads on it word by word, as it shows under the icon.
TEST_F(TitleEditing, APastedTitleOfSeveralLinesIsKeptOnOneLine)
{
    start();
    KELI* item = addedFile(QStringLiteral("lines.txt"));
    ASSERT_NE(item, nullptr);
    ZEVItemView* v = viewOn(space()->nowCurseur(), item);
    ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
    QApplication::clipboard()->setText(QStringLiteral("Minutes of\r\nthe meeting\tMonday\n"));
    QTest::keyClick(v->titleEditor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(v->titleEditor(), Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(v->itemTitle(), QStringLiteral("Minutes of the meeting Monday"));
    EXPECT_EQ(titleAt(item, clock.now()), "Minutes of the meeting Monday");
}

// A whole page pasted as a title: the editor would keep its first 32767 characters without a
// word. The longest title is kept whole; a longer text is refused and said, the old title stays
// in the store and on the desk, which goes on drawing. The longest length is said in bare digits,
// as every count is, in a language that groups them too.
TEST_F(TitleEditing, ATitleTooLongIsRefusedAndSaidAndTheLongestIsKeptWhole)
{
    struct Restore {
        QLocale before;
        ~Restore() { QLocale::setDefault(before); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    start();
    KELI* item = addedFile(QStringLiteral("book.txt"));
    ASSERT_NE(item, nullptr);
    ZEVItemView* v = viewOn(space()->nowCurseur(), item);
    const int longest = kLongestName;

    const QString page = pageOfText(1024 * 1024);
    const std::size_t told = alerts.size();
    ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
    QApplication::clipboard()->setText(page);
    QTest::keyClick(v->titleEditor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(v->titleEditor(), Qt::Key_Return);
    advance(1.0);
    ASSERT_EQ(alerts.size(), told + 1) << "the refusal was not told";
    EXPECT_EQ(alerts.back().message, QStringLiteral("The title was not changed."));
    EXPECT_TRUE(alerts.back().informative.contains(QStringLiteral(" 32767 characters")))
        << alerts.back().informative.toStdString();
    EXPECT_EQ(v->itemTitle(), QStringLiteral("book.txt"));
    EXPECT_EQ(titleAt(item, clock.now()), "book.txt");
    const QImage drawn = canvas()->grab().toImage();
    EXPECT_FALSE(drawn.isNull());

    const QString whole = page.left(longest - 1) + QLatin1Char('!');
    ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
    QApplication::clipboard()->setText(whole);
    QTest::keyClick(v->titleEditor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(v->titleEditor(), Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(alerts.size(), told + 1);
    EXPECT_EQ(v->itemTitle(), whole);
    EXPECT_EQ(titleAt(item, clock.now()), whole.toStdString()) << "the title was not stored whole";
}

// A title typed when the disk is full is refused and said; what was typed is not lost. The editor
// opens again on it, selected, and every later edit offers it until it is kept or given up; the
// icon shows the stored title meanwhile. An editor that loses the keys with it writes nothing
// again: no second alert.
TEST_F(TitleEditing, ATitleTheStoreRefusesIsOfferedAgainUntilItIsKeptOrGivenUp)
{
    start();
    KELI* item = addedFile(QStringLiteral("report.txt"));
    ASSERT_NE(item, nullptr);
    ZEVItemView* v = viewOn(space()->nowCurseur(), item);
    const QString typed = QStringLiteral("Quarterly report");
    alerts.clear();
    {
        FullLinkBase full(KELRELATION_ITEM_TITLE);
        ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
        QTest::keyClicks(v->titleEditor(), typed);
        QTest::keyClick(v->titleEditor(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return !alerts.empty() && v->titleEditor(); }));
        expectToldUnsaved();
        EXPECT_EQ(titlesOf(item).size(), 1u);
        EXPECT_EQ(titleAt(item, clock.now()), "report.txt");
        EXPECT_EQ(v->itemTitle(), QStringLiteral("report.txt")) << "the refused title shows as if kept";
        EXPECT_EQ(v->titleEditor()->text(), typed);
        EXPECT_EQ(v->titleEditor()->selectedText(), typed);
        EXPECT_EQ(QApplication::focusWidget(), v->titleEditor());

        // The keys go elsewhere: the editor closes, nothing is written or said again.
        canvas()->setFocus(Qt::MouseFocusReason);
        advance(1.0);
        EXPECT_EQ(v->titleEditor(), nullptr);
        EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
        EXPECT_EQ(v->itemTitle(), QStringLiteral("report.txt"));
        EXPECT_EQ(titlesOf(item).size(), 1u);
    }

    // Room again: the next edit offers the text typed, and Return keeps it.
    ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
    EXPECT_EQ(v->titleEditor()->text(), typed);
    EXPECT_EQ(v->titleEditor()->selectedText(), typed);
    QTest::keyClick(v->titleEditor(), Qt::Key_Return);
    advance(1.0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(titleAt(item, clock.now()), typed.toStdString());
    EXPECT_EQ(v->itemTitle(), typed);
    EXPECT_EQ(v->titleEditor(), nullptr) << "opened again after a title that was kept";

    // Refused once more, then given up with Escape: the next edit offers the stored title.
    {
        FullLinkBase full(KELRELATION_ITEM_TITLE);
        ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
        QTest::keyClicks(v->titleEditor(), QStringLiteral("Yearly report"));
        QTest::keyClick(v->titleEditor(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return !alerts.empty() && v->titleEditor(); }));
        expectToldUnsaved();
        QTest::keyClick(v->titleEditor(), Qt::Key_Escape);
        advance(1.0);
        EXPECT_TRUE(alerts.empty());
    }
    ASSERT_NO_FATAL_FAILURE(openTitleEditor(v));
    EXPECT_EQ(v->titleEditor()->text(), typed);
    QTest::keyClick(v->titleEditor(), Qt::Key_Escape);
    advance(1.0);
    EXPECT_EQ(titleAt(item, clock.now()), typed.toStdString());
}

} // namespace
} // namespace e2e
