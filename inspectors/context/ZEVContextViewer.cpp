/*
 * Puts one toggle button per entity into the ruler's viewbar and uses it to open, raise or close
 * that entity's inspector through the space controller. The constructor builds the context class,
 * reads its entity list, makes the context view and hands it to the viewbar; the buttons are made
 * only then, since initEntities does nothing without a view. Each button carries its entity's id
 * in a "tag" property, which is how a button, its entity and its viewer are matched again later.
 * entityViewerSet_ lists the viewers opened here, and majContextButtons redraws every button from
 * its viewer's state after each open or close.
 */
#include "inspectors/context/ZEVContextViewer.h"

#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/context/ZEVButtonCells.h"
#include "inspectors/context/ZEVContextClass.h"
#include "inspectors/context/ZEVContextView.h"
#include "look/KELPictograms.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "runtime/Log.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace tallomer {

namespace {

// The tag is read back from the Qt property "tag"; a null action gives 0.
long tagOf(const QAction* a) { return a ? long(a->property("tag").toLongLong()) : 0; }

// Returns the first non-separator action whose tag matches, or nullptr when none does.
QAction* itemOf(const QList<QAction*>& actions, long tag)
{
    for (QAction* a : actions)
        if (!a->isSeparator() && tagOf(a) == tag)
            return a;
    return nullptr;
}

} // namespace

// Without a space class there is no context class and entityArray_ stays empty, so no buttons are
// made.
ZEVContextViewer::ZEVContextViewer(ZEVSpaceController& space) : space_(space)
{
    if (ZEVSpaceClass* s = space_.spaceClass())
        contextClass_ = std::make_unique<ZEVContextClass>(*s, space_);
    if (contextClass_)
        entityArray_ = contextClass_->entities();
    entityViewerSet_.reserve(10);
    // The view exists only when the ruler viewer is a ZEVRulerViewer with a ZEVRulerViewbar; in
    // any other case contextView_ stays null and the methods that need it return early.
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(space_.rulerViewer());
    auto* bar = ruler ? dynamic_cast<ZEVRulerViewbar*>(ruler->rulerViewbar()) : nullptr;
    if (bar) {
        contextView_ = new ZEVContextView();
        contextView_->setObjectName(QStringLiteral("ZEVContextView"));
        bar->adopterContextView(contextView_);
    }
    initEntities();
    // Runs after initEntities, so the viewbar already holds its buttons.
    if (bar)
        bar->initPreviousWidth();
}

// Cancels every call scheduled under this object seen as ZEVContextViewerServices, so none fires
// after it is gone.
ZEVContextViewer::~ZEVContextViewer() { Scheduler::shared().cancelAll(static_cast<ZEVContextViewerServices*>(this)); }

void ZEVContextViewer::initEntities()
{
    if (!contextView_)
        return;
    ZEVEntityClass* reader = space_.entityClass();
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(13);
    // A shorter list gives fewer buttons.
    for (std::size_t i = kFirstButton; i <= kLastButton && i < entityArray_.size(); ++i) {
        KELI* entity = entityArray_[i];
        if (!entity)
            continue;
        const KELId id = entity->idInt();
        const QString name = reader ? QString::fromStdString(reader->entityNameForEntity(entity)) : QString();
        auto* b = new ZEVButton(contextView_);
        b->setObjectName(QStringLiteral("Entity%1Button").arg(name));
        b->setCell(std::make_unique<ZEVButtonCell>());
        b->setFont(font);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(true);
        b->setSiClickKeepsState(true);
        b->setText(name);
        b->setToolTip(name);
        b->setIcon(KELPictograms::entityImage(name));
        // The entity id stored here is what buttonForEntityInt and majContextButtons read back.
        b->setProperty("tag", qlonglong(id));
        b->setImagePosition(ZEVImagePosition::ImageLeft);
        const std::string className = classNameForEntityWithInt(id);
        // A button whose entity has no known inspector class is still shown, but disabled, and the
        // case is logged.
        if (className.empty() || !ZEVEntityViewerClasses::connait(className)) {
            logFormat("ZEVContextViewer _initEntities: entity %llu (%s) has no inspector class '%s'",
                      (unsigned long long)id, name.toUtf8().constData(), className.c_str());
            b->setSiEnabled(false);
        }
        QObject::connect(b, &QAbstractButton::clicked, this, [this, id] { userSelectButton(id); });
        b->show();
    }
    // Widths are measured again only once every button has been added.
    contextView_->majWidths();
    contextView_->adjustMax();
}

// Linear search over the view's buttons; nullptr when there is no view or no tag matches.
ZEVButton* ZEVContextViewer::buttonForEntityInt(KELId entityInt) const
{
    if (!contextView_)
        return nullptr;
    for (ZEVButton* b : contextView_->buttons())
        if (KELId(b->property("tag").toLongLong()) == entityInt)
            return b;
    return nullptr;
}

// The entity is looked up through the timeline cursor; the result is empty when the reader or the
// entity is missing.
std::string ZEVContextViewer::classNameForEntityWithInt(KELId entityInt) const
{
    ZEVEntityClass* reader = space_.entityClass();
    KELI* entity = KELServeurDeLiens::LienForInt(entityInt, space_.tlCurseur());
    return reader && entity ? reader->classNameForEntity(entity) : std::string();
}

// With creer the space controller makes the viewer if it has none; a viewer that is not a
// ZEVInspectViewer gives nullptr.
ZEVInspectViewer* ZEVContextViewer::viewerForEntityInt(KELId entityInt, bool creer) const
{
    const std::string className = classNameForEntityWithInt(entityInt);
    if (className.empty())
        return nullptr;
    ZEVEntityViewer* v =
        creer ? space_.creerViewerForEntityClassName(className, entityInt) : space_.viewerForEntityClassName(className);
    return dynamic_cast<ZEVInspectViewer*>(v);
}

void ZEVContextViewer::ajouter(ZEVInspectViewer* viewer)
{
    // Adds the viewer only if it is not in the list yet.
    if (std::find(entityViewerSet_.begin(), entityViewerSet_.end(), viewer) == entityViewerSet_.end())
        entityViewerSet_.push_back(viewer);
}

void ZEVContextViewer::enlever(ZEVInspectViewer* viewer) { std::erase(entityViewerSet_, viewer); }

// There are three cases: shown but not focused, the viewer is brought forward; shown and focused,
// it closes only when fermerSiFocus is set; hidden, it joins entityViewerSet_ and is shown. The
// buttons are refreshed on every path, the failed lookup included.
void ZEVContextViewer::ouvrir(KELId entityInt, bool fermerSiFocus)
{
    ZEVInspectViewer* viewer = viewerForEntityInt(entityInt, true);
    if (!viewer) {
        logFormat("ZEVContextViewer: no inspector for entity %llu", (unsigned long long)entityInt);
        majContextButtons();
        return;
    }
    // A press on the button gives the keyboard focus to the window before the button hears it:
    // the button's state, refreshed 0.1 s after each change of focus, still shows what the user
    // saw when pressing.
    ZEVButton* button = buttonForEntityInt(entityInt);
    const bool focus = viewer->siFirstResponder() || (button && button->state() == kZEVStateOn);
    if (viewer->siShowInspectView() && !focus) {
        viewer->showInspectView(true);
    } else if (viewer->siShowInspectView()) {
        if (fermerSiFocus) {
            enlever(viewer);
            viewer->showInspectView(false);
        }
    } else {
        ajouter(viewer);
        viewer->showInspectView(true);
    }
    majContextButtons();
}

// A press on the button toggles: a second press on the focused inspector closes it.
void ZEVContextViewer::userSelectButton(KELId entityInt) { ouvrir(entityInt, true); }

// An open from code never closes an inspector that is already focused.
void ZEVContextViewer::ouvrirEntityWithInt(KELId entityInt) { ouvrir(entityInt, false); }

void ZEVContextViewer::fermerEntityWithInt(KELId entityInt)
{
    // Only an existing viewer is looked up; none is made just to be closed.
    ZEVInspectViewer* viewer = viewerForEntityInt(entityInt, false);
    if (viewer && viewer->siShowInspectView()) {
        enlever(viewer);
        viewer->showInspectView(false);
    }
    majContextButtons();
}

bool ZEVContextViewer::isShowedEntityWithInt(KELId entityInt)
{
    ZEVInspectViewer* viewer = viewerForEntityInt(entityInt, false);
    return viewer && viewer->siShowInspectView();
}

bool ZEVContextViewer::isFocusedEntityWithInt(KELId entityInt)
{
    ZEVInspectViewer* viewer = viewerForEntityInt(entityInt, false);
    return viewer && viewer->siFirstResponder();
}

void ZEVContextViewer::userCloseAllEntities()
{
    // Only viewers that already exist are closed; a missing one is skipped.
    for (KELI* entity : entityArray_) {
        if (!entity)
            continue;
        if (ZEVInspectViewer* viewer = viewerForEntityInt(entity->idInt(), false)) {
            enlever(viewer);
            viewer->showInspectView(false);
        }
    }
    // The main menu's entity items go off.
    if (ZEVSpaceWindow* w = space_.spaceWindow())
        if (QMenuBar* bar = w->findChild<QMenuBar*>()) {
            // Each pair gives a top-level menu tag and the item tags inside that menu; a missing
            // menu or item is skipped.
            const std::pair<long, std::vector<long>> places[] = {
                {8, {2000194}}, {4, {2000003, 2000004}}, {6, {2000005, 2000006, 2000007}}};
            for (const auto& [menuTag, tags] : places)
                if (QAction* menu = itemOf(bar->actions(), menuTag); menu && menu->menu())
                    for (long t : tags)
                        if (QAction* a = itemOf(menu->menu()->actions(), t))
                            a->setChecked(false);
        }
    majContextButtons();
}

void ZEVContextViewer::majContextButtons()
{
    if (!contextView_)
        return;
    for (ZEVButton* b : contextView_->buttons()) {
        const KELId id = KELId(b->property("tag").toLongLong());
        ZEVInspectViewer* viewer = viewerForEntityInt(id, false);
        // Off when there is no viewer or it is hidden, on when it is shown and holds the focus,
        // mixed when it is shown without the focus.
        const int state = !viewer || !viewer->siShowInspectView() ? kZEVStateOff
                          : viewer->siFirstResponder()            ? kZEVStateOn
                                                                  : kZEVStateMixed;
        b->setState(state);
    }
}

} // namespace tallomer
