/*
 * Drives the toolbar's buttons and the menus they open. The constructor builds every menu up
 * front, each owned in menus_ by its Menu value, and wire() later ties the buttons named in
 * drivenButtons() to them. A button reaches the code two ways: its clique (the long-press action)
 * runs performClique(), and a plain click runs pressed(), which steps at once or pops up the
 * button's menu. Before each menu shows, willOpen() lights its button and enables or checks its
 * items by tag, and didClose() puts the light back. Step actions light a button and then schedule
 * setGotoOff() to dim the step buttons after kGotoOffDelay. The ZEVFrontViewer methods at the end
 * pass on to this class and do nothing while tools_ is null.
 */
#include "front/ZEVFrontToolButtons.h"

#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontGoToPanel.h"
#include "front/ZEVFrontPanels.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "services/ZEVInspectorServices.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVMenuPreview.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"
#include "widgets/ZEVWindowPlacement.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalBlocker>

#include <map>

namespace tallomer {

namespace {

// The single Scheduler key of the delayed dimming. Every schedule cancels the key first, so at
// most one dimming is pending and each new step restarts its delay.
constexpr const char* kGotoOff = "setGotoOff";
// The tag of the Now item in both the Home menu and the Go-to-Space menu. willOpen() looks it up
// by this value in the Home menu.
constexpr KELId kNowTag = 2000009;

// The toolbar's buttons this class drives, by name.
const std::vector<const char*>& drivenButtons()
{
    // The buttons wire() hooks up. btnActionOr, btnActionAnd and btnChannelBack have neither a
    // clique nor a menu, so pressed() handles them by name.
    static const std::vector<const char*> names = {
        "btnAddItems",     "btnActionOpen",   "btnCalandarPanel", "btnGoToPanel",          "btnDeskHome",
        "btnDeskClean",    "btnChannelUp",    "btnChannelDown",   "btnGotoPrevious",       "btnGotoNext",
        "btnGotoPreviousSpace", "btnGotoNextSpace", "btnActionEdit", "btnActionOr", "btnActionAnd", "btnChannelBack",
        // The toolbar's search button is its Find button.
        "searchButton"};
    return names;
}

// Stores the tag as the action's "tag" property so that itemWithTag() can find it again. The menu
// is the connection's context, so the handler goes away with the menu. The action is returned so
// callers can make it checkable.
QAction* addItem(QMenu* menu, const QString& title, long tag, std::function<void()> fn)
{
    QAction* a = menu->addAction(title);
    a->setProperty("tag", qlonglong(tag));
    QObject::connect(a, &QAction::triggered, menu, [fn = std::move(fn)] { fn(); });
    return a;
}

// Returns the first action whose tag matches, or nullptr. An action without the property, such as
// a separator, reads as 0. A tag-0 item is therefore found only if it comes before any untagged
// action, as the Calendar and Go-to items do.
QAction* itemWithTag(QMenu* menu, long tag)
{
    for (QAction* a : menu->actions())
        if (a->property("tag").toLongLong() == tag)
            return a;
    return nullptr;
}

} // namespace

// The action a button's clique runs. A name missing from the table (btnActionEdit, btnActionOr,
// btnActionAnd, btnChannelBack) gives None, and performClique() then does nothing.
ZEVFrontToolButtons::Clique ZEVFrontToolButtons::cliqueFor(const QString& name)
{
    static const std::map<QString, Clique> table = {
        {QStringLiteral("btnDeskHome"), Clique::HomeTime},
        {QStringLiteral("btnCalandarPanel"), Clique::ShowCalandar},
        {QStringLiteral("btnGoToPanel"), Clique::GoToPanel},
        {QStringLiteral("btnGotoPrevious"), Clique::InspectPrevious},
        {QStringLiteral("btnGotoNext"), Clique::InspectNext},
        {QStringLiteral("btnGotoPreviousSpace"), Clique::PreviousSpace},
        {QStringLiteral("btnGotoNextSpace"), Clique::NextSpace},
        {QStringLiteral("btnChannelUp"), Clique::ChannelUp},
        {QStringLiteral("btnChannelDown"), Clique::ChannelDown},
        {QStringLiteral("btnDeskClean"), Clique::SpaceClean},
        {QStringLiteral("btnAddItems"), Clique::AddDocuments},
        {QStringLiteral("btnActionOpen"), Clique::ActionOpen},
        {QStringLiteral("searchButton"), Clique::InspectFind},
    };
    const auto it = table.find(name);
    return it == table.end() ? Clique::None : it->second;
}

// Only the two panel cliques drop the "_gotoPrevious" call that is pending on the button.
bool ZEVFrontToolButtons::cliqueCancelsGotoPrevious(Clique c)
{
    return c == Clique::ShowCalandar || c == Clique::GoToPanel;
}

// Menu::Count stands for "no menu". The two Channel buttons share the UpDown menu, and the two
// step buttons share the Go menu.
ZEVFrontToolButtons::Menu ZEVFrontToolButtons::menuFor(const QString& name)
{
    static const std::map<QString, Menu> table = {
        {QStringLiteral("btnAddItems"), Menu::Add},
        {QStringLiteral("btnActionOpen"), Menu::Open},
        {QStringLiteral("btnCalandarPanel"), Menu::Calendar},
        {QStringLiteral("btnGoToPanel"), Menu::GoToPanel},
        {QStringLiteral("btnDeskHome"), Menu::Home},
        {QStringLiteral("btnDeskClean"), Menu::Clean},
        {QStringLiteral("btnChannelUp"), Menu::UpDown},
        {QStringLiteral("btnChannelDown"), Menu::UpDown},
        {QStringLiteral("btnGotoPrevious"), Menu::Go},
        {QStringLiteral("btnGotoNext"), Menu::Go},
        {QStringLiteral("btnGotoPreviousSpace"), Menu::GotoSpace},
        {QStringLiteral("btnGotoNextSpace"), Menu::GotoSpace},
        {QStringLiteral("btnActionEdit"), Menu::Edit},
        {QStringLiteral("searchButton"), Menu::Find},
    };
    const auto it = table.find(name);
    return it == table.end() ? Menu::Count : it->second;
}

// previewTarget_ is made in the initializer list before buildMenus() runs, because the menu
// previews are built on it.
ZEVFrontToolButtons::ZEVFrontToolButtons(ZEVFrontViewer& front, ZEVSpaceController& space, ZEVFrontHeaderViews* headers)
    : front_(front), space_(space), headers_(headers), previewTarget_(std::make_unique<ZEVSpacePreviewTarget>(space)),
      panels_(std::make_unique<ZEVFrontPanels>(space))
{
    buildMenus();
}

ZEVFrontToolButtons::~ZEVFrontToolButtons()
{
    // The previews are tied to the menus' signals: they go first.
    channelsPreview_.reset();
    spacesPreview_.reset();
    historyPreview_.reset();
    cleanPreview_.reset();
    toolbarPreview_.reset();
}

// Null before wire() and for a name the toolbar lacks. Every state setter goes through here, so it
// does nothing in those cases.
ZEVButton* ZEVFrontToolButtons::button(const char* name) const
{
    return toolbar_ ? toolbar_->button(QString::fromLatin1(name)) : nullptr;
}

void ZEVFrontToolButtons::setState(const char* name, int state)
{
    if (ZEVButton* b = button(name))
        b->setState(state);
}

// The state a stepped button takes: 1 while the front has the focus, -1 otherwise.
int ZEVFrontToolButtons::lit() const { return front_.siFocus() ? 1 : -1; }

// ---- wiring -------------------------------------------------------------------------------------

void ZEVFrontToolButtons::wire(ZEVFrontToolbar* toolbar)
{
    // A null toolbar makes every button() lookup null, so the loop below skips every name and
    // nothing is wired.
    toolbar_ = toolbar;
    if (toolbar) {
        // The toolbar's own menu: the header views' switches and the Channels.
        toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(toolbar, &QWidget::customContextMenuRequested, this, [this] { popUpMenu(Menu::Toolbar); });
    }
    for (const char* name : drivenButtons()) {
        // A name missing from this toolbar is skipped; the others are still wired.
        ZEVButton* b = button(name);
        if (!b)
            continue;
        // The buttons show the state their action or menu sets; a click alone changes nothing.
        b->setCheckable(true);
        b->setSiClickKeepsState(true);
        // The clique path runs performClique(), and the click path runs pressed(), which returns
        // early once a long press has already run the clique.
        b->setCliqueTarget(&front_, [this](ZEVButton* sender) { performClique(sender); });
        connect(b, &ZEVButton::clicked, this, [this, b] { pressed(b); });
        // The step buttons act on a click; their menus come with the right button.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // Right-clicking a button with no menu (menuFor gives Count) does nothing.
        connect(b, &QWidget::customContextMenuRequested, this, [this, b] {
            const Menu m = menuFor(b->objectName());
            if (m != Menu::Count)
                popUpMenu(m);
        });
    }
}

// Or and And act on every click, long or short, ahead of the long-press check.
void ZEVFrontToolButtons::pressed(ZEVButton* b)
{
    const QString name = b->objectName();
    if (name == QLatin1String("btnActionOr")) {
        buttonActionOrOperation();
        return;
    }
    if (name == QLatin1String("btnActionAnd")) {
        buttonActionAndOperation();
        return;
    }
    // A long press ran the button's action already.
    if (b->siClickLong())
        return;
    // The step buttons act at once. Any other driven button with a menu opens it on a short click,
    // so btnChannelUp and btnChannelDown show the Channels menu, not a step.
    if (name == QLatin1String("btnGotoPreviousSpace"))
        btnPreviousSpace();
    else if (name == QLatin1String("btnGotoNextSpace"))
        btnNextSpace();
    else if (name == QLatin1String("btnGotoPrevious"))
        front_.btnInspectPrevious();
    else if (name == QLatin1String("btnGotoNext"))
        front_.btnInspectNext();
    else if (name == QLatin1String("btnChannelBack"))
        menuChannelUp();
    else if (name == QLatin1String("searchButton"))
        btnInspectFind(b);
    else if (const Menu m = menuFor(name); m != Menu::Count)
        popUpMenu(m);
}

// A Menu with no menu built does nothing.
void ZEVFrontToolButtons::popUpMenu(Menu m)
{
    QMenu* menu = this->menu(m);
    if (!menu)
        return;
    // Every Menu but Toolbar and Count needs an anchor here, because anchors.at() throws on a
    // missing key. Toolbar returns before the lookup.
    static const std::map<Menu, const char*> anchors = {
        {Menu::Add, "btnAddItems"},           {Menu::Open, "btnActionOpen"},   {Menu::Calendar, "btnCalandarPanel"},
        {Menu::GoToPanel, "btnGoToPanel"},    {Menu::Home, "btnDeskHome"},     {Menu::Clean, "btnDeskClean"},
        // The Channels menu always opens at the Channel-down button.
        {Menu::UpDown, "btnChannelDown"},     {Menu::Go, "btnGotoPrevious"},   {Menu::GotoSpace, "btnGotoPreviousSpace"},
        {Menu::Edit, "btnActionEdit"},      {Menu::Find, "searchButton"}};
    // The toolbar's own menu opens where it was asked for, under the pointer.
    if (m == Menu::Toolbar) {
        menu->popup(QCursor::pos());
        return;
    }
    // The menu drops from the anchor's bottom-left corner. With no anchor button it opens at the
    // global origin.
    ZEVButton* at = button(anchors.at(m));
    const QPoint where = at ? at->mapToGlobal(QPoint(0, at->height())) : QPoint();
    menu->popup(where);
}

// Runs the clique's action first and only then drops a pending go-to-previous, for the panel
// cliques.
void ZEVFrontToolButtons::performClique(ZEVButton* b)
{
    const Clique c = cliqueFor(b->objectName());
    switch (c) {
    case Clique::None:
        return;
    case Clique::HomeTime:
        menuHomeTime(true);
        break;
    case Clique::ShowCalandar:
        menuShowCalandar();
        break;
    case Clique::GoToPanel:
        menuGoToPanel();
        break;
    case Clique::InspectPrevious:
        front_.btnInspectPrevious();
        break;
    case Clique::InspectNext:
        front_.btnInspectNext();
        break;
    case Clique::PreviousSpace:
        btnPreviousSpace();
        break;
    case Clique::NextSpace:
        btnNextSpace();
        break;
    case Clique::ChannelUp:
        menuChannelUp();
        break;
    case Clique::ChannelDown:
        menuChannelDown();
        break;
    case Clique::SpaceClean:
        front_.userSpaceCleanAll();
        break;
    case Clique::AddDocuments:
        userAddDocuments();
        break;
    case Clique::ActionOpen:
        front_.userOpen();
        break;
    case Clique::InspectFind:
        front_.menuInspectFind();
        break;
    }
    if (cliqueCancelsGotoPrevious(c))
        Scheduler::shared().cancel(b, "_gotoPrevious");
}

// ---- the menus ----------------------------------------------------------------------------------

QMenu* ZEVFrontToolButtons::makeMenu(Menu m, const char* name)
{
    // The menu has no parent and is owned only by menus_. A second call for the same Menu replaces
    // the first and destroys it. aboutToShow and aboutToHide feed willOpen() and didClose().
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QString::fromLatin1(name));
    QMenu* raw = menu.get();
    connect(raw, &QMenu::aboutToShow, this, [this, m] { willOpen(m); });
    connect(raw, &QMenu::aboutToHide, this, [this, m] { didClose(m); });
    menus_[std::size_t(m)] = std::move(menu);
    return raw;
}

// The tags given here are the ones willOpen() and didClose() look up. willOpen() uses its lookups
// without a null check, so removing a tagged item breaks them.
void ZEVFrontToolButtons::buildMenus()
{
    auto make = [this](Menu m, const char* name) { return makeMenu(m, name); };
    QMenu* add = make(Menu::Add, "menuBtnAddItems");
    addItem(add, tr("Add Documents\u2026"), 1, [this] { userAddDocuments(); });
    addItem(add, tr("New Folder\u2026"), 2, [this] { userAddNewFolderWithItem(nullptr); });

    QMenu* open = make(Menu::Open, "menuBtnOpen");
    addItem(open, tr("Open"), 1, [this] { front_.menuOpen(); });

    QMenu* calendar = make(Menu::Calendar, "menuBtnCalandarPanel");
    // Checkable so that willOpen() can show whether the ruler picker panel is up.
    addItem(calendar, tr("Calendar"), 0, [this] { menuShowCalandar(); })->setCheckable(true);
    addItem(calendar, tr("Time Bar"), 2, [this] { front_.userToggleTimebar(); })->setCheckable(true);

    QMenu* goTo = make(Menu::GoToPanel, "menuBtnGoToPanel");
    addItem(goTo, tr("Go to\u2026"), 0, [this] { menuGoToPanel(); })->setCheckable(true);
    addItem(goTo, tr("Timeline"), 2, [this] { front_.userToggleTline(); })->setCheckable(true);

    QMenu* home = make(Menu::Home, "menuBtnDeskHome");
    addItem(home, tr("Home Time"), 1, [this] { menuHomeTime(true); });
    addItem(home, tr("Now"), kNowTag, [this] { front_.userGoNow(); });
    addItem(home, tr("Home Channel"), 2000018, [this] { space_.updateChannelWithIdentityInt(space_.homeChannelInt()); });
    // The channel goes home before the time, so the home time is reached on the home Channel.
    addItem(home, tr("Home Time and Channel"), 2, [this] {
        space_.updateChannelWithIdentityInt(space_.homeChannelInt());
        menuHomeTime(true);
    });
    home->addSeparator();
    historyPreview_ = std::make_unique<ZEVMenuPreview>(*previewTarget_, ZEVMenuPreview::Kind::History, 5);
    // Fewer marks than the History menu's: this one opens under a button, down the window.
    historyPreview_->setHistoryMax(50);
    historyPreview_->attach(home);

    QMenu* clean = make(Menu::Clean, "menuBtnClean");
    // Clean All is also the desk-clean button's clique.
    addItem(clean, tr("Clean All"), 40, [this] { front_.userSpaceCleanAll(); });
    addItem(clean, tr("Clean and Recall"), 41, [this] { front_.userSpaceCleanAndRecall(); });
    addItem(clean, tr("Clean and Recall Back"), 44, [this] { front_.userSpaceCleanAndRecallBack(); });
    addItem(clean, tr("Clean and Replace"), 43, [this] { front_.userSpaceCleanAndReplace(); });

    QMenu* upDown = make(Menu::UpDown, "menuBtnUpDown");
    channelsPreview_ = std::make_unique<ZEVMenuPreview>(*previewTarget_, ZEVMenuPreview::Kind::Channels, 0, 0, false);
    channelsPreview_->attach(upDown);

    // Unlike the step buttons' clicks, these items pass false to menuInspectPrevious and
    // menuInspectNext.
    QMenu* go = make(Menu::Go, "menuBtnGoto");
    // The menu's steps keep to the Space.
    addItem(go, tr("Previous Change"), 1, [this] { front_.menuInspectPrevious(false); });
    addItem(go, tr("Next Change"), 2, [this] { front_.menuInspectNext(false); });

    QMenu* spaces = make(Menu::GotoSpace, "menuBtnGotoSpace");
    // The Now item comes before the Spaces preview attaches its entries.
    addItem(spaces, tr("Now  --  "), kNowTag, [this] { front_.userGoNow(); });
    spacesPreview_ = std::make_unique<ZEVMenuPreview>(*previewTarget_, ZEVMenuPreview::Kind::Spaces, 1, 15);
    spacesPreview_->attach(spaces);

    QMenu* edit = make(Menu::Edit, "menuBtnEdit");
    addItem(edit, tr("Recall Now"), 6, [this] { front_.menuEditRecallNow(); });
    addItem(edit, tr("Retain Now"), 65, [this] { front_.menuEditRetain(); });
    addItem(edit, tr("Release Now"), 62, [this] { front_.menuEditRelease(); });
    addItem(edit, tr("Forget Now"), 63, [this] { front_.menuEditForget(); });
    edit->addSeparator();
    addItem(edit, tr("Recall"), 4, [this] { front_.menuEditRecall(); });
    addItem(edit, tr("Retain"), 5, [this] { front_.menuEditRetain(); });
    addItem(edit, tr("Release"), 2, [this] { front_.menuEditRelease(); });
    addItem(edit, tr("Forget"), 3, [this] { front_.menuEditForget(); });
    edit->addSeparator();
    addItem(edit, tr("Show Tracks"), 103, [this] { front_.userToggleTracks(); });
    addItem(edit, tr("Deselect All"), 104, [this] { front_.userDeselectAll(); });
    addItem(edit, tr("Show Links"), 105, [this] { buttonShowLink(); });

    buildMoreMenus();
}

// Runs just before a menu shows. Most cases light their button with 1 and then match the items to
// the current state, so the menu never offers what would do nothing.
void ZEVFrontToolButtons::willOpen(Menu m)
{
    QMenu* menu = this->menu(m);
    KELICurseur* actif = space_.actifCurseur();
    switch (m) {
    case Menu::Add:
        setState("btnAddItems", 1);
        break;
    case Menu::Open: {
        setState("btnActionOpen", 1);
        const std::vector<KELI*> items = front_.modeSelectionItems();
        // An installed filler takes over the whole Open menu. Without one, only Open's enabling is
        // kept up, and it is on when the mode has a selection.
        if (openWithFiller_)
            openWithFiller_(menu, items);
        else if (QAction* open = itemWithTag(menu, 1))
            open->setEnabled(!items.empty());
        break;
    }
    case Menu::Calendar:
        setState("btnCalandarPanel", 1);
        itemWithTag(menu, 0)->setChecked(headers_ && headers_->siShowRulerPickerPanel());
        itemWithTag(menu, 2)->setChecked(!front_.siTimebarClosed());
        // The application's presets are added after both checks are set.
        if (appFillers_.presets)
            appFillers_.presets(menu);
        break;
    case Menu::GoToPanel:
        setState("btnGoToPanel", 1);
        itemWithTag(menu, 0)->setChecked(goToPanel_ && goToPanel_->isVisible());
        itemWithTag(menu, 2)->setChecked(front_.siTlineOpened());
        break;
    case Menu::Home: {
        setState("btnDeskHome", 1);
        setZevstoryBrowsing(true);
        // Traced: with the Now cursor active at home, Home Time is off and Now is off. With the
        // Now cursor active away from home, both are on. With another cursor active, Home Time is
        // on and Now is off.
        const bool nowActif = actif && actif == space_.nowCurseur();
        const bool home = front_.siCurseurAtHome();
        itemWithTag(menu, 1)->setEnabled(!(nowActif && home));
        itemWithTag(menu, kNowTag)->setEnabled(nowActif && !home);
        // Both Channel entries need the current Channel to differ from the home one.
        const bool away = space_.homeChannelInt() != space_.currentChannelInt();
        itemWithTag(menu, 2000018)->setEnabled(away);
        itemWithTag(menu, 2)->setEnabled(away);
        break;
    }
    case Menu::Clean: {
        setState("btnDeskClean", 1);
        // Clean All needs a cursor other than Search, whose desk shows at least one item view.
        // Recall Back and Replace work only on the Search cursor.
        const bool search = actif && actif == space_.searchCurseur();
        ZEVDeskViewer* dv = space_.deskViewerForCurseur(actif);
        itemWithTag(menu, 40)->setEnabled(!search && dv && !dv->itemViewSet().empty());
        // A selection of the mode on the Now desk, or else on the Search one.
        const int mode = front_.frontMode();
        ZEVDeskViewer* nowDesk = space_.deskViewerForCurseur(space_.nowCurseur());
        ZEVDeskViewer* searchDesk = space_.deskViewerForCurseur(space_.searchCurseur());
        // Clean and Recall needs a selection of the current front mode on either the Now desk or
        // the Search desk.
        itemWithTag(menu, 41)->setEnabled((nowDesk && nowDesk->siSelectionExiste(mode)) ||
                                          (searchDesk && searchDesk->siSelectionExiste(mode)));
        itemWithTag(menu, 44)->setEnabled(search);
        itemWithTag(menu, 43)->setEnabled(search);
        majNowEntries(m);
        break;
    }
    case Menu::Go:
        // Both step buttons go to -1 while the Go menu is up, and didClose() sets them back to 0.
        setState("btnGotoPrevious", -1);
        setState("btnGotoNext", -1);
        // A step with no change to go to only beeped.
        itemWithTag(menu, 1)->setEnabled(front_.siInspectStepOffert(true));
        itemWithTag(menu, 2)->setEnabled(front_.siInspectStepOffert(false));
        break;
    case Menu::Edit: {
        // The application titles the edit entries as it does the main Edit menu's, and colours them.
        if (appFillers_.edit)
            appFillers_.edit(menu);
        else
            front_.majImageForEditionMenu1(menu);
        // The Tracks and Links items are retitled on each opening to say what a choice would do
        // now.
        itemWithTag(menu, 103)->setText(front_.siTracksClosed() ? tr("Show Tracks") : tr("Hide Tracks"));
        // Deselect All is on when the front counts any icon, title, filter, link or node.
        itemWithTag(menu, 104)->setEnabled(front_.nbOfIcons() + front_.nbOfTitles() + front_.nbOfFilters() +
                                               front_.nbOfLinks() + front_.nbOfNodes() > 0);
        itemWithTag(menu, 105)->setText(space_.displayOptions().siShowLinks() ? tr("Hide Links") : tr("Show Links"));
        setState("btnActionEdit", 1);
        break;
    }
    case Menu::GotoSpace:
        majNowEntries(m);
        break;
    case Menu::Find:
    case Menu::Toolbar:
        willOpenMore(m);
        break;
    case Menu::UpDown:
    case Menu::Count:
        break;
    }
}

// Counts every menu close, whatever menu it was.
void ZEVFrontToolButtons::didClose(Menu m)
{
    ++menusClosed_;
    switch (m) {
    case Menu::Add:
        setState("btnAddItems", 0);
        break;
    case Menu::Open:
        setState("btnActionOpen", 0);
        break;
    case Menu::Calendar:
        // The Calendar and Go-to buttons stay lit after their menu closes while their panel is
        // still up.
        setState("btnCalandarPanel", headers_ && headers_->siShowRulerPickerPanel() ? 1 : 0);
        break;
    case Menu::GoToPanel:
        setState("btnGoToPanel", goToPanel_ && goToPanel_->isVisible() ? 1 : 0);
        break;
    case Menu::Home:
        setState("btnDeskHome", 0);
        setZevstoryBrowsing(false);
        break;
    case Menu::Clean:
        setState("btnDeskClean", 0);
        break;
    case Menu::Go:
        setState("btnGotoPrevious", 0);
        setState("btnGotoNext", 0);
        break;
    case Menu::Edit:
        setState("btnActionEdit", 0);
        break;
    case Menu::Find:
    case Menu::Toolbar:
        didCloseMore(m);
        break;
    case Menu::UpDown:
    case Menu::GotoSpace:
    case Menu::Count:
        break;
    }
    // Whatever menu it was, the list's right-clicked row is no longer the one acted on.
    if (ZEVTableView* t = front_.selectionTableView())
        t->disableRightSelectedRow();
}

// ---- lighting -----------------------------------------------------------------------------------

void ZEVFrontToolButtons::scheduleGotoOff()
{
    // Cancelling first restarts the delay, so the dimming comes kGotoOffDelay after the latest
    // step.
    Scheduler::shared().cancel(this, kGotoOff);
    Scheduler::shared().perform(this, kGotoOff, kGotoOffDelay, [this] { setGotoOff(); });
}

// Traced without Channel browsing: stepping up with the focus sets Up to 1 and Down to 0. While
// browsing, Up is 1 and Down is -1. Home reads -1 when the step lands on the home Channel.
void ZEVFrontToolButtons::channelStep(bool up, KELId channelInt)
{
    setState(up ? "btnChannelUp" : "btnChannelDown", siChannelBrowsing_ ? 1 : lit());
    setState(up ? "btnChannelDown" : "btnChannelUp", siChannelBrowsing_ ? -1 : 0);
    setState("btnDeskHome", channelInt == space_.homeChannelInt() ? -1 : 0);
    scheduleGotoOff();
}

// The same pattern for Space steps, with the Home state given by the caller.
void ZEVFrontToolButtons::spaceStep(bool previous, bool siHome)
{
    setState(previous ? "btnGotoPreviousSpace" : "btnGotoNextSpace", siSpaceBrowsing_ ? 1 : lit());
    setState(previous ? "btnGotoNextSpace" : "btnGotoPreviousSpace", siSpaceBrowsing_ ? -1 : 0);
    setState("btnDeskHome", siHome ? -1 : 0);
    scheduleGotoOff();
}

// Object steps ignore both browsing flags: the stepped button gets lit() and the other 0.
void ZEVFrontToolButtons::objectStep(bool previous, bool siHome)
{
    setState(previous ? "btnGotoPrevious" : "btnGotoNext", lit());
    setState(previous ? "btnGotoNext" : "btnGotoPrevious", 0);
    setState("btnDeskHome", siHome ? -1 : 0);
    scheduleGotoOff();
}

void ZEVFrontToolButtons::selectionUp(KELId channelInt) { channelStep(true, channelInt); }
void ZEVFrontToolButtons::selectionDown(KELId channelInt) { channelStep(false, channelInt); }
void ZEVFrontToolButtons::selectionPreviousSpace(bool siHome) { spaceStep(true, siHome); }
void ZEVFrontToolButtons::selectionNextSpace(bool siHome) { spaceStep(false, siHome); }
void ZEVFrontToolButtons::selectionPreviousObject(bool siHome) { objectStep(true, siHome); }
void ZEVFrontToolButtons::selectionNextObject(bool siHome) { objectStep(false, siHome); }
void ZEVFrontToolButtons::selectionHome() { setState("btnDeskHome", -1); }

// Also cancels the key, because it can be called directly through ZEVFrontViewer::setGotoOff(),
// not only when the timer fires.
void ZEVFrontToolButtons::setGotoOff()
{
    Scheduler::shared().cancel(this, kGotoOff);
    setState("btnGotoPrevious", 0);
    setState("btnGotoNext", 0);
    // While a menu browses Spaces or Channels, those buttons fall back to -1 instead of 0.
    setState("btnGotoPreviousSpace", siSpaceBrowsing_ ? -1 : 0);
    setState("btnGotoNextSpace", siSpaceBrowsing_ ? -1 : 0);
    setState("btnChannelUp", siChannelBrowsing_ ? -1 : 0);
    setState("btnChannelDown", siChannelBrowsing_ ? -1 : 0);
    // While a menu browses, the Home button shows what the browse shows.
    if (!siChannelBrowsing_ && !siSpaceBrowsing_ && !siZevstoryBrowsing_)
        setState("btnDeskHome", 0);
}

void ZEVFrontToolButtons::userGoHome() { setState("btnDeskHome", 1); }

// ---- actions ------------------------------------------------------------------------------------

void ZEVFrontToolButtons::menuChannelUp()
{
    // The button is lit before the Channel changes, and the usual dimming follows.
    setState("btnChannelUp", 1);
    space_.menuChannelUp();
    scheduleGotoOff();
}

void ZEVFrontToolButtons::menuChannelDown()
{
    setState("btnChannelDown", 1);
    space_.menuChannelDown();
    scheduleGotoOff();
}

void ZEVFrontToolButtons::btnPreviousSpace()
{
    // A dimming pending from an earlier step is dropped before the lights change, so it cannot dim
    // this step's light.
    Scheduler::shared().cancel(this, kGotoOff);
    setState("btnGotoNextSpace", 0);
    setState("btnGotoPreviousSpace", 1);
    space_.userGotoPreviousSiDistinct(false, false);
    scheduleGotoOff();
}

void ZEVFrontToolButtons::btnNextSpace()
{
    Scheduler::shared().cancel(this, kGotoOff);
    setState("btnGotoPreviousSpace", 0);
    setState("btnGotoNextSpace", 1);
    space_.userGotoNextSiDistinct(false, false);
    scheduleGotoOff();
}

// Toggles the ruler picker panel. Without header views it does nothing.
void ZEVFrontToolButtons::menuShowCalandar()
{
    if (!headers_)
        return;
    headers_->userShowRulerPickerPanel(!headers_->siShowRulerPickerPanel());
}

void ZEVFrontToolButtons::menuGoToPanel(bool takeKeys)
{
    // The panel is made on first use and kept for later use. Its close handler turns go-to mode
    // off and resets the go-to tag to 2 unless it is 1.
    if (!goToPanel_) {
        goToPanel_ = std::make_unique<ZEVFrontGoToPanel>(space_, headers_, space_.spaceWindow());
        goToPanel_->setOnClose([this] {
            setState("btnGoToPanel", 0);
            space_.setSiGoToMode(false);
            if (space_.goToTag() != 1)
                space_.setGoToTag(2);
        });
        goToPanel_->setOnForgetLego([this] { front_.forgetDraggingLego(); });
    }
    // A second request while the panel is visible hides it. The close handler then does the
    // cleanup.
    if (goToPanel_->isVisible()) {
        goToPanel_->hide();
        return;
    }
    // Placed anew each time it is shown, 400 px left of the window's right edge and 160 px down.
    // For a window 1200 px wide that is local x 800, mapped to the screen.
    if (QWidget* w = space_.spaceWindow()) {
        // Over the desk's top right corner, clear of the toolbar's buttons.
        const QPoint corner = w->mapToGlobal(QPoint(w->width() - 400, 160));
        placement::placeAt(goToPanel_.get(), corner);
    }
    goToPanel_->showTakingKeys(takeKeys);
    setState("btnGoToPanel", 1);
    // Go-to mode is turned on only once the panel is showing; the close handler turns it off.
    space_.setSiGoToMode(true);
}

void ZEVFrontToolButtons::menuHomeTime(bool withSender)
{
    // 1.5 for the toolbar's callers, 0 for the plain case.
    if (headers_)
        headers_->menuHomeTimeWithDuration(withSender ? 1.5f : 0.0f);
}

void ZEVFrontToolButtons::buttonActionOrOperation()
{
    // The filter's operation changes before the front is told, so the front reads the new one.
    space_.userChangeFilterToOrOperation();
    front_.filterOperationDidChange();
}

void ZEVFrontToolButtons::buttonActionAndOperation()
{
    space_.userChangeFilterToAndOperation();
    front_.filterOperationDidChange();
}

void ZEVFrontToolButtons::buttonShowLink() { front_.buttonShowLink(); }

// The item's own folder when its file is a folder, else the folder that holds it. A missing item
// or file falls back to ~/Documents, or to the home folder when that is not a folder.
QString ZEVFrontToolButtons::folderForItem(KELI* item) const
{
    if (item) {
        const QFileInfo info(space_.host().fileUrlForItem(item, item->channelInt()));
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.exists())
            return info.absolutePath();
    }
    const QString docs = QDir::homePath() + QStringLiteral("/Documents");
    return QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

// Asks the front class with no item and uses its answer only if it names an existing folder.
QString ZEVFrontToolButtons::folderForSelection() const
{
    // One Object selected: the panel opens where its file lies, among what is likely added next.
    if (ZEVFrontClass* front = ZEVFrontClass::shared())
        if (const QString beside = front->openPanelFolderUrlWithItem(nullptr); QFileInfo(beside).isDir())
            return beside;
    return folderForItem(nullptr);
}

// The panel does not block (its answer comes by signal), so the button goes dark as soon as the
// panel is up, not when it closes.
void ZEVFrontToolButtons::userAddDocuments()
{
    setState("btnAddItems", 1);
    panels_->buttonAddWithUrl(folderForSelection());
    setState("btnAddItems", 0);
}

// With no item or no front class it behaves as the plain Add Documents.
void ZEVFrontToolButtons::userAddDocumentsWithItem(KELI* item)
{
    ZEVFrontClass* front = ZEVFrontClass::shared();
    if (!item || !front)
        return userAddDocuments();
    setState("btnAddItems", 1);
    panels_->buttonAddWithUrl(front->openPanelFolderUrlWithItem(item));
    setState("btnAddItems", 0);
}

void ZEVFrontToolButtons::userAddNewFolderWithItem(KELI* item)
{
    // The folder is where the new-folder panel starts.
    panels_->addNewFolder(item ? folderForItem(item) : folderForSelection());
}

// ---- the front viewer's answers, through its buttons -----------------------------------------------

bool ZEVFrontViewer::siGoToPanelVisible() { return tools_ && tools_->goToPanel() && tools_->goToPanel()->isVisible(); }

// Each of these passes on to the tool buttons and does nothing while tools_ is null.
void ZEVFrontViewer::majGoToDurationButtons()
{
    if (tools_ && tools_->goToPanel())
        tools_->goToPanel()->majGoToDurationButtons();
}

void ZEVFrontViewer::setGotoOff()
{
    if (tools_)
        tools_->setGotoOff();
}

// siNow is passed on as the tool buttons' siHome, so it sets the Home button's state.
void ZEVFrontViewer::selectionPreviousSpace(bool siNow)
{
    if (tools_)
        tools_->selectionPreviousSpace(siNow);
}

void ZEVFrontViewer::selectionNextSpace(bool siNow)
{
    if (tools_)
        tools_->selectionNextSpace(siNow);
}

void ZEVFrontViewer::selectionHome()
{
    if (tools_)
        tools_->selectionHome();
}

void ZEVFrontViewer::selectionDown(KELId channelInt)
{
    if (tools_)
        tools_->selectionDown(channelInt);
}

void ZEVFrontViewer::selectionUp(KELId channelInt)
{
    if (tools_)
        tools_->selectionUp(channelInt);
}

void ZEVFrontViewer::setSpaceBrowsing(bool browsing)
{
    if (tools_)
        tools_->setSpaceBrowsing(browsing);
}

void ZEVFrontViewer::setChannelBrowsing(bool browsing)
{
    if (tools_)
        tools_->setChannelBrowsing(browsing);
}

void ZEVFrontViewer::setZevstoryBrowsing(bool browsing)
{
    if (tools_)
        tools_->setZevstoryBrowsing(browsing);
}

// ---- the front viewer's show-links button ----------------------------------------------------------

void ZEVFrontViewer::buttonShowLink()
{
    // The mode indexes four-entry item arrays. A mode outside 0 to 3 still switches the links but
    // leaves the items alone.
    const int m = currentFrontMode_;
    if (!space_.displayOptions().siShowLinks()) {
        space_.setSiShowLinksForSelections(true);
        if (m >= 0 && m < 4 && showSelectionItems_[m]) {
            // Blocked so that checking the item does not run its own handler and switch the links
            // a second time.
            const QSignalBlocker quiet(showSelectionItems_[m]);
            showSelectionItems_[m]->setChecked(true);
        }
    } else {
        // Links showing, in whichever form: the button hides them, and the mode's two show-links
        // items say so.
        space_.setSiShowLinksForAllObjects(false);
        space_.setSiShowLinksForSelections(false);
        if (m >= 0 && m < 4)
            for (QAction* a : {showAllItems_[m], showSelectionItems_[m]})
                if (a) {
                    const QSignalBlocker quiet(a);
                    a->setChecked(false);
                }
    }
    // Redrawn once, after the links and items agree.
    displayFrontView();
}

} // namespace tallomer
