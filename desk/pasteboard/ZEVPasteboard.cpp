/*
 * Sorts a drop's or a paste's contents into the kinds the desk takes, once per pasteboard change,
 * and keeps them in one static State that every accessor returns references into.
 * AnalysePasteboard fills State from readPasteboard: pictures, files of this computer, records of
 * existing Objects, mail messages, web addresses, contacts, strings and addresses no kind takes,
 * while collecting the earliest created, modified and opened dates and one text naming what was
 * left out. TellLeftOut logs that text with the refusals a caller adds and shows it in an alert.
 * The Check functions gather the Objects that already stand for pasted things into a ZEVItemSet,
 * and ItemOptionsForFileURL gives the option bits a file's path implies.
 */
#include "desk/pasteboard/ZEVPasteboard.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVDeskIds.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/OutsideNames.h"
#include "platform/files/RecordFile.h"
#include "platform/files/UserFolders.h"
#include "platform/pasteboard/MailHeaders.h"
#include "platform/pasteboard/PasteboardRead.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace tallomer {

namespace {

// Unix time 0, which some copies carry as a creation date they do not know.
constexpr KELDate kUnixEpoch = dateFromUnix(0.0);

// uniqueInt and analysed together tell whether the current pasteboard was analysed already; each
// date stays empty until some pasted thing gives one.
struct State {
    long uniqueInt = 0;
    bool analysed = false;
    QList<ZEVPastedImage> bitmapImages;
    QList<ZEVPastedPdf> pdfImages;
    QList<QUrl> imageFileURLs;
    QList<QUrl> fileURLs;
    std::vector<ZEVItemPB> zevItems;
    std::vector<ZEVMessageDico> messages;
    QList<PastedBookmark> httpBookmarkDicos;
    QList<QUrl> httpURLs;
    QList<QUrl> otherURLs;
    std::vector<ZEVPastedPerson> abPersonUIDs;
    QList<ZEVTrack> iTunesTracks;
    QStringList strings;
    QList<ZEVRichText> attributedStrings;
    QString leftOut;
    std::optional<KELDate> dateCreated;
    std::optional<KELDate> dateModified;
    std::optional<KELDate> dateOpened;
};

State& state()
{
    // One State for the whole program, built on first use; the next analysis or Reset replaces its
    // contents.
    static State s;
    return s;
}

void earliest(std::optional<KELDate>& stored, std::optional<KELDate> date)
{
    // Keeps the earlier date; an empty date never replaces a stored one. Stored 5 and date 3 give
    // 3; date 7 leaves 5.
    if (date && (!stored || *date < *stored))
        stored = date;
}

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path is used
    // then, so such paths still compare: a missing "/a/./b/../c" gives "/a/c".
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// Whole path components: /usr holds /usr/bin, not /usrlocal.
bool inside(const QString& path, const QString& folder)
{
    // An empty folder would give the prefix "/", which every absolute path starts with.
    if (folder.isEmpty())
        return false;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path == folder || path.startsWith(prefix);
}

// Text that is one URL and nothing else: trimmed, without blanks inside, with a scheme.
QUrl urlOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || std::any_of(t.begin(), t.end(), [](QChar c) { return c.isSpace(); }))
        return {};
    const QUrl url(t, QUrl::TolerantMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

bool isWebAddress(const QUrl& url)
{
    return !url.host().isEmpty() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void addIfPresent(KELId id, ZEVItemSet& set)
{
    // Only ids that ObjectAtActiveCursor accepts reach the set.
    if (KELI* item = ZEVPasteboard::ObjectAtActiveCursor(id))
        set.insert(item);
}

void checkUid(const QString& uid, ZEVItemSet& set)
{
    // An empty uid is not looked up.
    if (!uid.isEmpty())
        addIfPresent(ZEVItemData::Current().itemNumberWithUid(uid), set);
}

} // namespace

// ---------------------------------------------------------------------------------------------

void ZEVItemSet::insert(KELI* item)
{
    // seen_ rejects a second insertion of the same Object while items_ keeps first-insertion
    // order; null is ignored.
    if (item && seen_.insert(item).second)
        items_.push_back(item);
}

bool ZEVItemSet::contains(const KELI* item) const { return seen_.count(item) != 0; }

// ---------------------------------------------------------------------------------------------
// Analysis

void ZEVPasteboard::AnalysePasteboard(const QMimeData* data, long uniqueInt)
{
    State& s = state();
    // The same pasteboard still marked analysed keeps its State. EndAnalysis clears the mark, so
    // the same uniqueInt is read anew after it.
    if (s.analysed && uniqueInt == s.uniqueInt)
        return;
    const long keep = uniqueInt;
    // State is rebuilt from nothing so no list or date of an earlier pasteboard survives;
    // uniqueInt is set back right after.
    s = State();
    s.uniqueInt = keep;
    s.analysed = true;

    const PasteboardContents read = readPasteboard(data);

    // Pictures.
    for (const QImage& image : read.bitmaps)
        s.bitmapImages.append({image, QString()});
    for (const QByteArray& pdf : read.pdfs)
        s.pdfImages.append({pdf, QString()});

    // Browsers write every link they give as a bookmark, a file's or a script's too: only a web
    // page's is one. The others join the addresses, where a file is taken as a file and any
    // other is named as one no kind takes.
    QList<QUrl> urls = read.urls;
    // A bookmark with no readable URL stays a bookmark. A non-web one joins the local copy of the
    // addresses once, and only while that copy holds fewer than kMaxUris.
    for (const PastedBookmark& bookmark : read.bookmarks) {
        const QUrl url = UrlForBookmark(bookmark);
        if (url.isEmpty() || isWebAddress(url))
            s.httpBookmarkDicos << bookmark;
        else if (!urls.contains(url) && urls.size() < kMaxUris)
            urls << url;
    }

    // Files of this computer; another's are named below.
    for (const QUrl& url : urls) {
        if (!isThisComputersFileUrl(url))
            continue;
        const QString path = localPathOfUrl(url);
        // A folder named like a picture holds pictures; it is none.
        if (ImageExtensions().contains(QFileInfo(path).suffix().toLower()) && !QFileInfo(path).isDir())
            s.imageFileURLs << url;
        // A creation date at the Unix epoch is dropped as unknown; modified and opened dates are
        // passed on as given.
        if (const std::optional<FileDates> dates = fileDates(path)) {
            if (dates->created && *dates->created != kUnixEpoch)
                SetDateCreated(dates->created);
            SetDateModified(dates->modified);
            SetDateOpened(dates->lastUsed);
        }
        // Every file of this computer lands in fileURLs, pictures included, so an image file is in
        // both lists.
        s.fileURLs << url;
    }

    // Our own Objects.
    qsizetype recordsLeftOut = 0;
    // Every record is kept, even when its Object is not at the active cursor; only Objects found
    // there with a known channel store give dates.
    for (ZEVItemPB& record : ZEVItemPB::unarchive(read.itemRecords, nullptr, &recordsLeftOut)) {
        if (KELI* item = ObjectAtActiveCursor(record.itemInt()))
            if (ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(record.channelInt())) {
                SetDateCreated(store->createdDateForItem(item));
                SetDateModified(store->modifiedDateForItem(item));
            }
        s.zevItems.push_back(std::move(record));
    }

    // Mail messages.
    qsizetype messagesDamaged = 0;
    for (const QByteArray& bytes : read.messages) {
        const MailHeaders headers = readMailHeaders(bytes);
        if (!headers.hasFields) {
            // Kept, it would be an Object titled "message" whose file no mail program opens.
            ++messagesDamaged;
            continue;
        }
        ZEVMessageDico message;
        message.bytes = bytes;
        if (!headers.subject.isNull())
            message.fields.insert(QStringLiteral("subject"), headers.subject);
        // The Date header serves as both created and modified date, in the analysis's dates and in
        // the message's fields alike.
        if (headers.date) {
            SetDateCreated(headers.date);
            SetDateModified(headers.date);
            message.fields.insert(QStringLiteral("createdDate"), recordDate(*headers.date));
            message.fields.insert(QStringLiteral("modifiedDate"), recordDate(*headers.date));
        }
        // Every kept message gets a uid; CheckMessages matches Objects by it.
        message.fields.insert(QStringLiteral("uid"), mailUid(bytes, headers));
        s.messages.push_back(std::move(message));
    }

    // Web addresses of scheme http.
    // One without a host ("http:///page") names no page: an Object made of it could never be
    // fetched, and it is named below as one no kind takes.
    for (const QUrl& url : urls)
        if (url.scheme() == QLatin1String("http") && isWebAddress(url))
            s.httpURLs << url;

    // Contacts.
    ZEVSpaceForItemData& space = ZEVItemDataChannels::Space();
    // A contact whose uid came already is skipped, so the first card wins. Its dates come from the
    // space's person with that uid, with an epoch creation date dropped.
    for (const VCard& card : read.vcards) {
        if (std::any_of(s.abPersonUIDs.begin(), s.abPersonUIDs.end(),
                        [&](const ZEVPastedPerson& p) { return p.uid == card.uid; }))
            continue;
        if (const std::optional<ZEVPersonDates> dates = space.personWithUid(card.uid)) {
            if (dates->created && *dates->created != kUnixEpoch)
                SetDateCreated(dates->created);
            SetDateModified(dates->modified);
        }
        s.abPersonUIDs.push_back({card.uid, card});
    }

    // Strings, and the web addresses written as text.
    s.strings = read.strings;
    // Text adds http and https addresses that have a host, each once; the address loop above took
    // only http.
    for (const QString& string : read.strings) {
        const QUrl url = urlOfText(string);
        if (url.isEmpty() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            continue;
        if (!s.httpURLs.contains(url))
            s.httpURLs << url;
    }

    // Addresses no kind takes (another computer's files, other schemes). A web page's is left to
    // the bookmark or text that comes with it, which is what takes a secure one.
    for (const QUrl& url : urls) {
        if (isThisComputersFileUrl(url) || (url.scheme() == QLatin1String("https") && isWebAddress(url)) ||
            s.httpURLs.contains(url) || s.otherURLs.contains(url))
            continue;
        if (std::any_of(s.httpBookmarkDicos.begin(), s.httpBookmarkDicos.end(),
                        [&](const PastedBookmark& b) { return UrlForBookmark(b) == url; }))
            continue;
        s.otherURLs << url;
    }

    // A picture dragged out of a page comes with the one link of its page, or its own address,
    // which browsers here write as a bookmark: that is the picture's web address, and the picture
    // is what was dragged.
    if (s.httpBookmarkDicos.size() == 1 && (!s.bitmapImages.isEmpty() || !s.pdfImages.isEmpty())
        && s.fileURLs.isEmpty()) {
        // The bookmark becomes the only web address and replaces every http address gathered
        // before; a bookmark naming no web page changes nothing.
        const QUrl url = UrlForBookmark(s.httpBookmarkDicos.first());
        if (isWebAddress(url)) {
            s.httpBookmarkDicos.clear();
            s.httpURLs = {url};
        }
    }

    for (const QList<RtfRun>& runs : read.attributed)
        s.attributedStrings.append(ZEVRichText{runs, {}});

    QStringList leftOut;
    // "N things were left out: one drop or paste takes at most M things."
    auto tell = [&](qsizetype count, const char* one, const char* many, qsizetype most, const char* mostOf) {
        // tell(3, "contact was", "contacts were", kMaxVCards, "contacts") adds "3 contacts were
        // left out: one drop or paste takes at most …" with kMaxVCards's number; a count of 0 adds
        // nothing.
        if (count > 0)
            leftOut << QStringLiteral("%1 %2 left out: one drop or paste takes at most %3 %4.")
                           .arg(QString::number(count), QString::fromLatin1(count == 1 ? one : many),
                                QString::number(most), QString::fromLatin1(mostOf));
    };
    tell(read.vcardsLeftOut, "contact was", "contacts were", kMaxVCards, "contacts");
    tell(read.urlsLeftOut, "file or address was", "files and addresses were", kMaxUris, "files and addresses");
    tell(read.bookmarksLeftOut, "bookmark was", "bookmarks were", kMaxBookmarks, "bookmarks");
    tell(recordsLeftOut, "Object was", "Objects were", kMaxItemRecords, "Objects");
    if (read.vcardsTooLarge > 0)
        leftOut << QStringLiteral("%1 %2 left out: their cards hold more than the %3 bytes one drop or paste takes.")
                       .arg(QString::number(read.vcardsTooLarge),
                            read.vcardsTooLarge == 1 ? QStringLiteral("contact was") : QStringLiteral("contacts were"),
                            QString::number(kMaxVCardBytes));
    if (read.vcardsDamaged > 0)
        leftOut << (read.vcardsDamaged == 1
                        ? QStringLiteral("1 contact was left out: its card is incomplete or damaged.")
                        : QStringLiteral("%1 contacts were left out: their cards are incomplete or damaged.")
                              .arg(QString::number(read.vcardsDamaged)));
    if (messagesDamaged > 0)
        leftOut << (messagesDamaged == 1
                        ? QStringLiteral("1 mail message was left out: it has no header, so it is damaged or no "
                                         "mail message.")
                        : QStringLiteral("%1 mail messages were left out: they have no header, so they are "
                                         "damaged or no mail messages.")
                              .arg(QString::number(messagesDamaged)));
    // Beside files a picture is not taken anyway.
    if (read.pictureUnread && s.fileURLs.isEmpty())
        leftOut << QStringLiteral("A picture was left out: it is damaged or cut short, or too large to be read.");
    if (read.textTooLarge && s.fileURLs.isEmpty())
        leftOut << QStringLiteral("A text was left out: it holds more than the %1 bytes one paste or drop takes.")
                       .arg(QString::number(kMaxPlainTextBytes));
    // Sentences are joined with a space; an empty text means nothing was left out.
    s.leftOut = leftOut.join(QLatin1Char(' '));
}

QString ZEVPasteboard::LeftOutText() { return state().leftOut; }

void ZEVPasteboard::TellLeftOut(const QStringList& refused)
{
    // The analysis text comes first, then the caller's lines; with both empty nothing is logged or
    // shown.
    QStringList lines = refused;
    if (!state().leftOut.isEmpty())
        lines.prepend(state().leftOut);
    const QString text = lines.join(QLatin1Char('\n'));
    if (text.isEmpty())
        return;
    logFormat("ZEVPasteboard: %s", qUtf8Printable(text));
    // The log keeps every line; thousands of addresses that lead nowhere took many seconds to show.
    QString told = ZEVAlert::ListedLines(refused);
    // The alert gets the analysis text in full but only what ListedLines makes of the caller's
    // lines.
    if (!state().leftOut.isEmpty())
        told = told.isEmpty() ? state().leftOut : state().leftOut + u'\n' + told;
    // told is copied into the lambda, so a later analysis does not change an alert already queued.
    auto tell = [told] { ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("Not everything was added."), told); };
    if (!Scheduler::hasShared()) {
        tell();
        return;
    }
    // Keyed by the pasteboard's own state: a second drop before the alert shows replaces it.
    Scheduler::shared().cancel(&state(), "leftOut");
    Scheduler::shared().perform(&state(), "leftOut", 0, tell);
}

void ZEVPasteboard::EndAnalysis(long uniqueInt)
{
    // Ends only the analysis of that pasteboard; a later one that replaced it keeps its mark.
    if (state().uniqueInt == uniqueInt)
        state().analysed = false;
}

long ZEVPasteboard::LastUniqueInt() { return state().uniqueInt; }

// Clears everything, the mark included, so the next AnalysePasteboard runs whatever uniqueInt it
// gets.
void ZEVPasteboard::Reset() { state() = State(); }

const QList<ZEVPastedImage>& ZEVPasteboard::BitmapImages() { return state().bitmapImages; }
const QList<ZEVPastedPdf>& ZEVPasteboard::PDFImages() { return state().pdfImages; }
const QList<QUrl>& ZEVPasteboard::ImageFileURLs() { return state().imageFileURLs; }
const QList<QUrl>& ZEVPasteboard::FileURLs() { return state().fileURLs; }
const std::vector<ZEVItemPB>& ZEVPasteboard::ZEVItems() { return state().zevItems; }
const std::vector<ZEVMessageDico>& ZEVPasteboard::Messages() { return state().messages; }
const QList<PastedBookmark>& ZEVPasteboard::HttpBookmarkDicos() { return state().httpBookmarkDicos; }
const QList<QUrl>& ZEVPasteboard::HttpURLs() { return state().httpURLs; }
const QList<QUrl>& ZEVPasteboard::OtherURLs() { return state().otherURLs; }
const std::vector<ZEVPastedPerson>& ZEVPasteboard::ABPersonUIDs() { return state().abPersonUIDs; }
const QList<ZEVTrack>& ZEVPasteboard::ITunesTracks() { return state().iTunesTracks; }
const QStringList& ZEVPasteboard::Strings() { return state().strings; }
const QList<ZEVRichText>& ZEVPasteboard::AttributedStrings() { return state().attributedStrings; }

const QStringList& ZEVPasteboard::ImageExtensions()
{
    // Compared with a lowercased suffix, so every entry stays lowercase; pdf and gif count as
    // pictures.
    static const QStringList extensions{QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("tiff"),
                                        QStringLiteral("tif"),  QStringLiteral("png"), QStringLiteral("pdf"),
                                        QStringLiteral("crw"),  QStringLiteral("cr2"), QStringLiteral("raf"),
                                        QStringLiteral("mrw"),  QStringLiteral("nef"), QStringLiteral("srf"),
                                        QStringLiteral("exr"),  QStringLiteral("gif")};
    return extensions;
}

std::optional<KELDate> ZEVPasteboard::DateCreated() { return state().dateCreated; }
std::optional<KELDate> ZEVPasteboard::DateModified() { return state().dateModified; }
std::optional<KELDate> ZEVPasteboard::DateOpened() { return state().dateOpened; }
// Each setter keeps the earliest date given since the analysis began, through earliest(); an empty
// date is ignored.
void ZEVPasteboard::SetDateCreated(std::optional<KELDate> d) { earliest(state().dateCreated, d); }
void ZEVPasteboard::SetDateModified(std::optional<KELDate> d) { earliest(state().dateModified, d); }
void ZEVPasteboard::SetDateOpened(std::optional<KELDate> d) { earliest(state().dateOpened, d); }

// ---------------------------------------------------------------------------------------------
// Options of a file

QStringList ZEVPasteboard::SystemFolders()
{
    // Applications folders come from the channels, or these defaults when they give none; the
    // system roots and the user's data and config folders are always added. Each entry is
    // canonicalised, empty ones skipped and duplicates dropped, order kept.
    QStringList list = ZEVItemDataChannels::Folders().applications;
    if (list.isEmpty())
        list << QStringLiteral("/usr/share/applications") << QStringLiteral("/usr/local/share/applications")
             << userFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    list << QStringLiteral("/usr") << QStringLiteral("/etc") << QStringLiteral("/opt") << QStringLiteral("/snap")
         << QStringLiteral("/var/lib/flatpak") << userFolder(QStandardPaths::GenericDataLocation)
         << userFolder(QStandardPaths::GenericConfigLocation);
    QStringList out;
    for (const QString& f : list)
        if (!f.isEmpty() && !out.contains(canonical(f)))
            out << canonical(f);
    return out;
}

ZEVItemOption ZEVPasteboard::ItemOptionsForFileURL(const QString& path)
{
    // An empty path implies no bits.
    if (path.isEmpty())
        return 0;
    const QString file = canonical(path);
    ZEVItemOption options = 0;
    const QStringList system = SystemFolders();
    // A file the cloud holds is never marked as held by the system, even inside a system folder.
    if (!ZEVItemDataChannels::IfHoldByCloud(file)
        && std::any_of(system.begin(), system.end(), [&](const QString& f) { return inside(file, f); }))
        options |= ZEVOPTION_HOLD_BY_SYSTEM;
    if (ZEVItemDataChannels::IfHoldByZevFolder(file))
        options |= ZEVOPTION_HOLD_BY_ZEV_FOLDER;
    if (ZEVItemDataChannels::IfHoldByApplications(file))
        options |= ZEVOPTION_HOLD_BY_APPLICATIONS | ZEVOPTION_OPEN_ON_CLICK;
    if (ZEVItemDataChannels::IfHoldByCloud(file))
        options |= ZEVOPTION_HOLD_BY_CLOUD;
    // No folder here is a package: every folder opens on a click.
    if (QFileInfo(file).isDir())
        options |= ZEVOPTION_OPEN_ON_CLICK;
    // Example: a folder /opt/tool that no channel test claims lies inside "/opt", giving
    // HOLD_BY_SYSTEM 0x1, and as a folder OPEN_ON_CLICK 0x100000: 0x100001 in all.
    return options;
}

// ---------------------------------------------------------------------------------------------
// The check family

KELI* ZEVPasteboard::ObjectAtActiveCursor(KELId id)
{
    if (id == 0)
        return nullptr;
    // Objects are looked up at the space's active cursor; without one nothing is found.
    KELICurseur* cursor = ZEVItemDataChannels::Space().actifCurseur();
    if (!cursor)
        return nullptr;
    // Any id can come from outside: only an Object of the item model counts.
    KELI* item = KELServeurDeLiens::LienForInt(id, cursor);
    // The link must also be one the cursor includes, else the Object is taken as absent.
    if (!item || item->relationInt() != KELRELATION_ITEM || !cursor->siIncluLeLien(item))
        return nullptr;
    return item;
}

QUrl ZEVPasteboard::UrlForBookmark(const PastedBookmark& bookmark) { return urlOfText(bookmark.url); }

void ZEVPasteboard::CheckBitmapImage(const ZEVPastedImage&, const QUrl& httpURL, ZEVItemSet& set)
{
    // The picture itself is not looked at: only its page's address is matched, as a uid; the PDF
    // form does the same.
    checkUid(httpURL.toString(QUrl::FullyEncoded), set);
}

void ZEVPasteboard::CheckPDFImage(const ZEVPastedPdf&, const QUrl& httpURL, ZEVItemSet& set)
{
    checkUid(httpURL.toString(QUrl::FullyEncoded), set);
}

void ZEVPasteboard::CheckFileURLs(const QList<QUrl>& urls, ZEVItemSet& set)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = localPathOfUrl(url);
        // A path itemNumberWithWeblocPath knows gives that Object directly; any other local path
        // is matched by its uid, and non-local URLs are skipped.
        if (const KELId web = ZEVItemData::Current().itemNumberWithWeblocPath(path))
            addIfPresent(web, set);
        else
            checkUid(ZEVItemData::UidForURL(path), set);
    }
}

void ZEVPasteboard::CheckZEVItems(const std::vector<ZEVItemPB>& records, ZEVItemSet& set)
{
    // Records match by their Object id, and only Objects at the active cursor count.
    for (const ZEVItemPB& record : records)
        addIfPresent(record.itemInt(), set);
}

void ZEVPasteboard::CheckMessages(const std::vector<ZEVMessageDico>& messages, ZEVItemSet& set)
{
    for (const ZEVMessageDico& m : messages)
        checkUid(m.fields.value(QStringLiteral("uid")).toString(), set);
}

void ZEVPasteboard::CheckBookmarkDicos(const QList<PastedBookmark>& bookmarks, ZEVItemSet& set)
{
    for (const PastedBookmark& b : bookmarks)
        if (const QUrl url = UrlForBookmark(b); !url.isEmpty())
            checkUid(url.toString(QUrl::FullyEncoded), set);
}

void ZEVPasteboard::CheckHttpURLs(const QList<QUrl>& urls, ZEVItemSet& set)
{
    for (const QUrl& url : urls)
        checkUid(url.toString(QUrl::FullyEncoded), set);
}

void ZEVPasteboard::CheckABPersonUIDs(const std::vector<ZEVPastedPerson>& persons, ZEVItemSet& set)
{
    for (const ZEVPastedPerson& p : persons)
        checkUid(p.uid, set);
}

void ZEVPasteboard::CheckITunesTracks(const QList<ZEVTrack>& tracks, ZEVItemSet& set)
{
    // Only tracks at a local file are matched, by that file's uid.
    for (const ZEVTrack& t : tracks)
        if (t.location.isLocalFile())
            checkUid(ZEVItemData::UidForURL(t.location.toLocalFile()), set);
}

} // namespace tallomer
