/*
 * Keeps an index of the vCard files in one folder, keyed by card UID, and adds cards to that
 * folder as new files. Every lookup first calls ensureIndexed, which rescans lazily. It rescans on
 * every lookup while the folder cannot be watched, and otherwise only when the folder is not yet
 * indexed or the directory watch asks for a scan. A rescan rereads only the files whose size or
 * modification time changed and drops the files that vanished. It then rebuilds byUid_, whose
 * entries point into the cards held per file, and tells observers. New files go through
 * indexWritten, so they are in the index before any watch event arrives.
 */
#include "platform/contacts/VCardFolder.h"

#include "platform/files/DirectoryWatch.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/GeneratedFiles.h"
#include "platform/files/PlainFile.h"
#include "platform/files/SafeFileName.h"
#include "platform/files/UserFolders.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace tallomer {

namespace {

// Unix time 0, which some copies carry as a creation date they do not know.
constexpr KELDate kUnixEpoch = dateFromUnix(0.0);

// The watch maker used when the constructor is given none.
std::unique_ptr<DirectoryWatch> inotifyWatch(const QString& folder)
{
    return std::make_unique<InotifyDirectoryWatch>(folder);
}

} // namespace

QString VCardFolder::defaultFolder()
{
    return userFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/contacts");
}

// An empty WatchMaker falls back to inotifyWatch, so makeWatch_ can always be called; setFolder
// then does the first setup.
VCardFolder::VCardFolder(QString folder, WatchMaker makeWatch)
    : makeWatch_(makeWatch ? std::move(makeWatch) : WatchMaker(inotifyWatch))
{
    setFolder(std::move(folder));
}

VCardFolder::~VCardFolder() = default;

// Starts over for a new folder: a fresh watch whose scans call rescan, not watching until it is
// renewed, and an empty index, so the next lookup reads every file. Observers are told at once
// because every card they saw is gone. If makeWatch_ returns null, the folder is rescanned on each
// lookup.
void VCardFolder::setFolder(QString folder)
{
    folder_ = std::move(folder);
    watch_ = makeWatch_(folder_);
    watching_ = false;
    if (watch_)
        watch_->onScan = [this] { rescan(); };
    indexed_ = false;
    overCountLogged_ = false;
    files_.clear();
    byUid_.clear();
    tellObservers();
}

void VCardFolder::ensureIndexed()
{
    // While the folder cannot be watched (it does not exist yet), nothing tells of its changes:
    // each lookup looks at it, and watches it as soon as it is there.
    const bool wasWatching = watching_;
    if (!watching_ && watch_)
        watching_ = watch_->renew();
    // wasWatching matters on the lookup that first manages to watch: changes made before the watch
    // began were never reported, so that lookup rescans too. After that, only the watch's onScan
    // starts rescans.
    if (!indexed_ || !watching_ || !wasWatching)
        rescan();
}

namespace {
// A card file as other systems name one too ("Anna.VCF" from a phone's or another system's export).
bool namesCardFile(QByteArrayView name)
{
    // The name must be longer than the extension, and case is ignored, so "Anna.VCF" counts.
    for (const QByteArrayView extension : {QByteArrayView(".vcf"), QByteArrayView(".vcard")})
        if (name.size() > extension.size() && name.last(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

void VCardFolder::rescan()
{
    // Set before the work, so an observer told at the end that looks a card up does not start
    // another scan while the folder is watched.
    indexed_ = true;
    // This scan sees whatever a pending one would have seen, so the pending one is dropped.
    if (watch_ && watch_->siScanPending())
        watch_->cancelPendingScan();
    if (watch_ && !watching_)
        watching_ = watch_->renew();
    // Listed and examined through the folder's own descriptor: a look at thousands of cards
    // costs one stat each, without walking their paths.
    struct Listed {
        QByteArray name;
        struct stat st;
    };
    std::vector<Listed> listed;
    if (DIR* dir = ::opendir(QFile::encodeName(folder_).constData())) {
        const int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArrayView name(entry->d_name);
            // Hidden names and names without a card extension are skipped before any stat.
            if (name.startsWith('.') || !namesCardFile(name))
                continue;
            Listed l{QByteArray(entry->d_name), {}};
            // fstatat with flag 0 follows symlinks, so a link to a regular file is listed, while
            // directories and other kinds are not.
            if (::fstatat(fd, entry->d_name, &l.st, 0) == 0 && S_ISREG(l.st.st_mode))
                listed.push_back(std::move(l));
        }
        ::closedir(dir);
    }
    // Sorted by byte name, so the cap below and the UID precedence in rebuildIndex do not depend
    // on readdir order.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    // Past kMaxVCardFiles the rest by name are ignored; the log line is written once and again
    // only after the count has dropped back within the cap.
    if (listed.size() > std::size_t(kMaxVCardFiles)) {
        if (!overCountLogged_)
            logFormat("VCardFolder: %s holds %llu card files; only the first %d are read", qUtf8Printable(folder_),
                      static_cast<unsigned long long>(listed.size()), kMaxVCardFiles);
        overCountLogged_ = true;
        listed.resize(std::size_t(kMaxVCardFiles));
    } else {
        overCountLogged_ = false;
    }
    bool changed = false;
    std::vector<FileState*> toRead;
    // Every known file starts unseen; the ones not listed this time are erased below.
    for (auto& [name, state] : files_)
        state.seen = false;
    for (const Listed& l : listed) {
        // Modification time in nanoseconds, e.g. 2 s and 5 ns give 2000000005; together with the
        // size it decides whether a file is read again.
        const qint64 modified = qint64(l.st.st_mtim.tv_sec) * 1000000000 + l.st.st_mtim.tv_nsec;
        auto [it, added] = files_.try_emplace(l.name);
        FileState& state = it->second;
        state.seen = true;
        // A known file with the same size and time keeps its parsed cards and is not read.
        if (!added && state.size == qint64(l.st.st_size) && state.modifiedNs == modified)
            continue;
        state.path = folder_ + QLatin1Char('/') + QFile::decodeName(l.name);
        state.size = qint64(l.st.st_size);
        state.modifiedNs = modified;
        // Clearing the cards leaves byUid_ pointers into them dangling, but changed is now set, so
        // rebuildIndex runs before this method returns.
        state.cards.clear();
        toRead.push_back(&state);
        changed = true;
    }
    readFiles(toRead);
    for (auto it = files_.begin(); it != files_.end();) {
        if (it->second.seen) {
            ++it;
        } else {
            it = files_.erase(it);
            changed = true;
        }
    }
    if (changed) {
        rebuildIndex();
        tellObservers();
    }
}

void VCardFolder::readFiles(const std::vector<FileState*>& states)
{
    // filesRead_ counts every file handed over for reading, including the ones that then fail.
    filesRead_ += qint64(states.size());
    for (FileState* state : states)
        readFile(state->path, *state);
}

// On failure state.cards stays empty but the recorded size and time remain, so the file is not
// tried again until one of them changes.
void VCardFolder::readFile(const QString& path, FileState& state)
{
    // Checked against the listed size first, so an oversized file is never opened.
    if (state.size > kMaxVCardBytes) {
        logFormat("VCardFolder: %s is larger than %lld bytes; its cards are not read", qUtf8Printable(path),
                  static_cast<long long>(kMaxVCardBytes));
        return;
    }
    // Read by the size it has, never waiting on a pipe put in the card's place since it was listed.
    QString why;
    const std::optional<QByteArray> bytes = readPlainFile(path, kMaxVCardBytes, &why);
    if (!bytes) {
        logFormat("VCardFolder: %s cannot be read: %s", qUtf8Printable(path), qUtf8Printable(why));
        return;
    }
    state.cards = parseVCards(*bytes);
}

void VCardFolder::rebuildIndex()
{
    // Entries point at cards held in files_, so this must run after any change to a file's cards
    // or to files_ itself.
    byUid_.clear();
    // In name order, the first card of a UID is the one the book holds.
    for (const auto& [name, state] : files_)
        for (const VCard& card : state.cards)
            if (!byUid_.contains(card.uid))
                byUid_.insert(card.uid, Entry{&card, state.path});
}

// Indexes a file this object just wrote, without waiting for the watch. Size and time are recorded
// as a rescan would, so the next rescan leaves the file unread. The key is the encoded file name,
// the same form readdir gives.
void VCardFolder::indexWritten(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    FileState& state = files_[QFile::encodeName(QFileInfo(path).fileName())];
    state.path = path;
    state.size = qint64(st.st_size);
    state.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    state.seen = true;
    state.cards.clear();
    readFiles({&state});
    rebuildIndex();
    tellObservers();
}

void VCardFolder::tellObservers()
{
    // A copy: an observer may come or go while they are told.
    const auto observers = observers_;
    // Observers removed during an earlier call are skipped; observers added during the loop are
    // only told of the next change.
    for (const auto& [id, fn] : observers)
        if (observers_.count(id))
            fn();
}

int VCardFolder::addChangeObserver(std::function<void()> fn)
{
    // Ids count up from nextObserver_, so each registration gets its own id for
    // removeChangeObserver.
    const int id = nextObserver_++;
    observers_.emplace(id, std::move(fn));
    return id;
}

void VCardFolder::removeChangeObserver(int id) { observers_.erase(id); }

// Gives one card per UID, the one byUid_ holds, in file order and then card order. The pointers
// stay valid only until the next rescan, indexWritten or setFolder, and any later lookup may start
// one of these.
std::vector<const VCard*> VCardFolder::cards()
{
    ensureIndexed();
    std::vector<const VCard*> out;
    out.reserve(std::size_t(byUid_.size()));
    for (const auto& [name, state] : files_)
        for (const VCard& card : state.cards) {
            const auto it = byUid_.constFind(card.uid);
            if (it != byUid_.constEnd() && it->card == &card)
                out.push_back(&card);
        }
    return out;
}

std::optional<VCard> VCardFolder::cardForUid(const QString& uid)
{
    ensureIndexed();
    const auto it = byUid_.constFind(uid);
    if (it == byUid_.constEnd())
        return std::nullopt;
    // A copy, so the caller can keep it past later rescans.
    return *it->card;
}

QString VCardFolder::titleForUid(const QString& uid)
{
    ensureIndexed();
    const auto it = byUid_.constFind(uid);
    // An unknown UID is titled "? ?".
    return it == byUid_.constEnd() ? QStringLiteral("? ?") : vcardTitle(*it->card);
}

QString VCardFolder::fileForUid(const QString& uid)
{
    ensureIndexed();
    const auto it = byUid_.constFind(uid);
    return it == byUid_.constEnd() ? QString() : it->file;
}

std::optional<VCardDates> VCardFolder::datesForUid(const QString& uid)
{
    ensureIndexed();
    const auto it = byUid_.constFind(uid);
    if (it == byUid_.constEnd())
        return std::nullopt;
    VCardDates dates;
    const std::optional<FileDates> file = fileDates(it->file);
    if (file && file->created && *file->created != kUnixEpoch)
        dates.created = file->created;
    // The card's REV wins over the file's modification time; the created date comes only from the
    // file.
    dates.modified = it->card->revision ? it->card->revision : (file ? file->modified : std::nullopt);
    return dates;
}

FileResult VCardFolder::addCard(const VCard& card, QString* path)
{
    if (card.bytes.isEmpty() || card.uid.isEmpty())
        return FileResult::failure(QStringLiteral("an empty card is not added to %1").arg(folder_));
    ensureIndexed();
    // A UID already in the book makes this a successful no-op: nothing is written and path is left
    // unset.
    if (byUid_.contains(card.uid))
        return FileResult::success();
    if (const FileResult made = ensureFolder(folder_); !made)
        return made;
    // Stored exactly as it came: a card without a UID is known by the digest of these bytes.
    QString written;
    // The file is named after the UID, with "contact" as the fallback given to safeFileName.
    const QString name = safeFileName(card.uid, QStringLiteral("contact")) + QStringLiteral(".vcf");
    const FileResult result = writeNewFile(folder_, name, card.bytes, &written);
    if (!result)
        return result;
    // Indexed now, so a cardForUid right after this finds the card.
    indexWritten(written);
    if (path)
        *path = written;
    return FileResult::success();
}

FileResult VCardFolder::addCardAsNewEntry(const VCard& card, KELDate now, QString* uid, QString* path)
{
    if (card.bytes.isEmpty())
        return FileResult::failure(QStringLiteral("an empty card is not added to %1").arg(folder_));
    ensureIndexed();
    // A UID that would break its line (an escaped line end read back) is not written again.
    const bool writable = !card.uid.contains(QLatin1Char('\n')) && !card.uid.contains(QLatin1Char('\r'));
    // The card keeps its own UID only if it had one that is non-empty, fits on one line and is not
    // in the book yet. Otherwise it gets a fresh urn:uuid, so adding the same card twice makes two
    // entries. The bytes written carry the chosen UID and a REV of now.
    const QString chosen = card.hasOwnUid && writable && !card.uid.isEmpty() && !byUid_.contains(card.uid)
        ? card.uid
        : QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const FileResult made = ensureFolder(folder_); !made)
        return made;
    QString written;
    const QString name = safeFileName(chosen, QStringLiteral("contact")) + QStringLiteral(".vcf");
    const FileResult result = writeNewFile(folder_, name, vcardWithUidAndRevision(card.bytes, chosen, now), &written);
    if (!result)
        return result;
    indexWritten(written);
    if (uid)
        *uid = chosen;
    if (path)
        *path = written;
    return FileResult::success();
}

} // namespace tallomer
