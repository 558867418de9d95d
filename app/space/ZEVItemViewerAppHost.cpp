/*
 * Serves the item viewers' requests to the application: alerts, file panels, retrieval of missing
 * files, opening saved places, link display, icons and file jobs. Each call looks up the current
 * space controller through the stored function and does nothing, or returns an empty value, when
 * there is none. The front viewer and its front class are reached by downcasting the controller's
 * front viewer services, so calls that need them quietly do nothing when the downcast fails. Only
 * one host at a time receives refused option writes, and deferred work goes through the shared
 * Scheduler keyed by this host.
 */
#include "app/space/ZEVItemViewerAppHost.h"

#include "app/space/KELSpaceAdd.h"
#include "app/space/KELSpaceMenuHub.h"
#include "widgets/ZEVAlert.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "services/ZEVInspectorServices.h"
#include "desk/data/ZEVItemDataFiles.h"
#include "desk/data/ZEVItemFileType.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/viewer/ZEVRetrieveItemPanel.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "space/ZEVConstants.h"
#include "front/ZEVFrontToolButtons.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "objects/viewer/ZEVItemConnexion.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/FileTypeIcon.h"

#include <QDir>

namespace tallomer {

namespace {

// A function-local static, so the retriever exists on first use whatever the static initialisation
// order. It starts empty, which makes retrieveItem show its modal panel.
ZEVItemViewerAppHost::Retriever& retriever()
{
    static ZEVItemViewerAppHost::Retriever r;
    return r;
}

// Scheduler key for the delayed link refresh, so that a new request can cancel the pending one.
constexpr const char* kShowLinks = "menuConnectAnimation";

// The host the refused option writes are told to: the latest one made.
ZEVItemViewerAppHost* toldOfRefusedOptions = nullptr;

} // namespace

ZEVItemViewerAppHost::ZEVItemViewerAppHost(std::function<ZEVSpaceController*()> space) : space_(std::move(space))
{
    // The newest host takes over the registration. The callback captures this, so the destructor
    // must clear it.
    toldOfRefusedOptions = this;
    ZEVItemOptionWrites::setRefused([this](KELI* item) { showStoredOptions(item); });
}

ZEVItemViewerAppHost::~ZEVItemViewerAppHost()
{
    // A host that a later one has replaced leaves the registration alone, so it cannot clear the
    // newer host's callback.
    if (toldOfRefusedOptions != this)
        return;
    toldOfRefusedOptions = nullptr;
    ZEVItemOptionWrites::setRefused({});
}

// A toggled option the store did not keep: every desk and the inspectors show the stored bits.
void ZEVItemViewerAppHost::showStoredOptions(KELI* item)
{
    // Only the viewers returned by itemViewers are visited, and items without a view in one of
    // them are skipped. Each view re-reads the title flag from the stored options and redraws its
    // image.
    for (ZEVItemViewer* viewer : itemViewers()) {
        if (ZEVItemView* v = viewer->itemViewForItem(item)) {
            v->setSiShowTitle(siItemOption(item, ZEVOPTION_SHOW_TITLE));
            v->updateImage();
        }
    }
    updateAllTableViews();
}

ZEVItemViewerAppHost::Retriever ZEVItemViewerAppHost::setRetriever(Retriever r)
{
    // Returns the previous retriever, so a caller that installs one can restore the old one
    // afterwards.
    return std::exchange(retriever(), std::move(r));
}

int ZEVItemViewerAppHost::alert(const QString& windowTitle, const QString& message, const QString& informative,
                                const QStringList& buttons)
{
    return ZEVAlert::ShowAlertWithTitle(windowTitle, message, informative, buttons);
}

QString ZEVItemViewerAppHost::chooseFile(const QString& title, const QString& message, const QString& prompt)
{
    ZEVFilePanelRequest request;
    request.kind = ZEVFilePanelRequest::Kind::Open;
    request.title = title;
    request.message = message;
    request.prompt = prompt;
    request.directory = QDir::homePath();
    return ZEVFilePanel::run(request);
}

int ZEVItemViewerAppHost::retrieveItem(KELI* item, QString* newPath)
{
    // An installed retriever replaces the modal panel entirely.
    if (retriever())
        return retriever()(item, newPath);
    ZEVSpaceController* s = space_();
    // With no space controller, the panel gets no parent window.
    ZEVRetrieveItemPanel panel(item, s ? s->spaceWindow() : nullptr);
    const int answer = panel.runModal();
    *newPath = panel.newFileURL();
    return answer;
}

void ZEVItemViewerAppHost::activateApplication()
{
    if (ZEVSpaceController* s = space_())
        if (QWidget* w = s->spaceWindow()) {
            w->raise();
            w->activateWindow();
        }
}

void ZEVItemViewerAppHost::openZevpURL(const QString& url, const QString& title)
{
    // On the next turn: the menu or the press that asked has ended by then.
    Scheduler::shared().perform(this, "openZevpURL", 0, [this, url, title] {
        // The controller is looked up again when the task runs, because it may be gone by then.
        ZEVSpaceController* s = space_();
        if (!s)
            return;
        // A place the Space no longer has (its Channel deleted, say) would otherwise leave the
        // desk as it was without a word.
        const ZEVZevpOpening opened = s->openZevpURL(url);
        // A title of Trip gives “Trip” in curly quotes; an empty title gives The saved place.
        const QString name = title.isEmpty() ? QStringLiteral("The saved place") : QStringLiteral("\u201c%1\u201d").arg(title);
        // A refusal means nothing was opened. A non-empty reason without a refusal means the place
        // opened but the cursors did not move.
        if (opened.refused) {
            ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("%1 could not be opened.").arg(name),
                                                 QStringLiteral("Tallomer cannot go there: %1.").arg(opened.why));
        } else if (!opened.why.isEmpty()) {
            QString why = opened.why + QStringLiteral(", so the cursors stayed where they were.");
            // The reason is written as a mid-sentence clause, so its first letter is capitalised.
            // The string is non-empty here, so index 0 exists: the channel is gone becomes The
            // channel is gone, so the cursors stayed where they were.
            why[0] = why[0].toUpper();
            ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("%1 was opened only in part.").arg(name), why);
        }
    });
}

void ZEVItemViewerAppHost::copyZevpUrlForItems(const std::vector<KELI*>& items)
{
    if (ZEVSpaceController* s = space_())
        s->copyZevpUrlForItems(items, false);
}

QString ZEVItemViewerAppHost::durationString()
{
    ZEVSpaceController* s = space_();
    return s ? s->durationString() : QString();
}

ZEVItemViewer* ZEVItemViewerAppHost::itemViewerForCurseur(KELICurseur* curseur)
{
    ZEVSpaceController* s = space_();
    return s ? s->itemViewerForCurseur(curseur) : nullptr;
}

std::vector<ZEVItemViewer*> ZEVItemViewerAppHost::itemViewers()
{
    std::vector<ZEVItemViewer*> out;
    if (ZEVSpaceController* s = space_())
        for (KELICurseur* c : {s->nowCurseur(), s->searchCurseur()})
            if (ZEVItemViewer* v = c ? s->itemViewerForCurseur(c) : nullptr)
                out.push_back(v);
    return out;
}

bool ZEVItemViewerAppHost::isTitleEditing()
{
    ZEVSpaceController* s = space_();
    return s && s->selections().isTitleEditing();
}

void ZEVItemViewerAppHost::updateAllTableViews()
{
    if (ZEVSpaceController* s = space_())
        if (ZEVFrontViewerServices* f = s->frontViewer())
            f->displayAllInspectView();
}

void ZEVItemViewerAppHost::showLinksForSelections()
{
    ZEVSpaceController* s = space_();
    if (!s)
        return;
    // Links are shown for the selections only, not for all objects, and the front view is redrawn
    // at once.
    s->setSiShowLinksForSelections(true);
    s->setSiShowLinksForAllObjects(false);
    if (ZEVFrontViewerServices* f = s->frontViewer())
        f->displayFrontView();
    // Cancelling before performing makes rapid repeats collapse into one refresh, half a second
    // after the last request.
    Scheduler::shared().cancel(this, kShowLinks);
    Scheduler::shared().perform(this, kShowLinks, 0.5, [this] {
        // The controller is looked up again because it may vanish within the delay.
        ZEVSpaceController* sc = space_();
        if (auto* f = sc ? dynamic_cast<ZEVFrontViewer*>(sc->frontViewer()) : nullptr)
            f->majSiShowLinksForCurrentMode();
    });
}

bool ZEVItemViewerAppHost::isItemActifNow(KELI* item)
{
    ZEVSpaceController* s = space_();
    auto* f = s ? dynamic_cast<ZEVFrontViewer*>(s->frontViewer()) : nullptr;
    return f && f->frontClass() && f->frontClass()->isItemActifNow(item);
}

bool ZEVItemViewerAppHost::isLinkActif(ZEVItemConnexion* link, KELICurseur* curseur)
{
    // A missing link, a missing cursor or a missing end of the link counts as inactive.
    if (!link || !curseur || !link->parentItem() || !link->enfantItem())
        return false;
    // The link is active when the link server holds a viewer-relation link from parent to child at
    // the cursor's now, which it reports as a non-zero id.
    return KELServeurDeLiens::LienIntForParentInt(link->parentItem()->idInt(), link->enfantItem()->idInt(),
                                                  KELRELATION_LINK_VIEWER, curseur->now()) != 0;
}

void ZEVItemViewerAppHost::userAddNewFolderWithItem(KELI* item)
{
    ZEVSpaceController* s = space_();
    if (!s)
        return;
    auto* f = dynamic_cast<ZEVFrontViewer*>(s->frontViewer());
    // The front tool buttons are preferred. Without a front viewer or its tools, the free function
    // acting on the controller adds the folder instead.
    if (ZEVFrontToolButtons* t = f ? f->tools() : nullptr)
        t->userAddNewFolderWithItem(item);
    else
        tallomer::userAddNewFolderWithItem(*s);
}

void ZEVItemViewerAppHost::fillOpenWithForItems(QMenu* menu, const std::vector<KELI*>& items)
{
    if (ZEVSpaceController* s = space_())
        fillOpenWithMenu(menu, *s, items);
}

QIcon ZEVItemViewerAppHost::iconForItem(KELI* item)
{
    ZEVSpaceController* s = space_();
    auto* f = s ? dynamic_cast<ZEVFrontViewer*>(s->frontViewer()) : nullptr;
    ZEVFrontClass* c = f ? f->frontClass() : nullptr;
    // Without a front class, an empty type string is passed to iconForFileType.
    return iconForFileType(c ? iconTypeForItem(item, c->typeForItem(item), c->itemIconForItem(item)) : QString());
}

bool ZEVItemViewerAppHost::siChannelsAnswer()
{
    ZEVSpaceController* s = space_();
    // True when channel viewer services exist; newChannelOrSpaceWithItem does nothing without
    // them.
    return s && s->channelViewerServices();
}

void ZEVItemViewerAppHost::newChannelOrSpaceWithItem(KELI* item, bool channel)
{
    ZEVSpaceController* s = space_();
    ZEVChannelViewerServices* channels = s ? s->channelViewerServices() : nullptr;
    // The file path comes from the data store of the item's own channel. A null item, a missing
    // store or an empty path ends the call quietly.
    ZEVItemData* store = item ? ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt()) : nullptr;
    const QString path = store ? store->fileUrlForItem(item) : QString();
    if (!channels || path.isEmpty())
        return;
    // The names come from the file, the colour is the new background colour, and the picture fills.
    if (channel)
        channels->userChannelAddWihImageURL(path, std::nullopt, QString(), nullptr, long(KELOBJECT_SCALE_OUT));
    else
        channels->userSpaceAddWihImageURL(path, QString(), nullptr, long(KELOBJECT_SCALE_OUT));
}

bool ZEVItemViewerAppHost::siFileJob(FileJob job, KELI* item)
{
    switch (job) {
    case FileJob::MoveTo: return ZEVFrontClass::siMoveToForItem(item);
    case FileJob::MoveToSpace: return ZEVFrontClass::siMoveToSpaceForItem(item);
    case FileJob::CopyTo: return ZEVFrontClass::siCopyToForItem(item);
    case FileJob::CopyToSpace: return ZEVFrontClass::siCopyToSpaceForItem(item);
    case FileJob::DuplicateTo:
    // Both duplicate jobs share the same check.
    case FileJob::DuplicateToSpace: return ZEVFrontClass::siDuplicateToForItem(item);
    }
    // Reached only for a value outside the enumerators listed above.
    return false;
}

void ZEVItemViewerAppHost::runFileJob(FileJob job, KELI* item)
{
    ZEVSpaceController* s = space_();
    auto* f = s ? dynamic_cast<ZEVFrontViewer*>(s->frontViewer()) : nullptr;
    ZEVFrontClass* jobs = f ? f->frontClass() : nullptr;
    ZEVItemViewer* viewer = s ? s->itemViewerForCurseur(s->actifCurseur()) : nullptr;
    // The viewer for the active cursor is only checked, not used: without it, no job runs.
    // siFileJob is checked again here, so callers need not ask first.
    if (!jobs || !viewer || !item || !siFileJob(job, item))
        return;
    // Moves and copies go on the transfer queue, with its folder panel.
    switch (job) {
    case FileJob::MoveTo: jobs->moveToForItems({item}); return;
    case FileJob::MoveToSpace: jobs->moveToSpaceForItems({item}); return;
    case FileJob::CopyTo: jobs->copyToForItems({item}); return;
    case FileJob::CopyToSpace: jobs->copyToSpaceForItems({item}); return;
    case FileJob::DuplicateTo: jobs->duplicateToForItems({item}); return;
    case FileJob::DuplicateToSpace: jobs->duplicateToSpaceForItems({item}); return;
    }
}

} // namespace tallomer
