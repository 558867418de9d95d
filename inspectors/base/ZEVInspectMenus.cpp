/*
 * Builds the lines that set up the inspector's and the Desk's menus. Each builder answers a list
 * of ZEVMenuLine values: a tag with an optional title, enabling, visibility and check state, and a
 * place. ZEVApplyMenuLines then writes these lines onto the matching QActions of a QMenu. Titled
 * lines count what a command would touch, through ZEVCountTitle, in the nouns of the front mode.
 * The builders whose names end in MacLines set no titles, only enabling, with each line placed in
 * its own menu. A field left unset leaves its action as it was, so the order of the lines and the
 * fields each one fills decide how the menu ends up.
 */
#include "inspectors/base/ZEVInspectMenus.h"

#include "platform/MenuText.h"

#include <QAction>
#include <QMenu>

namespace tallomer {

namespace {

// The singular and plural noun of a front mode; none outside 0 to 3.
std::optional<std::pair<QString, QString>> nomsDuMode(int mode, const ZEVInspectNouns& n)
{
    // Modes 0 and 1 use the caller's nouns, while 2 and 3 always name Filters and Nodes. Any other
    // mode answers nothing, and ZEVInspectEditLines then builds no line at all.
    switch (mode) {
    case 0:
    case 1:
        return std::make_pair(n.one, n.many);
    case 2:
        return std::make_pair(QStringLiteral("Filter"), QStringLiteral("Filters"));
    case 3:
        return std::make_pair(QStringLiteral("Node"), QStringLiteral("Nodes"));
    default:
        return std::nullopt;
    }
}

// Without a suffix the title ends at the noun, as the Retain, Release and Forget titles do.
QString compte(const QString& verbe, quint64 count, const std::pair<QString, QString>& noms,
               const QString& suffixe = QString())
{
    return ZEVCountTitle(verbe, count, noms.first, noms.second, suffixe);
}

// Leaves the place at the default declared for ZEVMenuLineOf.
ZEVMenuLine ligne(long tag, std::optional<QString> title, std::optional<bool> enabled)
{
    return ZEVMenuLineOf(tag, std::move(title), enabled);
}

} // namespace

// Visibility and state are not set here, so they stay as a default-made ZEVMenuLine has them.
ZEVMenuLine ZEVMenuLineOf(long tag, std::optional<QString> title, std::optional<bool> enabled, ZEVMenuPlace place)
{
    ZEVMenuLine l;
    l.tag = tag;
    l.title = std::move(title);
    l.enabled = enabled;
    l.place = place;
    return l;
}

QString ZEVCountTitle(const QString& verb, quint64 count, const QString& one, const QString& many, const QString& suffix)
{
    // Only a count of exactly 1 takes the singular, and 0 takes the plural. For example, ("Move",
    // 3, "File", "Files", " to…") gives "Move 3 Files to…", and a count of 0 gives "Move 0 Files
    // to…".
    if (count == 1)
        return QStringLiteral("%1 1 %2%3").arg(verb, one, suffix);
    return QStringLiteral("%1 %2 %3%4").arg(verb).arg(qint32(count)).arg(many, suffix);
}

std::vector<ZEVMenuLine> ZEVHandleLines(const ZEVHandleCounts& c, const QString& one, const QString& many,
                                        const QString& store, bool duplicateOffered)
{
    struct Manier {
        long tag;
        QString verbe;
        bool versLeMagasin;
        quint64 count;
        bool possible;
    };
    // Move, Copy and Duplicate each get a "to…" line and an "in the store" line. Both Duplicate
    // lines share the duplicateTo count and can be enabled only when duplicateOffered is true.
    const Manier maniers[] = {
        {21, QStringLiteral("Move"), false, c.moveTo, true},
        {20, QStringLiteral("Move"), true, c.moveToSpace, true},
        {23, QStringLiteral("Copy"), false, c.copyTo, true},
        {22, QStringLiteral("Copy"), true, c.copyToSpace, true},
        {25, QStringLiteral("Duplicate"), false, c.duplicateTo, duplicateOffered},
        {24, QStringLiteral("Duplicate"), true, c.duplicateTo, duplicateOffered},
    };
    std::vector<ZEVMenuLine> out;
    for (const Manier& m : maniers) {
        // With store "Home" the ending is " in Home"; otherwise it is " to" followed by an
        // ellipsis.
        const QString fin = m.versLeMagasin ? QStringLiteral(" in %1").arg(store) : QStringLiteral(" to\u2026");
        // These counts are written as 64-bit integers.
        QString titre = m.count == 0   ? m.verbe + fin
                        : m.count == 1 ? QStringLiteral("%1 1 %2%3").arg(m.verbe, one, fin)
                                       : QStringLiteral("%1 %2 %3%4").arg(m.verbe).arg(qint64(m.count)).arg(many, fin);
        // A count of zero keeps the bare title, for example "Copy to…", and disables the line even
        // where it is possible.
        out.push_back(ligne(m.tag, std::move(titre), m.possible && m.count > 0));
    }
    return out;
}

std::vector<ZEVMenuLine> ZEVDeskMacLines(bool isSearch, bool deskHasItems, bool deskHasSelection)
{
    using P = ZEVMenuPlace;
    // None of these lines has a title. Tag 31 is always enabled, 40 needs a Desk outside search
    // that has items, 41 needs a selection, and 44 and 43 are enabled only in search.
    return {
        ZEVMenuLineOf(31, std::nullopt, true, P::Object),
        ZEVMenuLineOf(40, std::nullopt, !isSearch && deskHasItems, P::Spaces),
        ZEVMenuLineOf(41, std::nullopt, deskHasSelection, P::Spaces),
        ZEVMenuLineOf(44, std::nullopt, isSearch, P::Spaces),
        ZEVMenuLineOf(43, std::nullopt, isSearch, P::Spaces),
    };
}

std::vector<ZEVMenuLine> ZEVHandleMacLines(const ZEVHandleCounts& c, bool duplicates)
{
    using P = ZEVMenuPlace;
    // A kind that cannot duplicate keeps both Duplicate items off: enabled, they would do nothing.
    const bool duplique = duplicates && c.duplicateTo > 0;
    // Uses the same six tags as ZEVHandleLines, placed in the Handle menu, each enabled by its own
    // count alone.
    return {
        ZEVMenuLineOf(21, std::nullopt, c.moveTo > 0, P::Handle),
        ZEVMenuLineOf(20, std::nullopt, c.moveToSpace > 0, P::Handle),
        ZEVMenuLineOf(23, std::nullopt, c.copyTo > 0, P::Handle),
        ZEVMenuLineOf(22, std::nullopt, c.copyToSpace > 0, P::Handle),
        ZEVMenuLineOf(25, std::nullopt, duplique, P::Handle),
        ZEVMenuLineOf(24, std::nullopt, duplique, P::Handle),
    };
}

std::vector<ZEVMenuLine> ZEVInspectEditLines(const ZEVInspectCounts& c, const ZEVInspectNouns& n)
{
    // An unknown mode yields no line, so the Edit menu keeps whatever it showed before.
    const auto noms = nomsDuMode(c.mode, n);
    if (!noms)
        return {};
    std::vector<ZEVMenuLine> out;
    ZEVMenuLine now;
    now.tag = 6;
    // Visibility is always set, which hides tag 6 outside a search or when nothing waits for Now.
    // Its title is set only when it is shown, and its enabling is never set.
    now.visible = c.isSearch && c.nNotNow > 0;
    if (*now.visible)
        now.title = compte(QStringLiteral("Recall Now"), c.nNotNow, *noms, c.duration);
    out.push_back(now);
    const bool rappel = c.nInactive > 0;
    // Recall carries the duration suffix and Retain does not. Both fall back to the bare verb,
    // disabled, when nothing is inactive.
    out.push_back(ligne(4, rappel ? compte(QStringLiteral("Recall"), c.nInactive, *noms, c.duration) : QStringLiteral("Recall"), rappel));
    out.push_back(ligne(5, rappel ? compte(QStringLiteral("Retain"), c.nInactive, *noms) : QStringLiteral("Retain"), rappel));
    const bool present = c.nActive > 0;
    // Release and Forget count the active ones instead, with no suffix.
    out.push_back(ligne(2, present ? compte(QStringLiteral("Release"), c.nActive, *noms) : QStringLiteral("Release"), present));
    out.push_back(ligne(3, present ? compte(QStringLiteral("Forget"), c.nActive, *noms) : QStringLiteral("Forget"), present));
    return out;
}

std::vector<ZEVMenuLine> ZEVInspectObjectLines(const ZEVInspectCounts& c, const ZEVInspectNouns& n)
{
    std::vector<ZEVMenuLine> out;
    const std::pair<QString, QString> objets{n.one, n.many};
    const quint64 total = c.nTotal;
    // Add and Find are always enabled. Open and Filter start with enabling unset and get it from
    // the mode below. Filter's state 0 makes it checkable and unchecked unless a mode sets it to
    // 1.
    ZEVMenuLine add = ligne(31, std::nullopt, true);
    ZEVMenuLine filter = ligne(7, std::nullopt, std::nullopt);
    filter.state = 0;
    ZEVMenuLine find = ligne(32, std::nullopt, true);
    ZEVMenuLine open = ligne(1, std::nullopt, std::nullopt);

    ZEVMenuLine remove = ligne(13, std::nullopt, total > 0);
    // The singular noun is used in every case. For example, a total of 3 with "File" gives "Remove
    // 3 File Objects", and a total of 0 gives "Remove File Objects", disabled.
    remove.title = total == 1  ? QStringLiteral("Remove 1 %1 Object").arg(n.one)
                   : total > 1 ? QStringLiteral("Remove %1 %2 Objects").arg(qint32(total)).arg(n.one)
                               : QStringLiteral("Remove %1 Objects").arg(n.one);

    const QString ajouter = QStringLiteral("Add %1\u2026").arg(n.many);
    const QString chercher = QStringLiteral("Find %1").arg(n.many);
    auto ouvrir = [&](const std::pair<QString, QString>& noms) {
        open.title = total > 0 ? compte(QStringLiteral("Open"), total, noms) : QStringLiteral("Open (no %1)").arg(noms.first);
        open.enabled = total > 0;
    };
    auto filtrer = [&](const std::pair<QString, QString>& noms) {
        // When filters are active, Filter becomes a checked, enabled "Deselect all Filters",
        // whatever the total.
        if (c.filters > 0) {
            filter.title = QStringLiteral("Deselect all Filters");
            filter.enabled = true;
            filter.state = 1;
        } else {
            filter.title = total > 0 ? compte(QStringLiteral("Filter"), total, noms)
                                     : QStringLiteral("Filter (no %1)").arg(noms.first);
            filter.enabled = total > 0;
        }
    };
    switch (c.mode) {
    case 0:
    case 1:
        add.title = ajouter;
        find.title = chercher;
        ouvrir(objets);
        filtrer(objets);
        break;
    // In Filter mode the total counts filtered Objects. With any, Add also links and Filter
    // deselects. With none, Filter counts iconMode in the Object nouns: iconMode 2 gives "Filter
    // 2" followed by the plural noun.
    case 2:
        find.title = chercher;
        if (total > 0) {
            add.title = QStringLiteral("Add and link %1\u2026").arg(n.many);
            open.title = compte(QStringLiteral("Open"), total, {QStringLiteral("Filter"), QStringLiteral("Filters")});
            open.enabled = true;
            filter.title = QStringLiteral("Deselect all Filters");
            filter.enabled = true;
            filter.state = 1;
        } else {
            add.title = ajouter;
            open.title = QStringLiteral("Open (no %1 filtered)").arg(n.one);
            open.enabled = false;
            filter.title = c.iconMode == 0 ? QStringLiteral("Filter (no Icon)")
                                           : compte(QStringLiteral("Filter"), c.iconMode, objets);
            filter.enabled = c.iconMode > 0;
        }
        break;
    case 3: {
        const std::pair<QString, QString> noeuds{QStringLiteral("Node"), QStringLiteral("Nodes")};
        add.title = ajouter;
        find.title = chercher;
        ouvrir(noeuds);
        filtrer(noeuds);
        break;
    }
    // Any other mode leaves Add, Find, Open and Filter untitled, and Open and Filter unset, so
    // those actions keep their text.
    default:
        break;
    }
    // The lines go in this fixed order, followed by the Handle header and its six lines.
    out.insert(out.end(), {add, filter, find, open, remove});

    // The header gets only a title, and its enabling stays as the action has it.
    out.push_back(ligne(4333, QStringLiteral("Handle %1").arg(n.many), std::nullopt));
    // Duplicate is never offered from a panel's Object menu.
    const std::vector<ZEVMenuLine> handle = ZEVHandleLines(
        {c.moveTo, c.moveToSpace, c.copyTo, c.copyToSpace, c.duplicateTo}, n.one, n.many, n.store, false);
    out.insert(out.end(), handle.begin(), handle.end());
    out.push_back(ligne(60, std::nullopt, c.showOriginal));
    return out;
}

std::vector<ZEVMenuLine> ZEVInspectMacLines(const ZEVInspectCounts& c, const ZEVInspectNouns& n)
{
    const bool s = c.isSearch;
    auto a = [](ZEVMenuPlace place, long tag, bool enabled) { return ZEVMenuLineOf(tag, std::nullopt, enabled, place); };
    using P = ZEVMenuPlace;
    // Starts from the Desk lines, so the same tags may appear again for other places.
    std::vector<ZEVMenuLine> out = ZEVDeskMacLines(s, c.deskHasItems, c.deskHasSelection);
    out.push_back(a(P::Object, 1, c.nTotal > 0));
    // The front layer enables Remove for whichever list has the focus; the panel's has none to
    // remove when nothing is selected, as its Object menu says.
    out.push_back(a(P::Object, 13, c.nTotal > 0));
    const std::vector<ZEVMenuLine> handle =
        ZEVHandleMacLines({c.moveTo, c.moveToSpace, c.copyTo, c.copyToSpace, c.duplicateTo}, n.duplicates);
    out.insert(out.end(), handle.begin(), handle.end());
    // Tags 65, 62 and 63 are disabled in search, while the plain 4, 5, 2 and 3 follow only their
    // counts.
    out.insert(out.end(), {
        a(P::Handle, 60, c.showOriginal),
        a(P::Edit, 6, c.nNotNow > 0),
        a(P::Edit, 65, c.nInactive > 0 && !s),
        a(P::Edit, 62, c.nActive > 0 && !s),
        a(P::Edit, 63, c.nActive > 0 && !s),
        // With a panel focused these four are its plain Recall, Retain, Release and Forget, which
        // the Edit menu offers at either cursor: disabled at Now, they would refuse what it shows.
        a(P::Edit, 4, c.nInactive > 0),
        a(P::Edit, 5, c.nInactive > 0),
        a(P::Edit, 2, c.nActive > 0),
        a(P::Edit, 3, c.nActive > 0),
        // Select All takes the panel's list: with no row it would select nothing.
        a(P::Edit, 103, c.listRows > 0),
        a(P::Edit, 104, true),
        a(P::Edit, 105, true),
        a(P::Edit, 100, c.mode != 3 && c.nTotal > 0),
        a(P::Edit, 101, c.mode != 3 && c.nTotal > 0),
    });
    return out;
}

bool ZEVMenuLinesEnable(const std::vector<ZEVMenuLine>& lines, long tag)
{
    // As applying them would leave the item: the last line to set it wins.
    bool enabled = false;
    // Only lines with place Given count, and a line with unset enabling leaves the answer
    // unchanged. When no such line exists the answer is false.
    for (const ZEVMenuLine& l : lines)
        if (l.tag == tag && l.place == ZEVMenuPlace::Given && l.enabled)
            enabled = *l.enabled;
    return enabled;
}

void ZEVApplyMenuLines(QMenu* menu, const std::vector<ZEVMenuLine>& lines, ZEVMenuPlace place)
{
    for (const ZEVMenuLine& l : lines) {
        // Lines with place Given apply to any menu passed; other lines apply only to the menu of
        // their own place.
        if (l.place != ZEVMenuPlace::Given && l.place != place)
            continue;
        QAction* a = ZEVMenuItemWithTag(menu, l.tag);
        // A tag with no action in this menu is skipped rather than created.
        if (!a)
            continue;
        if (l.title)
            a->setText(menuText(*l.title));
        if (l.enabled)
            a->setEnabled(*l.enabled);
        if (l.visible)
            a->setVisible(*l.visible);
        // State -1 makes the action not checkable and 1 makes it checked. A state of 0, or any
        // other value, makes it checkable and unchecked.
        if (l.state) {
            a->setProperty("state", *l.state);
            a->setCheckable(*l.state != -1);
            a->setChecked(*l.state == 1);
        }
    }
}

} // namespace tallomer
