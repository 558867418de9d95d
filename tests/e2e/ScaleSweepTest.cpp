// The program on a screen of two pixels a point and in small windows: what the panels draw is made
// for the screen's pixels, and what the desk shows stays inside the window.

#include "tests/e2e/E2EFixture.h"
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
    // Black and white stripes 23 to 41 pixels wide, so that once shrunk their edges fall at every
    // place between two pixels.
    static QImage stripes(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        bool black = true;
        for (int x = 0, k = 0; x < width; ++k) {
            const int w = 23 + (k * 7) % 19;
            if (black)
                p.fillRect(x, 0, w, height, Qt::black);
            black = !black;
            x += w;
        }
        return image;
    }
    // Along row y, the grey pixels between each black and white neighbour: one at most where a
    // picture was shrunk to the screen's pixels, two or more where one made for the points is
    // stretched.
    static std::vector<int> greyRunsAtStripeEdges(const QImage& image, int y)
    {
        std::vector<int> runs;
        int from = -1;
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            if (g > 48 && g < 207)
                continue;
            if (from >= 0 && (qGray(image.pixel(from, y)) < 128) != (g < 128) && x - from - 1 <= 4)
                runs.push_back(x - from - 1);
            from = x;
        }
        return runs;
    }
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
        const std::vector<int> runs = greyRunsAtStripeEdges(shot, shot.height() / 2);
        ASSERT_GE(runs.size(), 8u) << "the stripes do not show";
        EXPECT_LE(*std::max_element(runs.begin(), runs.end()), 1)
            << "an edge spreads over several pixels: the preview has " << preview.width() << " pixels for "
            << c->colorView()->width() << " points";
    };
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            ZEVChannelPanelControls* c = p->controls();
            if (!QTest::qWaitFor([c] { return !c->previewImage().isNull(); }, 20000)) {
                ADD_FAILURE() << "the picture was never read";
                p->reject();
                return;
            }
            expectSharp(c, "fill");
            QTest::mouseClick(c->fitButton(), Qt::LeftButton);
            EXPECT_TRUE(c->fitButton()->isChecked());
            expectSharp(c, "fit");
            p->reject();
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Stripes.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    advance(1.0);
    EXPECT_TRUE(panel) << "the panel opened for the picture";
}

} // namespace
} // namespace e2e
