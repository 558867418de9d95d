// The row actions of the front's two lists: what the row and interval menus do to the row
// right-clicked last, its Object or its pair's two Objects.

#include "inspectors/ZEVFrontClass.h"

#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVModelSupport.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "services/ZEVInspectorServices.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "services/ZEVSpaceForDeskModels.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>

#include <algorithm>

namespace tallomer {

// ---- the row right-clicked ----------------------------------------------------------------------

KELI* ZEVFrontClass::rightSideItem() const
{
    // A pair uses its child for columns above 6 and its parent otherwise, including -1. Column 7
    // gives the child, column 3 the parent. An Object row returns the Object itself.
    if (rightMenuLink_)
        return rightColumn_ > 6 ? rightMenuLink_->enfantItem() : rightMenuLink_->parentItem();
    return rightMenuItem_;
}

void ZEVFrontClass::redraw(ZEVTableView& table) { table.viewport()->update(); }

// Every row action calls this first, so none of them reaches through a pair the list has dropped
// since the menu opened.
void ZEVFrontClass::dropStaleMenuLink()
{
    // The pair is the list's: once the list no longer holds it, it may be gone.
    if (rightMenuLink_ && std::none_of(linkElements_.begin(), linkElements_.end(),
                                       [this](const ZEVTableElement& e) { return e.pair == rightMenuLink_; }))
        rightMenuLink_ = nullptr;
}

// Counts the item's icon-viewer links that are not forgotten, each resolved at the global cursor.
// Item id 0 or no links give 0. Three links with one forgotten give 2.
int ZEVFrontClass::liveIconLinkCount(KELId itemInt)
{
    if (!itemInt)
        return 0;
    const KELIds ids = KELServeurDeLiens::LiensNumDeLEnfantIntRelInt(itemInt, KELRELATION_ICON_VIEWER);
    if (!ids)
        return 0;
    KELICc* global = KELServeurDeLiens::CurseurGlobal();
    int n = 0;
    for (KELId id : *ids)
        if (!deskmodel::siOublie(KELServeurDeLiens::LienForInt(id, global)))
            ++n;
    return n;
}

// ---- open, find, show ---------------------------------------------------------------------------

void ZEVFrontClass::openSelectionInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!viewer)
        return;
    // A pair opens its present ends together in one call; a missing end is left out.
    if (rightMenuLink_) {
        std::vector<KELI*> ends;
        for (KELI* o : {rightMenuLink_->parentItem(), rightMenuLink_->enfantItem()})
            if (o)
                ends.push_back(o);
        viewer->userOpenItems(ends);
    } else if (rightMenuItem_) {
        viewer->userOpenItem(rightMenuItem_, false);
    }
}

void ZEVFrontClass::findInChannelsInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    // A links row finds nothing: the pair has no one Object to look for.
    if (!rightMenuItem_ || rightMenuLink_)
        return;
    // Runs only when an icon viewer service is found by that class name; otherwise nothing
    // happens.
    if (auto* icons = dynamic_cast<ZEVIconViewerServices*>(space_.viewerForEntityClassName("ZEVIconViewer")))
        icons->findInChannelsForItems({rightMenuItem_}, false);
}

void ZEVFrontClass::showOriginalInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    // rightSideItem is used here, so for a pair Show Original acts on the side the clicked column
    // chose.
    KELI* item = rightSideItem();
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
    if (item && viewer)
        viewer->userShowOriginalForItem(item);
}

// ---- the time actions ---------------------------------------------------------------------------

void ZEVFrontClass::releaseSelectionInTableView(ZEVTableView& table)
{
    dropStaleMenuLink();
    KELICurseur* actif = space_.actifCurseur();
    // A pair releases the connection through the active cursor's item class; an Object releases
    // its icon through the viewer. Either way the table is redrawn afterwards.
    if (rightMenuLink_) {
        if (ZEVItemClass* ic = space_.itemClassForCurseur(actif))
            ic->releaseLienConnexionWithParent(rightMenuLink_->parentItem(), rightMenuLink_->enfantItem());
    } else if (ZEVItemViewer* viewer = space_.itemViewerForCurseur(actif); viewer && rightMenuItem_) {
        viewer->userReleaseIconForItem(rightMenuItem_);
    }
    redraw(table);
}

void ZEVFrontClass::forgetSelectionInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!viewer)
        return;
    if (rightMenuLink_)
        viewer->userForgetLinkWithItem(rightMenuLink_->parentItem(), rightMenuLink_->enfantItem());
    else if (rightMenuItem_)
        viewer->userForgetIconForItem(rightMenuItem_);
}

void ZEVFrontClass::retainSelectionInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!viewer)
        return;
    if (rightMenuLink_)
        viewer->userRetainLinkWithItem(rightMenuLink_->parentItem(), rightMenuLink_->enfantItem());
    else if (rightMenuItem_)
        viewer->userRetainIconForItem(rightMenuItem_);
}

// Shared by Recall, at the active cursor, and Recall Now, at the now cursor. A pair is recalled
// through the viewer. An Object tries three ways in order: a view still on the desk, a desk where
// it lay once, then a new icon.
void ZEVFrontClass::recallAtCurseur(KELICurseur* curseur)
{
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(curseur);
    if (!viewer || !curseur)
        return;
    if (rightMenuLink_) {
        viewer->userRecallLinkWithItem(rightMenuLink_->parentItem(), rightMenuLink_->enfantItem());
        return;
    }
    KELI* item = rightMenuItem_;
    if (!item)
        return;
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(curseur);
    // Where a view of it still stands on that desk, it comes back there.
    if (ZEVItemViewForDesks* view = desk ? desk->itemViewForItem(item) : nullptr) {
        viewer->userRecallIconForItemView(view);
        return;
    }
    // It lay on a desk once: the viewer knows where.
    if (KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, item->idInt())) {
        viewer->userRecallIconForItem(item);
        return;
    }
    // Never on a desk: a new icon at the next free place, to the end of the present Space.
    ZEVDeskClass* deskClass = space_.deskClassForCurseur(curseur);
    ZEVSpaceForDeskModels* models = deskClass ? deskClass->spaceController() : nullptr;
    if (!desk || !models)
        return;
    // The new icon runs from the cursor's present time to the space's out time. In go-to mode that
    // out time comes from the go-to time.
    const KELDate in = curseur->now();
    const KELDate out =
        space_.siGoToMode() ? models->spaceOutTimeForGoToTime(in, curseur) : models->spaceOutTimeForCurseur(curseur);
    const QRectF r = space_.nextIconDefaultPosition();
    desk->creerIconForItem(item, ZEVIconPosition{r.x(), r.y(), r.width(), r.height()}, in, out, 1.0f);
}

void ZEVFrontClass::recallSelectionInTableView(ZEVTableView& table)
{
    dropStaleMenuLink();
    recallAtCurseur(space_.actifCurseur());
    // Only Object rows are redrawn here; a pair recall leaves the table as it is.
    if (!rightMenuLink_)
        redraw(table);
}

void ZEVFrontClass::recallNowSelectionInTableView(ZEVTableView& table)
{
    dropStaleMenuLink();
    recallAtCurseur(space_.nowCurseur());
    if (!rightMenuLink_)
        redraw(table);
}

// ---- selections ---------------------------------------------------------------------------------

namespace {

// The three member functions of one kind of selection: test, remove and add. toggleSelection
// indexes them icon 0, title 1, node 2.
struct Family {
    bool (ZEVSelections::*is)(KELI*) const;
    void (ZEVSelections::*deselect)(KELI*);
    void (ZEVSelections::*add)(KELI*);
};

} // namespace

// family must be 0, 1 or 2, because the table is indexed without a check.
void ZEVFrontClass::toggleSelection(int family)
{
    ZEVSelections& s = space_.selections();
    static const Family families[] = {
        {&ZEVSelections::isIconSelectedForItem, &ZEVSelections::deselectIconForItem, &ZEVSelections::multiSelectIconForItem},
        {&ZEVSelections::isTitleSelectedForItem, &ZEVSelections::deselectTitleForItem,
         &ZEVSelections::multiSelectTitleForItem},
        {&ZEVSelections::isNodeSelectedForItem, &ZEVSelections::deselectNodeForItem, &ZEVSelections::multiSelectNodeForItem},
    };
    const Family& f = families[family];
    if (rightMenuLink_) {
        KELI* p = rightMenuLink_->parentItem();
        KELI* e = rightMenuLink_->enfantItem();
        if (!p || !e)
            return;
        // The pair's ends toggle as one. If both are selected, both are removed; otherwise both
        // are added. With the parent selected and the child not, both are added.
        const bool both = (s.*f.is)(p) && (s.*f.is)(e);
        for (KELI* o : {p, e})
            (s.*(both ? f.deselect : f.add))(o);
        return;
    }
    // An Object row toggles the Object alone.
    if (KELI* item = rightMenuItem_)
        (s.*((s.*f.is)(item) ? f.deselect : f.add))(item);
}

void ZEVFrontClass::selectIconInTableView(ZEVTableView&) 
{
    dropStaleMenuLink();
    toggleSelection(0);
}

void ZEVFrontClass::selectTitleInTableView(ZEVTableView&) 
{
    dropStaleMenuLink();
    toggleSelection(1);
}

void ZEVFrontClass::selectNodeInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    // For a pair, this only removes the pair's link object from the selection, and updateRowMenu
    // always shows Link checked for a pair.
    if (rightMenuLink_)
        space_.selections().deselectLinkObject(rightMenuLink_);
    else
        toggleSelection(2);
}

void ZEVFrontClass::selectFilterInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    ZEVSelections& s = space_.selections();
    // Toggles the filter of the side from rightSideItem. The active desk's view is then repainted,
    // whether or not a side existed.
    if (KELI* item = rightSideItem()) {
        if (s.isFilterSelectedForItem(item))
            s.deselectFilterForItem(item);
        else
            s.selectFilterForItem(item);
    }
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur()))
        if (desk->deskView())
            desk->deskView()->update();
}

// ---- one interval -------------------------------------------------------------------------------

void ZEVFrontClass::deleteLego(KELI* lego, ZEVTableView& table)
{
    KELICurseur* actif = space_.actifCurseur();
    // Does nothing for a null or already forgotten interval, or when no cursor is active.
    if (!lego || deskmodel::siOublie(lego) || !actif)
        return;
    // In the Objects list, deleting an Object's last live interval deletes the Object. Otherwise,
    // and always in the links list, only this interval is released at the active cursor.
    if (siItemList(table) && liveIconLinkCount(lego->enfantInt()) == 1) {
        // Its last interval: the Object itself goes for good.
        KELI* item = lego->enfantInt() ? KELServeurDeLiens::LienForInt(lego->enfantInt(), actif) : nullptr;
        // An Object that cannot be resolved at the active cursor is logged and left alone.
        if (!item) {
            logLine("ZEVFrontClass Error - deleteLego:inTableView:");
            return;
        }
        // Cleared before deletion, so later row actions and a pending header thumbnail no longer
        // match the deleted Object.
        if (rightMenuItem_ == item)
            rightMenuItem_ = nullptr;
        space_.userDeleteItem(item);
    } else {
        KELServeurDeLiens::DegagerLien(lego, actif);
    }
    redraw(table);
}

// ---- the TimeTracking report --------------------------------------------------------------------

QStringList ZEVFrontClass::timeTrackingLines(const QString& title, KELDate periodIn, KELDate periodOut,
                                             const std::vector<Span>& links,
                                             const std::function<QString(KELDate)>& formatDate)
{
    // The title and Period Out lines end in "\n", so once joined each is followed by a blank line.
    QStringList lines;
    lines << QStringLiteral("TimeTracking for Object : %1\n").arg(title);
    lines << QStringLiteral("Period In  : %1").arg(formatDate(periodIn));
    lines << QStringLiteral("Period Out : %1\n").arg(formatDate(periodOut));
    double total = 0;
    for (const Span& l : links) {
        // Each span is clipped to the period before it is counted. With a period from 10 to 20, a
        // span from 5 to 12 reads "10 to 12" and adds 2. A span from 25 to 30 reads "25 to 20" and
        // adds 0.
        const KELDate in = std::max(periodIn, l.in);
        const KELDate out = std::min(periodOut, l.out);
        // An interval wholly outside the period counts nothing, never less than nothing.
        const double d = std::max(0.0, out - in);
        total += d;
        lines << QStringLiteral("%1 to %2 = %3")
                     .arg(formatDate(in), formatDate(out), ZEVSpaceController::durationStringForDuration(d));
    }
    lines << QStringLiteral("\nTotal = %1").arg(ZEVSpaceController::durationStringForDuration(total));
    return lines;
}

void ZEVFrontClass::copyDurationsInTableView(ZEVTableView&)
{
    dropStaleMenuLink();
    // A pair has no single Object to account for: the report is an Object's only.
    KELI* item = rightMenuLink_ ? nullptr : rightMenuItem_;
    KELIContexte* ctx = space_.tlContexte();
    // A pair row, no Object or no timeline context beeps and copies nothing.
    if (!item || !ctx) {
        beep();
        return;
    }
    std::vector<Span> spans;
    for (KELI* l : iconLegosForItem(item))
        spans.push_back({l->inDate(), l->outDate()});
    const QLocale locale;
    auto format = [&locale](KELDate d) {
        // unixFromDate gives seconds, and QDateTime wants milliseconds.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(unixFromDate(d) * 1000.0)).toLocalTime();
        return locale.toString(t, QLocale::ShortFormat);
    };
    // One text item holding the report's lines in order: the clipboard here carries one text.
    auto data = std::make_unique<QMimeData>();
    // The report's period is the context's present in and out dates.
    data->setText(timeTrackingLines(titleForItem(item), ctx->nowIn(), ctx->nowOut(), spans, format).join('\n'));
    QGuiApplication::clipboard()->clear();
    // setMimeData takes ownership of the data, so the unique pointer gives it up here.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

} // namespace tallomer
