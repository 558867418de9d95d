// The program on a desktop whose colours are dark: what it paints in its own light greys keeps
// what lies on it readable, the modes' black badges on the toolbar among them.

#include "tests/e2e/E2EFixture.h"

#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QMenuBar>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

#include <algorithm>
#include <vector>

namespace e2e {
namespace {

// A desktop's dark colours, as a dark theme hands them to every program.
QPalette darkDesktopPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(30, 30, 30), text(230, 230, 230);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Light, QColor(80, 80, 80));
        p.setColor(g, QPalette::Midlight, QColor(66, 66, 66));
        p.setColor(g, QPalette::Mid, QColor(40, 40, 40));
        p.setColor(g, QPalette::Dark, QColor(25, 25, 25));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    return p;
}

// A desktop's style under a dark theme: its own standard colours are the dark ones.
class DarkDesktopStyle final : public QProxyStyle {
public:
    DarkDesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override { return darkDesktopPalette(); }
};

class DarkDesktop : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        lightPalette_ = QApplication::palette();
        lightStyle_ = QApplication::style()->name();
        QApplication::setStyle(new DarkDesktopStyle);
        QApplication::setPalette(darkDesktopPalette());
    }
    void TearDown() override
    {
        E2E::TearDown();
        QApplication::setStyle(lightStyle_);
        QApplication::setPalette(lightPalette_);
    }
    ZEVFrontViewer* frontViewer() const
    {
        return space() ? dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()) : nullptr;
    }

private:
    QPalette lightPalette_;
    QString lightStyle_;
};

// How far the darkest pixels of a picture stand from its usual ones, in grey levels: a badge drawn
// on a button face stands far from it, one lost in the face hardly at all.
int badgeContrast(const QImage& shot)
{
    std::vector<int> greys;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            greys.push_back(qGray(shot.pixel(x, y)));
    if (greys.empty())
        return 0;
    std::sort(greys.begin(), greys.end());
    const int darkest = greys[greys.size() / 50];
    const int usual = greys[greys.size() / 2];
    return usual - darkest;
}

TEST_F(DarkDesktop, TheModesBadgesReadOnTheToolbarAsOnALightDesktop)
{
    start();
    advance(1.0);
    ZEVFrontViewer* front = frontViewer();
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front->toolbar(), nullptr);
    ASSERT_TRUE(front->toolbar()->isVisible());
    // In icon mode the other three buttons are off: each shows its badge on a plain face.
    for (int mode : {ZEVFrontModeTitles, ZEVFrontModeFilters, ZEVFrontModeLinks}) {
        SCOPED_TRACE(mode);
        ZEVButton* b = front->modeButton(mode);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        const QImage shot = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(badgeContrast(shot), 110) << "the badge is lost in a button face of grey "
                                            << qGray(shot.pixel(shot.rect().center()));
    }
    // What the desktop's colours do elsewhere is theirs: the menu bar keeps them.
    EXPECT_EQ(window()->menuBar()->palette().color(QPalette::Window), QColor(53, 53, 53));
}

} // namespace
} // namespace e2e
