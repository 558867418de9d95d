/*
 * The Contacts inspector's viewer sets up the table's look, forwards the open, presence and
 * removal commands to its ZEVPersonClass model, and takes drops and pastes of address-book people
 * and own Objects. The model is built with this viewer as its viewer, so a missing contact is
 * shown as well as logged, and the model's scheduled work is cancelled when the viewer goes. A
 * drop or paste runs as one lot: cards the address book lacks are added first, then the uids and
 * own Objects are added to one set. finishAdding then links, selects and scrolls. When the set is
 * not empty, the next majInspectView scrolls again, because new rows arrive with the engine's
 * later change.
 */
#include "inspectors/contacts/ZEVPersonViewer.h"
#include "platform/NameText.h"

#include "desk/pasteboard/ZEVPasteboard.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "desk/viewer/ZEVImportLookups.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/contacts/ZEVPersonTextCell.h"
#include "inspectors/core/ZEVFrontModeLists.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "objects/view/ZEVItemViewCopy.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/contacts/VCardFolder.h"
#include "platform/desktop/ContactOpener.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVAlert.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>

namespace tallomer {

namespace {
// The legos' height and offset under each row, handed to the table in awakeFromNib.
constexpr double kLegoHeight = 19.0;
constexpr double kLegoOffset = 5.0;
constexpr int kRowHeight = 29;
constexpr int kPictureWidth = 29;
constexpr int kModeWidth = 22;
constexpr int kEntityIconSide = 20;
// Columns 0 to 3 are the mode columns, each kModeWidth wide; the picture sits in column 4 and the
// title in column 5.
constexpr int kPictureColumn = 4;
constexpr int kTitleColumn = 5;
// A point over no row and no column.
constexpr QPointF kPointerGone(-10.0, -10.0);

// An absolute name is loaded as a file. Any other name is looked up in the icon theme, with the
// vcf file-type icon used when the theme lacks it.
QIcon addressBookIcon()
{
    const QString name = addressBookIconName();
    const QIcon fallback = iconForFileType(QStringLiteral("vcf"));
    return QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name, fallback);
}
} // namespace

ZEVPersonViewer::ZEVPersonViewer(ZEVSpaceController& space, KELId entityInt)
    : ZEVRowsViewer(space, entityInt), model_(space, this)
{
    // The model is initialised before its updates are switched on.
    model_.initialiser();
    model_.enclencherMaj();
}

// Work still scheduled for the model would otherwise run on a destroyed member.
ZEVPersonViewer::~ZEVPersonViewer() { Scheduler::shared().cancelAll(&model_); }

void ZEVPersonViewer::awakeFromNib()
{
    ZEVRowsViewer::awakeFromNib();
    ZEVInspectTableView* table = inspectViewIfBuilt()->inspectTableView();
    table->setLegoHeight(kLegoHeight, kLegoOffset);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Only the four mode columns take this width; the picture column is sized next.
    for (int c = 0; c < 4; ++c)
        table->horizontalHeader()->resizeSection(c, kModeWidth);
    table->horizontalHeader()->resizeSection(kPictureColumn, kPictureWidth);
    table->setItemDelegateForColumn(kTitleColumn, new ZEVPersonTextCell(table->itemDelegate(), table));
    table->setItemDelegateForColumn(kPictureColumn, new ZEVPersonPictureCell(table));
    table->viewport()->installEventFilter(this);
    // The icon size is 27×27, two pixels under the column width. The model's objectValue uses it
    // as the picture's side in points, scaled by the screen's pixel ratio.
    table->setIconSize(QSize(kPictureWidth - 2, kPictureWidth - 2));
    // openPerson records the row's Object as the model's clicked item before opening it.
    QObject::connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { openPerson(i.row()); });
    model_.drag().referencerInspectTableView(table);
    // Opened from the entity bar before any desk asked for a contact, the model has no address
    // book yet: the desks' services hand it theirs (they find this viewer made).
    if (!model_.addressBook())
        if (ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.nowCurseur()))
            if (ZEVSpaceForObjectViews* desks = iv->spaceController())
                desks->personClass();
    // The entity menu's address-book entry gets its own words and icon.
    if (QAction* book = ZEVMenuItemWithTag(entityMenu(), kAddressBookTag)) {
        book->setText(QStringLiteral("Open the Address Book"));
        book->setIcon(addressBookIcon().pixmap(kEntityIconSide, kEntityIconSide));
    }
    // A contact's card is found by its name, not by where a file lies: the finds by holder, which
    // find nothing here, are not offered.
    for (const long tag : {22001L, 22002L, 22003L})
        if (QAction* a = ZEVMenuItemWithTag(findMenu(), tag))
            a->setVisible(false);
    majInspectView();
    frontModeDidChange();
}

// ---------------------------------------------------------------------------------------------
// Commands

void ZEVPersonViewer::appliquer(Commande commande, const std::vector<KELI*>& items)
{
    appliquerPresence(model_.presence(), commande, items);
}

void ZEVPersonViewer::majActionButtons()
{
    ZEVFrontViewerServices* f = frontViewer();
    // The mode is -1 when there is no front viewer.
    const int mode = f ? f->frontMode() : -1;
    if (siFirstResponder())
        updateMenuMacForMode(mode);
    bool release = false;
    bool recall = false;
    // These are the rows of the active list; Objects of the front mode that are not listed are
    // skipped below.
    const ZEVRowList& listed = model_.actifListe();
    const auto all = ZEVItemsForFrontMode(space_, mode, [](KELI*) { return true; });
    for (KELI* o : all.value_or(std::vector<KELI*>())) {
        // Any Object from another Channel offers Recall, and nothing more needs checking.
        if (o->channelInt() != currentChannelInt_) {
            recall = true;
            break;
        }
        if (!listed.contient(o))
            continue;
        (siItemActif(o) ? release : recall) = true;
        // Once both flags are set, later Objects cannot change the result.
        if (release && recall)
            break;
    }
    majActionButtonsWithFlags(release, recall);
}

// An Object is active when the presence commands find its lego at the active cursor.
bool ZEVPersonViewer::siItemActif(KELI* item) { return model_.presence().legoAt(item, space_.actifCurseur()) != nullptr; }

bool ZEVPersonViewer::siItemActifNow(KELI* item)
{
    return model_.presence().legoAt(item, space_.nowCurseur()) != nullptr;
}

std::unique_ptr<ZEVItemViewCopy> ZEVPersonViewer::copiePourLePreview(KELI* item)
{
    std::unique_ptr<ZEVItemViewCopy> c = ZEVRowsViewer::copiePourLePreview(item);
    ZEVItemViewCopy& copy = *c;
    const QImage picture = model_.imageForItem(item);
    if (!picture.isNull() && picture.width() > 0) {
        // The preview keeps the picture's shape: a 256×192 picture gives a ratio of 0.75.
        copy.setImageSizeRatio(float(picture.height()) / float(picture.width()));
        copy.setItemImage(picture);
    }
    copy.setPreviewItemFacts(model_.cardFactsForItem(item, 0));
    copy.setPreviewItemNote(model_.cardGoneNoteForItem(item, 0));
    ZEVInspectView* v = inspectViewIfBuilt();
    // The row is -1 for an Object the active list lacks, and then no source table is given.
    const int row = model_.actifListe().indexOf(item);
    if (v && row >= 0)
        copy.setSourceTableView(v->inspectTableView(), kPictureColumn, row, 0.0);
    return c;
}

bool ZEVPersonViewer::eventFilter(QObject* watched, QEvent* event)
{
    ZEVInspectView* v = inspectViewIfBuilt();
    ZEVInspectTableView* table = v ? v->inspectTableView() : nullptr;
    // When the pointer leaves the viewport, the table is told the pointer is over no row and no
    // column, and it repaints.
    if (table && watched == table->viewport() && event->type() == QEvent::Leave) {
        table->mouseMovedAtPoint(kPointerGone);
        table->viewport()->update();
    }
    return ZEVRowsViewer::eventFilter(watched, event);
}

void ZEVPersonViewer::userOpen() { model_.openPersonForFrontMode(); }

void ZEVPersonViewer::userDelete() { model_.deletePersons(itemsPourLeMode()); }

void ZEVPersonViewer::menuEntity()
{
    const VCardFolder* book = model_.addressBook();
    // Without an address book, the default vCard folder is opened.
    const QString folder = book ? book->folder() : VCardFolder::defaultFolder();
    QString error;
    // A failure is logged and shown in an alert naming the folder and the error.
    if (!openAddressBook(folder, &error)) {
        logFormat("ZEVPersonViewer menuEntity: %s", qUtf8Printable(error));
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The address book could not be opened."),
            QStringLiteral("No program could show the contact cards in %1 (%2).").arg(isolatedName(QDir::toNativeSeparators(folder)), error));
    }
}

void ZEVPersonViewer::userReleasePersonItem(KELI* item)
{
    if (!item)
        return;
    // After a release, the active cursor's move is finished so the lists take the change.
    model_.releasePersonsForItems({item});
    if (KELICurseur* c = space_.actifCurseur())
        c->terminerDeplacementCurseur();
}

void ZEVPersonViewer::userRecallPersonItem(KELI* item)
{
    if (!item)
        return;
    model_.recallPersonsForItems({item});
    // After a recall, the viewer is placed again at the active cursor.
    replacer(space_.actifCurseur());
}

void ZEVPersonViewer::userRecallNowPersonItem(KELI* item)
{
    if (!item)
        return;
    model_.recallNowPersonsForItems({item});
    // Recall Now works at the Now cursor, so the viewer is placed again there.
    replacer(space_.nowCurseur());
}

void ZEVPersonViewer::userOpenPersonItem(KELI* item) { model_.openPersonForItem(item); }

void ZEVPersonViewer::openPerson(int row)
{
    ZEVInspectView* v = inspectViewIfBuilt();
    const ZEVTableElement* e = v ? v->inspectTableView()->element(row) : nullptr;
    // A row without an element or an Object opens nothing.
    if (!e || !e->item)
        return;
    model_.setClickedItem(e->item);
    model_.openPerson();
}

// ---------------------------------------------------------------------------------------------
// Drops and pastes

Qt::DropAction ZEVPersonViewer::dragOperationForDraggingInfo(const QMimeData* data, long sequence)
{
    using P = ZEVPasteboard;
    // Analysing the pasteboard fills the person and Object lists read below.
    P::AnalysePasteboard(data, sequence);
    const bool persons = !P::ABPersonUIDs().empty();
    const bool own = !P::ZEVItems().empty();
    ZEVItemSet set;
    // The checks put the Objects a drop would reuse into the set without adding anything.
    if (persons)
        P::CheckABPersonUIDs(P::ABPersonUIDs(), set);
    if (own)
        P::CheckZEVItems(P::ZEVItems(), set);
    // Shown once per drag, whatever the front mode: the Objects a drop would reuse.
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur());
    ZEVSpaceForDeskViewers* bridge = desk ? desk->space() : nullptr;
    if (bridge && space_.draggingSessionInteger() != sequence)
        bridge->selectIconForItemSet(set.items(), {});
    // Copy is offered only when people or own Objects are on the pasteboard.
    return persons || own ? Qt::CopyAction : Qt::IgnoreAction;
}

bool ZEVPersonViewer::userPerformDragOrPaste()
{
    using P = ZEVPasteboard;
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur());
    // Without a desk at the active cursor, nothing is added.
    if (!desk)
        return false;
    ZEVItemSet set;
    bool added = false;
    // One lot, whatever the number of people: see addPickedUids.
    ZEVImportLookups::asOneLot(set, [&] {
        if (!P::ABPersonUIDs().empty()) {
            ZEVSpaceForDeskViewers* bridge = desk->space();
            QStringList uids;
            for (const ZEVPastedPerson& person : P::ABPersonUIDs()) {
                // A card the address book lacks joins it, so that the contact is titled and found; one
                // it cannot take makes no new Object, but one made before is still listed.
                if (person.card && bridge && !bridge->addPersonCard(person.card->bytes) &&
                    !ZEVImportLookups::personObject(*desk, person.uid))
                    continue;
                // Every uid that gets here reaches addABPersonUIDs, which either makes or reuses
                // its Object.
                uids << person.uid;
            }
            // addABPersonUIDs reports whether any Object joined the set.
            added = model_.addABPersonUIDs(uids, set);
        }
        // People and own Objects together: either one adding something is a success.
        if (!P::ZEVItems().empty())
            added = model_.addABPersonZevItems(P::ZEVItems(), set) || added;
    });
    // finishAdding runs even when nothing was added, and the pasteboard then reports what was left
    // out.
    finishAdding(set);
    P::TellLeftOut();
    return added;
}

void ZEVPersonViewer::finishAdding(const ZEVItemSet& set)
{
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur())) {
        // The new Objects are linked to the desk's selected filters before the cursor's move is
        // finished.
        ZEVImportLookups::linkToSelectedFilters(*desk, set);
        if (KELICurseur* c = space_.actifCurseur())
            c->terminerDeplacementCurseur();
        if (!set.empty())
            ZEVImportLookups::selectInFrontMode(*desk, set.items());
    }
    // The selected rows' indexes are refreshed before the scroll, which relies on them.
    model_.majIndexOfSelectedRows();
    scrollToFirstSelectedRow();
    // A new Object's presence reaches the lists with the engine's change, after this: its row is
    // scrolled to when the table takes that change.
    siScrollAfterRefresh_ = !set.empty();
}

void ZEVPersonViewer::majInspectView()
{
    ZEVRowsViewer::majInspectView();
    // The scroll set up by finishAdding is used once and then cleared.
    if (!siScrollAfterRefresh_)
        return;
    siScrollAfterRefresh_ = false;
    scrollToFirstSelectedRow();
}

} // namespace tallomer
