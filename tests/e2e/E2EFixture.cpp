/*
 * Helpers of the E2E fixture that drive the running program as a user would: QTest key and mouse
 * events on the Space window, its menu bar and its popups, files written into the test's home and
 * handed over, and links written straight into the store through KELServeurDeLiens. Most gestures
 * end with pump() or advance(), so that the event loop and the virtual clock catch up before the
 * test looks. Menu helpers build on each other: openMenu clicks the bar, then itemTitled or
 * menuItemTagged finds the item and chooseInMenu clicks it. A test-event listener, registered as
 * the program loads, releases any mouse button still held once each test ends.
 */
#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/table/ZEVTableView.h"
#include "services/ZEVInspectorServices.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineView.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEventLoop>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace e2e {

namespace {

// A button a test pressed and never released would stay down for the tests after it (the
// application and the test library both keep the buttons' state), and their moves would be
// drags. After every test it is released on a window of the tests' own, away from the program's.
class ReleaseHeldButtons final : public ::testing::EmptyTestEventListener {
    // Runs after each test, passed or failed, because the listener is appended to the unit test's
    // listeners.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // With no application, or no button down, nothing is released and no window is made.
        if (!QGuiApplication::instance() || QGuiApplication::mouseButtons() == Qt::NoButton)
            return;
        // The sink lives only for this call, so it is destroyed once the releases have been
        // delivered.
        QWindow sink;
        sink.resize(8, 8);
        sink.show();
        // Every button held, the side ones (back, forward and the others) among them.
        const Qt::MouseButtons held = QGuiApplication::mouseButtons();
        // Walks every single-bit button value up to Qt::MaxMouseButton; the `bit &&` test stops
        // the loop should the shift ever reach zero. With left and back held, for example, only
        // those two bits get a release each.
        for (unsigned bit = 1; bit && bit <= unsigned(Qt::MaxMouseButton); bit <<= 1)
            if (held & Qt::MouseButton(bit))
                QTest::mouseRelease(&sink, Qt::MouseButton(bit), {}, QPoint(4, 4));
        // Delivers the releases while the sink still exists, so the held-buttons state is clear
        // before the next test starts.
        QCoreApplication::processEvents();
    }
};

// The lambda runs once, during static initialisation; the listener list takes ownership of the new
// listener.
const bool releaseHeldButtonsRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldButtons);
    return true;
}();

} // namespace

// Same gesture as moveSearchTo, but the cursor is shifted with decalerCurseur and 1.5 s pass. A
// failed ASSERT returns at once, leaving the move begun and not ended. Example: Search at 1000 and
// date 1300 shifts it by 300.
void E2E::searchAt(double date)
{
    ZEVRulerViewerServices* ruler = space()->rulerViewer();
    KELICurseur* search = space()->searchCurseur();
    ASSERT_TRUE(ruler->userChangeActifCurseur(search));
    ASSERT_TRUE(ruler->userInitieDeplacementCurseur());
    search->decalerCurseur(date - search->now());
    ruler->userTermineDeplacementCurseur();
    advance(1.5);
}

// The clipboard is handed ownership of the data. The pointer is placed over canvas point (400,
// 300) first, so that the paste lands there.
void E2E::pasteWebAddress(const QUrl& address)
{
    auto link = std::make_unique<QMimeData>();
    link->setText(address.toString());
    QGuiApplication::clipboard()->setMimeData(link.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(400, 300)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.5);
}

// With nothing focused the key goes to the window itself.
void E2E::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = window();
    ASSERT_NE(target, nullptr);
    // Keys go where the user's go: to the widget that has the focus in the Space window.
    if (QWidget* focus = target->focusWidget())
        target = focus;
    QTest::keyClick(target, k, modifiers);
}

// Builds a style option like the box's own and asks the style where it draws the chosen arrow; an
// empty rectangle means the style draws no such arrow, and the test fails rather than click at
// random.
void E2E::clickBoxArrow(QAbstractSpinBox* box, bool up)
{
    QStyleOptionSpinBox o;
    o.initFrom(box);
    o.buttonSymbols = box->buttonSymbols();
    o.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    o.frame = false;
    const QRect r =
        box->style()->subControlRect(QStyle::CC_SpinBox, &o, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, box);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(box, Qt::LeftButton, {}, r.center());
    advance(0.5);
}

// Clicks 4 pixels from the left edge, on the first field. Home, then `width` Shift+Right presses,
// selects that field so the digits replace it; width 2 selects two characters. The digits go to
// the focus widget straight, not through key().
void E2E::typeIntoBox(QWidget* box, int width, const QString& digits, bool enter)
{
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    pump();
    ASSERT_EQ(window()->focusWidget(), box) << "the box takes the keyboard";
    key(Qt::Key_Home);
    for (int i = 0; i < width; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(window()->focusWidget(), digits);
    if (!enter)
        return;
    key(Qt::Key_Return);
    // The user's pace: the bar's dates follow before the next field.
    advance(0.5);
}

// A null point means the centre, so the top-left corner (0, 0) cannot be clicked through this
// helper.
void E2E::click(QWidget* w, QPoint at)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    pump();
}

// A zero-delay timer ends the loop with 0. Any other return from exec() counts as loops no longer
// running.
bool E2E::eventLoopsStillRun()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

// Does nothing when the window is still visible; otherwise waits, on the wall clock, until it is
// the active window.
void E2E::reopenWindowIfClosed()
{
    ASSERT_NE(window(), nullptr);
    if (window()->isVisible())
        return;
    window()->show();
    window()->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == window(); }));
}

// Moves before clicking, so the item is hovered and active as under a user's pointer.
void E2E::chooseInMenu(QMenu* m, QAction* a)
{
    ASSERT_TRUE(m && a && a->isVisible() && a->isEnabled());
    const QPoint p = m->actionGeometry(a).center();
    QTest::mouseMove(m, p);
    QTest::mouseClick(m, Qt::LeftButton, {}, p);
    pump();
}

// placeToi comes first, so nowIn and nowOut are read where the context is shown. A span of 60 s or
// less is a failure, yet the span is still returned.
std::pair<KELDate, double> E2E::placedTimelineSpan()
{
    KELIContexte* tl = space()->tlContexte();
    tl->placeToi();
    const double len = tl->nowOut() - tl->nowIn();
    EXPECT_GT(len, 60);
    return {tl->nowIn(), len};
}

// The quit writes what was seeded. The height is set while no program runs, so the new start reads
// it; the 5 s with no graph only move the clock and pump.
void E2E::restartWithChannelsPanelHeight(int height)
{
    advance(1.0);
    quit();
    values->setValue(QStringLiteral("ZEVInspectChannelH"), height);
    advance(5.0);
    startWithTheBar();
}

// The tag is read from the action's "tag" property; an action without one reads 0, so tag 0
// matches the first untagged action.
QAction* E2E::menuItemTagged(QMenu* m, long tag)
{
    if (!m)
        return nullptr;
    for (QAction* a : m->actions())
        if (a->property("tag").toLongLong() == tag)
            return a;
    return nullptr;
}

// Both the tag and the title must match; a wrong title is recorded but the item is still chosen.
void E2E::chooseObjectMenuItem(long tag, const QString& title)
{
    QMenu* m = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(m, nullptr);
    QAction* a = menuItemTagged(m, tag);
    ASSERT_NE(a, nullptr) << tag;
    EXPECT_EQ(a->text(), title);
    chooseInMenu(m, a);
    advance(1.0);
}

// The move comes first, so the viewport sees the pointer arrive before the press.
QMenu* E2E::rightClickIn(QAbstractItemView* list, QPoint at)
{
    QTest::mouseMove(list->viewport(), at);
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    return shownPopupMenu();
}

// pumpUntil's answer is ignored: shown() is asked again at the end, which gives nullptr when no
// visible popup came.
QMenu* E2E::shownPopupMenu()
{
    const auto shown = [] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return m && m->isVisible() ? m : nullptr;
    };
    pumpUntil([&] { return shown() != nullptr; });
    // What the menu's showing posted is delivered too, as a turn after the press would.
    pump();
    return shown();
}

// A null table, or no row whose element holds `item`, gives -1; rows without an element are
// skipped.
int E2E::rowOfItem(const ZEVTableView* table, const KELI* item)
{
    for (int r = 0; table && r < table->numberOfRows(); ++r)
        if (table->element(r) && table->element(r)->item == item)
            return r;
    return -1;
}

// On an early failure it answers the ids made so far, {0, 0} when none.
std::array<KELId, 2> E2E::seedTwoSpaces(KELI* channel, const std::array<std::string, 2>& titles,
                                        const std::array<QColor, 2>& colours, KELDate in, double len)
{
    std::array<KELId, 2> made{0, 0};
    KELICurseur* now = space()->nowCurseur();
    KELI* root = KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, now);
    if (!channel || !root) {
        ADD_FAILURE() << "no Channel to seed";
        return made;
    }
    // The Channel is listed under the viewer root from in - len with an open end, unless it is
    // already active at Now.
    if (!space()->channelClass()->siChannelActif(channel, now)
        && !KELServeurDeLiens::CreerLienRelInt(KELRELATION_CHANNEL_VIEWER, root, channel, in - len, KELDateOuverte, now))
        ADD_FAILURE() << "the Channel is not listed";
    // Every background link open across `in` is cut off where the first new Space begins, so the
    // old and new backgrounds never overlap.
    for (KELId rel : {KELRELATION_IDENTITY_BACK_ITEM, KELRELATION_IDENTITY_BACK_COLOR, KELRELATION_IDENTITY_BACK_SCALE})
        for (KELId id : KELServeurDeLiens::LiensNumDuParentIntRelInt(channel->idInt(), rel).value_or(std::vector<KELId>()))
            if (KELI* l = KELServeurDeLiens::LienForInt(id, now); l && l->inDate() < in && l->outDate() > in)
                l->placeOutDate(in + 0.05 * len, now);
    ZEVItemClass* items = space()->itemClassForCurseur(now);
    KELI* scale = KELServeurDeLiens::LienForInt(KELOBJECT_SCALE_IN, now);
    // Example: in 10000 and len 1000 give bounds 10050, 10500 and open. Space 0 covers 10050 to
    // 10500, Space 1 from 10500 on.
    const KELDate bounds[3] = {in + 0.05 * len, in + 0.5 * len, KELDateOuverte};
    for (int i = 0; i < 2; ++i) {
        KELI* colour = space()->createColorItemWithColor(colours[i], titles[i]);
        KELI* image = items->creerItemWithChannelInt(channel->idInt(), titles[i], "file", "png", 1);
        if (!colour || !image) {
            ADD_FAILURE() << "Space " << titles[i] << " not made";
            return made;
        }
        // The id is kept before its links are written, so the caller still gets it when a link
        // fails.
        made[i] = colour->idInt();
        for (auto [rel, child] : {std::pair{KELRELATION_IDENTITY_BACK_ITEM, image},
                                  std::pair{KELRELATION_IDENTITY_BACK_COLOR, colour},
                                  std::pair{KELRELATION_IDENTITY_BACK_SCALE, scale}})
            if (!KELServeurDeLiens::CreerLienRelInt(rel, channel, child, bounds[i], bounds[i + 1], now))
                ADD_FAILURE() << "Space link not written";
    }
    return made;
}

QMenu* E2E::mainMenuWithTag(int menuTag) const
{
    return adapter() && adapter()->mainMenu() ? adapter()->mainMenu()->menuWithTag(menuTag) : nullptr;
}

// Alt marks are stripped, so "&File" matches "File". The loop keeps the last match, so of two
// items with the same title the lower one wins.
QAction* E2E::itemTitled(QMenu* menu, const QString& title)
{
    QAction* item = nullptr;
    // The last of that title, as a person finds the item nearest the menu's foot when two share it.
    for (QAction* a : menu->actions())
        if (a->text().remove('&') == title)
            item = a;
    return item;
}

// Tag 4333 must name an item that carries a submenu. setActiveAction opens that submenu as resting
// the pointer would, and the wait is on the wall clock.
QMenu* E2E::openHandleSubmenu()
{
    QMenu* object = openMenu(KELMainMenu::kMenuObject);
    if (!object)
        return nullptr;
    QAction* handle = menuItemTagged(object, 4333);
    if (!handle || !handle->menu()) {
        ADD_FAILURE() << "the Object menu has no Handle submenu";
        return nullptr;
    }
    QTest::mouseMove(object, object->actionGeometry(handle).center());
    object->setActiveAction(handle);
    QMenu* sub = handle->menu();
    if (!pumpUntil([sub] { return sub->isVisible(); })) {
        ADD_FAILURE() << "the Handle submenu does not open";
        return nullptr;
    }
    return sub;
}

// The window is activated and pumped first, so the bar's click reaches an active window. A menu
// still hidden after the wait gives nullptr and a failure.
QMenu* E2E::openMenu(int menuTag)
{
    if (!window()) {
        ADD_FAILURE() << "no Space window";
        return nullptr;
    }
    window()->activateWindow();
    pump();
    KELMainMenu* menu = adapter()->mainMenu();
    QMenuBar* bar = menu->menuBar();
    QMenu* m = menu->menuWithTag(menuTag);
    if (!m) {
        ADD_FAILURE() << "no menu " << menuTag;
        return nullptr;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
    pumpUntil([m] { return m->isVisible(); });
    pump();
    if (!m->isVisible()) {
        ADD_FAILURE() << "the menu did not open";
        return nullptr;
    }
    return m;
}

// The item is looked up through the main menu's item(menuTag, itemTag), not among m's actions; it
// must be enabled.
void E2E::chooseMenuItem(int menuTag, long itemTag)
{
    QMenu* m = openMenu(menuTag);
    ASSERT_NE(m, nullptr);
    QAction* item = adapter()->mainMenu()->item(menuTag, itemTag);
    ASSERT_TRUE(item && item->isEnabled()) << "item " << itemTag << " is not enabled";
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item).center());
    pump();
}

void E2E::chooseMenuItemTitled(int menuTag, const QString& title)
{
    QMenu* m = openMenu(menuTag);
    ASSERT_NE(m, nullptr);
    QAction* item = itemTitled(m, title);
    ASSERT_NE(item, nullptr) << title.toStdString();
    ASSERT_TRUE(item->isEnabled()) << title.toStdString() << " is disabled";
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item).center());
    pump();
}

// The menu is closed whether or not the item is found; a missing item answers false with a
// failure.
bool E2E::offeredTitled(int menuTag, const QString& title)
{
    QMenu* m = openMenu(menuTag);
    QAction* a = m ? itemTitled(m, title) : nullptr;
    EXPECT_NE(a, nullptr) << title.toStdString();
    const bool on = a && a->isEnabled();
    if (m)
        m->close();
    pump();
    return on;
}

// Titles are compared exactly here, Alt marks included, unlike itemTitled; of two matches the last
// is taken.
void E2E::chooseSubmenuItemTitled(int menuTag, const QString& submenu, const QString& item)
{
    QMenu* m = openMenu(menuTag);
    ASSERT_NE(m, nullptr);
    QAction* sub = nullptr;
    for (QAction* a : m->actions())
        if (a->text() == submenu && a->menu())
            sub = a;
    ASSERT_NE(sub, nullptr) << submenu.toStdString();
    QTest::mouseMove(m, m->actionGeometry(sub).center());
    m->setActiveAction(sub);
    ASSERT_TRUE(pumpUntil([&] { return sub->menu()->isVisible(); })) << submenu.toStdString();
    QAction* chosen = nullptr;
    for (QAction* a : sub->menu()->actions())
        if (a->text() == item)
            chosen = a;
    ASSERT_NE(chosen, nullptr) << item.toStdString();
    chooseInMenu(sub->menu(), chosen);
}

// The clock moves 1 s after the drop, so the program's answer is seen.
std::pair<bool, Qt::DropAction> E2E::dragAndDrop(const QMimeData& data, QPoint at, Qt::DropActions offered)
{
    const DragAnswer drop = DragOver(canvas(), &data, offered).enterMoveDrop(at);
    advance(1.0);
    return {drop.accepted, drop.action};
}

// Gives nullptr when there is no space, or its ruler viewer is of another type; bar() and strip()
// build on this.
ZEVRulerViewer* E2E::ruler() const
{
    return space() ? dynamic_cast<ZEVRulerViewer*>(space()->rulerViewer()) : nullptr;
}

ZEVRulerViewbar* E2E::bar() const
{
    return ruler() ? dynamic_cast<ZEVRulerViewbar*>(ruler()->rulerViewbar()) : nullptr;
}

ZEVTlineView* E2E::strip() const
{
    return ruler() ? dynamic_cast<ZEVTlineView*>(ruler()->tlineView()) : nullptr;
}

// The preference is set after the start; 1 s of virtual time then lets the bar show before it is
// checked.
void E2E::startWithTheBar()
{
    start();
    values->setValue("ZEVShowZevMenu", true);
    // The bar slides in.
    advance(1);
    window()->activateWindow();
    pump();
    ASSERT_TRUE(bar() && bar()->isVisible());
}

QWidget* E2E::canvas() const
{
    return window() ? window()->spaceView()->deskCanvas()->viewport() : nullptr;
}

// The first view of that title decides: when it is not a ZEVItemView, nullptr is returned even if
// a later view would match.
ZEVItemView* E2E::viewTitled(const QString& title) const
{
    if (ZEVDeskViewer* d = nowDesk())
        for (ZEVItemViewForDesks* v : d->itemViewSet())
            if (v->itemTitle() == title)
                return dynamic_cast<ZEVItemView*>(v);
    return nullptr;
}

// Exactly one link line must be shown once every link is drawn; any other count returns empty
// pointers and a failure.
E2E::LinkedPair E2E::addLinkedPairShowingLines()
{
    addHomeFiles({QStringLiteral("anchor.txt"), QStringLiteral("mover.txt")}, 1.5);
    LinkedPair pair{viewTitled(QStringLiteral("anchor.txt")), viewTitled(QStringLiteral("mover.txt")),
                    space()->itemViewerForCurseur(space()->nowCurseur())};
    if (!pair.anchor || !pair.mover || !pair.viewer) {
        ADD_FAILURE() << "the two Objects to link are not on the desk";
        return {};
    }
    pair.viewer->userRecallLinkWithItem(pair.anchor->item(), pair.mover->item());
    values->setValue(QStringLiteral("ZEVShowLinksForAllIcons"), true);
    advance(1.0);
    if (pair.viewer->connexionCount() != 1u) {
        ADD_FAILURE() << "the link's line is not there: " << pair.viewer->connexionCount() << " lines";
        return {};
    }
    return pair;
}

// Each file is closed as its QFile leaves the loop body, before addFiles hands it over. Paths are
// listed even when the write failed.
QStringList E2E::addHomeFiles(const QStringList& names, double seconds)
{
    QStringList paths;
    for (const QString& name : names) {
        QFile f(home + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << "cannot write " << name.toStdString();
        f.write(name.toUtf8());
        paths << f.fileName();
    }
    addFiles(paths, seconds);
    return paths;
}

// Answers the first view of that title.
ZEVItemViewForDesks* E2E::placeHomeFile(const QString& name)
{
    addHomeFiles({name}, 1.5);
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->itemTitle() == name)
            return v;
    ADD_FAILURE() << "the file has no icon on the Now desk";
    return nullptr;
}

// The file is deleted only after the program has placed it, so the Object stays while its file is
// gone.
ZEVItemView* E2E::lostFileIcon(const QString& name)
{
    addHomeFiles({name}, 1.5);
    ZEVItemView* v = viewTitled(name);
    if (!v) {
        ADD_FAILURE() << "the file has no icon on the Now desk";
        return nullptr;
    }
    if (!QFile::remove(home + "/" + name)) {
        ADD_FAILURE() << "cannot delete " << name.toStdString();
        return nullptr;
    }
    return v;
}

// xs counts the Object's x-ratio rows before any drag, so a test can compare the count afterwards.
E2E::PlacedIcon E2E::startWithAHomeFileIcon()
{
    start();
    PlacedIcon p;
    p.view = placeHomeFile();
    if (!p.view)
        return p;
    p.item = p.view->item();
    p.before = p.view->iconPosition();
    p.xs = sql(database(), "SELECT 1 FROM ZEVLETS WHERE PARENT_ZEVLET = " + std::to_string(p.item->idInt()) +
                               " AND RELATION = " + std::to_string(KELRELATION_ICON_RATIO_X))
               .size();
    p.from = p.view->imageFrame().center();
    return p;
}

// Views without an Object, or not ZEVItemView, are skipped; the last of the rest is kept.
ZEVItemView* E2E::lastNowObjectView() const
{
    ZEVItemView* view = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (auto* iv = dynamic_cast<ZEVItemView*>(v); iv && v->item())
            view = iv;
    return view;
}

// Titles form the outer loop, so the order follows the titles; every view of a title is included.
std::vector<ZEVItemViewForDesks*> E2E::viewsTitled(const QStringList& titles) const
{
    std::vector<ZEVItemViewForDesks*> views;
    if (ZEVDeskViewer* d = nowDesk())
        for (const QString& title : titles)
            for (ZEVItemViewForDesks* v : d->itemViewSet())
                if (v->itemTitle() == title)
                    views.push_back(v);
    return views;
}

std::vector<KELI*> E2E::itemsTitled(const QStringList& titles) const
{
    std::vector<KELI*> items;
    for (ZEVItemViewForDesks* v : viewsTitled(titles))
        items.push_back(v->item());
    return items;
}

// Default 1 s for placement; a size mismatch is recorded and the Objects found are still returned.
std::vector<KELI*> E2E::placeHomeFiles(const QStringList& names)
{
    addHomeFiles(names);
    std::vector<KELI*> items = itemsTitled(names);
    EXPECT_EQ(items.size(), std::size_t(names.size())) << "a file has no icon on the Now desk";
    return items;
}

// Unlike searchAt, the cursor is placed with its ruler offset, and 1 s passes.
void E2E::moveSearchTo(KELDate date)
{
    ZEVRulerViewerServices* r = space()->rulerViewer();
    ASSERT_TRUE(r->userChangeActifCurseur(space()->searchCurseur()));
    ASSERT_TRUE(r->userInitieDeplacementCurseur());
    r->userPlaceCurseurEtRulerOffset(date - space()->searchCurseur()->now());
    r->userTermineDeplacementCurseur();
    advance(1.0);
}

// On a different message the informative text is printed. The alerts are cleared either way.
void E2E::expectToldUnsaved()
{
    EXPECT_FALSE(alerts.empty()) << "the refusal was not told";
    for (const ZEVAlertRequest& alert : alerts)
        EXPECT_EQ(alert.message, QStringLiteral("Your changes could not be saved.")) << alert.informative.toStdString();
    alerts.clear();
}

// Each id is parsed with std::stoul, which throws on text that is not a number; ids that resolve
// to no Object are not counted.
int E2E::onNowDesk(const std::vector<std::string>& ids) const
{
    int n = 0;
    for (const std::string& id : ids)
        if (KELI* o = KELServeurDeLiens::LienForInt(std::stoul(id), space()->nowCurseur()))
            n += nowDesk()->deskClass()->siIconExisteForItem(o) ? 1 : 0;
    return n;
}

void E2E::openInspectorFromMenu(long kind, double seconds)
{
    chooseMenuItem(KELMainMenu::kMenuInspectors, kind);
    advance(seconds);
}

// The canvas's parent is the QGraphicsView; mapFromScene answers a point in its viewport. Any
// other parent gives QPoint().
QPoint E2E::onScreen(const QRectF& sceneRect) const
{
    auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
    return view ? view->mapFromScene(sceneRect.center()) : QPoint();
}

// The point is mapped to window coordinates because the double click goes to the window's QWindow,
// as the system delivers it.
void E2E::doubleClickPicture(ZEVItemView* v)
{
    ASSERT_NE(v, nullptr);
    const QPoint p = canvas()->mapTo(window(), onScreen(v->itemImageView()->sceneBoundingRect()));
    QTest::mouseDClick(window()->windowHandle(), Qt::LeftButton, {}, p);
    pump();
}

// The second start must exit with 0; the Object is found by the file's name, not its path.
KELI* E2E::objectOf(const QString& path)
{
    EXPECT_EQ(secondStart({path}), 0);
    advance(0.5);
    if (ZEVItemView* v = viewTitled(QFileInfo(path).fileName()))
        return v->item();
    ADD_FAILURE() << path.toStdString() << " has no icon";
    return nullptr;
}

// The click selects the icon and Space opens the preview. The wait needs an image shown whose
// middle pixel equals `middle` exactly.
ZEVPreviewWindow* E2E::previewPicture(ZEVItemView* v, const QColor& middle)
{
    auto* desk = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, desk->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
    advance(1);
    key(Qt::Key_Space);
    pump();
    ZEVPreviewWindow* shown = window()->preview().window();
    if (!shown) {
        ADD_FAILURE() << "Space showed no preview";
        return nullptr;
    }
    if (!pumpUntil([&] { return shown->shown() == ZEVPreviewWindow::Shown::Image && previewMiddle(shown) == middle; })) {
        ADD_FAILURE() << "the preview does not show the picture";
        return nullptr;
    }
    return shown;
}

// Renders the window and reads its middle pixel; a 400 × 300 grab is read at (200, 150).
QColor E2E::previewMiddle(ZEVPreviewWindow* shown)
{
    const QImage shot = shown->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// Moves over the picture and clicks it to select it, then E starts the title edit; nullptr when
// the edit never began.
QLineEdit* E2E::openTitleEditor(ZEVItemView* v)
{
    const QPoint p = onScreen(v->itemImageView()->sceneBoundingRect());
    QTest::mouseMove(canvas(), p);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, p);
    advance(0.5);
    key(Qt::Key_E);
    if (!pumpUntil([&] { return space()->selections().isTitleEditedForItem(v->item()); }))
        return nullptr;
    return v->titleEditor();
}

// Presses and releases 8 pixels below the strip's top. One move to the midpoint comes in between,
// so the strip sees a drag: from x 100 to x 300 it passes x 200.
void E2E::scrubStrip(ZEVTlineView* strip, KELDate from, KELDate to)
{
    ASSERT_NE(strip, nullptr);
    const QPoint a(int(strip->pointForDate(from).x()), 8), b(int(strip->pointForDate(to).x()), 8);
    QTest::mousePress(strip, Qt::LeftButton, {}, a);
    QTest::mouseMove(strip, (a + b) / 2);
    QTest::mouseMove(strip, b);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, b);
    advance(0.5);
}

// The file is closed before the second start, so the other process reads it whole. `added` is the
// clock after that start. Example: added at T, the icon is released at T + 3600 and the clock ends
// at T + 10800.
std::pair<KELI*, double> E2E::fileIconShownForAnHour(const QString& name)
{
    const QString path = home + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(name.toUtf8()) < 0) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {nullptr, 0};
    }
    f.close();
    if (secondStart({path}) != 0) {
        ADD_FAILURE() << "the second start did not hand " << path.toStdString() << " over";
        return {nullptr, 0};
    }
    const double added = clock.now();
    KELI* item = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->item() && v->itemTitle() == name)
            item = v->item();
    if (!item) {
        ADD_FAILURE() << name.toStdString() << " has no icon on the Now desk";
        return {nullptr, added};
    }
    advance(3600);
    space()->deskClassForCurseur(space()->nowCurseur())->releaseIconForItem(item);
    advance(2 * 3600);
    return {item, added};
}

} // namespace e2e
