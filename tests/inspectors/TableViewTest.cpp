// The shared table on a real Space: where its presence intervals fall and how they are coloured,
// the Now line while Search is active, the click cycle of rows and intervals, the menu chosen by a
// right click, the keys it hands on, the type-select's operations and its application filter,
// and the owner's rows and intervals read safely when they changed or were forgotten meanwhile.

#include "tests/inspectors/InspectorFixture.h"

#include "look/KELSharedResources.h"
#include "engine/KELModels.h"
#include "inspectors/table/ZEVLegoGeometry.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "runtime/Date.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace inspecttest {
namespace {

// ---- the pure part ------------------------------------------------------------------------------

TEST(LegoGeometry, ColourCasesAreTestedInOrderAndInclusiveOnTheLegosSide)
{
    // Window [100, 200], moment 150.
    auto cas = [](KELDate in, KELDate out) { return legoCaseFor(in, out, 100, 200, 150); };
    // Window [100, 200] and moment 150. The interval 10..99 ends one short of the window's start,
    // so it is plain past. The next line moves its out-date onto 100, and the lego side counts
    // that as touching.
    EXPECT_EQ(cas(10, 99), ZEVLegoCase::Passe);
    EXPECT_EQ(cas(10, 100), ZEVLegoCase::PasseActif) << "an out-date on the window's start touches it";
    EXPECT_EQ(cas(201, 300), ZEVLegoCase::Futur);
    EXPECT_EQ(cas(200, 300), ZEVLegoCase::FuturActif) << "an in-date on the window's end touches it";
    // Both of these lie inside the window without reaching the moment. 110..149 ends before 150,
    // so it is past and active; 151..190 starts after it, so it is future and active.
    EXPECT_EQ(cas(110, 149), ZEVLegoCase::PasseActif);
    EXPECT_EQ(cas(151, 190), ZEVLegoCase::FuturActif);
    EXPECT_EQ(cas(150, 150), ZEVLegoCase::Present) << "an in-date on the moment is present";
    // An out-date exactly on the moment also counts as present. An interval running past both ends
    // of the window, 10..300, holds the moment too, so it is present rather than past or future.
    EXPECT_EQ(cas(120, 150), ZEVLegoCase::Present);
    EXPECT_EQ(cas(10, 300), ZEVLegoCase::Present);
}

TEST(LegoGeometry, DatesMapOnTheStripsScaleFromItsLeftEdgeAndHoldJustOutsideTheClip)
{
    // Axis 1000..2000 on a strip 500 wide whose left edge lies 30 to the right of the table's.
    const ZEVLegoScale s(1000, 1000, 500, 30, 0, 400);
    // The values below follow x = 30 + (d - 1000) / 1000 * 500. For example, 1500 gives 30 + 250 =
    // 280. The last two arguments act as the drawn range 0..400, as the held values show.
    ASSERT_TRUE(s.valid());
    EXPECT_DOUBLE_EQ(s.x(1000), 30);
    EXPECT_DOUBLE_EQ(s.x(1500), 280);
    EXPECT_DOUBLE_EQ(s.x(1700), 380);
    // Unheld, 1800 would give 30 + 800 * 0.5 = 430. It is held at 400 + 8 instead.
    EXPECT_DOUBLE_EQ(s.x(1800), 408) << "held just past the drawn range";
    // With the left edge 30 to the left, date 1000 would land at -30. It is held at 0 - 8, the
    // same margin of 8 on the left side.
    EXPECT_DOUBLE_EQ(ZEVLegoScale(1000, 1000, 500, -30, 0, 400).x(1000), -8);
    // Open ends, the forgotten dates and a NaN never give a huge or NaN x.
    for (KELDate d : {KELDateOuverte, -KELDateOuverte, KELDateOublieeIn, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // Each extreme date must come out finite and within -10..410, two pixels beyond the hold
        // margin on each side.
        const double x = s.x(d);
        EXPECT_TRUE(std::isfinite(x)) << d;
        EXPECT_GE(x, -10);
        EXPECT_LE(x, 410);
    }
    // The sign of an open end still picks the side. The negative open date lies left of the range
    // and the positive one right of it.
    EXPECT_LT(s.x(-KELDateOuverte), 0);
    EXPECT_GT(s.x(KELDateOuverte), 400);
    // An axis without length, or a strip without width, places nothing.
    EXPECT_FALSE(ZEVLegoScale(1000, 0, 500, 0, 0, 400).valid());
    EXPECT_FALSE(ZEVLegoScale(1000, std::nan(""), 500, 0, 0, 400).valid());
    EXPECT_FALSE(ZEVLegoScale(1000, HUGE_VAL, 500, 0, 0, 400).valid());
    EXPECT_FALSE(ZEVLegoScale(1000, 1000, 0, 0, 0, 400).valid());
}

TEST(LegoGeometry, ALegoIsFourteenHighBelowItsRowsTopAndNeverThinnerThanHalfAPoint)
{
    const QRectF row(0, 38, 300, 19);
    // Row top 38 puts the lego's top at 38 + 2.5 = 40.5, with height 14. The x's 10 and 60 give
    // width 50. The trailing 19 and 0 are the same values the fixture gives setLegoHeight.
    EXPECT_EQ(legoRectForRow(row, 10, 60, 19, 0), QRectF(10, 40.5, 50, 14));
    // Equal ends (10..10) and a reversed pair (10..4) both give the minimum width 0.5. The
    // reversed pair still starts at its first x, 10.
    EXPECT_DOUBLE_EQ(legoRectForRow(row, 10, 10, 19, 0).width(), 0.5);
    EXPECT_DOUBLE_EQ(legoRectForRow(row, 10, 4, 19, 0).width(), 0.5);
    EXPECT_DOUBLE_EQ(legoRectForRow(row, 10, 4, 19, 0).x(), 10);
}

TEST(TypeSelectOperation, CtrlAddsAltIntersectsShiftRemovesAndWinsOverAlt)
{
    // Without Ctrl no operation is chosen, so Shift+Alt gives 0. With Ctrl alone the result is 2,
    // add. Alt turns it into 1, intersect. Shift turns it into 3, remove, even while Alt is held.
    EXPECT_EQ(ZEVTypeSelect::operationForModifiers(Qt::NoModifier), 0);
    EXPECT_EQ(ZEVTypeSelect::operationForModifiers(Qt::ShiftModifier | Qt::AltModifier), 0);
    EXPECT_EQ(ZEVTypeSelect::operationForModifiers(Qt::ControlModifier), 2);
    EXPECT_EQ(ZEVTypeSelect::operationForModifiers(Qt::ControlModifier | Qt::AltModifier), 1);
    EXPECT_EQ(ZEVTypeSelect::operationForModifiers(Qt::ControlModifier | Qt::ShiftModifier), 3);
    EXPECT_EQ(ZEVTypeSelect::operationForModifiers(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier), 3);
}

// ---- the table on a Space -----------------------------------------------------------------------

// The object behind the table, as a test sees it: the legos of each row, and a trace of the
// messages that matter here.
class FakeZev final : public ZEVTableViewClass {
public:
    // Returns the row's stored legos, or an empty list for a row never given any (row 3 in the
    // fixture). Every call is counted and its row recorded, so a test can check which rows a paint
    // asked for.
    std::vector<KELI*> legosForRow(ZEVTableView&, int row) override
    {
        ++legoAsks;
        asked.insert(row);
        auto it = legos.find(row);
        return it == legos.end() ? std::vector<KELI*>{} : it->second;
    }
    // Records every role it is asked for, in order. Only DisplayRole gets a value, built from the
    // column identifier and the row, e.g. "title 2". Any other role gets an empty QVariant, so the
    // test sees exactly which roles the model forwards.
    QVariant objectValue(ZEVTableView&, const QString& column, int row, int role) override
    {
        roles.push_back(role);
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("%1 %2").arg(column).arg(row)) : QVariant();
    }
    std::vector<int> roles;
    bool isTitleRowSelectedForItem(ZEVTableView&, const ZEVTableElement&) override { return false; }
    // A row counts as icon-selected when its item was put in iconSelected. The title selection
    // above always answers false, which the panel band test relies on in Title mode.
    bool isIconRowSelectedForItem(ZEVTableView&, const ZEVTableElement& e) override
    {
        return iconSelected.count(e.item);
    }
    bool isItemActif(ZEVTableView&, const ZEVTableElement&, KELICurseur*) override { return false; }
    // Records the search text and the operation number. The type-select test reads these back as
    // strings such as "select abc 3".
    void selectItemsWithString(ZEVTableView&, const QString& text, int op) override
    {
        trace.push_back("select " + text.toStdString() + " " + std::to_string(op));
    }
    void tableViewSearchingWillStart(ZEVTableView&) override { trace.push_back("willStart"); }
    void tableViewSearchingDidFinish(ZEVTableView&) override { trace.push_back("didFinish"); }
    void tvFrontModeDidChange() override {}
    void majIndexOfSelectedRowsForTableView(ZEVTableView&) override {}
    void refreshIndexOfSelectedRowsForTableView(ZEVTableView&) override { ++refreshes; }
    bool siFilteredItem(const ZEVTableElement& e, ZEVTableView&) override { return filtered.count(e.item); }
// Each message made by this macro only appends its own name to trace. That is how the menu test
// checks that each action reached this object once, and the edit test checks the order copy, cut,
// paste.
#define TRACE(name)                                                                                                    \
    void name(ZEVTableView&) override { trace.push_back(#name); }
    TRACE(openSelectionInTableView)
    TRACE(findInChannelsInTableView)
    TRACE(showOriginalInTableView)
    TRACE(moveToInTableView)
    TRACE(moveToSpaceInTableView)
    TRACE(copyToInTableView)
    TRACE(copyToSpaceInTableView)
    TRACE(duplicateToInTableView)
    TRACE(duplicateToSpaceInTableView)
    TRACE(archiveToSpaceInTableView)
    TRACE(releaseSelectionInTableView)
    TRACE(recallNowSelectionInTableView)
    TRACE(recallSelectionInTableView)
    TRACE(forgetSelectionInTableView)
    TRACE(retainSelectionInTableView)
    TRACE(deselectSelectionInTableView)
    TRACE(linkSelectionInTableView)
    TRACE(unlinkSelectionInTableView)
    TRACE(renameSelectionInTableView)
    TRACE(selectIconInTableView)
    TRACE(selectTitleInTableView)
    TRACE(selectNodeInTableView)
    TRACE(selectFilterInTableView)
    TRACE(copyDurationsInTableView)
    TRACE(paste)
    TRACE(copy)
    TRACE(cut)
#undef TRACE
    void deleteLego(KELI* lego, ZEVTableView&) override { trace.push_back(lego ? "deleteLego" : "deleteLego none"); }
    // Both menu hooks hand the menu back untouched and record which one the table asked for. The
    // right-click test tells them apart by the first trace entry.
    QMenu* updateRowMenu(QMenu* menu, ZEVTableView&, const ZEVTableElement&) override
    {
        trace.push_back("rowMenu");
        return menu;
    }
    QMenu* updateLegoMenu(QMenu* menu, ZEVTableView&, KELI*) override
    {
        trace.push_back("legoMenu");
        return menu;
    }
    // Holds the last permission the table gave. The focus test expects false while the table has
    // the focus and true once the desk has it.
    void setSiAccepteMajSelectedRows(bool accepte, ZEVTableView&) override { accepteMaj = accepte; }
    bool siDropedItem(const ZEVTableElement& e, ZEVTableView&) override { return dropped.count(e.item); }

    // Legos are kept by row index, not by item. A row missing from the map has none, and swapping
    // a row's item keeps that row's legos.
    std::map<int, std::vector<KELI*>> legos;
    // Items the table should see as impacted (filtered) or as dropped. Both are looked up by item
    // pointer.
    std::set<KELI*> filtered, dropped;
    std::set<KELI*> iconSelected;
    // Rows asked for their legos since the last clear. The paint test clears it, shrinks the table
    // and checks that row 3 is absent.
    std::set<int> asked;
    std::vector<std::string> trace;
    int legoAsks = 0;
    int refreshes = 0;
    bool accepteMaj = true;
};

class Table : public Inspectors {
protected:
    // Builds a Space with history, one relation element under which every lego is created, and
    // four Objects on the current Channel. It then lays a table over the strip's width, with the
    // time axis placed so each fixture lego falls in a known colour case.
    void SetUp() override
    {
        // Set before Inspectors::SetUp() runs. The key test later asserts that host.history
        // exists.
        host.withHistory = true;
        Inspectors::SetUp();
        KELICurseur* g = KELServeurDeLiens::CurseurGlobal();
        model = dynamic_cast<KELIModel*>(KELServeurDeLiens::LienForInt(1000049, g));
        ASSERT_NE(model, nullptr);
        // This element's id is the relation every lego is created under, through lego().
        rel = model->ajouterUnElement(g);
        ASSERT_NE(rel, nullptr);
        ruler = dynamic_cast<ZEVRulerViewer*>(space->rulerViewer());
        ASSERT_NE(ruler, nullptr);
        strip = dynamic_cast<ZEVTlineView*>(ruler->tlineView());
        ASSERT_NE(strip, nullptr);
        KELICurseur* now = space->nowCurseur();
        // The Now cursor gives the moment n and the window [wIn, wOut]. S is the window's width
        // but at least 1000, so offsets written in fractions of S stay apart even for a narrow
        // window.
        n = now->now();
        wIn = now->nowIn();
        wOut = now->nowOut();
        S = std::max(wOut - wIn, 1000.0);
        // The axis reaches one S past each end of the window, so legos up to 0.8 S outside it
        // still fall on the strip. For example, wIn 0 and wOut 1000 give S 1000 and the axis
        // -1000..2000, and row 0's lego spans -800..-300.
        axeIn = wIn - S;
        axeOut = wOut + S;
        placerLAxe();

        // Four Objects on the Space's current Channel. A lego of another Channel is drawn only
        // with all legos on and cannot be selected, as a later test shows.
        for (int i = 0; i < 4; ++i) {
            KELI* o = model->ajouterUnElement(g);
            ASSERT_NE(o, nullptr);
            o->setChannelInt(space->currentChannelInt());
            rows.push_back(ZEVTableElement{o, nullptr});
        }
        // Row 0 past, row 1 present (its middle away from the moment), row 2 future, row 3 none.
        zev.legos[0] = {lego(rows[0].item, wIn - 0.8 * S, wIn - 0.3 * S)};
        // Row 1's lego spans n - 0.25 S .. n + 0.45 S. It holds the moment, so it is present, and
        // its middle lies at n + 0.1 S. Row 2's lego starts 0.3 S after the window's end, so it is
        // future; row 0's ends 0.3 S before the window's start, so it is past.
        zev.legos[1] = {lego(rows[1].item, n - 0.25 * S, n + 0.45 * S)};
        zev.legos[2] = {lego(rows[2].item, wOut + 0.3 * S, wOut + 0.8 * S)};

        table = new ZEVTableView(space->spaceWindow());
        // Placed at y 100 with the strip's width, so xDe can map dates through the strip's own
        // left edge.
        table->setGeometry(0, 100, strip->width(), 200);
        table->referencerSpaceController(*space, space->frontViewer());
        table->setZevClass(&zev);
        // Lego height 19 with no extra. centreDuLego's +9 and the band test's +4 are measured from
        // a row's top against this height.
        table->setLegoHeight(19.0, 0.0);
        // The table keeps a pointer to rows. Later changes to the vector, such as a resize or a
        // swapped item, are read by the table without a reload.
        table->setElements(&rows);
        table->setColumnIdentifiers({QStringLiteral("title")});
        table->setColumnWidth(0, 60);
        table->reloadData();
        table->show();
        settle();
    }
    void TearDown() override
    {
        // Deleting nullptr does nothing. The type-select test, which deletes the table itself and
        // nulls the pointer, passes through here unharmed.
        delete table;
        Inspectors::TearDown();
    }
    // Pushes axeIn..axeOut into the ruler's tline type. grab and click call it first, because
    // tests move axeIn and axeOut and the table reads the axis from the ruler.
    void placerLAxe() { ruler->tlineType()->setInDate(axeIn, axeOut); }
    KELI* lego(KELI* objet, KELDate in, KELDate out)
    {
        return KELServeurDeLiens::CreerLienRelInt(rel->idInt(), objet, objet, in, out,
                                                  KELServeurDeLiens::CurseurGlobal());
    }
    double xDe(KELDate d) const
    {
        // Uses the same formula as ZEVLegoScale: the date's fraction of the axis times the strip's
        // width, plus the offset of the strip's left edge from the viewport's. That offset is
        // found by mapping the strip's origin through global coordinates.
        const double shift = table->viewport()->mapFromGlobal(strip->mapToGlobal(QPointF(0, 0))).x();
        return (d - axeIn) / (axeOut - axeIn) * strip->width() + shift;
    }
    QPoint centreDuLego(int row, KELI* l) const
    {
        // Takes the middle of the lego's two edge x's, 9 below the row's top. That point lies
        // inside the 14-high lego band starting 2.5 below the top.
        return QPoint(int((xDe(l->inDate()) + xDe(l->outDate())) / 2), table->rowViewportPosition(row) + 9);
    }
    QImage grab()
    {
        placerLAxe();
        return table->viewport()->grab().toImage();
    }
    void click(QPoint at, Qt::KeyboardModifiers m = {})
    {
        placerLAxe();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, m, at);
        // Lets any queued work from the click run before the test reads the selection.
        QCoreApplication::processEvents();
    }
    // A point at x 30 in the row, which the tests use as a click on the row away from its legos.
    QPoint surLaLigne(int row) const { return QPoint(30, table->rowViewportPosition(row) + 9); }
    static bool proche(QColor a, QColor b, int tol = 3)
    {
        // Compares colour channels with a tolerance, default 3, ignoring alpha. For example,
        // (100,100,100) and (103,98,100) count as near.
        return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
               std::abs(a.blue() - b.blue()) <= tol;
    }

    KELIModel* model = nullptr;
    KELI* rel = nullptr;
    ZEVRulerViewer* ruler = nullptr;
    ZEVTlineView* strip = nullptr;
    KELDate n = 0, wIn = 0, wOut = 0, S = 0, axeIn = 0, axeOut = 0;
    std::vector<ZEVTableElement> rows;
    FakeZev zev;
    ZEVTableView* table = nullptr;
};

TEST(TableElement, APairStandsForItsChildAfterTheSixthColumnAndItsParentElsewhere)
{
    KELI parent, enfant;
    ZEVItemPair pair(&parent, &enfant);
    const ZEVTableElement e{nullptr, &pair};
    // An element holding only a pair answers the parent up to column 6 and the child from column 7
    // on. An element holding an item answers that item for any column.
    EXPECT_EQ(e.objetPourColonne(0), &parent);
    EXPECT_EQ(e.objetPourColonne(6), &parent);
    EXPECT_EQ(e.objetPourColonne(7), &enfant);
    EXPECT_EQ(e.objetPourColonne(-1), &parent) << "no column: the pair's parent";
    const ZEVTableElement objet{&parent, nullptr};
    EXPECT_EQ(objet.objetPourColonne(9), &parent);
}

TEST(TableRows, RowsAreSelectedAsRunsOfNeighboursWithoutTheRowsOutsideTheList)
{
    QStandardItemModel model(20000, 3);
    std::vector<int> all(20000);
    for (int r = 0; r < 20000; ++r)
        all[std::size_t(r)] = 19999 - r;
    // all lists every row in reverse order, yet rowRuns still returns one range 0..19999. The rows
    // are ordered before neighbours are merged, and the last argument sets the range's right
    // column, here 2.
    const QItemSelection whole = ZEVTableView::rowRuns(model, all, 2);
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole.front().top(), 0);
    EXPECT_EQ(whole.front().bottom(), 19999);
    EXPECT_EQ(whole.front().right(), 2);

    // Repeats, gaps, and rows the list no longer holds (a change came between the asking and the
    // selecting).
    const QItemSelection some = ZEVTableView::rowRuns(model, {7, 3, 4, 5, 5, 9, -1, 20000, 25000, 19999}, 0);
    // Valid distinct rows are 3, 4, 5, 7, 9 and 19999. The repeated 5 collapses, and -1, 20000 and
    // 25000 fall outside the 20000-row model and are dropped. 3..5 then merge, giving four runs.
    ASSERT_EQ(some.size(), 4);
    std::vector<std::pair<int, int>> runs;
    for (const QItemSelectionRange& r : some)
        runs.emplace_back(r.top(), r.bottom());
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{3, 5}, {7, 7}, {9, 9}, {19999, 19999}}));
    // With every row outside the model nothing is left. The call without a column argument is
    // accepted too.
    EXPECT_TRUE(ZEVTableView::rowRuns(model, {-3, 20001}).isEmpty());
}

// The count of selected rows, read at each change of a selection of thousands, is the count of
// the rows Qt lists as selected whatever runs, overlaps, toggles and single cells made it.
TEST_F(Table, TheSelectedRowsCountIsTheCountOfTheRowsListedAsSelected)
{
    // Sixteen more Objects on top of the fixture's four, giving the 20 rows asserted below.
    for (int i = 0; i < 16; ++i) {
        KELI* o = model->ajouterUnElement(KELServeurDeLiens::CurseurGlobal());
        ASSERT_NE(o, nullptr);
        rows.push_back(ZEVTableElement{o, nullptr});
    }
    table->setColumnIdentifiers({QStringLiteral("icon"), QStringLiteral("title"), QStringLiteral("kind")});
    table->reloadData();
    QItemSelectionModel* sm = table->selectionModel();
    ZEVTableModel* m = table->tableModel();
    // This n is the row count. It hides the fixture's moment n within this test.
    const int n = m->rowCount();
    ASSERT_EQ(n, 20);
    EXPECT_EQ(table->selectedRowCount(), 0);
    // A fixed seed, so each run replays the same 400 steps.
    std::mt19937 random(157);
    auto draw = [&](int most) { return int(random() % unsigned(most)); };
    const QItemSelectionModel::SelectionFlags ops[] = {QItemSelectionModel::Select | QItemSelectionModel::Rows,
                                                       QItemSelectionModel::Deselect | QItemSelectionModel::Rows,
                                                       QItemSelectionModel::Toggle | QItemSelectionModel::Rows,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows,
                                                       QItemSelectionModel::Select,
                                                       QItemSelectionModel::Toggle};
    for (int step = 0; step < 400; ++step) {
        // A run of up to six rows starting at a, capped at the last row.
        const int a = draw(n), b = std::min(n - 1, a + draw(6));
        const QItemSelectionModel::SelectionFlags op = ops[draw(int(std::size(ops)))];
        // Row operations work from column 0 and Qt widens them to whole rows. Cell operations pick
        // one column 0..2, and Qt's selectedRows() lists a row only when all its columns are
        // selected, so partial rows must not be counted.
        const int c = op & QItemSelectionModel::Rows ? 0 : draw(3);
        sm->select(QItemSelection(m->index(a, c), m->index(b, op & QItemSelectionModel::Rows ? 0 : c)), op);
        // About one step in forty also clears everything, so a count of zero after a clear is
        // checked as well.
        if (draw(40) == 0)
            sm->clearSelection();
        ASSERT_EQ(table->selectedRowCount(), int(sm->selectedRows().size())) << "step " << step;
    }
    // Runs handed over as they overlap, as Qt keeps them.
    QItemSelection overlapping;
    overlapping.append(QItemSelectionRange(m->index(2, 0), m->index(9, 2)));
    overlapping.append(QItemSelectionRange(m->index(5, 0), m->index(12, 2)));
    overlapping.append(QItemSelectionRange(m->index(6, 0), m->index(7, 2)));
    // The three ranges hold 8 + 8 + 2 = 18 row entries, but their union 2..12 is eleven rows. Both
    // counts must give 11.
    sm->select(overlapping, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(sm->selectedRows().size(), 11);
    EXPECT_EQ(table->selectedRowCount(), 11);
}

TEST_F(Table, CellsAreAskedByColumnIdentifierForTheFourRolesAndEditsAndMenusReachTheDelegate)
{
    table->setColumnIdentifiers({QStringLiteral("icon"), QStringLiteral("title")});
    ZEVTableModel* m = table->tableModel();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->columnCount(), 2);
    // DisplayRole comes from objectValue with the column's identifier, "title" for column 1.
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole), QVariant(QStringLiteral("title 2")));
    zev.roles.clear();
    // Of the five roles asked, only decoration, font and foreground reach objectValue. Tooltip and
    // edit requests are not passed on.
    for (int role : {Qt::DecorationRole, Qt::FontRole, Qt::ForegroundRole, Qt::ToolTipRole, Qt::EditRole})
        m->data(m->index(0, 0), role);
    EXPECT_EQ(zev.roles, (std::vector<int>{Qt::DecorationRole, Qt::FontRole, Qt::ForegroundRole}));
    zev.trace.clear();
    // Edit commands on the table go straight to the delegate, in the order called.
    table->copy();
    table->cut();
    table->paste();
    EXPECT_EQ(zev.trace, (std::vector<std::string>{"copy", "cut", "paste"}));
}

TEST_F(Table, TheHoveredModeColumnSetsTheTablesModeAndAnImpactedRowIsCoveredOverItsLegos)
{
    table->setColumnIdentifiers({QStringLiteral("icon"), QStringLiteral("title")});
    table->setColumnWidth(0, 100);
    // Column 0 maps to mode 0 and column 1 to mode 1. With column 0 100 wide, x 300 lies in column
    // 1 and x 20 in column 0.
    table->setModeColumn(0, 0);
    table->setModeColumn(1, 1);
    // The front viewer's own mode stays 0, so any change in currentFrontMode comes from the
    // hovered column.
    host.front->mode = 0;
    table->mouseMovedAtPoint(QPointF(300, 5));
    grab();
    EXPECT_EQ(table->previousColumn(), 1);
    EXPECT_EQ(table->currentFrontMode(), 1) << "the click acts on the hovered column's mode";
    table->mouseMovedAtPoint(QPointF(20, 5));
    grab();
    EXPECT_EQ(table->currentFrontMode(), 0);

    // Impacted: the translucent grey comes over the present lego; a dropped row not impacted
    // gets its outline under the cells, over the lego.
    const QPoint p = centreDuLego(1, zev.legos[1][0]);
    const QColor avant = grab().pixelColor(p);
    // Marking row 1's item as filtered makes it impacted, which must change the colour at the
    // present lego's centre.
    zev.filtered.insert(rows[1].item);
    const QColor impacte = grab().pixelColor(p);
    EXPECT_NE(avant, impacte);
    zev.filtered.clear();
    zev.dropped.insert(rows[1].item);
    const QImage img = grab();
    // Four below the row's top lies inside the lego band, 2.5..16.5 below it. A near-white pixel
    // there, within 60 per channel, shows the dropped row's outline over the grey lego.
    const int haut = table->rowViewportPosition(1) + 4;
    EXPECT_TRUE(proche(img.pixelColor(p.x(), haut), Qt::white, 60)) << img.pixelColor(p.x(), haut).name().toStdString();
}

TEST_F(Table, RowsShowTheirPastPresentAndFutureLegosOnTheStripsScaleAskingOnlyVisibleRows)
{
    const QImage img = grab();
    const QColor passe = img.pixelColor(centreDuLego(0, zev.legos[0][0]));
    const QColor present = img.pixelColor(centreDuLego(1, zev.legos[1][0]));
    const QColor futur = img.pixelColor(centreDuLego(2, zev.legos[2][0]));
    // Row 3 has no legos. Sampling it at row 0's lego x gives the plain background at the same x.
    const QColor fond = img.pixelColor(centreDuLego(3, zev.legos[0][0]));
    // The present lego is opaque grey 0.55; the other two differ from it, from each other and
    // from the background of a row without legos.
    EXPECT_TRUE(proche(present, QColor::fromRgbF(0.55f, 0.55f, 0.55f))) << present.name().toStdString();
    EXPECT_FALSE(proche(passe, present));
    EXPECT_FALSE(proche(futur, present));
    EXPECT_FALSE(proche(passe, futur));
    EXPECT_FALSE(proche(passe, fond));
    EXPECT_FALSE(proche(futur, fond));
    // The lego's edge lies at the in-date's x on the strip's scale (±1 px).
    const int y = table->rowViewportPosition(1) + 9;
    // Samples 2 px on each side of the rounded in-date x. Grey on the right and not on the left
    // puts the edge within a pixel of xDe.
    const int bord = int(std::round(xDe(zev.legos[1][0]->inDate())));
    EXPECT_TRUE(proche(img.pixelColor(bord + 2, y), present));
    EXPECT_FALSE(proche(img.pixelColor(bord - 2, y), present));

    // Only the visible rows are asked.
    table->setGeometry(0, 100, strip->width(), 40);
    zev.asked.clear();
    grab();
    EXPECT_FALSE(zev.asked.empty());
    EXPECT_EQ(zev.asked.count(3), 0u);
}

TEST_F(Table, TheNowMomentShowsInEveryRowOnlyWhileSearchIsActive)
{
    const KELSharedResources& colours = space->host().sharedResources();
    // The Search cursor active and away from Now.
    ASSERT_TRUE(ruler->userChangeActifCurseur(space->searchCurseur()));
    ruler->setCurseurEnDeplacement(space->searchCurseur());
    ASSERT_TRUE(ruler->userInitieDeplacementCurseur());
    ruler->userPlaceCurseurToDate(n - 0.6 * S);
    ruler->userTermineDeplacementCurseur();
    settle();
    QImage img = grab();
    ASSERT_FALSE(table->siNowCurseur());
    // Checks that the active cursor's drawn position is more than 5 px from the moment's x.
    // Otherwise the Now line and the cursor line could not be told apart.
    ASSERT_GT(std::abs(table->curseurNowPosition() - std::floor(xDe(n))), 5) << "the Search cursor is away";
    const int x = int(std::floor(xDe(n)));
    // Two below row 3's top lies inside the last row, which has no legos, so only the Now line can
    // colour it. Row top + 29 lies below the last row.
    const int dansUneLigne = table->rowViewportPosition(3) + 2;
    const int sousLesLignes = table->rowViewportPosition(3) + 19 + 10;
    EXPECT_TRUE(proche(img.pixelColor(x, dansUneLigne), colours.nowCurseurColor(), 6))
        << img.pixelColor(x, dansUneLigne).name().toStdString();
    EXPECT_FALSE(proche(img.pixelColor(x, sousLesLignes), colours.nowCurseurColor(), 6)) << "only in the rows";

    // With Now active there is no extra line per row: the moment is the cursor's own line, over
    // the whole table.
    ASSERT_TRUE(ruler->userChangeActifCurseur(space->nowCurseur()));
    settle();
    img = grab();
    EXPECT_TRUE(table->siNowCurseur());
    EXPECT_TRUE(proche(img.pixelColor(x, sousLesLignes), colours.curseurColor(), 6));
}

TEST_F(Table, AClickSelectsTheRowThenTheLegoThenNothingAndOtherClicksClearIt)
{
    KELI* present = zev.legos[1][0];
    const QPoint p = centreDuLego(1, present);
    // Each click in this test lands on row 1's present lego, apart from the clicks on surLaLigne.
    // Whether a click selects the row or the lego depends on what is already selected.
    click(p);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {})) << "the first click selects the row";
    EXPECT_EQ(table->selectedLego(), nullptr);
    EXPECT_GT(zev.refreshes, 0) << "the selection is brought up to date before each click";
    click(p);
    EXPECT_EQ(table->selectedLego(), present) << "a click on a lego of the selected row selects it";
    EXPECT_EQ(table->monoSelectedRow(), 1);
    click(p);
    EXPECT_EQ(table->selectedLego(), nullptr) << "clicking the same lego again deselects it";
    click(p);
    ASSERT_EQ(table->selectedLego(), present);
    click(surLaLigne(1));
    EXPECT_EQ(table->selectedLego(), nullptr) << "a click on no lego clears it";
    click(p);
    ASSERT_EQ(table->selectedLego(), present);
    // Ctrl on a lego of the selected row clears the lego instead of toggling it.
    click(p, Qt::ControlModifier);
    EXPECT_EQ(table->selectedLego(), nullptr) << "a Ctrl-click clears it";
    click(surLaLigne(1));
    click(p);
    ASSERT_EQ(table->selectedLego(), present);
    click(surLaLigne(2));
    EXPECT_EQ(table->selectedLego(), nullptr) << "another row selected clears it";
    click(surLaLigne(1));
    click(p);
    ASSERT_EQ(table->selectedLego(), present);
    // Selecting a row through the API, as the keys do, also clears the lego.
    table->selectRow(0);
    EXPECT_EQ(table->selectedLego(), nullptr) << "so does a row selected by the keys";

    // Shift-click on another row is a plain click: only that row is selected.
    click(surLaLigne(0));
    click(surLaLigne(2), Qt::ShiftModifier);
    EXPECT_FALSE(table->selectionModel()->isRowSelected(0, {}));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    // Shift+Ctrl is a Ctrl-click: it adds.
    click(surLaLigne(0), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);
    // With two rows selected there is no single row, so monoSelectedRow answers -1.
    EXPECT_EQ(table->monoSelectedRow(), -1);
}

// The legos are blitted from drawings kept between paints: a lego whose outline, colour or width
// changed shows its new look at once, and one changed back shows exactly its first look again.
TEST_F(Table, ALegoChangedAndChangedBackShowsEachLookAtOnce)
{
    KELI* present = zev.legos[1][0];
    const QPoint p = centreDuLego(1, present);
    click(surLaLigne(1));
    const QImage first = grab();
    click(p);
    ASSERT_EQ(table->selectedLego(), present);
    const QImage selected = grab();
    EXPECT_NE(selected, first) << "the selected lego wears its blue outline";
    // The lego's top edge lies 2.5 below the row's top, rounded up to a pixel row. The three pixel
    // rows around it are searched for one whose blue exceeds red and green by more than 40.
    const int top = int(std::ceil(table->rowViewportPosition(1) + 2.5));
    bool blue = false;
    for (int y = top - 1; y <= top + 1; ++y) {
        const QColor c = selected.pixelColor(p.x(), y);
        blue = blue || (c.blue() > c.red() + 40 && c.blue() > c.green() + 40);
    }
    EXPECT_TRUE(blue) << "on its top edge";
    click(p);
    ASSERT_EQ(table->selectedLego(), nullptr);
    // Exact image equality: the kept drawing for the unselected look must be the same one used
    // before.
    EXPECT_EQ(grab(), first) << "deselected, it is drawn as before";

    // Moved on the strip by less than a pixel, then wider: new drawings, and the first again back.
    const KELDate axeInAvant = axeIn, axeOutAvant = axeOut;
    // Both ends shift by about 0.37 of the span one pixel covers, so the legos move by roughly a
    // third of a pixel. Even that must give a new drawing, not a reused one.
    axeIn += (axeOut - axeIn) / strip->width() * 0.37;
    axeOut += (axeOut - axeIn) / strip->width() * 0.37;
    EXPECT_NE(grab(), first) << "a third of a pixel later";
    // A wider first column changes the row's drawing. With width 60 and the old axis restored, the
    // first image must come back pixel for pixel.
    table->setColumnWidth(0, 90);
    grab();
    table->setColumnWidth(0, 60);
    axeIn = axeInAvant;
    axeOut = axeOutAvant;
    EXPECT_EQ(grab(), first);
}

TEST_F(Table, ALegoOfAnotherChannelIsDrawnOnlyWithAllLegosAndNeverSelected)
{
    rows[1].item->setChannelInt(space->currentChannelInt() + 1000);
    // setChannelInt keeps the first Channel given: use a fresh Object on another Channel.
    KELI* autre = model->ajouterUnElement(KELServeurDeLiens::CurseurGlobal());
    autre->setChannelInt(space->currentChannelInt() + 1000);
    // Row 1 now holds an Object on another Channel. The lego map is by row index, so it keeps the
    // present lego.
    rows[1].item = autre;
    const QPoint p = centreDuLego(1, zev.legos[1][0]);
    QColor c = grab().pixelColor(p);
    EXPECT_FALSE(proche(c, QColor::fromRgbF(0.55f, 0.55f, 0.55f))) << "not drawn without all legos";
    // With all legos on, the lego is drawn, but in the second, translucent colour set, so it still
    // differs from the current-channel grey.
    table->setSiAllLegos(true);
    c = grab().pixelColor(p);
    EXPECT_FALSE(proche(c, QColor::fromRgbF(0.55f, 0.55f, 0.55f))) << "the second colour set, translucent";
    EXPECT_TRUE(c != grab().pixelColor(surLaLigne(1))) << "but drawn";
    // The two clicks that select a lego on a current-channel row here select only the row.
    click(p);
    click(p);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(table->selectedLego(), nullptr);
}

TEST_F(Table, AForgottenSelectedLegoIsGoneAndShrunkRowsAreNeverReadPastTheirEnd)
{
    KELI* present = zev.legos[1][0];
    const QPoint p = centreDuLego(1, present);
    click(p);
    click(p);
    ASSERT_EQ(table->selectedLego(), present);
    const KELId id = present->idInt();
    // Forgets the lego. The table kept only its id and finds nothing when it looks again.
    KELServeurDeLiens::DegagerLien(present, KELServeurDeLiens::CurseurGlobal());
    EXPECT_EQ(table->selectedLego(), nullptr) << "kept by id, it is found forgotten";
    EXPECT_NE(id, 0);
    const QColor c = grab().pixelColor(p);
    EXPECT_FALSE(proche(c, QColor::fromRgbF(0.55f, 0.55f, 0.55f))) << "a forgotten lego draws nothing";
    // With no lego found, Delete Lego still reaches the delegate, with a null lego.
    table->menuAction(ZEVTableMenuAction::DeleteLego);
    EXPECT_EQ(zev.trace.back(), "deleteLego none");

    // The owner drops rows without telling the table yet: nothing past the array is read.
    rows.resize(1);
    // rows now holds one element while the table has not been reloaded. Painting, clicking, menus
    // and data for row 2 must all stay within that single element.
    EXPECT_EQ(table->element(1), nullptr);
    EXPECT_EQ(table->element(-1), nullptr);
    grab();
    click(surLaLigne(2));
    EXPECT_EQ(table->menuForRow(2), nullptr);
    EXPECT_EQ(table->tableModel()->data(table->tableModel()->index(2, 0), Qt::DisplayRole), QVariant());
}

TEST_F(Table, ARightClickOpensTheLegoMenuOnlyOnTheSelectedLegoElseTheRowMenuAndNoneOffTheRows)
{
    KELI* present = zev.legos[1][0];
    const QPoint p = centreDuLego(1, present);
    click(p);
    click(p);
    ASSERT_EQ(table->selectedLego(), present);
    // Each right press clears the trace, reapplies the axis, presses, then hides both menus so the
    // next press starts closed. It returns the first message recorded, or "none".
    auto droit = [&](QPoint at) {
        zev.trace.clear();
        placerLAxe();
        QTest::mousePress(table->viewport(), Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
        table->rowMenu()->hide();
        table->legoMenu()->hide();
        return zev.trace.empty() ? std::string("none") : zev.trace.front();
    };
    EXPECT_EQ(droit(p), "legoMenu");
    // Row 1 away from its lego, and row 0's lego, which is not the selected one, both give the row
    // menu.
    EXPECT_EQ(droit(surLaLigne(1)), "rowMenu") << "the selected lego is not the one right-clicked";
    EXPECT_EQ(droit(centreDuLego(0, zev.legos[0][0])), "rowMenu");
    // Forty below row 3's top is past the last row. No menu is asked for, and rightSelectedRow
    // reads -2.
    EXPECT_EQ(droit(QPoint(30, table->rowViewportPosition(3) + 40)), "none");
    EXPECT_EQ(table->rightSelectedRow(), -2);

    // Every menu item reaches the delegate.
    zev.trace.clear();
    // Triggering each action of both menus must give exactly ZEVTableMenuAction::Count messages.
    // Each action is then forwarded once.
    for (QMenu* m : {table->rowMenu(), table->legoMenu()})
        for (QAction* a : m->actions())
            a->trigger();
    EXPECT_EQ(zev.trace.size(), std::size_t(ZEVTableMenuAction::Count));
}

TEST_F(Table, KeysStepTheHistoryGoNextOrPreviousOrGoToTheStripAndEscapeStepsBack)
{
    table->setFocus();
    host.actions.clear();
    // End and Home are not handled as table moves. They become the Space's GotoNext and
    // GotoPrevious, in that order.
    QTest::keyClick(table, Qt::Key_End);
    QTest::keyClick(table, Qt::Key_Home);
    EXPECT_EQ(host.actions,
              (std::vector<ZEVSpaceMenuAction>{ZEVSpaceMenuAction::GotoNext, ZEVSpaceMenuAction::GotoPrevious}));
    const int avant = host.front->stepBacks;
    // Escape becomes one step back of the front viewer.
    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_EQ(host.front->stepBacks, avant + 1);
    // Meta (the Part's Control) with Up or Down steps the places' history.
    ASSERT_NE(host.history, nullptr);
    // Meta with Up and then Down moves the history once each way, forward and back.
    QTest::keyClick(table, Qt::Key_Up, Qt::MetaModifier);
    QTest::keyClick(table, Qt::Key_Down, Qt::MetaModifier);
    EXPECT_EQ(host.history->avances, 1);
    EXPECT_EQ(host.history->reculs, 1);
    // A plain Down moves the row selection.
    click(surLaLigne(0));
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {}));
    // With the arrows given to the strip, Down leaves the selection alone.
    table->setSiArrowUpDown();
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {}));
}

TEST_F(Table, SelectionListsKeepTheirModeAndTheBackgroundFollowsTheFocus)
{
    host.front->mode = 3;
    // The table follows the front viewer's mode 3 when told it changed.
    table->frontModeDidChange();
    EXPECT_EQ(table->currentFrontMode(), 3);
    // A default mode takes precedence: with the front viewer back at 0, the table reports 1.
    table->setDefaultFrontMode(1);
    host.front->mode = 0;
    table->frontModeDidChange();
    EXPECT_EQ(table->currentFrontMode(), 1);
    EXPECT_TRUE(table->siSelectionViewMode());

    table->setFondColorOn(Qt::red);
    table->setFondColorOff(Qt::blue);
    // With the focus on the desk, the table takes the off colour.
    focusDesk();
    table->updateFondColor();
    EXPECT_EQ(table->fondColor(), QColor(Qt::blue));
    table->setFocus();
    QCoreApplication::processEvents();
    table->updateFondColor();
    EXPECT_EQ(table->fondColor(), QColor(Qt::red));
    // Taking the focus also withdraws the delegate's permission to rewrite the selected rows, and
    // losing it gives the permission back.
    EXPECT_FALSE(zev.accepteMaj) << "the model may not rewrite the rows while the table has the focus";
    focusDesk();
    EXPECT_TRUE(zev.accepteMaj);
}

TEST_F(Table, TypeSelectTakesItsOperationFromTheModifiersAndItsFilterGoesWithTheField)
{
    auto* field = new QLineEdit(space->spaceWindow());
    auto* button = new QPushButton(space->spaceWindow());
    button->setCheckable(true);
    // Attaches the text field and its toggle button, before the field is first shown.
    table->typeSelect()->attach(field, button);
    table->showSearchField();
    ASSERT_TRUE(table->siTextSearching());
    EXPECT_TRUE(table->typeSelect()->siFilterInstalled());
    EXPECT_TRUE(button->isChecked());
    // While the field is shown, the window's flags changes are switched off, along with the
    // installed filter and the checked button.
    EXPECT_FALSE(space->spaceWindow()->siAcceptsFlagsChanges()) << "no quasimodes while typing";

    // Empty text: only the start.
    zev.trace.clear();
    // Return with empty text only announces the start. No selection is asked for.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(zev.trace, (std::vector<std::string>{"willStart"}));
    // Ctrl+Alt+Shift+Return: remove (Shift wins), ending the edit as a plain Return.
    table->showSearchField();
    field->setText(QStringLiteral("abc"));
    zev.trace.clear();
    // The first trace entry is the start message, so the selection is the second. With Shift held,
    // the operation is 3, remove.
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_GE(zev.trace.size(), 2u);
    EXPECT_EQ(zev.trace[1], "select abc 3");
    // Advances the test scheduler so the deferred end of the edit runs before the checks.
    sched.advance(0.1);
    EXPECT_FALSE(table->siTextSearching()) << "the end of the edit hides the field";
    EXPECT_EQ(table->typeSelect()->searchOperation(), 0) << "hiding resets the operation";
    EXPECT_FALSE(table->typeSelect()->siFilterInstalled());
    EXPECT_TRUE(space->spaceWindow()->siAcceptsFlagsChanges());
    EXPECT_EQ(zev.trace.back(), "didFinish");
    EXPECT_EQ(table->typeSelect()->recents(), QStringList{QStringLiteral("abc")});

    // Ctrl+Alt+Return intersects.
    table->showSearchField();
    zev.trace.clear();
    // The field still holds "abc", so Ctrl+Alt+Return asks for it with operation 1, intersect.
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(zev.trace[1], "select abc 1");
    sched.advance(0.1);

    // A press outside the field hides it; the press goes on.
    table->showSearchField();
    // The press both hides the field and selects row 0. It is not swallowed.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, surLaLigne(0));
    EXPECT_FALSE(table->siTextSearching());
    EXPECT_TRUE(table->selectionModel()->isRowSelected(0, {}));

    // Hidden by someone else, the search ends and the filter goes.
    table->showSearchField();
    // Hiding the field from outside the table must still end the search and remove the filter.
    field->hide();
    EXPECT_FALSE(table->siTextSearching());
    EXPECT_FALSE(table->typeSelect()->siFilterInstalled());

    // The table destroyed while searching takes its filter with it.
    table->showSearchField();
    // The table is deleted while its filter is installed. The key press and button click that
    // follow must pass without the filter acting for the gone table.
    delete table;
    // Nulled so TearDown's delete does nothing.
    table = nullptr;
    QTest::keyClick(space->spaceWindow(), Qt::Key_A);
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(Table, TheRecentsMenuKeepsTwentyAtMostUnderItsTags)
{
    auto* field = new QLineEdit(space->spaceWindow());
    table->typeSelect()->attach(field, nullptr);
    table->showSearchField();
    // Records t0..t24, twenty-five texts, into the recents list.
    for (int i = 0; i < 25; ++i) {
        field->setText(QStringLiteral("t%1").arg(i));
        table->typeSelect()->updateSearchField();
    }
    // Records t24 again. It must stay once, at the front, and the list is capped at twenty.
    field->setText(QStringLiteral("t24"));
    table->typeSelect()->updateSearchField();
    const QStringList r = table->typeSelect()->recents();
    ASSERT_EQ(r.size(), 20);
    EXPECT_EQ(r.front(), QStringLiteral("t24"));
    EXPECT_EQ(r.count(QStringLiteral("t24")), 1);
    QMenu* menu = table->typeSelect()->recentsMenu();
    // The menu's entries are built when the menu is about to show, so the signal is emitted by
    // hand.
    emit menu->aboutToShow();
    std::map<int, int> tags;
    // Counts visible actions by the tag kept in their data: twenty recents, one Clear entry and no
    // "no recents" entry.
    for (QAction* a : menu->actions())
        if (a->isVisible())
            ++tags[a->data().toInt()];
    EXPECT_EQ(tags[ZEVTypeSelect::kTagRecents], 20);
    EXPECT_EQ(tags[ZEVTypeSelect::kTagClear], 1);
    EXPECT_EQ(tags[ZEVTypeSelect::kTagNoRecents], 0);
    // Triggering Clear empties the list. The rebuilt menu then shows only the "no recents" entry.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == ZEVTypeSelect::kTagClear)
            a->trigger();
    emit menu->aboutToShow();
    tags.clear();
    for (QAction* a : menu->actions())
        if (a->isVisible())
            ++tags[a->data().toInt()];
    EXPECT_EQ(tags[ZEVTypeSelect::kTagNoRecents], 1);
    EXPECT_EQ(tags[ZEVTypeSelect::kTagRecents], 0);
}

TEST_F(Table, TheSelectedRowBandIsDrawnInAPanelOnlyForTheFrontModesSelection)
{
    host.front->mode = 0;
    const QPoint p(30, table->rowViewportPosition(3) + 9);
    const QColor sans = grab().pixelColor(p);
    // Marking row 3 as icon-selected in mode 0 changes nothing in a table outside a panel.
    zev.iconSelected.insert(rows[3].item);
    EXPECT_EQ(grab().pixelColor(p), sans) << "a table outside a panel draws no band";

    ZEVInspectViewer* v = creer("ZEVIconViewer", 2000003);
    ASSERT_NE(v, nullptr);
    v->showInspectView(true);
    settle();
    ZEVInspectTableView* t = v->inspectView()->inspectTableView();
    // The panel's table is pointed at the same fake and row vector as the fixture's table.
    t->setZevClass(&zev);
    t->setElements(&rows);
    t->reloadData();
    const QPoint q(10, t->rowViewportPosition(3) + 9);
    const QColor avec = t->viewport()->grab().toImage().pixelColor(q);
    zev.iconSelected.clear();
    const QColor sansBande = t->viewport()->grab().toImage().pixelColor(q);
    // Compares the same pixel with row 3 icon-selected and not. The band makes it lighter.
    EXPECT_GT(avec.lightness(), sansBande.lightness()) << "the white band over a selected row";
    // The panel shades its rows by the front mode too: Title mode is compared with itself.
    host.front->mode = 1;
    const QColor sansBandeEnTitres = t->viewport()->grab().toImage().pixelColor(q);
    zev.iconSelected.insert(rows[3].item);
    // In mode 1 the panel asks the title selection, which the fake answers false. Marking the icon
    // selection therefore leaves the pixel as it was.
    EXPECT_EQ(t->viewport()->grab().toImage().pixelColor(q), sansBandeEnTitres) << "Title mode asks the title selection";
    // Detaches the panel's table from the fake and from the row vector it was lent.
    t->setZevClass(nullptr);
    t->setElements(nullptr);
}

TEST_F(Table, TheEscapeStepOfAPanelWithASelectedLegoOnlyDeselectsIt)
{
    ZEVInspectViewer* v = creer("ZEVIconViewer", 2000003);
    ASSERT_NE(v, nullptr);
    v->showInspectView(true);
    settle();
    ZEVInspectTableView* t = v->inspectView()->inspectTableView();
    t->setZevClass(&zev);
    t->setElements(&rows);
    t->setColumnIdentifiers({QStringLiteral("title")});
    t->reloadData();
    settle();
    KELI* present = zev.legos[1][0];
    // The axis slides so that the present lego's middle lies in the middle of the panel's table.
    const double shift = t->viewport()->mapFromGlobal(strip->mapToGlobal(QPointF(0, 0))).x();
    const double L = axeOut - axeIn;
    const double milieu = (present->inDate() + present->outDate()) / 2;
    // Solves xDe(milieu) = width / 2 for axeIn. The lego's middle must sit (width / 2 - shift)
    // pixels from the strip's left edge, which is that fraction of the strip's width times the
    // span L.
    axeIn = milieu - (t->viewport()->width() / 2.0 - shift) / strip->width() * L;
    axeOut = axeIn + L;
    placerLAxe();
    const double xm =
        ((present->inDate() + present->outDate()) / 2 - axeIn) / (axeOut - axeIn) * strip->width() + shift;
    const QPoint p(int(xm), t->rowViewportPosition(1) + 9);
    // The lego's middle lies outside the panel's viewport, so the click sequence cannot be run
    // there.
    if (p.x() < 0 || p.x() >= t->viewport()->width())
        GTEST_SKIP() << "the panel does not reach the lego's place on this screen";
    // The first click selects row 1 and the second its lego. The axis is reapplied before each.
    for (int i = 0; i < 2; ++i) {
        placerLAxe();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
    }
    ASSERT_EQ(t->selectedLego(), present);
    host.front->switches.clear();
    const std::size_t sons = sound.played.size();
    // The step back only clears the lego: no front switch is asked for and no sound is played.
    v->inspectStepBack();
    EXPECT_EQ(t->selectedLego(), nullptr);
    EXPECT_TRUE(host.front->switches.empty());
    EXPECT_EQ(sound.played.size(), sons);
    EXPECT_TRUE(t->selectionModel()->isRowSelected(1, {})) << "the row stays selected";
    t->setZevClass(nullptr);
    t->setElements(nullptr);
}

} // namespace
} // namespace inspecttest
