#pragma once
// A name as it is drawn on one line: a title on the desk, in a list, a menu or a window title.

#include <QString>

namespace tallomer {

// Line breaks and tabs shown as spaces, other control characters as the replacement mark, so that
// none vanishes and no two words run together. What is stored and edited keeps the name as it is.
QString oneLineText(const QString& text);

} // namespace tallomer
