#pragma once
// A table cell's text laid out once and drawn again from that layout at each paint. The style
// lays a cell's text out three times at every paint (to size it, to cut it to the cell, to draw
// it) and throws each layout away; over a panel of a few thousand rows, sliding in frame by
// frame, that was a third of its paint. The layout kept is the one the style itself would build
// from the same text, font and room, so what is drawn does not change; whatever the layout was
// built from is its key, so a renamed row, a resized column or a new font finds no stale one.
//
// Only the cells the style would draw as plain one-line text take this way: anything else (a
// style of its own, a selected or focused cell, wrapped or multi-line text) is left to the style.

#include <QCache>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class QStyle;
class QStyleOptionViewItem;

namespace tallomer {

class ZEVCellText final {
public:
    // Draws the cell as style->drawControl(CE_ItemViewItem, option, painter) does and answers
    // true, or answers false having drawn nothing when the cell is not one it draws the same. A
    // cell with neither text nor picture nor ground is drawn as the style draws it: not at all.
    // `option` is initialised for the cell (text, font, icon, features, state).
    bool paint(QPainter& painter, const QStyleOptionViewItem& option, const QStyle& style);

    // Whether the style is one whose item drawing this follows.
    static bool followsStyle(const QStyle& style);

    // How many layouts are kept, and how many were built (once per text, font and room).
    int kept() const { return int(kept_.size()); }
    int built() const { return built_; }
    void clear() { kept_.clear(); }

    // At most this many layouts are kept: a few screens of rows.
    static constexpr int kMostKept = 1024;

private:
    struct Key {
        QString text;
        QFont font;
        int width = 0;
        int height = 0;
        int direction = 0;
        int alignment = 0;
        int elideMode = 0;
        bool operator==(const Key& o) const
        {
            return width == o.width && height == o.height && direction == o.direction && alignment == o.alignment &&
                   elideMode == o.elideMode && text == o.text && font == o.font;
        }
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.font, k.width, k.height, k.direction, k.alignment, k.elideMode);
        }
    };
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        // Where the layout is drawn, from the top left of the text's room.
        QPointF at;
        // False for a text the style lays on more than one line: the style draws it.
        bool oneLine = true;
    };
    // The layout of the text in that room as the style draws it.
    static std::unique_ptr<Laid> lay(const Key& key);

    QCache<Key, Laid> kept_{kMostKept};
    // Layouts hold the font's sizes at the screen's resolution: another resolution drops them.
    int dpi_ = 0;
    int built_ = 0;
};

} // namespace tallomer
