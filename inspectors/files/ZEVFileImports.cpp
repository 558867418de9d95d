// The Files panel's imports: what is dropped or pasted on its table, and the add panel's files.
// The lookups and the making of Objects are the desk's own; only the placement differs: a
// presence in the panel from the active cursor's date instead of an icon.

#include "inspectors/files/ZEVFileImports.h"

#include "desk/data/ZEVItemData.h"
#include "desk/viewer/ZEVDeskDrop.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "desk/viewer/ZEVImportLookups.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/files/ZEVFileViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "platform/files/OutsideNames.h"
#include "platform/pasteboard/MozUrl.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

#include <QFileInfo>
#include <QItemSelectionModel>

namespace tallomer {

namespace {
using P = ZEVPasteboard;
using L = ZEVImportLookups;
using K = ZEVFileImportKind;

// Used as the uid of web Objects and as the fallback title of bookmarks.
QString absoluteString(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

// Reads the lists of the last AnalysePasteboard call, so it must come after that call.
ZEVPasteCounts countsOfPasteboard()
{
    ZEVPasteCounts c;
    c.bookmarks = int(P::HttpBookmarkDicos().size());
    c.http = int(P::HttpURLs().size());
    c.bitmaps = int(P::BitmapImages().size());
    c.pdfs = int(P::PDFImages().size());
    c.files = int(P::FileURLs().size());
    c.messages = int(P::Messages().size());
    c.persons = int(P::ABPersonUIDs().size());
    c.rich = int(P::AttributedStrings().size());
    c.tracks = int(P::ITunesTracks().size());
    return c;
}
} // namespace

// Bookmarks override everything. Exactly one address pairs with one bitmap or one PDF; otherwise
// addresses are imported alone. Without addresses, bitmaps are used only when there are no files,
// and rich text only when there are no files. For example, 2 bitmaps, 1 PDF, 0 files and 1 track
// give BitmapImages, PDFImages, Tracks. Messages and persons never produce a kind.
std::vector<ZEVFileImportKind> fileImportOrder(const ZEVPasteCounts& c)
{
    if (c.bookmarks > 0)
        return {K::Bookmarks};
    if (c.http == 1) {
        if (c.bitmaps == 1)
            return {K::ImageWithAddress};
        if (c.pdfs == 1)
            return {K::PdfWithAddress};
        return {K::HttpURLs};
    }
    if (c.http >= 2)
        return {K::HttpURLs};
    std::vector<K> out;
    if (c.bitmaps > 0 && c.files == 0)
        out.push_back(K::BitmapImages);
    if (c.pdfs > 0)
        out.push_back(K::PDFImages);
    if (c.files > 0)
        out.push_back(K::FileURLs);
    else if (c.rich > 0)
        out.push_back(K::AttributedStrings);
    if (c.tracks > 0)
        out.push_back(K::Tracks);
    return out;
}

// For example, 1 file plus 1 rich text gives Link, because the link test comes before the
// rich-text test. A drag with none of the counted kinds gives Ignore.
Qt::DropAction fileDragOperation(const ZEVPasteCounts& c)
{
    if (c.http > 0 || c.bookmarks > 0)
        return Qt::CopyAction;
    if (c.bitmaps > 0 || c.pdfs > 0 || c.files > 0 || c.messages > 0 || c.tracks > 0)
        return Qt::LinkAction;
    if (c.rich > 0)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

// ---------------------------------------------------------------------------------------------

Qt::DropAction ZEVFileViewer::dragOperationForDraggingInfo(const QMimeData* data, long sequence)
{
    ZEVItemSet set;
    // Must run first, since the counts and every list below come from this analysis of the drag
    // data.
    P::AnalysePasteboard(data, sequence);
    const ZEVPasteCounts c = countsOfPasteboard();
    const auto& http = P::HttpURLs();
    // Follows fileImportOrder's branches, except that the last branch also checks messages and
    // persons and does not check rich text.
    if (c.bookmarks > 0) {
        P::CheckBookmarkDicos(P::HttpBookmarkDicos(), set);
    } else if (c.http == 1) {
        if (c.bitmaps == 1)
            P::CheckBitmapImage(P::BitmapImages().first(), http.first(), set);
        else if (c.pdfs == 1)
            P::CheckPDFImage(P::PDFImages().first(), http.first(), set);
        else
            P::CheckHttpURLs(http, set);
    } else if (c.http >= 2) {
        P::CheckHttpURLs(http, set);
    } else {
        if (c.bitmaps > 0 && c.files == 0)
            P::CheckBitmapImages(P::BitmapImages(), set);
        if (c.pdfs > 0)
            P::CheckPDFImages(P::PDFImages(), set);
        if (c.files > 0)
            P::CheckFileURLs(P::FileURLs(), set);
        if (c.messages > 0)
            P::CheckMessages(P::Messages(), set);
        if (c.persons > 0)
            P::CheckABPersonUIDs(P::ABPersonUIDs(), set);
        if (c.tracks > 0)
            P::CheckITunesTracks(P::ITunesTracks(), set);
    }
    // Shown once per drag: the Objects a drop would reuse.
    ZEVDeskViewer* desk = imports_.desk();
    ZEVSpaceForDeskViewers* space = desk ? desk->space() : nullptr;
    // The icons are also selected only when the desk has a space and the checks found at least one
    // Object.
    if (space && space_.draggingSessionInteger() != sequence && !set.empty())
        space->selectIconForItemSet(set.items(), {});
    // The operation depends only on the counts, not on whether any Object was found.
    return fileDragOperation(c);
}

bool ZEVFileViewer::userPerformDragOrPaste()
{
    return runImport([this](ZEVItemSet& set) {
        bool result = false;
        const auto& http = P::HttpURLs();
        for (ZEVFileImportKind kind : fileImportOrder(countsOfPasteboard())) {
            switch (kind) {
            case K::Bookmarks:
                // The call comes before "|| result", so each kind is still imported after an
                // earlier kind has succeeded.
                result = _addBookmarkDicos(P::HttpBookmarkDicos(), set) || result;
                break;
            case K::ImageWithAddress:
                result = _addBitmapImage(P::BitmapImages().first(), http.first(), set) || result;
                break;
            case K::PdfWithAddress:
                result = _addPDFImage(P::PDFImages().first(), http.first(), set) || result;
                break;
            case K::HttpURLs:
                result = _addHttpURLs(http, set) || result;
                break;
            case K::BitmapImages:
                result = _addBitmapImages(P::BitmapImages(), set) || result;
                break;
            case K::PDFImages:
                // PDFs are imported only when nothing before them succeeded. For example, if
                // bitmaps were added, the PDFs are skipped.
                if (!result)
                    result = _addPDFImages(P::PDFImages(), set);
                break;
            case K::FileURLs:
                result = _addFileURLs(P::FileURLs(), set) || result;
                break;
            case K::AttributedStrings:
                result = _addAttributedStrings(P::AttributedStrings(), set) || result;
                break;
            case K::Tracks:
                result = _addITunesTracks(P::ITunesTracks(), set) || result;
                break;
            }
        }
        return result;
    });
}

void ZEVFileViewer::finishImport(ZEVDeskViewer& desk, const ZEVItemSet& set)
{
    // The selected-row indexes are refreshed after the import finishes, and the scroll uses those
    // indexes.
    imports_.finish(desk, set);
    model_.majIndexOfSelectedRows();
    scrollToFirstSelectedRow();
}

bool ZEVFileViewer::_addFileURLs(const QList<QUrl>& urls, ZEVItemSet& set)
{
    return imports_.addFileURLs(urls, set) > 0;
}

bool ZEVFileViewer::_addITunesTracks(const QList<ZEVTrack>& tracks, ZEVItemSet& set)
{
    ZEVDeskViewer* desk = imports_.desk();
    if (!desk)
        return false;
    const KELDate date = imports_.date();
    std::vector<KELI*> known;
    const std::size_t before = set.size();
    for (const ZEVTrack& track : tracks) {
        // Only tracks that are local files and exist on disk are imported; all other tracks are
        // skipped.
        if (!track.location.isLocalFile())
            continue;
        const QString path = QFileInfo(textPathOfUrl(track.location)).absoluteFilePath();
        if (!QFileInfo::exists(path))
            continue;
        if (KELI* item = imports_.importFile(*desk, path, ZEVOPTION_HOLD_BY_SYSTEM, date, known))
            set.insert(item);
    }
    // Objects that were already known are recalled as a group after the loop, not given a new
    // presence.
    model_.recallFilesForItems(known);
    // True only if the set grew during this call.
    return set.size() > before;
}

bool ZEVFileViewer::_addAttributedStrings(const QList<ZEVRichText>& texts, ZEVItemSet& set)
{
    ZEVDeskViewer* desk = imports_.desk();
    // Without a desk this returns true, unlike the other importers.
    if (!desk)
        return true;
    for (const ZEVRichText& text : texts) {
        KELI* item = L::creerWithRecord(
            *desk, QStringLiteral("pasted text.rtf"), "file", QStringLiteral("rtf"), 0, [&](KELI* made) {
                ZEVItemData& store = ZEVItemData::Current();
                return L::madeFileRecord(store.files().createRTFWithAttributedString(text, made), QUrl(), made);
            });
        if (!item)
            continue;
        // Listed nowhere, it is not made (a full disk, told by its own alert).
        if (!model_.creerLienFileViewerForItem(item, imports_.date())) {
            L::takeBack(*desk, item);
            continue;
        }
        set.insert(item);
    }
    // Returns true once a desk exists, whatever happened to each text.
    return true;
}

namespace {
// Holds the state shared by one batch of addresses. The "known" list collects Objects that the
// caller recalls after the batch.
struct WebImport {
    ZEVDeskViewer& desk;
    ZEVFileClass& model;
    ZEVInspectImports& imports;
    KELDate date;
    std::vector<KELI*> known;

    // One address: a known Object (ever on a desk) is recalled; any other gets a presence and
    // its download. Whether a download started.
    bool add(const QUrl& url, const QString& title, ZEVItemSet& set)
    {
        const QString uid = absoluteString(url);
        KELI* item = L::webObject(desk, uid);
        // An Object counts as known when it has a link in the icon viewer relation.
        if (item && KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, item->idInt())) {
            known.push_back(item);
            set.insert(item);
            return false;
        }
        // Captured before the item is created, because the later test must tell a new Object from
        // one that was found.
        const bool nouveau = !item;
        if (!item) {
            item = L::creerWithRecord(desk, title, "http", QStringLiteral("webloc"), 0, [&uid](KELI* made) {
                return ZEVItemData::Current().createFileHttpWithUid(uid, made);
            });
            if (!item)
                return false;
        }
        // A new one listed nowhere is not made (a full disk, told by its own alert).
        if (!model.creerLienFileViewerForItem(item, date) && nouveau) {
            L::takeBack(desk, item);
            return false;
        }
        // The download is put off until the store is written. The downloads object is captured by
        // reference, and the item and address by value.
        imports.whenStored([&downloads = model.downloads(), item, url] {
            L::startDownload(item, url, [&downloads](const QUrl& u, KELI* i, const QString& folder) {
                return downloads.startDownload(u, i, folder);
            });
        });
        set.insert(item);
        return true;
    }
};
} // namespace

bool ZEVFileViewer::_addHttpURLs(const QList<QUrl>& urls, ZEVItemSet& set)
{
    ZEVDeskViewer* desk = imports_.desk();
    if (!desk)
        return false;
    WebImport web{*desk, model_, imports_, imports_.date(), {}};
    bool result = false;
    for (const QUrl& url : urls)
        result = web.add(url, ZEVDeskDrop::displayNameForUrl(url), set) || result;
    // Recalled once, after every address has been handled.
    model_.recallFilesForItems(web.known);
    return result;
}

bool ZEVFileViewer::_addBookmarkDicos(const QList<PastedBookmark>& bookmarks, ZEVItemSet& set)
{
    ZEVDeskViewer* desk = imports_.desk();
    if (!desk)
        return false;
    WebImport web{*desk, model_, imports_, imports_.date(), {}};
    bool result = false;
    for (const PastedBookmark& bookmark : bookmarks) {
        const QUrl url = P::UrlForBookmark(bookmark);
        // An empty address stops the loop and beeps. The return value still reports the earlier
        // successes.
        if (url.isEmpty()) {
            // The rest of the list is not imported; what came before it stays.
            Sound::shared().beep();
            return result;
        }
        // Credentials are removed from the title. An empty title falls back to the address text,
        // also without credentials.
        const QString given = titleWithoutCredentials(bookmark.title, url);
        const QString title =
            given.isEmpty() ? titleWithoutCredentials(absoluteString(url), url) : given;
        result = web.add(url, title, set) || result;
    }
    model_.recallFilesForItems(web.known);
    return result;
}

// ---------------------------------------------------------------------------------------------
// The add panel

bool ZEVFileViewer::addChosenFiles(const QList<QUrl>& urls)
{
    ZEVDeskViewer* desk = imports_.desk();
    if (!desk)
        return false;
    ZEVItemSet set;
    // The import is finished even when nothing was added, so the selected rows are refreshed
    // anyway.
    const bool result = imports_.addChosenFiles(urls, set) > 0;
    finishImport(*desk, set);
    return result;
}

// With a null item, the start folder comes from the front mode's Objects.
void ZEVFileViewer::btnInspectAdd() { _buttonAddWithUrl(model_.openPanelFolderUrlWithItem(nullptr)); }

// The menu command does exactly what the button does.
void ZEVFileViewer::menuInspectAdd() { btnInspectAdd(); }

} // namespace tallomer
