/*
 * Turns the viewer's per-mode selection counts into status texts: a long form with singular or
 * plural wording, and a short form of bare numbers. Link mode always pairs its link count with the
 * selected node count.
 */
#include "front/ZEVFrontViewer.h"

namespace tallomer {

// ---------------------------------------------------------------------------------------------
// Status texts

std::int64_t ZEVFrontViewer::countForMode(int mode) const
{
    // Any mode outside the four gives a count of 0.
    switch (mode) {
    case ZEVFrontModeIcons:
        return nbOfIcons_;
    case ZEVFrontModeTitles:
        return nbOfTitles_;
    case ZEVFrontModeFilters:
        return nbOfFilters_;
    case ZEVFrontModeLinks:
        return nbOfLinks_;
    default:
        return 0;
    }
}

QString ZEVFrontViewer::nameForFrontMode(int mode)
{
    const std::int64_t n = countForMode(mode);
    auto texte = [n](const char* un, const char* plusieurs) {
        // Below 2 the singular wording is used, so 0 and 1 read "0 Icon selected" and "1 Icon
        // selected", while 2 reads "2 Icons selected".
        return n < 2 ? QStringLiteral("%1 %2").arg(n).arg(QLatin1String(un))
                     : QStringLiteral("%1 %2").arg(n).arg(QLatin1String(plusieurs));
    };
    switch (mode) {
    case ZEVFrontModeIcons:
        return texte("Icon selected", "Icons selected");
    case ZEVFrontModeTitles:
        return texte("Title selected", "Titles selected");
    case ZEVFrontModeFilters:
        return texte("Object filtered", "Objects filtered");
    case ZEVFrontModeLinks: {
        const QString noeuds =
            nbOfNodes_ < 2 ? QStringLiteral("%1 Node").arg(nbOfNodes_) : QStringLiteral("%1 Nodes").arg(nbOfNodes_);
        // With 3 links and 1 node this gives "3 Links selected / 1 Node".
        return texte("Link selected / ", "Links selected / ") + noeuds;
    }
    default:
        return {};
    }
}

QString ZEVFrontViewer::shortNameForFrontMode(int mode)
{
    // Modes 0 to 2 give their bare count; Link mode gives "3 / 1" for 3 links and 1 node; any
    // other mode gives "0".
    if (mode >= 0 && mode < 3)
        return QString::number(countForMode(mode));
    if (mode == ZEVFrontModeLinks)
        return QStringLiteral("%1 / %2").arg(nbOfLinks_).arg(nbOfNodes_);
    return QStringLiteral("0");
}

} // namespace tallomer
