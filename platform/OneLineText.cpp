#include "platform/OneLineText.h"

#include <algorithm>

namespace tallomer {

QString oneLineText(const QString& text)
{
    const auto odd = [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.cbegin(), text.cend(), odd))
        return text;
    QString shown = text;
    for (QChar& c : shown) {
        if (!odd(c))
            continue;
        // Breaks and tabs part words as they did in the name; any other control has no look of its
        // own and would vanish from the drawn text.
        const bool parts = c.isSpace() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        c = parts ? QChar(u' ') : QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace tallomer
