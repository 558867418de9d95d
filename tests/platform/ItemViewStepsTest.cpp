// The keys of a plain list after its rows were reloaded and a row selected again without being
// made current: each key that moves the current row starts from the row selected.

#include "platform/ItemViewSteps.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

class ItemViewSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.resize(300, 200);
        view.show();
        tallomer::stepFromTheSelection(view);
    }
    // The rows loaded anew (which forgets the current row), then `row` selected alone, as the
    // lists reselect what was kept.
    void reloadSelecting(const QStringList& titles, int row)
    {
        model.clear();
        for (const QString& t : titles)
            model.appendRow(new QStandardItem(t));
        ASSERT_FALSE(view.currentIndex().isValid());
        view.selectionModel()->select(model.index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    int selectedRow() const
    {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    QStandardItemModel model;
    QTableView view;
};

TEST_F(ItemViewSteps, EachKeyThatMovesTheCurrentRowStartsFromTheRowSelected)
{
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QStringLiteral("Row %1").arg(i);
    struct Case {
        const char* name;
        Qt::Key key;
        int lowest, highest; // the row reached lies between
    };
    for (const Case& c : {Case{"Down", Qt::Key_Down, 51, 51}, Case{"Up", Qt::Key_Up, 49, 49},
                          Case{"Page Down", Qt::Key_PageDown, 52, 99}, Case{"Page Up", Qt::Key_PageUp, 1, 48}}) {
        SCOPED_TRACE(c.name);
        reloadSelecting(many, 50);
        QTest::keyClick(&view, c.key);
        EXPECT_GE(selectedRow(), c.lowest);
        EXPECT_LE(selectedRow(), c.highest);
    }
}

// A letter typed looks for the next title so starting below the row selected.
TEST_F(ItemViewSteps, ALetterTypedFindsTheNextTitleBelowTheRowSelected)
{
    reloadSelecting({"Ann", "Bob", "Cid", "Abe"}, 2);
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(selectedRow(), 3);
}

// Rows 1 and 3 selected: Down leaves from the lower one, Up from the upper one.
TEST_F(ItemViewSteps, FromSeveralRowsSelectedTheStepLeavesTheSelectionOnItsSide)
{
    QStringList titles{"A", "B", "C", "D", "E", "F"};
    for (const auto& [key, reached] : {std::pair{Qt::Key_Down, 4}, std::pair{Qt::Key_Up, 0}}) {
        reloadSelecting(titles, 1);
        view.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(&view, key);
        EXPECT_EQ(selectedRow(), reached) << (key == Qt::Key_Down ? "Down" : "Up");
    }
}

// Nothing selected, the current row where Qt puts it as the list takes the keys (the top one) or
// where a deselection left it: Down or Up lands on the top row, as the user sees no row to leave.
TEST_F(ItemViewSteps, WithNothingSelectedAnArrowLandsOnTheTopRow)
{
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        for (const int left : {0, 2}) {
            SCOPED_TRACE((key == Qt::Key_Down ? "Down from row " : "Up from row ") + std::to_string(left));
            reloadSelecting({"A", "B", "C", "D"}, 0);
            view.selectionModel()->clearSelection();
            view.selectionModel()->setCurrentIndex(model.index(left, 0), QItemSelectionModel::NoUpdate);
            QTest::keyClick(&view, key);
            EXPECT_EQ(selectedRow(), 0);
        }
    }
}

} // namespace
