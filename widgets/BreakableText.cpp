#include "widgets/BreakableText.h"

namespace tallomer {

QString breakableText(const QString& text)
{
    constexpr QChar kZeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / kBreakableRun);
    qsizetype run = 0;
    for (const QChar c : text) {
        // Never between the halves of a pair, nor before an accent written after its letter.
        if (run >= kBreakableRun && !c.isLowSurrogate() && !c.isMark() && !c.isSpace()) {
            out.append(kZeroWidthSpace);
            run = 0;
        }
        run = c.isSpace() ? 0 : run + 1;
        out.append(c);
    }
    return out;
}

} // namespace tallomer
