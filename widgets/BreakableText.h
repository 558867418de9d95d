#pragma once
// A text a word-wrapped label shows that may hold a long run without a blank: a path of 4,000
// characters, a web address of 100 KB, a file name of 255 bytes. Qt breaks lines only between words
// and asks for the whole run's width, so one such run would make the label, and the window holding
// it, wider than the screen. The run gets an invisible break chance every kBreakableRun characters.

#include <QString>

namespace tallomer {

inline constexpr qsizetype kBreakableRun = 40;

QString breakableText(const QString& text);

} // namespace tallomer
