// Open inspector panels stay whole inside the desk when the window is made smaller than their
// kept width, and take that width again when the room comes back. What the user chose is never
// replaced by the fitted geometry: neither by the shrink itself nor by a drag that only moved a
// fitted panel up or down.

#include "tests/e2e/E2EFixture.h"

#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/channels/ZEVChannelView.h"
#include "widgets/ZEVButton.h"

#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <map>

namespace e2e {
namespace {

constexpr KELId kChannelsPanelKind = 2000194;

class PanelsWithinTheWindow : public E2E {
protected:
    ZEVInspectView* openedPanel(long kind, const char* className)
    {
        openInspectorFromMenu(kind);
        auto* viewer = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(className));
        EXPECT_NE(viewer, nullptr) << className;
        ZEVInspectView* panel = viewer ? viewer->inspectViewIfBuilt() : nullptr;
        EXPECT_TRUE(panel && pumpUntil([&] { return panel->isVisible() && !viewer->siAnimationInspectViewRuns(); }))
            << className;
        advance(0.5);
        return panel;
    }
    // The panel and the buttons at both ends of its bar whole inside the desk canvas.
    void expectWhole(const ZEVInspectView* panel, const char* what) const
    {
        const QRect inside = canvas()->rect();
        EXPECT_TRUE(inside.contains(panel->geometry()))
            << what << " at " << panel->x() << "," << panel->y() << " " << panel->width() << "x" << panel->height()
            << " in a desk of " << inside.width() << "x" << inside.height();
        for (const QWidget* b : {static_cast<const QWidget*>(panel->btnClose()), static_cast<const QWidget*>(panel->btnAdd())})
            EXPECT_TRUE(inside.contains(QRect(b->mapTo(canvas(), QPoint(0, 0)), b->size())))
                << what << ": a button of its bar is off the desk";
    }
    QVariant written(const char* key)
    {
        defaults->sync();
        return QSettings(defaults->fileName(), QSettings::IniFormat).value(QLatin1String(key));
    }
};

TEST_F(PanelsWithinTheWindow, OpenPanelsFitASmallerWindowAndTakeTheirKeptWidthAgainWhenItGrows)
{
    start();
    sizeDesk(1260, 788);
    // The Channels panel is wider than the small window, the Images panel kept far right, the
    // Icons panel taller than it.
    std::map<std::string, ZEVInspectView*> panels{{"Channels", openedPanel(kChannelsPanelKind, "ZEVChannelViewer")},
                                                  {"Images", openedPanel(kImages, "ZEVBackViewer")},
                                                  {"Icons", openedPanel(kIcons, "ZEVIconViewer")}};
    std::map<std::string, QRectF> wide;
    for (const auto& [name, panel] : panels) {
        ASSERT_NE(panel, nullptr) << name;
        expectWhole(panel, name.c_str());
        wide[name] = panel->frame();
    }
    ASSERT_GT(panels["Channels"]->width(), 800);

    sizeDesk(800, 500);
    advance(0.5);
    for (const auto& [name, panel] : panels)
        expectWhole(panel, name.c_str());
    // Fitting wrote nothing.
    EXPECT_FALSE(written("ZEVInspectChannelW").isValid());
    EXPECT_FALSE(written("ZEVInspectBackX").isValid());

    sizeDesk(1260, 788);
    advance(0.5);
    for (const auto& [name, panel] : panels)
        EXPECT_EQ(panel->frame(), wide[name]) << name << " did not come back to its kept place";
}

TEST_F(PanelsWithinTheWindow, AFittedPanelMovedOnlyUpOrDownKeepsTheUsersWidth)
{
    keepDefaults();
    // A width chosen in a larger window before, read at the start.
    values->setValue(QStringLiteral("ZEVInspectChannelW"), 1100.0);
    start();
    sizeDesk(800, 500);
    auto* panel = dynamic_cast<ZEVChannelView*>(openedPanel(kChannelsPanelKind, "ZEVChannelViewer"));
    ASSERT_NE(panel, nullptr);
    expectWhole(panel, "the Channels panel opened in a small window");

    // Its bar pressed on the count and dragged straight down, as the user makes it taller.
    const QPoint grip = panel->countField()->geometry().center();
    QTest::mousePress(panel, Qt::LeftButton, {}, grip);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(panel, grip + QPoint(0, 10 * i));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grip + QPoint(0, 40));
    advance(0.5);
    ASSERT_TRUE(written("ZEVInspectChannelH").isValid()) << "the drag kept no geometry";
    EXPECT_DOUBLE_EQ(written("ZEVInspectChannelW").toDouble(), 1100.0) << "the fitted width replaced the user's";
    expectWhole(panel, "the Channels panel after the drag");

    sizeDesk(1260, 788);
    advance(0.5);
    EXPECT_EQ(panel->width(), 1100);
    expectWhole(panel, "the Channels panel in the larger window");
}

} // namespace
} // namespace e2e
