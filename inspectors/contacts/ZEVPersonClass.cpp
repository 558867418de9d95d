/*
 * Binds contact Objects to address-book cards by a uid that the item data store of each Object's
 * channel keeps under the ABPerson record. That uid is used for pictures, card facts, opening,
 * archiving and rebinding. Each lookup of the card in book_ also updates the not-found state: a
 * missing card sets ZEVOPTION_NOT_FOUND and its sticker, and a card found again clears both.
 * Adding people creates or reuses Objects and gives each a KELRELATION_PERSON_VIEWER presence link
 * over an interval computed for the active cursor; Objects that already have one are recalled
 * instead. Opening falls back from the live card to a vcf archive in the Object's drop folder,
 * which can be imported as a new book entry and bound in place of the lost one.
 */
#include "inspectors/contacts/ZEVPersonClass.h"
#include "platform/NameText.h"

#include "inspectors/contacts/ZEVPersonViewer.h"
#include "runtime/Scheduler.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/pasteboard/ZEVPasteboard.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "desk/viewer/ZEVImportLookups.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/core/ZEVPresenceInterval.h"
#include "objects/view/ZEVItemStickers.h"
#include "platform/contacts/VCardFolder.h"
#include "platform/desktop/ContactOpener.h"
#include "platform/files/GeneratedFiles.h"
#include "platform/files/PlainFile.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVAlert.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace tallomer {

namespace {

// The record kind under which a store keeps an Object's uid. An Object without such a record gets
// a null uid, not an empty one.
const QString kPersonRecord = QStringLiteral("ABPerson");
// archivePathForItem and archivePersonForItem join this name to the same drop folder, so the
// archive that gets written is the one that gets read back.
const QString kArchiveName = QStringLiteral("archive.vcf");

// Each picture operation logs a missing record file once in the program's run.
bool gImageLogged = false;
// A separate flag for the channel-and-size overload, so each imageForItem entry point logs its own
// first failure.
bool gImageForChannelLogged = false;

// With an empty uid this is only the scheme. Here it is used only for log lines and as the url
// passed to openCard.
QString addressBookUrl(const QString& uid) { return QStringLiteral("addressbook://") + uid; }

// An invalid or empty size falls back to 128 by 128 pixels.
QImage vcfIcon(const QSize& size)
{
    const QSize side = size.isValid() && !size.isEmpty() ? size : QSize(128, 128);
    // At the pixels asked, whatever the screen's ratio: the caller tells the picture its ratio.
    QImage image = iconForFileType(QStringLiteral("vcf")).pixmap(side, 1.0).toImage();
    if (image.isNull()) {
        // A desktop without any icon still gets a picture: a plain card.
        image = QImage(side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setBrush(QColor(240, 240, 240));
        p.setPen(QColor(120, 120, 120));
        // The card is inset 2 pixels at the sides and a fifth of the height at the top and bottom:
        // at 128 pixels it spans roughly y 25.6 to 102.4.
        p.drawRoundedRect(QRectF(QPointF(0, 0), side).adjusted(2, side.height() * 0.2, -2, -side.height() * 0.2), 4, 4);
    }
    return image;
}

} // namespace

// presence_ calls back into legosForItem; menus_ and drag_ are owned here and are wired to this
// model just below.
ZEVPersonClass::ZEVPersonClass(ZEVSpaceController& space, ZEVPersonViewer* viewer)
    : ZEVRowsClass(space, KELRELATION_PERSON_VIEWER), viewer_(viewer),
      goto_(space.host().defaults(), KELRELATION_PERSON_VIEWER, {kGotoRecallKey, kGotoReleaseKey, kGotoTitleKey}),
      presence_(space, KELRELATION_PERSON_VIEWER,
                [this](KELI* item, KELICurseur* c) { return legosForItem(item, c); }),
      menus_(std::make_unique<ZEVInspectMenus>(nouns())),
      drag_(std::make_unique<ZEVInspectDrag>(space, *this, viewer))
{
    referencerDrag(drag_.get());
    referencerPanneau(viewer, ZEVInspectViewer::kRefreshDelay, true);
    // The deleted lego is looked up by id through the global cursor; an id that no longer resolves
    // does nothing.
    menus_->onDeleteLego = [this](KELId legoId, ZEVTableView& table) {
        if (KELI* lego = KELServeurDeLiens::LienForInt(legoId, KELServeurDeLiens::CurseurGlobal()))
            deleteLego(lego, table);
    };
    // Drags write their items' data through this model's writeItems.
    drag_->writeItems = [this](const std::vector<KELI*>& items, QMimeData& into) { return writeItems(items, into); };
}

// Cancels whatever the shared scheduler still holds for this object, before its members are
// destroyed.
ZEVPersonClass::~ZEVPersonClass() { Scheduler::shared().cancelAll(this); }

// Clears both once-flags, so the next missing record is logged again.
void ZEVPersonClass::ResetOnceLogs()
{
    gImageLogged = false;
    gImageForChannelLogged = false;
}

// ---------------------------------------------------------------------------------------------
// Records and archives

ZEVItemData* ZEVPersonClass::storeForItem(KELI* item, KELId channelInt) const
{
    // Channel precedence: the explicit argument, then the item's own channel, then this model's
    // current channel, then the global current channel. Example: with channelInt 0 and an item on
    // channel 7, the store for channel 7 is returned.
    KELId channel = channelInt;
    if (!channel && item)
        channel = item->channelInt();
    if (!channel)
        channel = currentChannelInt_ ? currentChannelInt_ : ZEVItemDataChannels::CurrentChannelInt();
    return ZEVItemDataChannels::ItemDataForChannelInt(channel);
}

// Returns nullopt when there is no item, no store, or no record (a null uid). An empty but
// non-null uid is still returned, and callers test for it themselves.
std::optional<QString> ZEVPersonClass::uidForItem(KELI* item, KELId channelInt) const
{
    ZEVItemData* store = item ? storeForItem(item, channelInt) : nullptr;
    const QString uid = store ? store->uidForItem(item, kPersonRecord) : QString();
    if (uid.isNull())
        return std::nullopt;
    return uid;
}

// Returns an empty string when there is no item or no store; the file itself may not exist.
QString ZEVPersonClass::archivePathForItem(KELI* item) const
{
    ZEVItemData* store = item ? storeForItem(item) : nullptr;
    return store ? store->itemDropFolder(item->idInt()) + QLatin1Char('/') + kArchiveName : QString();
}

// True only when the path is non-empty and names an existing regular file.
bool ZEVPersonClass::siArchivedToSpaceForItem(KELI* item)
{
    const QString path = archivePathForItem(item);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString ZEVPersonClass::titleForUid(const QString& uid)
{
    // Without a book, every uid gets the same placeholder title.
    return book_ ? book_->titleForUid(uid) : QStringLiteral("? ?");
}

QString ZEVPersonClass::titleAtActifCurseur(KELI* item) const
{
    // actifCurseur_, when set, takes precedence over the space's active cursor.
    KELICurseur* curseur = actifCurseur_ ? actifCurseur_ : space_.actifCurseur();
    KELI* word = item ? item->enfantDeRelInt(KELRELATION_ITEM_TITLE, curseur) : nullptr;
    const KELValue value = word ? word->base() : KELValue{};
    // Only a string value becomes the title; any other kind of value, or a missing title word,
    // gives an empty string.
    return std::holds_alternative<std::string>(value) ? QString::fromStdString(std::get<std::string>(value)) : QString();
}

// ---------------------------------------------------------------------------------------------
// The not-found mark

void ZEVPersonClass::setSticker(KELI* item, int code)
{
    // Only the desk of the active cursor is updated; if the Object has no view there, nothing
    // happens.
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur()))
        if (ZEVItemViewForDesks* view = desk->itemViewForItem(item))
            view->addSticker(code);
}

void ZEVPersonClass::markNotFound(KELI* item)
{
    // The option is added only once, while the sticker is set on every call.
    if (!siItemOption(item, ZEVOPTION_NOT_FOUND))
        addItemOption(item, ZEVOPTION_NOT_FOUND);
    setSticker(item, int(kNotFoundSticker));
}

void ZEVPersonClass::markFound(KELI* item)
{
    // A card come back through another program (a sync, a restore) takes the mark away as an
    // import would: the Object is no longer stuck as not found.
    if (!siItemOption(item, ZEVOPTION_NOT_FOUND))
        return;
    clearItemOption(item, ZEVOPTION_NOT_FOUND);
    setSticker(item, ZEVItemStickers::kForOptions);
    // Table views are refreshed so they drop the mark as well.
    space_.updateAllTableViews();
}

// ---------------------------------------------------------------------------------------------
// Pictures

QImage ZEVPersonClass::pictureFor(const VCard& card, const QSize& size) const
{
    // A photo is used only if the card has one that decodes to a non-null image; otherwise the
    // generic vcf icon is used.
    if (std::optional<QImage> photo = vcardPhoto(card, size); photo && !photo->isNull())
        return *photo;
    return vcfIcon(size);
}

// Default picture of kImageSide pixels square, on the default channel resolution, with its own
// once-flag.
QImage ZEVPersonClass::imageForItem(KELI* item) { return imageForItem(item, 0, QSize(kImageSide, kImageSide), gImageLogged); }

QImage ZEVPersonClass::imageForItem(KELI* item, KELId channelInt, const QSize& size)
{
    return imageForItem(item, channelInt, size, gImageForChannelLogged);
}

// Order of cases: no record gives the error sticker image; no book gives the plain icon and leaves
// the mark unchanged; a missing card marks the Object not found; a card found clears the mark. So
// drawing a picture also keeps the not-found state current.
QImage ZEVPersonClass::imageForItem(KELI* item, KELId channelInt, const QSize& size, bool& logged)
{
    const std::optional<QString> uid = uidForItem(item, channelInt);
    if (!uid) {
        if (!logged) {
            logFormat("ZEVPersonClass imageForItem: ERROR item=%ld", item ? long(item->idInt()) : 0L);
            logged = true;
        }
        return ZEVItemStickers::imageNamed(QStringLiteral("ZEVItemStickerError"));
    }
    if (!book_)
        return vcfIcon(size);
    const std::optional<VCard> card = book_->cardForUid(*uid);
    if (!card) {
        markNotFound(item);
        return vcfIcon(size);
    }
    markFound(item);
    return pictureFor(*card, size);
}

// Returns an empty list when there is no uid, no book or no card.
QList<std::pair<QString, QString>> ZEVPersonClass::cardFactsForItem(KELI* item, KELId channelInt)
{
    const std::optional<QString> uid = uidForItem(item, channelInt);
    const std::optional<VCard> card = uid && book_ ? book_->cardForUid(*uid) : std::nullopt;
    QList<std::pair<QString, QString>> out;
    if (card)
        for (const VCardShownFact& f : vcardShownFacts(*card))
            out.append({f.label, f.value});
    return out;
}

// Without a book no note is given. An empty uid counts as a card that is gone.
QString ZEVPersonClass::cardGoneNoteForItem(KELI* item, KELId channelInt)
{
    if (!book_)
        return {};
    // An unreadable record names no card: the contact is as lost to the book as a deleted one.
    const std::optional<QString> uid = uidForItem(item, channelInt);
    if (uid && !uid->isEmpty() && book_->cardForUid(*uid))
        return {};
    return QStringLiteral("Contact not found: its card is no longer in the address book.");
}

QImage ZEVPersonClass::menuImageForItem(KELI* item)
{
    return menuImageForItem(item, QSize(kMenuImageSide, kMenuImageSide));
}

// Scaled to exactly the requested side, ignoring the aspect ratio: a 64×48 photo asked for at
// 32×32 is stretched to a square.
QImage ZEVPersonClass::menuImageForItem(KELI* item, const QSize& side)
{
    const std::optional<QString> uid = uidForItem(item);
    const std::optional<VCard> card = uid && book_ ? book_->cardForUid(*uid) : std::nullopt;
    if (!card)
        return vcfIcon(side);
    QImage picture = pictureFor(*card, side);
    return picture.size() == side ? picture : picture.scaled(side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---------------------------------------------------------------------------------------------
// Presence

KELI* ZEVPersonClass::creerLienPersonItemForItem(KELI* item, KELDate date)
{
    // The link runs from the space's identity Object (the channel) to the item, under the active
    // cursor.
    KELI* canal = space_.spaceClass() ? space_.spaceClass()->identity() : nullptr;
    KELICurseur* curseur = actifCurseur_ ? actifCurseur_ : space_.actifCurseur();
    if (!item || !canal || !curseur)
        return nullptr;
    const ZEVInterval i = ZEVPresenceIntervalForItem(space_, curseur, space_.searchCurseur(), item, date);
    // The interval must be non-empty: equal in and out values count as empty, and no link is made.
    if (!(i.in < i.out)) {
        logFormat("ZEVPersonClass ERROR - no presence made for Object %lu: empty interval",
                  static_cast<unsigned long>(item->idInt()));
        return nullptr;
    }
    return KELServeurDeLiens::CreerLienRelInt(KELRELATION_PERSON_VIEWER, canal, item, i.in, i.out, curseur);
}

// ---------------------------------------------------------------------------------------------
// Adding people

bool ZEVPersonClass::addABPersonUIDs(const QStringList& uids, ZEVItemSet& set)
{
    // For each uid: an empty uid is skipped; an existing Object that already has a presence is
    // recalled; an existing Object without one gets a new presence; an unknown uid gets a new
    // Object with a record, then a presence.
    KELICurseur* curseur = space_.actifCurseur();
    ZEVDeskViewer* desk = curseur ? space_.deskViewerForCurseur(curseur) : nullptr;
    if (!desk)
        return false;
    // Every presence made in one call starts from the same moment.
    const KELDate t = curseur->now();
    const std::size_t before = set.size();
    std::vector<KELI*> recall;
    for (const QString& uid : uids) {
        if (uid.isEmpty())
            continue;
        KELI* item = ZEVImportLookups::personObject(*desk, uid);
        if (!item) {
            item = ZEVImportLookups::creerWithRecord(
                *desk, titleForUid(uid), kPersonType, QStringLiteral("vcf"), ZEVOPTION_HOLD_BY_APP,
                [&uid](KELI* made) { return ZEVItemData::Current().createFilePersonWithUid(uid, made); });
            if (!item)
                continue;
            // A contact whose presence was not stored (a full disk, told by its own alert) would
            // be on no panel and no desk: it is not made.
            if (!creerLienPersonItemForItem(item, t)) {
                // The newly made Object is withdrawn, so a failed presence leaves nothing behind.
                ZEVImportLookups::takeBack(*desk, item);
                continue;
            }
        } else if (KELServeurDeLiens::SiLienForRelNum(KELRELATION_PERSON_VIEWER, item->idInt())) {
            recall.push_back(item);
        } else {
            creerLienPersonItemForItem(item, t);
        }
        set.insert(item);
    }
    // Recall happens once, for the whole batch, after the loop.
    recallPersonsForItems(recall);
    // True only when the set grew, so uids whose Objects were already in the set count for
    // nothing.
    return set.size() > before;
}

// Takes item records, such as those from the pasteboard. Only records that resolve at the active
// cursor to a KELRELATION_ITEM Object are used, and each one that is kept moves to the space's
// current channel.
bool ZEVPersonClass::addABPersonZevItems(const std::vector<ZEVItemPB>& records, ZEVItemSet& set)
{
    KELICurseur* curseur = space_.actifCurseur();
    const KELId c = space_.currentChannelInt();
    ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(c);
    if (!curseur || !store)
        return false;
    const KELDate t = curseur->now();
    bool result = false;
    std::vector<KELI*> recall;
    for (const ZEVItemPB& record : records) {
        KELI* item = record.itemInt() ? KELServeurDeLiens::LienForInt(record.itemInt(), curseur) : nullptr;
        if (!item || item->relationInt() != KELRELATION_ITEM)
            continue;
        const bool linked = KELServeurDeLiens::SiLienForRelNum(KELRELATION_PERSON_VIEWER, item->idInt());
        // Only an Object taken as a contact is given this Channel; one of another Channel keeps
        // its own and is recalled here through its equivalent.
        if (linked) {
            item->setChannelInt(c);
            recall.push_back(item);
        } else if (!store->uidForItem(item, kPersonRecord).isNull()) {
            item->setChannelInt(c);
            creerLienPersonItemForItem(item, t);
        } else {
            continue;
        }
        set.insert(item);
        result = true;
    }
    recallPersonsForItems(recall);
    // True if any record was used, even one whose Object was already in the set.
    return result;
}

// ---------------------------------------------------------------------------------------------
// Opening

void ZEVPersonClass::openPerson()
{
    // Does nothing until an Object has been clicked.
    if (clickedItem_)
        openPersonForItem(clickedItem_);
}

void ZEVPersonClass::openPersonForFrontMode()
{
    // Only the first Object in front mode is opened.
    const std::optional<std::vector<KELI*>> items = itemsForFrontMode();
    if (items && !items->empty())
        openPersonForItem(items->front());
}

// Flow: a live card file opens directly; otherwise the Object is marked not found. With no
// archive, the viewer is asked to retrieve the Object. With an archive, the user may import its
// first card as a new book entry; the Object is then bound to that card's uid and the card is
// opened.
void ZEVPersonClass::openPersonForItem(KELI* item)
{
    if (!item)
        return;
    // An unreadable record names no card: the Object is treated as one whose card is gone.
    const QString uid = uidForItem(item).value_or(QString());
    const QString url = addressBookUrl(uid);
    // Only a non-empty uid with a file in the book counts as found; a uid whose card has no file
    // takes the not-found path.
    if (book_ && !uid.isEmpty()) {
        if (const QString file = book_->fileForUid(uid); !file.isEmpty()) {
            markFound(item);
            openCard(file, titleAtActifCurseur(item), url);
            return;
        }
    }
    markNotFound(item);
    const QString archive = archivePathForItem(item);
    if (archive.isEmpty() || !QFileInfo(archive).isFile()) {
        logFormat("Error when opening Contact: %s", qUtf8Printable(url));
        // With no archive to fall back on, the viewer is asked to let the user pick another
        // contact for this Object.
        if (viewer_)
            viewer_->retrieveItem(item);
        return;
    }
    if (!ZEVAlert::ShowYesNoAlertWithTitle(
            QStringLiteral("Contact \"%1\" not found").arg(titleAtActifCurseur(item)),
            QStringLiteral("Import from the Tallomer archive?"),
            QStringLiteral("It will create a new entry in the Contacts application")))
        return;
    QList<VCard> cards;
    QString unreadable;
    // If the read fails, readPlainFile fills in the reason; if the file reads but parses to no
    // card, the reason is set here. A read failure with no reason shows no alert.
    if (const std::optional<QByteArray> bytes = readPlainFile(archive, kMaxVCardBytes, &unreadable))
        if (cards = parseVCards(*bytes); cards.isEmpty())
            unreadable = QStringLiteral("it holds no whole card");
    if (cards.isEmpty() || !book_) {
        logFormat("Error when creating Contact with file: %s", qUtf8Printable(archive));
        // The user said Yes: a damaged archive is named rather than nothing happening.
        if (!unreadable.isEmpty())
            ZEVAlert::ShowSimpleAlertWithMessage(
                QStringLiteral("The contact could not be imported."),
                QStringLiteral("The archive in Tallomer (%1) cannot be read: %2. Nothing was changed.")
                    .arg(isolatedName(archive), unreadable));
        return;
    }
    QString newUid;
    QString written;
    // Nothing changes on the Object unless the new card is really in the book.
    if (const FileResult added = book_->addCardAsNewEntry(cards.first(), Clock::shared().now(), &newUid, &written);
        !added) {
        logFormat("Error when creating Contact with file: %s", qUtf8Printable(archive));
        logFormat("                             : %s", qUtf8Printable(added.error));
        // The user asked for the import: it is told that none took place.
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The contact could not be imported."),
            QStringLiteral("Tallomer could not add the card to the address book. %1 The archive in Tallomer is kept.")
                .arg(writeFailureReason(added)));
        return;
    }
    ZEVItemData* store = storeForItem(item);
    // The mark is cleared only after the store records the new uid; if that fails, the mark stays.
    if (!store || !store->updatePersonUidWithIem(item, newUid)) {
        logFormat("ZEVPersonClass openPersonForItem: ERROR item=%ld", long(item->idInt()));
        return;
    }
    clearItemOption(item, ZEVOPTION_NOT_FOUND);
    setSticker(item, ZEVItemStickers::kForOptions);
    space_.updateAllTableViews();
    // Opens the newly written card file under the new uid's url.
    openCard(written, titleAtActifCurseur(item), addressBookUrl(newUid));
}

// tell captures title and url by value, so the opener can call it after this call has returned.
void ZEVPersonClass::openCard(const QString& file, const QString& title, const QString& url)
{
    // A double click that opens nothing is said, as for every other Object: without an address
    // book or any program for cards, the desktop's opener gives up, often after a while.
    // Static: the opener may answer after this model went.
    const auto tell = [title, url](const QString& why) {
        logFormat("Error when opening Contact: %s", qUtf8Printable(url));
        ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("\u201c%1\u201d could not be opened.").arg(title), why);
    };
    QString error;
    if (openContactCard(file, &error, tell))
        return;
    // An error that ends in a full stop is shown as it is. Otherwise it is wrapped: "no handler"
    // becomes "No program on this system shows contact cards (no handler). Install …", and an
    // empty error drops the parenthesis.
    if (error.isEmpty() || !error.endsWith(QLatin1Char('.')))
        error = QStringLiteral("No program on this system shows contact cards%1. Install an address book, or "
                               "choose a program for contact cards (vCard) in the desktop's settings, then try again.")
                    .arg(error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error));
    tell(error);
}

// ---------------------------------------------------------------------------------------------
// The archive

void ZEVPersonClass::archivePersonForItem(KELI* item)
{
    // Needs a record and a card still in the book; without the card it returns silently and writes
    // nothing.
    if (!item)
        return;
    const std::optional<QString> uid = uidForItem(item);
    if (!uid) {
        logFormat("ZEVPersonClass archivePersonForItem: ERROR item=%ld", long(item->idInt()));
        return;
    }
    const std::optional<VCard> card = book_ ? book_->cardForUid(*uid) : std::nullopt;
    if (!card)
        return;
    ZEVItemData* store = storeForItem(item);
    if (!store)
        return;
    // Archiving again replaces the archive: it follows the card as it is now.
    const QString folder = store->itemDropFolder(item->idInt());
    // The user asked for the archive: a failure is told, and an older archive stays whole.
    if (const FileResult made = ensureFolder(folder); !made) {
        logFormat("Error when creating directory: %s", qUtf8Printable(folder));
        logFormat("                             : %s", qUtf8Printable(made.error));
        ZEVItemDataChannels::ReportStoreError(made);
        return;
    }
    // The file is written atomically, replacing what a link at that path points to, so a failed
    // write leaves the old archive whole.
    if (const FileResult written =
            writeFileAtomically(folder + QLatin1Char('/') + kArchiveName, card->bytes, AtALink::ReplaceTheLink);
        !written) {
        logFormat("ZEVPersonClass archivePersonForItem: ERROR item=%ld", long(item->idInt()));
        logFormat("                             : %s", qUtf8Printable(written.error));
        ZEVItemDataChannels::ReportStoreError(written);
    }
}

// ---------------------------------------------------------------------------------------------
// Binding to another contact

bool ZEVPersonClass::bindItemToUid(KELI* item, const QString& uid)
{
    // An empty uid is refused before any store is touched.
    if (!item || uid.isEmpty())
        return false;
    ZEVItemData* store = storeForItem(item);
    if (!store || !store->updatePersonUidWithIem(item, uid)) {
        logFormat("ZEVPersonClass bindItemToUid: ERROR item=%ld", long(item->idInt()));
        return false;
    }
    // The mark is cleared only after the store accepts the new uid.
    clearItemOption(item, ZEVOPTION_NOT_FOUND);
    // The views on both the now and search desks get the options sticker and a fresh image, so
    // both show the new card.
    for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()}) {
        ZEVDeskViewer* desk = c ? space_.deskViewerForCurseur(c) : nullptr;
        if (ZEVItemViewForDesks* view = desk ? desk->itemViewForItem(item) : nullptr) {
            view->addSticker(ZEVItemStickers::kForOptions);
            view->updateImage();
        }
    }
    space_.updateAllTableViews();
    return true;
}

} // namespace tallomer
