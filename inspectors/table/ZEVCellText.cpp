#include "inspectors/table/ZEVCellText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextOption>

#include <cmath>

namespace tallomer {

namespace {

// The lines of a layout in that width, each under the one before, as the style lays a cell's
// text. With `maxHeight`, the line after which no other would fit whole is told.
void poser(QTextLayout& layout, int lineWidth, int maxHeight = -1, int* lastVisible = nullptr)
{
    if (lastVisible)
        *lastVisible = -1;
    qreal height = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (maxHeight > 0 && lastVisible && height + line.height() > maxHeight) {
            const QTextLine next = layout.createLine();
            *lastVisible = next.isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
}

// The resolution a font's sizes are taken at, where no device is given.
int fontDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return int(std::lround(screen->logicalDotsPerInchY()));
    return 100;
}

} // namespace

bool ZEVCellText::followsStyle(const QStyle& style)
{
    // These draw an item as the common style does; any other (a platform's, a proxy, a style
    // sheet) may draw its text its own way.
    const char* name = style.metaObject()->className();
    return style.proxy() == &style && (qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0 ||
                                       qstrcmp(name, "QCommonStyle") == 0);
}

std::unique_ptr<ZEVCellText::Laid> ZEVCellText::lay(const Key& key)
{
    auto laid = std::make_unique<Laid>();
    const auto direction = Qt::LayoutDirection(key.direction);
    const auto alignment = Qt::Alignment(key.alignment);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, alignment));

    // Measured whole, then cut to the room, as the style does before it draws.
    QTextLayout whole(key.text, key.font);
    whole.setTextOption(option);
    int lastVisible = -1;
    poser(whole, key.width, alignment.testFlag(Qt::AlignVCenter) ? key.height : -1, &lastVisible);
    if (whole.lineCount() != 1) {
        laid->oneLine = false;
        return laid;
    }
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, whole.boundingRect().size().toSize(),
                                             QRect(0, 0, key.width, key.height));
    laid->at = QPointF(0, placed.top());
    const QTextLine line = whole.lineAt(0);
    QString shown;
    if (line.height() + placed.top() <= 0) {
        laid->at.ry() += line.height();
    } else {
        shown = whole.text().mid(line.textStart(), line.textLength());
        const bool lastCut = lastVisible == 0;
        if (line.naturalTextWidth() > key.width || lastCut) {
            if (lastCut) {
                if (shown.endsWith(QChar::LineSeparator))
                    shown.chop(1);
                shown += QChar(0x2026);
            }
            shown = QFontMetrics(key.font).elidedText(shown, Qt::TextElideMode(key.elideMode), key.width);
        }
    }
    laid->layout = std::make_unique<QTextLayout>(shown, key.font);
    laid->layout->setTextOption(option);
    // Drawn many times: its glyphs stay shaped between draws.
    laid->layout->setCacheEnabled(true);
    poser(*laid->layout, key.width);
    return laid;
}

bool ZEVCellText::paint(QPainter& painter, const QStyleOptionViewItem& option, const QStyle& style)
{
    using F = QStyleOptionViewItem;
    const QStyle::State apart = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
    // Most of a panel's mark columns are blank on most rows: the style would draw nothing there.
    if (option.text.isEmpty() && option.icon.isNull() && !(option.features & F::HasCheckIndicator) &&
        option.backgroundBrush.style() == Qt::NoBrush && !(option.state & apart) && followsStyle(style))
        return true;
    // The text's room must not depend on the text: it is the cell less its picture only where
    // the picture lies beside the text and the row's whole width shows the selection.
    if (!(option.features & F::HasDisplay) || (option.features & (F::WrapText | F::HasCheckIndicator)) ||
        option.text.isEmpty() || (option.state & apart) || !option.showDecorationSelected ||
        (option.decorationPosition != F::Left && option.decorationPosition != F::Right) ||
        // A text with alternatives is cut to the first that fits, which this does not do.
        option.text.contains(QChar(0x9c)) || !followsStyle(style))
        return false;
    const QWidget* widget = option.widget;
    F bare(option);
    bare.text.clear();
    bare.features &= ~F::HasDisplay;
    const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style.subElementRect(QStyle::SE_ItemViewItemText, &bare, widget).adjusted(margin, 0, -margin, 0);
    if (const int dpi = fontDpi(); dpi != dpi_) {
        kept_.clear();
        dpi_ = dpi;
    }
    Key key{option.text,
            option.font,
            room.width(),
            room.height(),
            int(option.direction),
            int(option.displayAlignment),
            int(option.textElideMode)};
    Laid* laid = kept_.object(key);
    if (!laid) {
        std::unique_ptr<Laid> made = lay(key);
        ++built_;
        laid = made.get();
        if (!kept_.insert(std::move(key), made.release()))
            return false;
    }
    if (!laid->oneLine)
        return false;
    // The ground and the picture as the style draws them, then the text as it would.
    style.drawControl(QStyle::CE_ItemViewItem, &bare, &painter, widget);
    painter.save();
    const QRegion clip = painter.hasClipping() ? (painter.clipRegion() & option.rect) : QRegion(option.rect);
    painter.setClipRegion(clip);
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter.setPen(option.palette.color(group, QPalette::Text));
    laid->layout->draw(&painter, QPointF(room.topLeft()) + laid->at);
    painter.restore();
    return true;
}

} // namespace tallomer
