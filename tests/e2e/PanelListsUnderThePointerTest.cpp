// A panel's list under a real pointer: leaving it fast, as a hand flicks it off, puts out the
// front-mode column it was over, on screen and in what the list does next.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "services/ZEVFrontMode.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"

#include <QFile>
#include <QTest>
#include <QWindow>

namespace e2e {
namespace {

class PanelListsUnderThePointer : public E2E {
protected:
    // One file placed and the Icons panel opened on it from the Object menu; its list.
    ZEVTableView* iconsListed()
    {
        QFile f(home + "/leaf.txt");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("leaf");
        f.close();
        addFiles({f.fileName()}, 1.5);
        space()->selections().deselectAllIcons();
        chooseMenuItem(KELMainMenu::kMenuObject, kIcons);
        advance(1.0);
        ZEVTableView* t = iconsTable();
        const std::vector<ZEVItemViewForDesks*> views = viewsTitled({"leaf.txt"});
        row = t && t->isVisible() && views.size() == 1 ? rowOfItem(t, views[0]->item()) : -1;
        EXPECT_GE(row, 0) << "the Icons panel lists the file";
        return row >= 0 ? t : nullptr;
    }
    ZEVTableView* iconsTable() const
    {
        auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* p = icons ? icons->inspectViewIfBuilt() : nullptr;
        return p ? p->inspectTableView() : nullptr;
    }
    // How light the file's cell of a column is on screen: the mean of its pixels' grey.
    double cellLightness(ZEVTableView* t, int column)
    {
        pump();
        const QRect r = t->visualRect(t->tableModel()->index(row, column));
        const QImage image = t->viewport()->grab(r).toImage();
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return image.isNull() ? 0.0 : sum / (double(image.width()) * image.height());
    }

    int row = -1;
};

TEST_F(PanelListsUnderThePointer, TheModeColumnUnderThePointerGoesOutWhenThePointerLeavesTheListAtOnce)
{
    start();
    ZEVTableView* t = iconsListed();
    ASSERT_NE(t, nullptr);
    const int titre = int(t->tableModel()->columnIdentifiers().indexOf(QStringLiteral("imageTitle")));
    ASSERT_GE(titre, 0);
    const int mode = t->currentFrontMode();
    ASSERT_NE(mode, int(ZEVFrontModeTitles)) << "the desk is not in the title mode already";
    const double eteinte = cellLightness(t, titre);

    // Over the title column the column lights and its mode is the list's.
    QWindow* w = window()->windowHandle();
    const QPoint sur = t->visualRect(t->tableModel()->index(row, titre)).center();
    QTest::mouseMove(w, t->viewport()->mapTo(window(), sur));
    ASSERT_TRUE(pumpUntil([&] { return t->currentFrontMode() == int(ZEVFrontModeTitles); }));
    ASSERT_GT(cellLightness(t, titre), eteinte + 5) << "the column under the pointer is lit";

    // In one move the pointer is over the desk, far from the panel.
    const QPoint loin = canvas()->mapTo(window(), QPoint(canvas()->width() / 2, canvas()->height() - 20));
    ASSERT_FALSE(t->viewport()->rect().contains(t->viewport()->mapFrom(window(), loin)));
    QTest::mouseMove(w, loin);
    EXPECT_TRUE(pumpUntil([&] { return t->currentFrontMode() == mode; })) << "the list kept the column's mode";
    EXPECT_EQ(t->previousColumn(), -1);
    EXPECT_NEAR(cellLightness(t, titre), eteinte, 2) << "the column stayed lit";
}

} // namespace
} // namespace e2e
