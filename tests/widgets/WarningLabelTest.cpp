// A warning's red keeps to the ground it lies on: the desktop's own, light or dark, and whatever it
// becomes while the warning shows.

#include "widgets/ZEVWarningLabel.h"

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using tallomer::ZEVContrastRatio;
using tallomer::ZEVWarningLabel;
using tallomer::ZEVWarningTextColor;

TEST(WarningLabel, TheRedReadsOnLightAndDarkGroundsAlike)
{
    // The ends of the ratio's range: black on white gives 21, and any colour against itself gives
    // 1.
    EXPECT_NEAR(ZEVContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ZEVContrastRatio(QColor(53, 53, 53), QColor(53, 53, 53)), 1.0, 1e-9);
    // The desktops' usual grounds, a dark theme's and a high-contrast one's among them.
    for (const QColor ground : {QColor(Qt::white), QColor(239, 239, 239), QColor(220, 220, 220), QColor(53, 53, 53),
                                QColor(49, 54, 59), QColor(30, 30, 30), QColor(Qt::black)}) {
        SCOPED_TRACE(ground.name().toStdString());
        // On each ground the red must reach a ratio of at least 4.5 and still be a red: HSL hue 0
        // and saturation at least 200 of 255.
        EXPECT_GE(ZEVContrastRatio(ZEVWarningTextColor(ground), ground), 4.5);
        const QColor red = ZEVWarningTextColor(ground);
        EXPECT_EQ(red.hslHue(), 0) << "still a red";
        EXPECT_GE(red.hslSaturation(), 200) << "still a red";
    }
}

// Text colour follows the ground's lightness: below 128 gets white, otherwise black; e.g.
// (40,40,40) gets white and (239,239,239) black.
QPalette groundOf(const QColor& window)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, window.lightness() < 128 ? Qt::white : Qt::black);
    return p;
}

TEST(WarningLabel, ALabelTakesTheRedOfItsDialogsGroundAndAgainWhenItChanges)
{
    QWidget dialog;
    dialog.setPalette(groundOf(QColor(239, 239, 239)));
    auto* label = new ZEVWarningLabel(&dialog);
    const QColor onLight = label->palette().color(QPalette::WindowText);
    EXPECT_EQ(onLight, ZEVWarningTextColor(QColor(239, 239, 239)));
    // The dialog's new palette must reach the child: its Window follows, and its WindowText is
    // worked out again from the dark ground instead of being kept from the light one.
    dialog.setPalette(groundOf(QColor(40, 40, 40)));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(40, 40, 40)) << "the ground still follows the dialog";
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ZEVWarningTextColor(QColor(40, 40, 40)));
    EXPECT_NE(label->palette().color(QPalette::WindowText), onLight);
    // The red is checked in the Inactive and Disabled groups too, not only in the active one.
    for (QPalette::ColorGroup g : {QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(label->palette().color(g, QPalette::WindowText), ZEVWarningTextColor(QColor(40, 40, 40)));
    // Going back to the light ground gives exactly the first red, so the colour depends on the
    // ground alone and not on earlier changes.
    dialog.setPalette(groundOf(QColor(239, 239, 239)));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), onLight);
}

} // namespace
