// A table cell's text drawn from the layout kept for it is drawn pixel for pixel as the style
// draws the cell: texts cut at either end or in the middle, right-to-left and mixed scripts,
// combining accents, a picture beside the text, every alignment, a disabled or inactive cell, a
// painter already clipped or moved, on plain and double-density devices, whether the layout is
// new or kept. A kept layout never stands for another text, room or font; what the style alone
// can draw (several lines, a style of its own) is left to it untouched; what is kept stays bounded.

#include "inspectors/table/ZEVCellText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <array>
#include <memory>
#include <random>

namespace {

using namespace tallomer;

const QString kTexts[] = {
    QStringLiteral("note.txt"),
    QStringLiteral("A rather long name of a file that runs well past the room of the cell.txt"),
    QString::fromUtf8("\xd7\xa7\xd7\x95\xd7\x91\xd7\xa5 \xd7\x97\xd7\x93\xd7\xa9.txt"), // Hebrew
    QString::fromUtf8(
        "\xd9\x85\xd9\x84\xd9\x81 \xd8\xac\xd8\xaf\xd9\x8a\xd8\xaf \xd9\x84\xd9\x84\xd8\xb9\xd9\x85\xd9\x84"), // Arabic
    QString::fromUtf8("report \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 2024 final"),                                   // mixed
    QString::fromUtf8("e\xcc\x81le\xcc\x80ve\xcc\x82 n\xcc\x83o\xcc\x88 \xc3\xa5ngstro\xcc\x88m.txt"), // combining
    QStringLiteral("  spaced out  "),
    QStringLiteral("x"),
    QStringLiteral("tab\there"),
    QStringLiteral("Supercalifragilisticexpialidocious_without_any_break_at_all.pdf"),
};

class CellText : public ::testing::Test {
protected:
    void SetUp() override
    {
        fusion.reset(QStyleFactory::create(QStringLiteral("Fusion")));
        ASSERT_NE(fusion, nullptr);
        view = std::make_unique<QTableView>();
        view->setStyle(fusion.get());
        view->resize(400, 200);
        QPixmap picture(16, 16);
        picture.fill(QColor(30, 120, 200));
        icon = QIcon(picture);
    }
    void TearDown() override
    {
        view.reset();
        fusion.reset();
    }

    // A cell as the table's delegate hands it to the style: one line, its text cut in the middle.
    QStyleOptionViewItem cell(const QString& text, QRect rect) const
    {
        QStyleOptionViewItem o;
        o.initFrom(view.get());
        o.widget = view.get();
        o.rect = rect;
        o.text = text;
        o.font = view->font();
        o.features = QStyleOptionViewItem::HasDisplay;
        o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        o.decorationAlignment = Qt::AlignCenter;
        o.decorationPosition = QStyleOptionViewItem::Left;
        o.decorationSize = QSize(16, 16);
        o.textElideMode = Qt::ElideMiddle;
        o.showDecorationSelected = true;
        o.state |= QStyle::State_Enabled | QStyle::State_Active;
        return o;
    }
    // A ground as the rows show under their cells: an opaque band going translucent.
    static QImage ground(double ratio)
    {
        QImage img(QSize(420, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QLinearGradient g(0, 0, 420, 60);
        g.setColorAt(0, QColor(90, 90, 90, 255));
        g.setColorAt(1, QColor(200, 180, 160, 120));
        p.fillRect(QRect(0, 0, 420, 60), g);
        return img;
    }
    // How a painter is set before the cell is drawn: moved, or clipped to part of the cell.
    struct Setup {
        QPoint shift;
        QRect clip;
    };
    static void prepare(QPainter& p, const Setup& s)
    {
        p.translate(s.shift);
        if (!s.clip.isNull())
            p.setClipRect(s.clip);
    }
    // The cell drawn by the style alone, and as the table draws it (kept layout, else the style).
    QImage byStyle(const QStyleOptionViewItem& o, double ratio = 1, Setup s = {}) const
    {
        QImage img = ground(ratio);
        QPainter p(&img);
        prepare(p, s);
        fusion->drawControl(QStyle::CE_ItemViewItem, &o, &p, o.widget);
        return img;
    }
    QImage kept(const QStyleOptionViewItem& o, double ratio = 1, Setup s = {}, bool* taken = nullptr)
    {
        QImage img = ground(ratio);
        QPainter p(&img);
        prepare(p, s);
        const bool drawn = texts.paint(p, o, *fusion);
        if (!drawn)
            fusion->drawControl(QStyle::CE_ItemViewItem, &o, &p, o.widget);
        if (taken)
            *taken = drawn;
        return img;
    }
    // Drawn twice as the table draws it, the second from what the first kept: both as the style.
    void expectSame(const QStyleOptionViewItem& o, const std::string& what, double ratio = 1, Setup s = {})
    {
        const QImage reference = byStyle(o, ratio, s);
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_TRUE(kept(o, ratio, s) == reference)
                << what << " (" << (pass ? "kept" : "new") << " layout, ratio " << ratio << ")";
    }

    std::unique_ptr<QStyle> fusion;
    std::unique_ptr<QTableView> view;
    QIcon icon;
    ZEVCellText texts;
};

TEST_F(CellText, EveryTextRoomCutAlignmentFontStateAndPainterLooksAsTheStyleDrawsIt)
{
    ASSERT_TRUE(ZEVCellText::followsStyle(*fusion));
    QFont bold = view->font();
    bold.setBold(true);
    bold.setPointSize(13);
    QFont small = view->font();
    small.setPointSizeF(7.5);
    small.setItalic(true);
    QFont spaced = view->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignCenter, Qt::AlignLeft | Qt::AlignTop,
                                        Qt::AlignRight | Qt::AlignBottom};
    const Qt::TextElideMode cuts[] = {Qt::ElideMiddle, Qt::ElideRight, Qt::ElideLeft, Qt::ElideNone};
    // Every pairing of texts and ways would be tens of thousands of cells: a fixed draw of them.
    std::mt19937 random(158);
    for (int i = 0; i < 800; ++i) {
        const QString& text = kTexts[random() % std::size(kTexts)];
        // Down to rooms narrower than a letter.
        const int width = 1 + int(random() % 320);
        const int height = 8 + int(random() % 40);
        QStyleOptionViewItem o = cell(text, QRect(int(random() % 30), int(random() % 8), width, height));
        o.displayAlignment = alignments[random() % std::size(alignments)];
        o.textElideMode = cuts[random() % std::size(cuts)];
        o.font = std::array{view->font(), bold, small, spaced}[random() % 4];
        o.direction = random() % 3 == 0 ? Qt::RightToLeft : Qt::LeftToRight;
        if (random() % 2) {
            o.icon = icon;
            o.features |= QStyleOptionViewItem::HasDecoration;
            o.decorationPosition = random() % 2 ? QStyleOptionViewItem::Left : QStyleOptionViewItem::Right;
        }
        switch (random() % 4) {
        case 0:
            o.state &= ~QStyle::State_Active;
            break;
        case 1:
            o.state &= ~QStyle::State_Enabled;
            break;
        default:
            break;
        }
        // Each group its own colour: the group the cell's state picks is the one drawn.
        const int hue = int(random() % 360);
        o.palette.setColor(QPalette::Active, QPalette::Text, QColor::fromHsv(hue, 200, 230));
        o.palette.setColor(QPalette::Inactive, QPalette::Text, QColor::fromHsv((hue + 120) % 360, 200, 230));
        o.palette.setColor(QPalette::Disabled, QPalette::Text, QColor::fromHsv((hue + 240) % 360, 200, 230));
        Setup s;
        if (random() % 3 == 0)
            s.shift = QPoint(int(random() % 9), int(random() % 5));
        if (random() % 3 == 0)
            s.clip = QRect(o.rect.x() + width / 3, 0, width / 2 + 1, 60);
        const double ratio = random() % 4 == 0 ? 2.0 : 1.0;
        expectSame(o, "cell " + std::to_string(i) + " " + text.toStdString(), ratio, s);
    }
}

TEST_F(CellText, ALayoutIsMadeOnceForATextRoomAndFontAndNeverStandsForAnother)
{
    const QRect rect(0, 0, 120, 19);
    QStyleOptionViewItem o = cell(kTexts[1], rect);
    for (int i = 0; i < 5; ++i)
        kept(o);
    EXPECT_EQ(texts.built(), 1) << "each paint of the same cell laid its text out again";

    // The row renamed in place, its column widened, another font: each drawn as the style draws it.
    QStyleOptionViewItem renamed = cell(QStringLiteral("renamed.txt"), rect);
    expectSame(renamed, "renamed row");
    QStyleOptionViewItem wider = cell(kTexts[1], QRect(0, 0, 260, 19));
    expectSame(wider, "wider column");
    QStyleOptionViewItem bigger = o;
    bigger.font.setPointSize(o.font.pointSize() + 4);
    expectSame(bigger, "larger font");
    QStyleOptionViewItem recoloured = o;
    recoloured.palette.setColor(QPalette::Text, Qt::red);
    expectSame(recoloured, "another text colour");
    // Back to the first: its own layout again.
    expectSame(o, "the first cell again");
    EXPECT_EQ(texts.built(), 4);

    // The same cell elsewhere in the table (another row, a scroll) is the same layout.
    QStyleOptionViewItem moved = cell(kTexts[1], rect.translated(13, 57));
    expectSame(moved, "the cell moved");
    EXPECT_EQ(texts.built(), 4);
}

TEST_F(CellText, WhatOnlyTheStyleDrawsIsLeftToIt)
{
    const QImage untouched = ground(1);
    auto leftAlone = [&](const QStyleOptionViewItem& o, const QStyle& style, const std::string& what) {
        QImage img = ground(1);
        QPainter p(&img);
        EXPECT_FALSE(texts.paint(p, o, style)) << what;
        p.end();
        EXPECT_TRUE(img == untouched) << what << ": drawn on, then left to the style";
    };
    // Lines the style lays one under the other, which it cuts its own way.
    leftAlone(cell(QStringLiteral("first") + QChar::LineSeparator + QStringLiteral("second"), QRect(0, 0, 90, 40)),
              *fusion, "two lines");
    QStyleOptionViewItem wrapped = cell(kTexts[1], QRect(0, 0, 90, 40));
    wrapped.features |= QStyleOptionViewItem::WrapText;
    leftAlone(wrapped, *fusion, "wrapped text");
    // A selected or focused cell, where the style draws its own marks.
    QStyleOptionViewItem selected = cell(kTexts[0], QRect(0, 0, 90, 19));
    selected.state |= QStyle::State_Selected;
    leftAlone(selected, *fusion, "selected");
    QStyleOptionViewItem focused = cell(kTexts[0], QRect(0, 0, 90, 19));
    focused.state |= QStyle::State_HasFocus;
    leftAlone(focused, *fusion, "focused");
    // Alternatives of a text for the room, which the style picks from.
    leftAlone(cell(QStringLiteral("long form") + QChar(0x9c) + QStringLiteral("short"), QRect(0, 0, 90, 19)), *fusion,
              "alternatives");
    // A style that may draw items its own way, as a proxy over the same one may.
    QProxyStyle proxy(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_FALSE(ZEVCellText::followsStyle(proxy));
    leftAlone(cell(kTexts[0], QRect(0, 0, 90, 19)), proxy, "a proxy style");

    // The other common style draws the same as it does.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(ZEVCellText::followsStyle(*windows));
    view->setStyle(windows.get());
    for (const QString& text : kTexts) {
        const QStyleOptionViewItem o = cell(text, QRect(2, 1, 70, 19));
        QImage reference = ground(1), drawn = ground(1);
        {
            QPainter p(&reference);
            windows->drawControl(QStyle::CE_ItemViewItem, &o, &p, o.widget);
        }
        {
            QPainter p(&drawn);
            EXPECT_TRUE(texts.paint(p, o, *windows));
        }
        EXPECT_TRUE(drawn == reference) << text.toStdString() << " in the Windows style";
    }
    view->setStyle(fusion.get());
}

TEST_F(CellText, ABlankCellIsDrawnAsNothingAndACellWithAGroundIsLeftToTheStyle)
{
    QStyleOptionViewItem blank = cell(QString(), QRect(0, 0, 22, 19));
    blank.features = {};
    bool taken = false;
    EXPECT_TRUE(kept(blank, 1, {}, &taken) == byStyle(blank));
    EXPECT_TRUE(taken);
    QStyleOptionViewItem grounded = blank;
    grounded.backgroundBrush = QColor(200, 40, 40);
    EXPECT_TRUE(kept(grounded, 1, {}, &taken) == byStyle(grounded));
    EXPECT_FALSE(taken);
    QStyleOptionViewItem pictured = blank;
    pictured.icon = icon;
    pictured.features = QStyleOptionViewItem::HasDecoration;
    EXPECT_TRUE(kept(pictured, 1, {}, &taken) == byStyle(pictured));
    EXPECT_FALSE(taken);
}

TEST_F(CellText, WhatIsKeptStaysBounded)
{
    for (int i = 0; i < ZEVCellText::kMostKept + 300; ++i) {
        QImage img = ground(1);
        QPainter p(&img);
        texts.paint(p, cell(QStringLiteral("row %1").arg(i), QRect(0, 0, 90, 19)), *fusion);
    }
    EXPECT_EQ(texts.kept(), ZEVCellText::kMostKept);
    // The latest are the ones kept: drawn again, none is laid out anew.
    const int built = texts.built();
    QImage img = ground(1);
    QPainter p(&img);
    texts.paint(p, cell(QStringLiteral("row %1").arg(ZEVCellText::kMostKept + 299), QRect(0, 0, 90, 19)), *fusion);
    EXPECT_EQ(texts.built(), built);
}

} // namespace
