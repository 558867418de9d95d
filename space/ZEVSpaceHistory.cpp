/*
 * Keeps the Space's history of places as marks in the mark history viewer and drives the History
 * menu over them. addToHistory records the current selection's place unless recording is switched
 * off; the menu and stroll handlers open a stored place through ouvrirSansHistorique, which
 * switches recording off for the duration of the open. menuHistoryStart, run when the menu is
 * filled, remembers where the user stood, so a stroll can return there and a later move of the
 * user's own ends it.
 */
#include "space/ZEVSpaceHistory.h"

#include "engine/KELICurseur.h"
#include "platform/MenuText.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVInspectorServices.h"
#include "space/ZEVSpaceController.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

namespace tallomer {

void ZEVSpaceHistory::addToHistory()
{
    // Every end of a cursor move and every change of place comes by here: the title follows.
    space_.majWindowTitle();
    // siAddToHistory_ is cleared by ouvrirSansHistorique while it opens a place, so a place
    // reached from the history is not recorded again.
    if (!siAddToHistory_ || !space_.markHistoryViewer())
        return;
    // A place of the user's own ends a stroll through the history where it stands.
    if (!initialZevpString_.isEmpty())
        menuHistoryStop();
    const KELId canal = space_.currentChannelInt();
    const std::vector<KELI*> items = space_.selections().selectedItemsForChannelInt(canal);
    const QString url = space_.zevpStringForItems(&items, space_.actifCurseur() == space_.nowCurseur());
    if (url.isEmpty())
        return;
    // A place already marked is selected rather than added twice.
    if (ZEVMarkObject* mark = space_.markHistoryViewer()->markObjectForZevpString(url)) {
        space_.markHistoryViewer()->selectMarkObject(mark);
        return;
    }
    ZEVCursorDesk* desk = space_.deskForCurseur(space_.actifCurseur());
    QString title = desk ? QString::fromStdString(desk->currentBackImageItemName()) : QString();
    // The title is the back image name, then the single item's title or, for several items, a
    // count and kind, e.g. "Back - 3 Titles" in titles mode; any unlisted mode counts as icons.
    if (items.size() == 1) {
        ZEVIconClassServices* icons = space_.iconClass();
        if (const auto nom = icons ? icons->itemTitleForItem(items.front()) : std::nullopt)
            title = QStringLiteral("%1 - %2").arg(title, QString::fromStdString(*nom));
    } else if (items.size() > 1) {
        const int mode = space_.frontMode();
        const QString genre = mode == ZEVFrontModeLinks     ? QStringLiteral("Nodes")
                              : mode == ZEVFrontModeTitles  ? QStringLiteral("Titles")
                              : mode == ZEVFrontModeFilters ? QStringLiteral("Filters")
                                                            : QStringLiteral("Icons");
        title = QStringLiteral("%1 - %2 %3").arg(title, QString::number(items.size()), genre);
    }
    // A title of 36 or more characters is cut at 35 and given an ellipsis, so 40 characters become
    // 35 plus one.
    if (title.size() >= 36)
        title = leftWholeCharacters(title, 35) + QChar(0x2026);
    ZEVChannelClassServices* channels = space_.channelClass();
    KELI* channel = space_.channelForIdentityInt(canal);
    const QString nomCanal = channels && channel ? QString::fromStdString(channels->nameOfChannel(channel)) : QString();
    space_.markHistoryViewer()->addMarkObject(std::make_unique<ZEVMarkObject>(url, QImage(), canal, nomCanal, title),
                                              url);
}

void ZEVSpaceHistory::addZevStoryToMenu(QMenu* menu, int startIndex, unsigned max)
{
    if (!menu)
        return;
    // Actions from an earlier fill carry the userGotoHistory property and are removed first;
    // deleteLater defers their deletion to the event loop.
    for (QAction* a : menu->actions())
        if (a->property("userGotoHistory").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    const std::vector<ZEVMarkObject*> marks =
        space_.markHistoryViewer() ? space_.markHistoryViewer()->markObjects() : std::vector<ZEVMarkObject*>();
    // Index 0 is never listed. With max 3 and 10 marks, n is 4 and k runs 3, 2, 1; with 2 marks
    // only k = 1.
    const std::size_t n = std::min<std::size_t>(std::size_t(max) + 1, marks.size());
    for (std::size_t k = n; k-- > 1;) {
        const ZEVMarkObject* mark = marks[k];
        auto* a = new QAction(menuText(QStringLiteral("%1 | %2").arg(mark->channelTitle(), mark->spaceTitle())), menu);
        if (!mark->markImage().isNull())
            a->setIcon(QIcon(QPixmap::fromImage(mark->markImage())));
        a->setData(qlonglong(k));
        a->setProperty("userGotoHistory", true);
        const long tag = long(k);
        // The menu is the connection's context, so the connection ends when the menu is destroyed.
        QObject::connect(a, &QAction::triggered, menu, [this, tag] { userGotoHistory(tag); });
        const QList<QAction*> actions = menu->actions();
        // Each action goes before whatever now sits at startIndex, so later ones land above
        // earlier ones and the marks read 1, 2, 3 from the top; with startIndex out of range they
        // are appended, reading 3, 2, 1.
        menu->insertAction(startIndex >= 0 && startIndex < actions.size() ? actions.at(startIndex) : nullptr, a);
    }
    menuHistoryStart();
}

void ZEVSpaceHistory::menuHistoryStart()
{
    refusedPreview_.clear();
    // The place to go back to is the one the user typed into the time bar, entered or not.
    if (ZEVRulerViewerServices* ruler = space_.rulerViewer())
        ruler->entrerLaSaisieDuBar();
    const std::vector<KELI*> items = space_.selections().selectedItemsForChannelInt(space_.currentChannelInt());
    // userScannHistory returns to this place when asked out of history, and a non-empty value
    // marks a stroll in progress.
    initialZevpString_ = space_.zevpStringForItems(&items, space_.actifCurseur() == space_.nowCurseur());
}

void ZEVSpaceHistory::menuHistoryPrevious()
{
    if (!space_.markHistoryViewer())
        return;
    // The stroll's panel runs modally within this call; the History menu that asked for it closes
    // meanwhile.
    const bool dejaEnCours = siStroll_;
    // The old value is restored afterwards, so a nested call does not clear the flag of an outer
    // one.
    siStroll_ = true;
    // With a stroll started, previous steps through the marks; otherwise previousHistory is used.
    if (!initialZevpString_.isEmpty())
        space_.markHistoryViewer()->previous();
    else
        space_.markHistoryViewer()->previousHistory();
    siStroll_ = dejaEnCours;
}

void ZEVSpaceHistory::menuHistoryNext()
{
    if (space_.markHistoryViewer())
        space_.markHistoryViewer()->next();
}

void ZEVSpaceHistory::ouvrirSansHistorique(const QString& url)
{
    // The same mark previewed again (the menu highlights the item again as it is clicked) or
    // chosen, the ruler still refusing: that one refusal, heard once.
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    const bool refusee = ruler && !ruler->siAccepteDeplacement();
    // Example: with the ruler refusing, previewing A reports the refusal; previewing A again
    // passes false; once the ruler accepts, refusedPreview_ is cleared and A is heard again.
    const bool entendue = !(refusee && url == refusedPreview_);
    refusedPreview_ = refusee ? url : QString();
    siAddToHistory_ = false;
    space_.place().openZevpURL(url, true, entendue);
    siAddToHistory_ = true;
}

void ZEVSpaceHistory::userGotoHistory(long tag)
{
    const std::vector<ZEVMarkObject*> marks =
        space_.markHistoryViewer() ? space_.markHistoryViewer()->markObjects() : std::vector<ZEVMarkObject*>();
    // Negative or too-large tags do nothing.
    if (tag < 0 || std::size_t(tag) >= marks.size())
        return;
    ZEVMarkObject* mark = marks[std::size_t(tag)];
    const QString url = mark->zevpString();
    space_.markHistoryViewer()->selectMarkObject(mark);
    ouvrirSansHistorique(url);
}

void ZEVSpaceHistory::userScannHistory(long tag, bool outOfHistory)
{
    QString url;
    if (outOfHistory) {
        url = initialZevpString_;
    } else {
        const std::vector<ZEVMarkObject*> marks =
            space_.markHistoryViewer() ? space_.markHistoryViewer()->markObjects() : std::vector<ZEVMarkObject*>();
        if (tag >= 0 && std::size_t(tag) < marks.size())
            url = marks[std::size_t(tag)]->zevpString();
    }
    // An empty place, such as out of history with no stroll started, opens nothing.
    if (url.isEmpty())
        return;
    ouvrirSansHistorique(url);
}

void ZEVSpaceHistory::userDeleteHistory()
{
    if (space_.markHistoryViewer())
        space_.markHistoryViewer()->deleteHistory();
    // Re-records the current place right after the history is emptied, under the same conditions
    // as any addToHistory call.
    addToHistory();
}

} // namespace tallomer
