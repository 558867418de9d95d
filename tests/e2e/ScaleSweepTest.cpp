// The program on a screen of two pixels a point and in small windows: what the panels draw is made
// for the screen's pixels, and what the desk shows stays inside the window.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/support/RestSharedSteps.h"
#include "tests/support/ModalDialogs.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelColorView.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <vector>

namespace e2e {
namespace {

using tallomer::ZEVChannelAddPanel;
using tallomer::ZEVChannelPanelControls;
using tallomer::test::whenModalRuns;

class ScaleSweep : public E2E {
protected:
    static QImage stripes(int width, int height) { return stripesOfManyWidths(width, height); }
};

// The panel of a new Space started from a picture previews the picture over its colour: on a
// screen of two pixels a point the preview has the screen's pixels, at its size in points, and its
// stripes' edges turn from black to white within a pixel, in fill and in fit.
TEST_F(ScaleSweep, TheNewSpacePanelsPreviewIsMadeForTheScreensPixels)
{
    if (!runsOnADenseScreen())
        return;
    const double ratio = qApp->devicePixelRatio();
    start();
    const QString folder = home + "/Pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    // In the folder the panel opens on; 16:9, as the screen the preview stands for: fill and fit
    // both show it 320 x 180 points.
    ASSERT_TRUE(stripes(1280, 720).save(folder + "/Stripes.png", "PNG"));

    bool panel = false;
    const auto expectSharp = [&](ZEVChannelPanelControls* c, const char* scale) {
        SCOPED_TRACE(scale);
        const QImage preview = c->previewImage();
        EXPECT_EQ(preview.devicePixelRatio(), ratio);
        EXPECT_EQ(preview.deviceIndependentSize().toSize(), QSize(320, 180));
        const QImage shot = c->colorView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.devicePixelRatio(), ratio);
        const std::vector<int> runs = greyRunsAtEdges(shot, shot.height() / 2);
        ASSERT_GE(runs.size(), 8u) << "the stripes do not show";
        EXPECT_LE(*std::max_element(runs.begin(), runs.end()), 1)
            << "an edge spreads over several pixels: the preview has " << preview.width() << " pixels for "
            << c->colorView()->width() << " points";
    };
    const auto answer = [&](ZEVChannelAddPanel* p, ZEVChannelPanelControls* c) {
        expectSharp(c, "fill");
        QTest::mouseClick(c->fitButton(), Qt::LeftButton);
        EXPECT_TRUE(c->fitButton()->isChecked());
        expectSharp(c, "fit");
        p->reject();
    };
    whenNewSpacePanelHasReadThePicture(window(), QStringLiteral("Stripes.png"), panel, answer);
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    advance(1.0);
    EXPECT_TRUE(panel) << "the panel opened for the picture";
}

} // namespace
} // namespace e2e
