/*
 * Controls the Files inspector, a rows viewer whose import settings send presence and recall
 * requests to the file model. The constructor configures importing, then initialises the model and
 * starts its updates. The destructor cancels work scheduled for the model. Once the view is built,
 * awakeFromNib sets up the table, opens a row's Object on double-click and gives the table to the
 * model's drag. The user commands take the front mode's Objects and hand them to the shared front
 * class or to the item viewer at the active cursor.
 */
#include "inspectors/files/ZEVFileViewer.h"

#include "engine/KELICurseur.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/base/ZEVInspectView.h"
#include "services/ZEVInspectorServices.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <unordered_set>

namespace tallomer {

// Base classes are built before model_, so these lambdas can only use model_ once they are called
// after construction.
ZEVFileViewer::ZEVFileViewer(ZEVSpaceController& space, KELId entityInt)
    : ZEVRowsViewer(space, entityInt),
      ZEVInspectImporting(
          *this,
          {.relation = KELRELATION_FILE_VIEWER,
           .owner = "ZEVFileViewer",
           .relationName = "KELRELATION_FILE_VIEWER",
           .panelTitle = QStringLiteral("Add Files\u2026"),
           .panelMessage = QStringLiteral("Select the files you want to add (as references) in the \"Files Window\""),
           .extensions = {},
           .filterName = {},
           .readable = {},
           .tellUnreadable = {},
           .presence = [this](KELI* item, KELDate date) { return model_.creerLienFileViewerForItem(item, date); },
           .recall = [this](const std::vector<KELI*>& items) { model_.recallFilesForItems(items); }}),
      model_(this, space)
{
    model_.initialiser();
    model_.enclencherMaj();
}

// Any task still scheduled for model_ is dropped here, so none runs after model_ is destroyed.
ZEVFileViewer::~ZEVFileViewer() { Scheduler::shared().cancelAll(&model_); }

std::optional<ZEVInspectNouns> ZEVFileViewer::noms() const
{
    return ZEVFileClass::nouns();
}

void ZEVFileViewer::awakeFromNib()
{
    ZEVRowsViewer::awakeFromNib();
    ZEVInspectTableView* table = inspectViewIfBuilt()->inspectTableView();
    // The first five columns are each set to 22 wide, and rows to 19 high.
    for (int c = 0; c < 5; ++c)
        table->horizontalHeader()->resizeSection(c, 22);
    table->verticalHeader()->setDefaultSectionSize(19);
    QObject::connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { openFile(i.row()); });
    model_.drag().referencerInspectTableView(table);
    // The view is refreshed before the front mode is applied to it.
    majInspectView();
    frontModeDidChange();
}

// ---------------------------------------------------------------------------------------------
// Commands

void ZEVFileViewer::appliquer(Commande commande, const std::vector<KELI*>& items)
{
    // Applies the command to the given Objects through the model's presence.
    appliquerPresence(model_.presence(), commande, items);
}

void ZEVFileViewer::userOpen() { ouvrirLesItemsDuMode(); }

void ZEVFileViewer::userDelete() { model_.deleteFiles(itemsPourLeMode()); }

namespace {
// A missing list becomes an empty one, so the front class is always given a vector.
std::vector<KELI*> liste(const std::optional<std::vector<KELI*>>& l) { return l.value_or(std::vector<KELI*>()); }
} // namespace

void ZEVFileViewer::userMoveTo()
{
    // Without a shared front class nothing is moved; the same holds for the three commands below.
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->moveToForItems(liste(model_.moveToItemsForFrontMode()));
}

void ZEVFileViewer::userMoveToSpace()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->moveToSpaceForItems(liste(model_.moveToSpaceItemsForFrontMode()));
}

void ZEVFileViewer::userCopyTo()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->copyToForItems(liste(model_.copyToItemsForFrontMode()));
}

void ZEVFileViewer::userCopyToSpace()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->copyToSpaceForItems(liste(model_.copyToSpaceItemsForFrontMode()));
}

void ZEVFileViewer::userDuplicateTo() { logFormat("ZEVFileViewer userDuplicateTo: file Objects are not duplicated"); }

void ZEVFileViewer::userDuplicateToSpace()
{
    logFormat("ZEVFileViewer userDuplicateToSpace: file Objects are not duplicated");
}

void ZEVFileViewer::userShowOriginal()
{
    const std::vector<KELI*> items = itemsPourLeMode();
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    // Only the first Object of the mode is shown, and only when the active cursor has an item
    // viewer.
    if (items.empty() || !iv)
        return;
    iv->userShowOriginalForItem(items.front());
}

bool ZEVFileViewer::userGetInfo()
{
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!iv)
        return false;
    // While first responder, info on the mode's Objects is requested even when there are none;
    // only a non-empty list ends here with true. Otherwise the Object of the row under the pointer
    // is used.
    if (siFirstResponder()) {
        const std::vector<KELI*> items = itemsPourLeMode();
        iv->userGetInfoForItems(items);
        if (!items.empty())
            return true;
    }
    KELI* objet = rowItemUnderPointer();
    if (!objet)
        return false;
    iv->userGetInfoForItem(objet);
    return true;
}

void ZEVFileViewer::userReleaseFileItem(KELI* item)
{
    if (!item)
        return;
    // The Object is released first, then the active cursor's move is ended.
    model_.releaseFilesForItems({item});
    if (KELICurseur* c = space_.actifCurseur())
        c->terminerDeplacementCurseur();
}

void ZEVFileViewer::userRecallFileItem(KELI* item)
{
    if (!item)
        return;
    model_.recallFilesForItems({item});
    // A recall places the active cursor again, while a recall "now" places the Now cursor.
    replacer(space_.actifCurseur());
}

void ZEVFileViewer::userRecallNowFileItem(KELI* item)
{
    if (!item)
        return;
    model_.recallNowFilesForItems({item});
    replacer(space_.nowCurseur());
}

void ZEVFileViewer::userOpenFileItem(KELI* item)
{
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    // This is a plain open: the second argument passed is false.
    if (item && iv)
        iv->userOpenItem(item, false);
}

void ZEVFileViewer::openFile(int row)
{
    ZEVInspectView* v = inspectViewIfBuilt();
    // An unbuilt view, or a row with no element or no Object, opens nothing.
    const ZEVTableElement* e = v ? v->inspectTableView()->element(row) : nullptr;
    if (e && e->item)
        userOpenFileItem(e->item);
}

} // namespace tallomer
