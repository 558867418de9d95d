// The Channels toolbar's menus. Each is made ready as it opens (what is enabled, the Now entry's
// title and picture, the return point), lights its button while it shows, and the browsing ones
// (Spaces, Channels, history, the zoom list) show the place under the pointer and bring the
// window back when the pointer leaves them, on Esc or on a click outside.

#include "inspectors/channels/ZEVChannelViewer.h"

#include "look/KELSharedResources.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "desk/viewer/ZEVNowThumbnail.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "platform/MenuText.h"
#include "services/ZEVInspectorServices.h"
#include "space/ZEVMenuPreview.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QMenu>

#include <functional>

namespace tallomer {

namespace {

// The Now entries share the preview's home tag value, so lookups by tag here and in the preview
// mean the same item.
constexpr long kNowTag = ZEVMenuPreview::kHomeTag;
// One key names the waiting close notice in every cancel and perform call.
constexpr const char* kZoomDidClose = "zoomMenuDidClose";
// The strengths passed to _zoomTag: 0.8 while a step is being previewed, 0.2 when going back to
// the kept step.
constexpr double kZoomPreview = 0.8;
constexpr double kZoomReturn = 0.2;

// Stores the tag as the action's "tag" property, a qlonglong, for the later ZEVMenuItemWithTag
// lookups. The menu is the connection's context, so the command is dropped with the menu. The
// action is returned so callers can make it checkable.
QAction* entree(QMenu* menu, long tag, const QString& title, std::function<void()> fn)
{
    QAction* a = menu->addAction(title);
    a->setProperty("tag", qlonglong(tag));
    QObject::connect(a, &QAction::triggered, menu, [fn = std::move(fn)] { fn(); });
    return a;
}

// Does nothing when no item has the tag.
void activer(QMenu* menu, long tag, bool on)
{
    if (QAction* a = ZEVMenuItemWithTag(menu, tag))
        a->setEnabled(on);
}

// The row menu's Spaces are listed by the model for the row's Channel as the menu is built: the
// preview must not list the current Channel's over them. Everything else is the Space's.
class RowPreviewTarget final : public ZEVMenuPreviewTarget {
public:
    explicit RowPreviewTarget(ZEVMenuPreviewTarget& space) : space_(space) {}
    bool siSearchActif() override { return space_.siSearchActif(); }
    void entrerLaSaisie() override { space_.entrerLaSaisie(); }
    void storeSearchDate() override { space_.storeSearchDate(); }
    KELId currentChannelInt() override { return space_.currentChannelInt(); }
    // Every fill is a no-op, so the preview leaves the menu's entries as built. All other calls
    // are forwarded unchanged.
    void fillSpaces(QMenu*, int, long) override {}
    void fillReplaceSpaces(QMenu*, int, long) override {}
    void fillChannels(QMenu*, int, bool) override {}
    void fillHistory(QMenu*, int, unsigned) override {}
    void gotoSpace(long tag) override { space_.gotoSpace(tag); }
    void gotoChannel(long channelInt) override { space_.gotoChannel(channelInt); }
    void scannHistory(long tag, bool outOfHistory) override { space_.scannHistory(tag, outOfHistory); }
    void historyDidClose() override { space_.historyDidClose(); }
    void homeHighlighted() override { space_.homeHighlighted(); }
    void setSpaceBrowsing(bool browsing) override { space_.setSpaceBrowsing(browsing); }
    void setChannelBrowsing(bool browsing) override { space_.setChannelBrowsing(browsing); }
    void setGotoOff() override { space_.setGotoOff(); }

private:
    // Must outlive this target; here it is *previewTarget_.
    ZEVMenuPreviewTarget& space_; // not owned
};

// The history menu's previews put back only this toolbar's lights: the front layer's twin toolbar
// keeps what it shows while the marks are scanned from here.
class HistoryPreviewTarget final : public ZEVMenuPreviewTarget {
public:
    HistoryPreviewTarget(ZEVMenuPreviewTarget& space, ZEVChannelViewer& viewer) : space_(space), viewer_(viewer) {}
    bool siSearchActif() override { return space_.siSearchActif(); }
    void entrerLaSaisie() override { space_.entrerLaSaisie(); }
    void storeSearchDate() override { space_.storeSearchDate(); }
    KELId currentChannelInt() override { return space_.currentChannelInt(); }
    void fillSpaces(QMenu* m, int start, long maxPrev) override { space_.fillSpaces(m, start, maxPrev); }
    void fillReplaceSpaces(QMenu* m, int start, long maxPrev) override { space_.fillReplaceSpaces(m, start, maxPrev); }
    void fillChannels(QMenu* m, int start, bool zevFolder) override { space_.fillChannels(m, start, zevFolder); }
    void fillHistory(QMenu* m, int start, unsigned max) override { space_.fillHistory(m, start, max); }
    void gotoSpace(long tag) override { space_.gotoSpace(tag); }
    void gotoChannel(long channelInt) override { space_.gotoChannel(channelInt); }
    void scannHistory(long tag, bool outOfHistory) override
    {
        // This viewer's goto lights go off before the scan is forwarded.
        viewer_.setGotoOff();
        space_.scannHistory(tag, outOfHistory);
    }
    void historyDidClose() override { space_.historyDidClose(); }
    void homeHighlighted() override { space_.homeHighlighted(); }
    void setSpaceBrowsing(bool browsing) override { space_.setSpaceBrowsing(browsing); }
    void setChannelBrowsing(bool browsing) override { space_.setChannelBrowsing(browsing); }
    // Goes to this viewer, not to the shared target, unlike every other call.
    void setGotoOff() override { viewer_.setGotoOff(); }

private:
    ZEVMenuPreviewTarget& space_; // not owned
    ZEVChannelViewer& viewer_;    // not owned
};

} // namespace

// Builds every toolbar menu once. Each owned menu is made by faire, which ties its aboutToShow and
// aboutToHide to menuWillOpen and menuDidClose; those two tell menus apart by pointer, so each
// branch there matches a menu made here. The tags given to entree are the ones the prepare
// functions below look up.
void ZEVChannelViewer::construireLesMenusDuBandeau()
{
    ZEVChannelView* v = channelView();
    // Puts the new menu in the given owning pointer and names it. It returns the raw pointer so
    // entries can be added, while ownership stays with the member.
    auto faire = [this](std::unique_ptr<QMenu>& m, const char* name) {
        m = std::make_unique<QMenu>();
        m->setObjectName(QString::fromLatin1(name));
        QMenu* raw = m.get();
        QObject::connect(raw, &QMenu::aboutToShow, this, [this, raw] { menuWillOpen(raw); });
        QObject::connect(raw, &QMenu::aboutToHide, this, [this, raw] { menuDidClose(raw); });
        return raw;
    };
    // The shared preview target must exist before the row and history wrappers are made, since
    // both keep a reference to *previewTarget_.
    previewTarget_ = std::make_unique<ZEVSpacePreviewTarget>(space_);
    rowPreviewTarget_ = std::make_unique<RowPreviewTarget>(*previewTarget_);
    historyPreviewTarget_ = std::make_unique<HistoryPreviewTarget>(*previewTarget_, *this);

    QMenu* entity = faire(menuBtnEntity_, "menuBtnEntity");
    entree(entity, 42345, QStringLiteral("Recall Channel"), [this] { buttonRecallItems(); });
    entree(entity, 42346, QStringLiteral("Release Channel"), [this] { buttonReleaseItems(); });
    entity->addSeparator();
    // Turns a ZEVFrontViewerServices member into a command that looks up the front viewer when it
    // runs. With no front viewer it does nothing.
    auto bascule = [this](void (ZEVFrontViewerServices::*f)()) {
        return [this, f] {
            if (ZEVFrontViewerServices* front = frontViewer())
                (front->*f)();
        };
    };
    // Tags 2 to 5 are check items; preparerEntity sets their marks from the front viewer's panels
    // each time the menu opens.
    entree(entity, 2, QStringLiteral("Time Bar"), bascule(&ZEVFrontViewerServices::userToggleTimebar))->setCheckable(true);
    entree(entity, 3, QStringLiteral("Timeline"), bascule(&ZEVFrontViewerServices::userToggleTline))->setCheckable(true);
    entree(entity, 4, QStringLiteral("Tracks"), bascule(&ZEVFrontViewerServices::userToggleTracks))->setCheckable(true);
    entree(entity, 5, QStringLiteral("Toolbar"), bascule(&ZEVFrontViewerServices::userToggleToolbar))->setCheckable(true);

    QMenu* clean = faire(menuClean_, "menuBtnClean");
    entree(clean, 40, QStringLiteral("Clean All"), bascule(&ZEVFrontViewerServices::userSpaceCleanAll));
    entree(clean, 41, QStringLiteral("Clean and Recall"), bascule(&ZEVFrontViewerServices::userSpaceCleanAndRecall));
    entree(clean, 44, QStringLiteral("Clean and Recall Back"),
           bascule(&ZEVFrontViewerServices::userSpaceCleanAndRecallBack));
    entree(clean, 43, QStringLiteral("Clean and Replace"), bascule(&ZEVFrontViewerServices::userSpaceCleanAndReplace));
    clean->addSeparator();
    // The clean preview is attached after the four fixed commands and the separator, and reads
    // through the shared target.
    cleanPreview_ = std::make_unique<ZEVMenuPreview>(*previewTarget_, ZEVMenuPreview::Kind::CleanSpaces, 5, 25);
    cleanPreview_->attach(clean);

    QMenu* spaces = faire(menuGotoSpace_, "menuBtnGotoSpace");
    // The title ends after the dashes; menuWillOpen appends the name of the Now desk's back image
    // item and sets the thumbnail.
    entree(spaces, kNowTag, QStringLiteral("Now  --  "), [this] {
        if (ZEVFrontViewerServices* f = frontViewer())
            f->userGoNow();
    });
    spaces->addSeparator();
    // Tags 1 and 2 are enabled or disabled on each opening from siPreviousSpaceOffert and
    // siNextSpaceOffert.
    entree(spaces, 1, QStringLiteral("Previous Space"), [this] { userPreviousSpace(); });
    entree(spaces, 2, QStringLiteral("Next Space"), [this] { userNextSpace(); });
    spacesPreview_ = std::make_unique<ZEVMenuPreview>(*previewTarget_, ZEVMenuPreview::Kind::Spaces, 4, 15);
    spacesPreview_->attach(spaces);

    // The Goto menu has no button of its own. It shows on a secondary press of either step button
    // and pops up under the button pressed.
    QMenu* goTo = faire(menuBtnGoto_, "menuBtnGoto");
    entree(goTo, 1, QStringLiteral("Previous Change"), [this] { menuInspectPrevious(); });
    entree(goTo, 2, QStringLiteral("Next Change"), [this] { menuInspectNext(); });
    for (ZEVButton* b : {v->btnGotoPrevious(), v->btnGotoNext()}) {
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(b, &QWidget::customContextMenuRequested, this, [this, b] { popUpSous(menuBtnGoto_.get(), b); });
    }

    // The zoom pop-up's own menu, on a secondary press.
    QMenu* zoom = faire(menuBtnZoom_, "menuBtnZoom");
    entree(zoom, 1, QStringLiteral("Home Time"), [this] { menuHomeTime(); });
    entree(zoom, kNowTag, QStringLiteral("Now"), [this] { space_.userChangePresetHome(); });
    // The zoom menu opens where the secondary press happened, mapped from the pop-up's coordinates
    // to the screen.
    QComboBox* popUp = v->zoomPopUp();
    popUp->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(popUp, &QWidget::customContextMenuRequested, this,
                     [this, popUp](const QPoint& p) { menuBtnZoom_->popup(popUp->mapToGlobal(p)); });
    // The list's highlights preview; leaving it previews nothing.
    QObject::connect(popUp, qOverload<int>(&QComboBox::highlighted), this, [this](int i) { zoomMenuHighlight(i); });
    // Sends the list viewport's events to this viewer's eventFilter.
    popUp->view()->viewport()->installEventFilter(this);
    v->setZoomPopUpHooks([this] { zoomMenuWillOpen(); },
                         [this] {
                             // The choice, if any, is told after the list hid: looked at on the next turn.
                             Scheduler::shared().cancel(this, kZoomDidClose);
                             // The lambda reads zoomChosen_ when it runs, not when it is
                             // scheduled, so a choice recorded after the hide is still seen.
                             // Cancelling first keeps at most one notice waiting.
                             Scheduler::shared().perform(this, kZoomDidClose, 0,
                                                         [this] { zoomMenuDidClose(zoomChosen_); });
                         });

    QMenu* history = faire(menuDeskHome_, "menuBtnDeskHome");
    entree(history, 1, QStringLiteral("Home Time"), [this] { menuHomeTime(); });
    entree(history, kNowTag, QStringLiteral("Now"), [this] { space_.userChangePresetHome(); });
    history->addSeparator();
    // Tag 2000018 and tag 2 are enabled only while the current Channel is not the home Channel, as
    // menuWillOpen checks.
    entree(history, 2000018, QStringLiteral("Home Channel"), [this] { model_.selectChannelInt(space_.homeChannelInt()); });
    entree(history, 2, QStringLiteral("Home Time and Channel"), [this] {
        model_.selectChannelInt(space_.homeChannelInt());
        menuHomeTime();
    });
    history->addSeparator();
    // A disabled heading for the marks the history preview adds.
    QAction* titre = history->addAction(QStringLiteral("History"));
    titre->setEnabled(false);
    // The history preview goes through historyPreviewTarget_, so scanning a mark also turns off
    // this viewer's goto lights. At most 50 marks are asked for.
    historyPreview_ = std::make_unique<ZEVMenuPreview>(*historyPreviewTarget_, ZEVMenuPreview::Kind::History, 7);
    historyPreview_->setHistoryMax(50);
    historyPreview_->attach(history);

    QMenu* add = faire(menuBtnAdd_, "menuBtnAdd");
    entree(add, 1, QStringLiteral("New Channel\u2026"), [this] { menuChannelAdd(); });
    entree(add, 2, QStringLiteral("New Space\u2026"), [this] { menuSpaceNew(); });

    QMenu* channels = faire(menuUpDown_, "menuBtnUpDown");
    // The Channels menu has no fixed entries; everything in it comes from its preview.
    channelsPreview_ = std::make_unique<ZEVMenuPreview>(*previewTarget_, ZEVMenuPreview::Kind::Channels, 0, 0, false);
    channelsPreview_->attach(channels);

    QMenu* find = faire(menuBtnFind_, "menuBtnFind");
    // On each opening preparerFind rewords 22010, enables 22030 and 22031 only with a selection,
    // and sets the icons of 22001 to 22004 and 22020 to 22023.
    entree(find, 22000, QStringLiteral("Type to Select"), [this] { menuInspectFind(); });
    entree(find, 22010, QStringLiteral("Find Objects"), [this] { menuFindObjects(); });
    find->addSeparator();
    entree(find, 22001, QStringLiteral("Find Objects Held by Tallomer"), [this] { menuFindZevHeld(); });
    entree(find, 22004, QStringLiteral("Find Objects in the Tallomer Folder"), [this] { menuFindZevFolderHeld(); });
    entree(find, 22002, QStringLiteral("Find Objects Held by the System"), [this] { menuFindMacHeld(); });
    entree(find, 22003, QStringLiteral("Find Objects Held Elsewhere"), [this] { menuFindExtHeld(); });
    find->addSeparator();
    entree(find, 22020, QStringLiteral("Find Files"), [this] { menuFindFiles(); });
    entree(find, 22021, QStringLiteral("Find Contacts"), [this] { menuFindPersons(); });
    entree(find, 22022, QStringLiteral("Find Emails"), [this] { menuFindEmails(); });
    entree(find, 22023, QStringLiteral("Find Web Links"), [this] { menuFindBookmarks(); });
    find->addSeparator();
    entree(find, 22030, QStringLiteral("Find in Channels"), [this] {
        if (ZEVFrontViewerServices* f = frontViewer())
            f->userFindInChannels();
    });
    entree(find, 22031, QStringLiteral("Find Text in Channels"), [this] {
        if (ZEVFrontViewerServices* f = frontViewer())
            f->userFindTextInChannels();
    });

    // The table's row menu: its Spaces come from the model as it is built.
    QMenu* rows = v->channelTableView()->channelRowMenu();
    // The row menu belongs to the table view, but it uses the same open and close handlers.
    // menuWillOpen has no branch for it; menuDidClose drops the right-selected row.
    QObject::connect(rows, &QMenu::aboutToShow, this, [this, rows] { menuWillOpen(rows); });
    QObject::connect(rows, &QMenu::aboutToHide, this, [this, rows] { menuDidClose(rows); });
    rowPreview_ = std::make_unique<ZEVMenuPreview>(*rowPreviewTarget_, ZEVMenuPreview::Kind::Spaces, 4, 25);
    rowPreview_->attach(rows);

    // The Add, Find and entity buttons are on while their menu shows; a long press runs the
    // button's command instead.
    for (ZEVButton* b : {v->btnAdd(), v->btnFind(), v->btnEntity()}) {
        // Checkable buttons, so menuWillOpen and menuDidClose can light them. The btn handlers
        // below skip the menu when siClickLong reports a long press.
        b->setCheckable(true);
        b->setSiClickKeepsState(true);
        b->setCliqueTarget(this, [this](ZEVButton* sender) { performClique(sender); });
    }
}

// Returns the menu for a toolbar slot. The owned menus are null until construireLesMenusDuBandeau
// has run. The row menu is fetched from the table view each time and is null when there is no
// table view.
QMenu* ZEVChannelViewer::toolbarMenu(ToolbarMenu which) const
{
    switch (which) {
    case ToolbarMenu::Entity:
        return menuBtnEntity_.get();
    case ToolbarMenu::Clean:
        return menuClean_.get();
    case ToolbarMenu::Spaces:
        return menuGotoSpace_.get();
    case ToolbarMenu::Row: {
        ZEVChannelTableView* t = channelTableView();
        return t ? t->channelRowMenu() : nullptr;
    }
    case ToolbarMenu::Goto:
        return menuBtnGoto_.get();
    case ToolbarMenu::ZoomButton:
        return menuBtnZoom_.get();
    case ToolbarMenu::History:
        return menuDeskHome_.get();
    case ToolbarMenu::Add:
        return menuBtnAdd_.get();
    case ToolbarMenu::Channels:
        return menuUpDown_.get();
    case ToolbarMenu::Find:
        return menuBtnFind_.get();
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

// Places the menu's top-left corner at the button's bottom-left corner, in screen coordinates.
// Nothing is shown when either pointer is null.
void ZEVChannelViewer::popUpSous(QMenu* menu, ZEVButton* sous)
{
    if (menu && sous)
        menu->popup(sous->mapToGlobal(QPoint(0, sous->height())));
}

void ZEVChannelViewer::btnInspectAdd()
{
    ZEVChannelView* v = channelView();
    // A long press shows no menu; the same test is used for Find and the entity button.
    if (v && !v->btnAdd()->siClickLong())
        popUpSous(menuBtnAdd_.get(), v->btnAdd());
}

void ZEVChannelViewer::btnInspectFind()
{
    ZEVChannelView* v = channelView();
    if (!v)
        return;
    // The search field is hidden on every press, long or short, before the menu check.
    v->channelTableView()->hideSearchField();
    if (!v->btnFind()->siClickLong())
        popUpSous(menuBtnFind_.get(), v->btnFind());
}

void ZEVChannelViewer::btnEntity()
{
    ZEVChannelView* v = channelView();
    if (v && !v->btnEntity()->siClickLong())
        popUpSous(menuBtnEntity_.get(), v->btnEntity());
}

void ZEVChannelViewer::menuChannelAdd() { menuInspectAdd(); }

void ZEVChannelViewer::menuSpaceNew() { userSpaceAdd(); }

// ---------------------------------------------------------------------------------------------
// Opening

QIcon ZEVChannelViewer::vignetteDuNow() { return ZEVNowBackThumbnail(space_); }

// Recall is enabled only for a current Channel that is not active for the active cursor, and
// Release only for one that is. With a current Channel exactly one of the two is on; with none,
// both are off.
void ZEVChannelViewer::preparerEntity(QMenu* menu)
{
    KELI* canal = model_.currentChannel();
    const bool liste = canal && model_.siChannelActif(canal, space_.actifCurseur());
    activer(menu, 42345, canal && !liste);
    activer(menu, 42346, liste);
    ZEVFrontViewerServices* f = frontViewer();
    // Each panel toggle is checked while its panel is open. Without a front viewer all four are
    // unchecked.
    const std::pair<long, bool> ouvertes[] = {
        {2, f && !f->siTimebarClosed()},
        {3, f && !f->siTlineClosed()},
        {4, f && !f->siTracksClosed()},
        {5, f && !f->siToolbarClosed()},
    };
    for (const auto& [tag, ouverte] : ouvertes)
        if (QAction* a = ZEVMenuItemWithTag(menu, tag))
            a->setChecked(ouverte);
}

// Shared by the zoom menu and the history menu. Example: the Now cursor is active and at home, so
// both entries are disabled. If it is active but away from home, both are enabled. If another
// cursor is active, only Home Time is enabled.
void ZEVChannelViewer::preparerHomeItems(QMenu* menu)
{
    KELICurseur* actif = space_.actifCurseur();
    const bool nowActif = actif && actif == space_.nowCurseur();
    ZEVFrontViewerServices* f = frontViewer();
    const bool chezSoi = f && f->siCurseurAtHome();
    activer(menu, 1, !(nowActif && chezSoi));
    activer(menu, kNowTag, nowActif && !chezSoi);
}

void ZEVChannelViewer::preparerFind(QMenu* menu)
{
    // The selection may be absent or empty; either way both Find in Channels entries are disabled.
    const auto items = space_.selections().selectedItemsForFrontMode();
    const bool any = items && !items->empty();
    activer(menu, 22030, any);
    activer(menu, 22031, any);
    // The toolbar's find of the same command, worded as the toolbar words it.
    if (QAction* objects = ZEVMenuItemWithTag(menu, 22010)) {
        ZEVFrontViewerServices* f = frontViewer();
        objects->setText(f && f->frontMode() == ZEVFrontModeLinks ? QStringLiteral("Find linked Objects")
                                                                  : QStringLiteral("Find Objects"));
    }
    // Icons are rebuilt on every opening, from the host's shared images and from file-type icons.
    // The Files entry asks for the icon of an empty type.
    const KELSharedResources& r = space_.host().sharedResources();
    const std::pair<long, QIcon> images[] = {
        {22001, QIcon(r.holdByZevImage())},
        {22002, QIcon(r.holdByMacImage())},
        {22003, QIcon(r.holdByExternImage())},
        {22004, QIcon(r.holdByZevFolderImage())},
        {22020, findIconForFileType(QString())},
        {22021, findIconForFileType(QStringLiteral("vcf"))},
        {22022, findIconForFileType(QStringLiteral("eml"))},
        {22023, findIconForFileType(QStringLiteral("webloc"))},
    };
    for (const auto& [tag, image] : images)
        if (QAction* a = ZEVMenuItemWithTag(menu, tag))
            a->setIcon(image);
}

// Prepares the menu that is about to show, chosen by pointer identity. It returns early when there
// is no channel view. search is true only when the active cursor is the search cursor.
void ZEVChannelViewer::menuWillOpen(QMenu* menu)
{
    ZEVChannelView* v = channelView();
    if (!v || !menu)
        return;
    ZEVFrontViewerServices* f = frontViewer();
    KELICurseur* actif = space_.actifCurseur();
    const bool search = actif && actif == space_.searchCurseur();
    if (menu == menuBtnEntity_.get()) {
        v->btnEntity()->setState(kZEVStateOn);
        preparerEntity(menu);
    } else if (menu == menuClean_.get()) {
        v->btnCleanAndReplace()->setState(kZEVStateOn);
        // Any of these desk lookups may be null; each use below is guarded.
        ZEVDeskViewer* actifDesk = space_.deskViewerForCurseur(actif);
        ZEVDeskViewer* nowDesk = space_.deskViewerForCurseur(space_.nowCurseur());
        ZEVDeskViewer* searchDesk = space_.deskViewerForCurseur(space_.searchCurseur());
        // Without a front viewer, mode 0 is used when asking about selections.
        const int mode = f ? f->frontMode() : 0;
        const bool selection =
            (nowDesk && nowDesk->siSelectionExiste(mode)) || (searchDesk && searchDesk->siSelectionExiste(mode));
        // Clean All needs a non-search active desk that holds items. Clean and Recall needs a
        // selection in the Now or search desk. Clean and Recall Back and Clean and Replace are for
        // the search cursor only.
        activer(menu, 40, !search && actifDesk && actifDesk->siItemExiste());
        activer(menu, 41, selection);
        activer(menu, 44, search);
        activer(menu, 43, search);
        if (QAction* a = ZEVMenuItemWithTag(menu, 43))
            a->setIcon(ZEVNowBackThumbnail(space_, a));
    } else if (menu == menuGotoSpace_.get()) {
        if (QAction* now = ZEVMenuItemWithTag(menu, kNowTag)) {
            ZEVDeskViewer* nowDesk = space_.deskViewerForCurseur(space_.nowCurseur());
            const QString nom = nowDesk ? QString::fromStdString(nowDesk->currentBackImageItemName()) : QString();
            // Fills in the title begun at construction, with an empty name when there is no Now
            // desk.
            now->setText(QStringLiteral("Now  --  %1").arg(menuName(nom)));
            now->setIcon(ZEVNowBackThumbnail(space_, now));
        }
        // At the Channel's last Space, at Home, Next Space only beeped; at its first, Previous Space.
        if (QAction* previous = ZEVMenuItemWithTag(menu, 1))
            previous->setEnabled(space_.siPreviousSpaceOffert());
        if (QAction* next = ZEVMenuItemWithTag(menu, 2))
            next->setEnabled(space_.siNextSpaceOffert());
    } else if (menu == menuBtnGoto_.get()) {
        // Both step buttons show Mixed while the menu is up, whichever one opened it; menuDidClose
        // turns both off.
        v->btnGotoPrevious()->setState(kZEVStateMixed);
        v->btnGotoNext()->setState(kZEVStateMixed);
        // A step with no change to go to only beeped; Ctrl keeps it to the Space, as the step reads.
        auto* icons = dynamic_cast<ZEVIconViewerServices*>(space_.viewerForEntityClassName("ZEVIconViewer"));
        // The Ctrl state is read once, at opening, and held for both entries.
        const bool siSame = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        for (long tag : {1L, 2L})
            if (QAction* a = ZEVMenuItemWithTag(menu, tag))
                a->setEnabled(icons && icons->siChangeStepOffered(tag == 1, siSame));
    } else if (menu == menuBtnZoom_.get()) {
        preparerHomeItems(menu);
    } else if (menu == menuDeskHome_.get()) {
        v->btnDeskHome()->setState(kZEVStateOn);
        // Browsing is turned on both here and in the front viewer; menuDidClose turns both off.
        setZevstoryBrowsing(true);
        if (f)
            f->setZevstoryBrowsing(true);
        preparerHomeItems(menu);
        const bool ailleurs = space_.currentChannelInt() != space_.homeChannelInt();
        activer(menu, 2000018, ailleurs);
        activer(menu, 2, ailleurs);
    } else if (menu == menuBtnAdd_.get()) {
        v->btnAdd()->setState(kZEVStateOn);
    } else if (menu == menuBtnFind_.get()) {
        v->btnFind()->setState(kZEVStateOn);
        preparerFind(menu);
    }
    // The Spaces, row, clean and Channels menus' return points and browsing are their previews'.
}

// Undoes what menuWillOpen lit. The Spaces, zoom-button and Channels menus have no branch here,
// and neither does the row menu in menuWillOpen.
void ZEVChannelViewer::menuDidClose(QMenu* menu)
{
    ZEVChannelView* v = channelView();
    if (!v || !menu)
        return;
    if (menu == menuBtnEntity_.get()) {
        v->btnEntity()->setState(kZEVStateOff);
    } else if (menu == menuClean_.get()) {
        // The clean button goes back to what cleanAndReplaceLit_ holds rather than to Off.
        v->btnCleanAndReplace()->setState(cleanAndReplaceLit_ ? kZEVStateOn : kZEVStateOff);
    } else if (menu == menuBtnGoto_.get()) {
        v->btnGotoPrevious()->setState(kZEVStateOff);
        v->btnGotoNext()->setState(kZEVStateOff);
    } else if (menu == menuDeskHome_.get()) {
        v->btnDeskHome()->setState(kZEVStateOff);
        setZevstoryBrowsing(false);
        if (ZEVFrontViewerServices* f = frontViewer())
            f->setZevstoryBrowsing(false);
    } else if (menu == menuBtnAdd_.get()) {
        v->btnAdd()->setState(kZEVStateOff);
    } else if (menu == menuBtnFind_.get()) {
        v->btnFind()->setState(kZEVStateOff);
    } else if (menu == v->channelTableView()->channelRowMenu()) {
        v->channelTableView()->disableRightSelectedRow();
    }
}

// ---------------------------------------------------------------------------------------------
// The zoom list

void ZEVChannelViewer::zoomMenuWillOpen()
{
    // Cancels a close notice still waiting from the previous list, so it cannot end this new
    // session.
    Scheduler::shared().cancel(this, kZoomDidClose);
    zoomMenuOpen_ = true;
    zoomChosen_ = false;
    // Keeps the step of the opening. If zoomStepDuration_ is empty, zoomMenuHighlight does nothing
    // for this whole session.
    zoomStepKept_ = zoomStepDuration_;
}

void ZEVChannelViewer::zoomMenuHighlight(int index)
{
    ZEVChannelView* v = channelView();
    // Highlights are ignored when no list session is open or no step was kept.
    if (!zoomMenuOpen_ || !v || !zoomStepKept_)
        return;
    QComboBox* popUp = v->zoomPopUp();
    // An index that is out of range, including -1, gives tag 0.
    const std::uint64_t tag =
        index >= 0 && index < popUp->count() ? popUp->itemData(index).toULongLong() : std::uint64_t(0);
    // Tag 0 goes back to the kept step at strength 0.2. Tags 1 up to kBeyondStep preview that step
    // at 0.8. Larger tags preview the kept step at 0.8. Example: zoomMenuHighlight(-1) gives tag
    // 0, which calls _zoomTag(kept, 0.2).
    if (tag == 0)
        _zoomTag(*zoomStepKept_, float(kZoomReturn));
    else if (tag <= ZEVChannelRules::kBeyondStep)
        _zoomTag(double(tag), float(kZoomPreview));
    else
        _zoomTag(*zoomStepKept_, float(kZoomPreview));
}

void ZEVChannelViewer::zoomMenuDidClose(bool chosen)
{
    // Cancels a waiting notice, since closeZoomList calls this directly while one may be
    // scheduled.
    Scheduler::shared().cancel(this, kZoomDidClose);
    // A second call, from the notice or from closeZoomList, finds the session closed and stops
    // here.
    if (!zoomMenuOpen_)
        return;
    // Without a choice the strip goes back to the step of the opening.
    if (!chosen)
        zoomMenuHighlight(-1);
    zoomMenuOpen_ = false;
    zoomChosen_ = false;
    zoomStepKept_.reset();
    // The session state is cleared first, so the view is refreshed as no longer zooming.
    majInspectView();
}

void ZEVChannelViewer::closeZoomList()
{
    if (!zoomMenuOpen_)
        return;
    // The list is no menu: the quit's closing of the open menus may have hidden it without a
    // word to its hooks, or it may be hidden and its notice still waiting for the next turn.
    if (ZEVChannelView* v = channelView(); v && v->zoomPopUp()->view()->isVisible())
        v->zoomPopUp()->hidePopup();
    zoomMenuDidClose(zoomChosen_);
}

} // namespace tallomer
