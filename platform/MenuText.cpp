/*
 * Prepares names for Qt's menus and labels: each text is first flattened to one line by
 * oneLineText. menuText doubles ampersands; shortMenuName cuts at a boundary between characters
 * through leftWholeCharacters. menuName cuts before doubling, so the limit counts the name's own
 * units.
 */
#include "platform/MenuText.h"

#include "platform/OneLineText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tallomer {

QString menuText(const QString& text)
{
    // An item is one line: a name's breaks are shown as the desk shows them.
    QString shown = oneLineText(text);
    // "a&b" becomes "a&&b", which Qt shows as "a&b".
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

QString shortMenuName(const QString& text)
{
    const QString line = oneLineText(text);
    if (line.size() <= kLongestMenuName)
        return line;
    // Cut to 59 units plus the ellipsis, 60 in all.
    return leftWholeCharacters(line, kLongestMenuName - 1) + QChar(0x2026);
}

QString menuName(const QString& text) { return menuText(shortMenuName(text)); }

QString shownMenuText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The unit after an "&" is always kept, so "&&" shows one "&" and a trailing "&" stays.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

QString leftWholeCharacters(const QString& text, qsizetype most)
{
    if (most <= 0)
        return QString();
    if (most >= text.size())
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(most);
    // A cut inside a surrogate pair or before a combining accent moves back to the character's
    // start.
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, characters.position()));
}

QString firstCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count && characters.toNextBoundary() >= 0)
        ++seen;
    // No ellipsis when nothing follows the counted characters.
    if (seen < count || characters.position() >= text.size())
        return text;
    return text.left(characters.position()) + QChar(0x2026);
}

} // namespace tallomer
