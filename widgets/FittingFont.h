#pragma once
// The desktop's font is the user's choice, from 7 points to 20. A few boxes keep a height the
// window's layout fixes (the tool bar's count, the mode buttons' counts): at the usual sizes their
// text takes the desktop's font as it is; where a line of it would outgrow the box, the font
// steps down until the whole line shows, rather than losing its lower part or its last digits.

#include <QFont>
#include <QString>

#include <functional>

class QToolButton;

namespace tallomer {

// `font` when `fits` accepts it; else the largest smaller pixel size it accepts (6 at the least).
QFont fontFitting(const QFont& font, const std::function<bool(const QFont&)>& fits);

// `font` when a line of it fits `height` pixels from its ascent to its descent; else the largest
// smaller pixel size that does (6 at the least).
QFont fontFittingHeight(const QFont& font, int height);

// `font` when `text` on one line fits `width` by `height` pixels; else the largest smaller pixel
// size whose line does (6 at the least).
QFont fontFittingBox(const QFont& font, const QString& text, int width, int height);

// The room a tool button showing its picture beside its title leaves to the title, as the style
// lays the two out: the button less its frame, the picture and the picture's margin.
int toolButtonTitleWidth(const QToolButton& button);
int toolButtonTitleHeight(const QToolButton& button);

} // namespace tallomer
