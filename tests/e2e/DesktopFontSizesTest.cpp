// The program under a desktop font of 18 points, as users with poor sight set it: the texts of the
// Space window's tool bar, whose boxes the window's layout fixes, still show whole. At the usual
// size they keep the desktop's font as it is.

#include "tests/e2e/E2EFixture.h"

#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "app/menu/KELMainMenu.h"
#include "browser/GUIWidgets.h"
#include "browser/KELVueController.h"
#include "browser/KELVueDe.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace e2e {
namespace {

// The desktop's font before the program starts, as the platform theme hands it to the program.
class DesktopFont : public E2E {
protected:
    void useDesktopFontOf(double points)
    {
        saved_ = QApplication::font();
        QFont f = *saved_;
        f.setPointSizeF(points);
        QApplication::setFont(f);
    }
    void TearDown() override
    {
        E2E::TearDown();
        if (saved_)
            QApplication::setFont(*saved_);
    }

    ZEVFrontViewer* front() const { return space() ? dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()) : nullptr; }

    // Twelve files given to the program: their icons selected on the desk, so that the Icons mode
    // counts two digits and the bar's count reads "12 Icons selected / 12 Objects".
    void startWithTwelveSelected()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        QStringList names;
        for (int i = 1; i <= 12; ++i)
            names << QStringLiteral("Journey %1.txt").arg(i);
        addHomeFiles(names, 1.5);
        ZEVFrontToolbar* bar = front() ? front()->toolbar() : nullptr;
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return bar->countText().startsWith(QStringLiteral("12 Icons selected")); }))
            << bar->countText().toStdString();
    }

    // The ink of a label's one line, placed as the label places it: centred in its height.
    static QRect inkInLabel(const QLabel* label)
    {
        const QFontMetrics m(label->font());
        const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment() | Qt::AlignVCenter,
                                               QSize(m.horizontalAdvance(label->text()), m.height()),
                                               label->contentsRect());
        return m.tightBoundingRect(label->text()).translated(line.left(), line.top() + m.ascent());
    }

    // The pixels a button's title adds to the button as drawn: the button grabbed with and
    // without it.
    static QRect titleInkOf(ZEVButton* b)
    {
        const QString title = b->text();
        const QImage with = b->grab().toImage();
        b->setText(QString());
        const QImage without = b->grab().toImage();
        b->setText(title);
        QRect ink;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }

private:
    std::optional<QFont> saved_;
};

// The count beside the mode buttons ("12 Icons selected / 12 Objects") lies in a box of the bar's
// fixed height: under a large desktop font its descenders (the j of "Objects") stay inside it, in
// a font no smaller than the usual one; at the usual size the font is the desktop's own.
TEST_F(DesktopFont, TheToolBarsCountShowsWholeUnderALargeFont)
{
    useDesktopFontOf(18);
    ASSERT_NO_FATAL_FAILURE(startWithTwelveSelected());
    QLabel* count = front()->toolbar()->countField();
    ASSERT_TRUE(count->isVisible());
    const QRect ink = inkInLabel(count);
    EXPECT_GE(ink.top(), 0) << count->text().toStdString();
    EXPECT_LE(ink.bottom(), count->height() - 1) << count->text().toStdString() << ": the line is cut at the bottom";
    EXPECT_LE(ink.right(), count->width() - 1);
    EXPECT_GE(QFontInfo(count->font()).pixelSize(), 12) << "the count shrank below the usual size";
}

TEST_F(DesktopFont, AtTheUsualSizeTheToolBarsTextsKeepTheDesktopsFont)
{
    ASSERT_NO_FATAL_FAILURE(startWithTwelveSelected());
    ZEVFrontToolbar* bar = front()->toolbar();
    EXPECT_EQ(bar->countField()->font(), QApplication::font());
    EXPECT_EQ(front()->modeButton(ZEVFrontModeIcons)->font(), QApplication::font());
}

// The Icons mode button counts "12" beside its badge, in a button the bar's layout makes 48 by
// 23: under a large desktop font both digits show whole, inside the button's frame, rather than
// one digit and an ellipsis.
TEST_F(DesktopFont, TheModeButtonsCountsShowWholeUnderALargeFont)
{
    useDesktopFontOf(18);
    ASSERT_NO_FATAL_FAILURE(startWithTwelveSelected());
    ZEVButton* icons = front()->modeButton(ZEVFrontModeIcons);
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->text(), QStringLiteral("12"));
    const QRect ink = titleInkOf(icons);
    ASSERT_FALSE(ink.isEmpty());
    const QRect whole = QFontMetrics(icons->font()).tightBoundingRect(icons->text());
    EXPECT_NEAR(ink.width(), whole.width(), 2) << "the count drawn is not the whole of \"12\"";
    EXPECT_LT(ink.right(), icons->width() - 2) << "the count runs into the button's right edge";
    EXPECT_GT(ink.top(), 0);
    EXPECT_LT(ink.bottom(), icons->height() - 1);

    // A change of the desktop's font while the program runs: the count takes the new font,
    // fitted again.
    QFont larger = QApplication::font();
    larger.setPointSizeF(22);
    QApplication::setFont(larger);
    ASSERT_TRUE(pumpUntil([&] { return QFontInfo(front()->toolbar()->font()).pixelSize() == QFontInfo(larger).pixelSize(); }));
    const QRect again = titleInkOf(icons);
    EXPECT_LT(again.right(), icons->width() - 2);
    EXPECT_LE(inkInLabel(front()->toolbar()->countField()).bottom(), front()->toolbar()->countField()->height() - 1);
}

// The Icons panel under a large desktop font: its four mode columns keep their width, so the
// titles still show beside them in the panel rather than past its right edge, and the rows keep
// the height of their time bands.
TEST_F(DesktopFont, TheIconsPanelsTitlesShowInThePanelUnderALargeFont)
{
    useDesktopFontOf(18);
    ASSERT_NO_FATAL_FAILURE(startWithTwelveSelected());
    chooseMenuItem(KELMainMenu::kMenuObject, kIcons);
    advance(1.0);
    auto* viewer = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    ZEVInspectView* panel = viewer ? viewer->inspectViewIfBuilt() : nullptr;
    ZEVTableView* table = panel ? panel->inspectTableView() : nullptr;
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return table->isVisible() && table->model()->rowCount() == 12; }));

    const int titleColumn = 5;
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "the rows reach past the panel";
    const QRect viewport = table->viewport()->rect();
    for (int row = 0; row < 12; ++row) {
        const QModelIndex title = table->model()->index(row, titleColumn);
        const QRect cell = table->visualRect(title);
        const int shown = std::min(cell.right(), viewport.right()) - std::max(cell.left(), viewport.left()) + 1;
        EXPECT_GE(shown, viewport.width() / 3) << "row " << row << ": its title has no room in the panel";
        EXPECT_EQ(cell.height(), 19) << "row " << row;
    }
}

// A window of the link base browser under a large desktop font: its rows keep the height their
// cells' fonts are made for, rather than growing to the desktop font's line.
TEST_F(DesktopFont, TheLinkBrowsersRowsKeepTheirHeightUnderALargeFont)
{
    useDesktopFontOf(18);
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--link-browser"), QStringLiteral("3")}));
    ASSERT_EQ(KELVueController::ouvertes().size(), 1u);
    KELVueDe* column = KELVueController::ouvertes().front()->premiereVue();
    ASSERT_NE(column, nullptr);
    GUITableView* rows = column->tableView();
    ASSERT_TRUE(pumpUntil([&] { return rows->isVisible() && rows->model()->rowCount() > 3; }));
    for (int r = 0; r < rows->model()->rowCount(); ++r)
        ASSERT_EQ(rows->rowHeight(r), column->hauteurRow()) << "row " << r;
}

} // namespace
} // namespace e2e
