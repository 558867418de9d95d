/*
 * Brings pasted pictures, a web page's picture and dropped or chosen files into the active
 * cursor's desk as Objects, each given a presence in the panel through the Kind's callbacks.
 * Pasted and page pictures go through addPastedFile, which makes the Object with a record, has a
 * Writer put the picture on disk and checks that the presence relation now lists it, taking the
 * Object back otherwise. Files go through addFileURLs, which filters by accepts and readable,
 * finds or makes each Object with importFile, and gathers already listed ones for a single recall.
 * asOneLot and whenStored share lotDepth_ and whenStored_, so deferred work runs only after the
 * outermost lot is kept. finish closes every import.
 */
#include "inspectors/core/ZEVInspectImports.h"

#include "desk/data/ZEVItemData.h"
#include "desk/viewer/ZEVDeskDrop.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "desk/viewer/ZEVImportLookups.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "platform/files/OutsideNames.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSpaceController.h"
#include "widgets/ZEVAlert.h"

#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace tallomer {

namespace {
using L = ZEVImportLookups;

// Whether the presence made is one the store keeps.
bool listee(const KELI* presence) { return presence && !KELServeurDeLiens::Perdu(presence); }

// Writes the pasted bitmap under the name into the item's files; an empty result is what
// addPastedFile reads as a failure to write.
QString writeBitmap(const ZEVPastedImage& image, const QString& name, KELI* item)
{
    return ZEVItemData::Current().files().createBitmapImage(image.image, name, item);
}

// The PDF counterpart of writeBitmap: the raw bytes go to the item's files, and an empty result
// again means nothing was written.
QString writePdf(const ZEVPastedPdf& pdf, const QString& name, KELI* item)
{
    return ZEVItemData::Current().files().createPdfImage(pdf.data, name, item);
}

// Files dropped or chosen that were gone before their Objects could be made, named in one alert.
void tellGone(const QStringList& gone)
{
    // Both the one-file and the many-file wording are passed, so the alert can word itself for how
    // many paths are gone.
    const auto alert = ZEVImportLookups::goneAlert(
        gone,
        QStringLiteral("It is no longer where it was: it was moved, renamed or deleted. Add it again from where it "
                       "is now."),
        QStringLiteral("They are no longer where they were: they were moved, renamed or deleted. Add them again "
                       "from where they are now."));
    ZEVAlert::ShowSimpleAlertWithMessage(alert.message, alert.informative);
}
} // namespace

ZEVInspectImports::ZEVInspectImports(ZEVInspectViewer& viewer, Kind kind) : viewer_(viewer), kind_(std::move(kind)) {}

// Cancels the work addFileURLs queued with this as owner, so the tellUnreadable lambda, which
// captures this, does not run after destruction.
ZEVInspectImports::~ZEVInspectImports() { Scheduler::shared().cancelAll(this); }

ZEVDeskViewer* ZEVInspectImports::desk() const
{
    ZEVSpaceController& space = viewer_.spaceController();
    // Null when the space has no desk viewer for the active cursor; every import then makes
    // nothing.
    return space.deskViewerForCurseur(space.actifCurseur());
}

KELDate ZEVInspectImports::date() const
{
    KELICurseur* c = viewer_.spaceController().actifCurseur();
    // 0 stands for no cursor and is handed on to the presence callback as it is.
    return c ? c->now() : 0;
}

bool ZEVInspectImports::accepts(const QString& path) const
{
    // No extensions means the kind takes every path, folders included.
    if (kind_.extensions.isEmpty())
        return true;
    // A panel of one kind of file takes files: a folder named like one is none.
    const QFileInfo info(path);
    // The suffix is what follows the last dot, so "a.tar.gz" is checked as "gz", and "photo.JPG"
    // matches "jpg".
    return !info.isDir() && kind_.extensions.contains(info.suffix(), Qt::CaseInsensitive);
}

KELI* ZEVInspectImports::addPastedFile(ZEVDeskViewer& desk, const QString& title, const QString& icon,
                                       const QUrl& httpURL, const Writer& write)
{
    // The picture is written inside the record callback, once the Object exists, so the writer is
    // given the made Object; returning false reports the failure back to creerWithRecord.
    KELI* item = L::creerWithRecord(desk, title, "file", icon, 0, [&](KELI* made) {
        const QString file = write(title, made);
        if (file.isEmpty()) {
            // An Object with no picture behind it shows nothing: it goes, and the import says so once.
            logFormat("%s: the picture %s could not be written", kind_.owner, qUtf8Printable(title));
            // Owed rather than beeped now, so several failed pictures in one import cost a single
            // beep, read and cleared through takeBeep.
            beepOwed_ = true;
            return false;
        }
        return L::madeFileRecord(file, httpURL, made);
    });
    // Null here covers a failed write, a failed record and a failed creation alike.
    if (!item)
        return nullptr;
    // The presence's own result is not used; whether it was stored is read from the relation just
    // after.
    kind_.presence(item, date());
    // An Object the relation does not list is taken back off the desk, so no unlisted Object is
    // left behind.
    if (!KELServeurDeLiens::SiLienForRelNum(kind_.relation, item->idInt())) {
        L::takeBack(desk, item);
        return nullptr;
    }
    return item;
}

int ZEVInspectImports::addPasted(const QStringList& names, const QString& icon, const IndexedWriter& write,
                                 ZEVItemSet& set)
{
    // Without a desk nothing is made and 0 is returned, even for a non-empty list.
    ZEVDeskViewer* d = desk();
    if (!d)
        return 0;
    int added = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i].isEmpty() ? QStringLiteral("pasted") : names[i];
        // i is captured by reference but read during this same iteration's call, so each writer
        // gets the piece at its own index.
        if (KELI* item = addPastedFile(*d, name, icon, QUrl(), [&](const QString& n, KELI* o) { return write(i, n, o); })) {
            set.insert(item);
            ++added;
        }
    }
    // The count of Objects made, which can be fewer than the names when writes or presences fail.
    return added;
}

int ZEVInspectImports::addPasted(const QList<ZEVPastedImage>& images, ZEVItemSet& set)
{
    // Names are gathered in order so index i in the writer maps back to images[i]; every pasted
    // bitmap gets the "tiff" icon.
    QStringList names;
    for (const ZEVPastedImage& image : images)
        names << image.name;
    return addPasted(names, QStringLiteral("tiff"),
                     [&images](qsizetype i, const QString& n, KELI* o) { return writeBitmap(images[i], n, o); }, set);
}

int ZEVInspectImports::addPasted(const QList<ZEVPastedPdf>& pdfs, ZEVItemSet& set)
{
    // Same order-preserving gathering as for images, so pdfs[i] is the piece for name i; every
    // pasted PDF gets the "pdf" icon.
    QStringList names;
    for (const ZEVPastedPdf& pdf : pdfs)
        names << pdf.name;
    return addPasted(names, QStringLiteral("pdf"),
                     [&pdfs](qsizetype i, const QString& n, KELI* o) { return writePdf(pdfs[i], n, o); }, set);
}

bool ZEVInspectImports::addPagePicture(const QUrl& httpURL, const QString& name, const QString& icon,
                                       const Writer& write, ZEVItemSet& set)
{
    ZEVDeskViewer* d = desk();
    if (!d)
        return false;
    // The address's display name wins; the picture's own name is used only when the address yields
    // none.
    QString title = ZEVDeskDrop::displayNameForUrl(httpURL);
    if (title.isEmpty())
        title = name;
    // The page's Object is found or made first; its result is not kept, and the picture is added
    // whatever it returned.
    L::webObjectForPage(*d, httpURL, title);
    // The picture's file is named without the address's extension.
    KELI* item = addPastedFile(*d, title, icon, httpURL, [&write](const QString& t, KELI* i) {
        return write(QFileInfo(t).completeBaseName(), i);
    });
    if (item)
        set.insert(item);
    return item != nullptr;
}

bool ZEVInspectImports::addPagePicture(const ZEVPastedImage& image, const QUrl& httpURL, ZEVItemSet& set)
{
    return addPagePicture(httpURL, image.name, QStringLiteral("tiff"),
                          [&image](const QString& n, KELI* i) { return writeBitmap(image, n, i); }, set);
}

bool ZEVInspectImports::addPagePicture(const ZEVPastedPdf& pdf, const QUrl& httpURL, ZEVItemSet& set)
{
    return addPagePicture(httpURL, pdf.name, QStringLiteral("pdf"),
                          [&pdf](const QString& n, KELI* i) { return writePdf(pdf, n, i); }, set);
}

KELI* ZEVInspectImports::importFile(ZEVDeskViewer& desk, const QString& path, ZEVItemOption newOptions, KELDate date,
                                    std::vector<KELI*>& known)
{
    L::Found how = L::Found::None;
    // An Object already made for this path is reused rather than a second one created; an unlisted
    // one gets a presence, and a null or lost presence makes the import return null.
    if (KELI* item = L::fileObject(desk, path, &how)) {
        // Listed in the panel before, whatever the dates: recalled rather than listed twice.
        if (KELServeurDeLiens::SiLienForRelNum(kind_.relation, item->idInt()))
            known.push_back(item);
        else if (!listee(kind_.presence(item, date)))
            return nullptr;
        return item;
    }
    // A new Object is titled by fileTitle, takes the suffix as its icon and the given options, and
    // its record stores the file's URL with no web address.
    const QFileInfo info(path);
    KELI* item = L::creerWithRecord(desk, L::fileTitle(path), "file", info.suffix(), newOptions, [&](KELI* made) {
        return ZEVItemData::Current().createFileURL(path, QUrl(), made);
    });
    if (!item)
        return nullptr;
    kind_.presence(item, date);
    // Its presence was not stored (a full disk, told by its own alert): an Object on no panel
    // and no desk, its record and files unseen, is not made.
    if (!KELServeurDeLiens::SiLienForRelNum(kind_.relation, item->idInt())) {
        L::takeBack(desk, item);
        return nullptr;
    }
    return item;
}

int ZEVInspectImports::addFileURLs(const QList<QUrl>& urls, ZEVItemSet& set)
{
    ZEVDeskViewer* d = desk();
    // Read once, so every presence made in this call starts from the same date.
    const KELDate when = date();
    std::vector<KELI*> known;
    QStringList unreadable;
    QStringList gone;
    int added = 0;
    for (const QUrl& url : urls) {
        // A missing desk or a non-file URL is skipped silently, counted neither gone nor
        // unreadable.
        if (!d || !url.isLocalFile())
            continue;
        // As the desk takes a dropped file: by its text name, its host of this computer left out.
        const QString path = QFileInfo(textPathOfUrl(url)).absoluteFilePath();
        // A path that does not exist is logged and listed as gone; one that exists but is not
        // taken is only logged.
        const bool there = QFileInfo::exists(path);
        if (!there || !accepts(path)) {
            logFormat("%s _addFileURLs: no file it takes at %s", kind_.owner, qUtf8Printable(path));
            if (!there)
                gone << path;
            continue;
        }
        // readable is asked only about accepted paths; for the alert only the file's name is kept,
        // not its whole path.
        if (kind_.readable && !kind_.readable(path)) {
            logFormat("%s _addFileURLs: %s cannot be read", kind_.owner, qUtf8Printable(path));
            unreadable << QFileInfo(path).fileName();
            continue;
        }
        // On null the path is counted gone only if the file vanished meanwhile; any other failure
        // adds nothing here.
        if (KELI* item = importFile(*d, path, ZEVPasteboard::ItemOptionsForFileURL(path), when, known)) {
            set.insert(item);
            ++added;
        } else if (!QFileInfo::exists(path)) {
            gone << path;
        }
    }
    // Called once with every previously listed Object, even when there is none.
    kind_.recall(known);
    // Told once the drop or the panel is over, not from inside it.
    if (!unreadable.isEmpty() && kind_.tellUnreadable)
        Scheduler::shared().perform(this, "tellUnreadable", 0,
                                    [this, unreadable] { kind_.tellUnreadable(unreadable); });
    // The user let go of these or chose them: one missing afterwards must not look like a slip.
    if (!gone.isEmpty())
        Scheduler::shared().perform(this, "tellGone", 0, [gone] { tellGone(gone); });
    return added;
}

int ZEVInspectImports::addChosenFiles(const QList<QUrl>& urls, ZEVItemSet& set)
{
    // Only local files the kind accepts go on; any number left out costs one beep.
    QList<QUrl> taken;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && accepts(localPathOfUrl(url)))
            taken << url;
    if (taken.size() != urls.size())
        Sound::shared().beep();
    // -1 tells the caller nothing was even tried, unlike 0, which also covers a lot the store
    // refused.
    if (taken.isEmpty())
        return -1;
    int added = 0;
    // When the store refuses the lot, 0 is returned even though added counted Objects, since those
    // are then out of set.
    const bool kept = asOneLot(set, [&] { added = addFileURLs(taken, set); });
    return kept ? added : 0;
}

bool ZEVInspectImports::asOneLot(ZEVItemSet& set, const std::function<void()>& add)
{
    // Inside a lot already under way, add simply joins it and true is returned; the outermost lot
    // decides what is kept.
    if (lotDepth_ > 0) {
        add();
        return true;
    }
    // Depth is raised before the store's lot so whenStored calls made from inside add are queued
    // instead of run.
    ++lotDepth_;
    const bool kept = L::asOneLot(set, add);
    --lotDepth_;
    // The queue is taken and emptied whether or not the lot was kept, so refused work is dropped
    // rather than carried into the next lot.
    std::vector<std::function<void()>> work = std::exchange(whenStored_, {});
    if (kept)
        for (auto& w : work)
            w();
    return kept;
}

void ZEVInspectImports::whenStored(std::function<void()> work)
{
    // Queued while a lot is open, run at once otherwise.
    if (lotDepth_ > 0)
        whenStored_.push_back(std::move(work));
    else
        work();
}

void ZEVInspectImports::finish(ZEVDeskViewer& desk, const ZEVItemSet& set)
{
    // Filters are linked and the cursor's move ended even for an empty set; only the selection
    // depends on it.
    L::linkToSelectedFilters(desk, set);
    if (KELICurseur* c = viewer_.spaceController().actifCurseur())
        c->terminerDeplacementCurseur();
    // An import that brought nothing leaves the selection as it was.
    if (!set.empty())
        L::selectInFrontMode(desk, set.items());
}

bool ZEVInspectImports::takeBeep()
{
    const bool owed = beepOwed_;
    beepOwed_ = false;
    return owed;
}

void ZEVInspectImports::openAddPanel(const QString& folder, std::function<void(const QList<QUrl>&)> chosen)
{
    // Without a front viewer there is only a beep, and chosen is never called.
    ZEVFrontViewerServices* front = viewer_.spaceController().frontViewer();
    if (!front) {
        Sound::shared().beep();
        return;
    }
    front->addPanelWithUrl(folder, kind_.panelTitle, kind_.panelMessage,
                           [chosen = std::move(chosen)](const QStringList& paths) {
                               // Paths from the panel are turned into local file URLs before
                               // chosen is called.
                               QList<QUrl> urls;
                               for (const QString& path : paths)
                                   urls << QUrl::fromLocalFile(path);
                               chosen(urls);
                           },
                           [this](QFileDialog* panel) {
                               // With extensions the dialog filters by them: {"png", "jpg"} under
                               // the filter name "Images" gives "Images (*.png *.jpg)"; with none,
                               // no filter is set.
                               if (!kind_.extensions.isEmpty()) {
                                   QStringList patterns;
                                   for (const QString& e : kind_.extensions)
                                       patterns << QStringLiteral("*.") + e;
                                   panel->setNameFilter(
                                       QStringLiteral("%1 (%2)").arg(kind_.filterName, patterns.join(u' ')));
                               }
                               viewer_.suivrePanneauAjout(panel);
                           });
}

} // namespace tallomer
