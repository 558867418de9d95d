// Opening Objects by their type, and the file manager's services for file Objects: what stands in
// the way (an archive kept in the store, a busy or broken Object, a missing file, a broken link
// standing for the file) is dealt with here.

#include "objects/viewer/ZEVItemViewer.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELLien.h"
#include "objects/view/ZEVItemStickers.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewerHost.h"
#include "platform/desktop/Desktop.h"
#include "platform/files/FileResult.h"
#include "platform/files/RecordFile.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVPersonServices.h"
#include "services/ZEVSpaceForObjectViews.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <stdio.h>
#include <unistd.h>

namespace tallomer {

namespace {

ZEVItemData& storeFor(KELI* item)
{
    if (item && item->channelInt() != 0)
        if (ZEVItemData* own = ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt()))
            return *own;
    return ZEVItemData::Current();
}

// What the desktop could not open is said at once, in front: an alert that names it and why.
// Static: the answer of the desktop's opener may come after this viewer went.
void sayCannotOpen(const QStringList& names, const QStringList& whys)
{
    const QString which = names.size() == 1 ? QStringLiteral("\u201c%1\u201d").arg(names.front())
                          : names.size() == 2
                              ? QStringLiteral("\u201c%1\u201d and \u201c%2\u201d").arg(names[0], names[1])
                              : QStringLiteral("\u201c%1\u201d and %2 others").arg(names.front()).arg(names.size() - 1);
    const QString message = QStringLiteral("%1 could not be opened.").arg(which);
    const QString why = whys.join(QLatin1Char('\n'));
    if (ZEVItemViewerHost* host = ZEVItemViewer::Host())
        host->alert(QString(), message, why, {QStringLiteral("OK")});
    else
        logFormat("ZEVItemViewer: %s %s", qUtf8Printable(message), qUtf8Printable(why));
}

// What one act that opens several Objects could not open, said in one alert rather than one an
// Object. Said once every opening of the act has answered, or a moment after the first failure:
// an opener may wait on the program it started for as long as that program runs.
class OpenFailures : public std::enable_shared_from_this<OpenFailures> {
public:
    static constexpr double kGathering = 0.5;

    // The act itself counts as an opening until it ends, so that nothing is said halfway.
    void begun() { ++running_; }
    void answered()
    {
        // An opener stopped as the program ends has nobody left to tell.
        if (--running_ == 0 && !names_.isEmpty() && Scheduler::hasShared()) {
            Scheduler::shared().cancel(this, "say");
            Scheduler::shared().perform(this, "say", 0, [self = shared_from_this()] { self->say(); });
        }
    }
    void failed(const QString& name, const QString& why)
    {
        names_ << name;
        if (!whys_.contains(why))
            whys_ << why;
        if (running_ > 0 && Scheduler::hasShared() && !Scheduler::shared().isPending(this, "say"))
            Scheduler::shared().perform(this, "say", kGathering, [self = shared_from_this()] { self->say(); });
    }

private:
    void say()
    {
        if (names_.isEmpty())
            return;
        const QStringList names = std::exchange(names_, {});
        const QStringList whys = std::exchange(whys_, {});
        sayCannotOpen(names, whys);
    }

    int running_ = 0;
    QStringList names_, whys_;
};

// The act of opening under way, if any: what fails in it is said with the rest of it.
std::shared_ptr<OpenFailures>& currentAct()
{
    static std::shared_ptr<OpenFailures> act;
    return act;
}

// One opening of the act: its end, answered or dropped, is counted.
struct Opening {
    explicit Opening(std::shared_ptr<OpenFailures> a) : act(std::move(a)) { act->begun(); }
    ~Opening() { act->answered(); }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;
    std::shared_ptr<OpenFailures> act;
};

// Said at once, or with the rest of the act under way.
void cannotOpen(const QString& name, const QString& why)
{
    if (const std::shared_ptr<OpenFailures>& act = currentAct())
        act->failed(name, why);
    else
        sayCannotOpen({name}, {why});
}

// The name an opening is told by: a file's name, or the address.
QString nameOf(const QUrl& url) { return url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toString(); }

// `also` runs as well when the desktop could not open it (a program the user declined is no
// failure), which is said in an alert.
bool openWithDesktop(const QUrl& url, Desktop::Failed also = {})
{
    std::shared_ptr<Opening> opening;
    if (const std::shared_ptr<OpenFailures>& act = currentAct())
        opening = std::make_shared<Opening>(act);
    Desktop::Failed failed = [opening, also, name = nameOf(url)](const QString& why) {
        if (also)
            also(why);
        if (opening)
            opening->act->failed(name, why);
        else
            sayCannotOpen({name}, {why});
    };
    Desktop* d = Desktop::shared();
    if (!d) {
        logFormat("ZEVItemViewer: no desktop to open %s", qUtf8Printable(url.toString()));
        failed(QStringLiteral("The desktop's services are not there."));
        return false;
    }
    return d->openUrl(url, std::move(failed));
}

// Why the record at `path` gives nothing to open, in the user's words.
QString recordProblemText(const QString& path, const RecordRead& read)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("Tallomer's record of what it stands for is missing from the store.");
    switch (read.problem) {
    case RecordProblem::None:
        return QStringLiteral("Tallomer's record of what it stands for names nothing to open.");
    case RecordProblem::Unreadable:
        return QStringLiteral("Tallomer's record of what it stands for could not be read: %1.").arg(read.systemReason);
    default:
        return QStringLiteral("Tallomer's record of what it stands for is damaged: it was cut short or changed "
                              "since it was written.");
    }
}

const QStringList kFixAliasButtons{QStringLiteral("Fix Alias…"), QStringLiteral("Cancel")};

} // namespace

void ZEVItemViewer::ReferencerHost(ZEVItemViewerHost* host) { host_ = host; }

bool ZEVItemViewer::SiArchiveExtension(const QString& suffix)
{
    static const QStringList archives{"zip", "zipx", "sit", "sitx", "tar", "rar", "7zip", "gz"};
    return !suffix.isEmpty() && archives.contains(suffix.toLower());
}

QString ZEVItemViewer::BusyText(ZEVItemOption options, bool opening)
{
    const char* what = "copying";
    if (options & ZEVOPTION_DOWNLOADING)
        what = "downloading";
    else if (options & ZEVOPTION_DUPLICATING)
        what = "duplicating";
    else if (options & ZEVOPTION_MOVING)
        what = "moving";
    return opening ? QStringLiteral("Cannot open an Object when %1").arg(QLatin1String(what))
                   : QStringLiteral("Cannot Show Original when %1").arg(QLatin1String(what));
}

bool ZEVItemViewer::RepairAlias(const QString& alias, const QString& original, QString* error)
{
    const QFileInfo info(alias);
    // The new link is made beside the old one and renamed over it: the alias is never lost.
    QString temporary;
    for (int i = 0; i < 1000; ++i) {
        const QString candidate =
            info.absolutePath() + QStringLiteral("/.%1.new-link-%2").arg(info.fileName()).arg(i);
        if (!QFileInfo(candidate).isSymLink() && !QFileInfo::exists(candidate)) {
            temporary = candidate;
            break;
        }
    }
    // The user reads error: a sentence, the system's words going to the log.
    const auto fail = [error, &alias](int systemError) {
        logFormat("RepairAlias %s: %s", qUtf8Printable(alias),
                  systemError ? std::strerror(systemError) : "no free name beside it");
        if (error)
            *error = writeFailureReason(systemError);
        return false;
    };
    if (temporary.isEmpty())
        return fail(0);
    if (::symlink(QFile::encodeName(original).constData(), QFile::encodeName(temporary).constData()) != 0)
        return fail(errno);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(alias).constData()) != 0) {
        const int e = errno;
        ::unlink(QFile::encodeName(temporary).constData());
        return fail(e);
    }
    return true;
}

QString ZEVItemViewer::typeForItem(KELI* item) const
{
    if (itemClass_)
        if (auto t = itemClass_->itemTypeForItem(item))
            return QString::fromStdString(*t);
    if (ZEVItemView* v = itemViewForItem(item))
        return v->itemType();
    return QString();
}

int ZEVItemViewer::alert(const QString& title, const QString& message, const QString& informative,
                         const QStringList& buttons)
{
    if (!host_) {
        logFormat("ZEVItemViewer alert (nobody to show it): %s %s", qUtf8Printable(message),
                  qUtf8Printable(informative));
        return int(buttons.size()) - 1;
    }
    return host_->alert(title, message, informative, buttons);
}

void ZEVItemViewer::reloadImagesForItem(KELI* item)
{
    std::vector<ZEVItemViewer*> viewers = host_ ? host_->itemViewers() : std::vector<ZEVItemViewer*>{};
    if (std::find(viewers.begin(), viewers.end(), this) == viewers.end())
        viewers.push_back(this);
    for (ZEVItemViewer* viewer : viewers)
        if (ZEVItemView* v = viewer ? viewer->itemViewForItem(item) : nullptr)
            v->updateImage();
}

int ZEVItemViewer::retrieveMissingFile(KELI* item, bool activate, QString* newPath)
{
    addItemOption(item, ZEVOPTION_NOT_FOUND);
    if (ZEVItemView* v = itemViewForItem(item))
        v->addSticker(ZEVItemStickers::kNotFound);
    if (!host_)
        return ZEVItemRetrieveCancel;
    if (activate)
        host_->activateApplication();
    const int answer = host_->retrieveItem(item, newPath);
    if (answer == ZEVItemRetrieveDelete) {
        if (space_)
            space_->userDeleteItem(item);
    } else if (answer == ZEVItemRetrieveSelect && !newPath->isEmpty()) {
        clearItemOption(item, ZEVOPTION_NOT_FOUND);
        reloadImagesForItem(item);
        if (ZEVItemView* v = itemViewForItem(item))
            v->addSticker(ZEVItemStickers::kForOptions);
        host_->updateAllTableViews();
    }
    return answer;
}

void ZEVItemViewer::userOpenItem(KELI* item, bool original)
{
    if (!item)
        return;
    ++openRequests_;
    const QString type = typeForItem(item);
    ZEVItemData& data = storeFor(item);
    if (type == QLatin1String("file")) {
        if (!original) {
            openFileItem(item);
            return;
        }
        const QUrl url = data.originalHttpUrlForItem(item);
        if (url.isEmpty())
            logLine("userOpenItem type=file original=YES ERROR");
        else
            openWithDesktop(url);
    } else if (type == QLatin1String("http")) {
        const QUrl url = original ? data.originalHttpUrlForItem(item) : data.httpUrlForItem(item);
        if (url.isEmpty()) {
            logLine(original ? "userOpenItem type:http original:YES ERROR" : "userOpenItem type:http original:NO ERROR");
            // Its address lives in its record alone: said, as for a kept message.
            if (!original) {
                const QString path = data.recordPath(item->idInt(), type);
                const RecordRead read = QFileInfo::exists(path) ? readRecordFile(path) : RecordRead{};
                const ZEVItemView* v = itemViewForItem(item);
                cannotOpen(v ? v->itemTitle() : QString(), recordProblemText(path, read));
            }
        } else if (url.isLocalFile()) {
            // The downloaded file: a file like any other.
            openWithDesktop(url);
        } else {
            // The beep may come when the desktop's opener gave up, after this viewer went; a
            // beep alone would not say that no browser took the address, nor what to do.
            openWithDesktop(url, [original, url](const QString& why) {
                Sound::shared().beep();
                logFormat("userOpenItem type:http original:%s URL:%s (%s)", original ? "YES" : "NO",
                          qUtf8Printable(url.toString()), qUtf8Printable(why));
            });
        }
    } else if (type == QLatin1String("ABPerson")) {
        ZEVPersonServices* persons = space_ ? space_->personClass() : nullptr;
        if (persons)
            persons->openPersonForItem(item);
        else
            logFormat("ZEVItemViewer userOpenItem:%lld the contacts are not there to open it",
                      static_cast<long long>(item->idInt()));
    } else if (type == QLatin1String("message") || type == QLatin1String("zevp")) {
        // The record of the Object's own Channel, by its typed id.
        const QString path = data.recordPath(item->idInt(), type);
        const RecordRead read = QFileInfo::exists(path) ? readRecordFile(path) : RecordRead{};
        const QString value = read ? recordString(*read.fields, type == QLatin1String("zevp")
                                                                    ? QStringLiteral("uid")
                                                                    : QStringLiteral("zevFilename"))
                                   : QString();
        if (value.isEmpty()) {
            Sound::shared().beep();
            logFormat("ZEVItemViewer userOpenItem: No zevData: %s", qUtf8Printable(path));
            // What it stands for is known from that record alone: a beep would leave the user
            // clicking an Object that answers nothing.
            const ZEVItemView* v = itemViewForItem(item);
            cannotOpen(v ? v->itemTitle() : QString(), recordProblemText(path, read));
            return;
        }
        if (type == QLatin1String("zevp")) {
            if (host_) {
                const ZEVItemView* v = itemViewForItem(item);
                host_->openZevpURL(value, v ? v->itemTitle() : QString());
            }
        } else {
            // "message:" links have no handler here: the kept message file is what opens.
            openWithDesktop(QUrl::fromLocalFile(value));
        }
    } else {
        logFormat("ZEVItemViewer userOpenItem:%lld (ERROR unsupported type = %s)",
                  static_cast<long long>(item->idInt()), qUtf8Printable(type));
        const ZEVItemView* v = itemViewForItem(item);
        cannotOpen(v ? v->itemTitle() : QString(),
                   QStringLiteral("Tallomer does not know how to open an Object of this kind."));
    }
}

void ZEVItemViewer::openFileItem(KELI* item)
{
    ZEVItemData& data = storeFor(item);
    QString path = data.fileUrlForItem(item);
    if (path.isEmpty()) {
        // A link whose original went: the link itself stands for the file, to be repaired.
        const QString recorded = data.recordedFilePathForItem(item);
        if (!recorded.isEmpty() && QFileInfo(recorded).isSymLink() && !QFileInfo::exists(recorded))
            path = recorded;
    }
    if (path.isEmpty()) {
        const ZEVItemOption options = item->baseInt();
        if (options & ZEVOPTION_MASK_BUSY) {
            alert(QString(), QStringLiteral("Error!"), BusyText(options, true), {QStringLiteral("OK")});
        } else if (options & ZEVOPTION_ERROR) {
            alert(QString(), QStringLiteral("Error!"), QStringLiteral("Error when opening Object"),
                  {QStringLiteral("OK")});
        } else {
            QString chosen;
            if (retrieveMissingFile(item, true, &chosen) == ZEVItemRetrieveSelect && chosen.isEmpty())
                logLine("userOpenItem type=file original=NO ERROR");
        }
        return;
    }

    const QFileInfo info(path);
    if (SiArchiveExtension(info.suffix()) && ZEVItemDataChannels::IfHoldByZev(path)) {
        alert(QString(), QStringLiteral("Opening \"%1\"").arg(info.fileName()),
              QStringLiteral("Move the file before opening (Menu \"Object/Handle Objects/Move to…\")"),
              {QStringLiteral("OK")});
        return;
    }
    // A link whose original went is repaired, not handed to the desktop.
    if (!info.isSymLink() || QFileInfo::exists(path)) {
        openWithDesktop(QUrl::fromLocalFile(path));
        return;
    }

    const QString name = info.fileName();
    if (alert(QStringLiteral("Opening Object…"), QStringLiteral("Do you want to fix alias?"),
              QStringLiteral("The alias \"%1\" can't be opened because the original item can't be found.").arg(name),
              kFixAliasButtons) != 0)
        return;
    const QString original = host_ ? host_->chooseFile(QStringLiteral("Select New Original"),
                                                      QStringLiteral("Select the item you want alias \"%1\" to open.")
                                                          .arg(name),
                                                      QStringLiteral("Open"))
                                   : QString();
    if (original.isEmpty())
        return;
    QString error;
    if (!RepairAlias(path, original, &error)) {
        logFormat("Error when creating new alias: %s", qUtf8Printable(error));
        alert(QString(), QStringLiteral("The alias \"%1\" could not be repaired.").arg(name), error,
              {QStringLiteral("OK")});
        return;
    }
    openWithDesktop(QUrl::fromLocalFile(path));
    data.updateFileUidWithItem(item, path);
    if (ZEVItemView* v = itemViewForItem(item))
        v->updateImage();
}

void ZEVItemViewer::userOpenSelectedItemViews()
{
    // The Objects first: a retrieve panel may delete a view on the way.
    std::vector<KELI*> items;
    for (ZEVItemViewForDesks* v : visibleItemViewsForMode(frontMode()))
        if (v && v->item())
            items.push_back(v->item());
    userOpenItems(items);
}

void ZEVItemViewer::userOpenItems(const std::vector<KELI*>& items)
{
    // An act within an act (a panel's open reaching the desk's) is the outer one's.
    if (currentAct()) {
        for (KELI* item : items)
            userOpenItem(item, false);
        return;
    }
    const auto act = std::make_shared<OpenFailures>();
    currentAct() = act;
    const auto ended = std::make_unique<Opening>(act);
    for (KELI* item : items)
        userOpenItem(item, false);
    currentAct().reset();
}

bool ZEVItemViewer::userShowOriginalForItem(KELI* item)
{
    if (!item)
        return false;
    ZEVItemData& data = storeFor(item);
    const QString path = data.fileUrlForItem(item);
    if (!path.isEmpty()) {
        if (Desktop* d = Desktop::shared())
            d->reveal(path);
        else
            logFormat("ZEVItemViewer userShowOriginalForItem: no desktop to show %s", qUtf8Printable(path));
        return true;
    }
    const ZEVItemOption options = item->baseInt();
    if (options & ZEVOPTION_MASK_BUSY) {
        alert(QString(), QStringLiteral("Error!"), BusyText(options, false), {QStringLiteral("OK")});
        Sound::shared().beep();
        return false;
    }
    if (options & ZEVOPTION_ERROR) {
        alert(QString(), QStringLiteral("Error!"), QStringLiteral("Error when Show Original"), {QStringLiteral("OK")});
        Sound::shared().beep();
        return false;
    }
    QString chosen;
    const int answer = retrieveMissingFile(item, false, &chosen);
    if (answer == ZEVItemRetrieveSelect) {
        if (chosen.isEmpty()) {
            logLine("userShowOriginalForItem: ERROR");
            return false;
        }
        return true;
    }
    return false;
}

void ZEVItemViewer::userGetInfoForItem(KELI* item) { userGetInfoForItems({item}); }

void ZEVItemViewer::userGetInfoForItems(const std::vector<KELI*>& items)
{
    QStringList paths, names, gone;
    bool allDownloading = true;
    for (KELI* item : items) {
        if (!item || typeForItem(item) != QLatin1String("file"))
            continue;
        ZEVItemData& data = storeFor(item);
        const QString path = data.fileUrlForItem(item);
        if (!path.isEmpty()) {
            paths << path;
            names << QFileInfo(path).fileName();
            continue;
        }
        logFormat("ZEVItemViewer userGetInfoForItem:%lld has no file", static_cast<long long>(item->idInt()));
        const QString recorded = data.recordedFilePathForItem(item);
        gone << (recorded.isEmpty() ? QStringLiteral("this Object") : QFileInfo(recorded).fileName());
        allDownloading = allDownloading && (item->baseInt() & ZEVOPTION_DOWNLOADING);
    }
    // One alert names the first file and how many more; the desktop's answer may come after this
    // viewer went.
    const auto whose = [](const QStringList& which) {
        return which.size() == 1 ? QStringLiteral("\u201c%1\u201d").arg(which.front())
               : which.size() == 2
                   ? QStringLiteral("\u201c%1\u201d and \u201c%2\u201d").arg(which[0], which[1])
                   : QStringLiteral("\u201c%1\u201d and %2 other files").arg(which.front()).arg(which.size() - 1);
    };
    const auto tell = [whose](const QStringList& which, const QString& why) {
        if (ZEVItemViewerHost* host = ZEVItemViewer::Host())
            host->alert(QString(), QStringLiteral("The information of %1 cannot be shown.").arg(whose(which)), why,
                        {QStringLiteral("OK")});
    };
    // A command that does nothing at all reads as a broken one: say why there is nothing to show.
    const bool one = gone.size() == 1;
    const QString goneWhy =
        allDownloading
            ? (one ? QStringLiteral("Its file is still being downloaded. Try again once it has come.")
                   : QStringLiteral("Their files are still being downloaded. Try again once they have come."))
        : one
            ? QStringLiteral("Its file is no longer where it was: it was moved, renamed or deleted. Open the Object to "
                             "look for its file.")
            : QStringLiteral("Their files are no longer where they were: they were moved, renamed or deleted. Open "
                             "each Object to look for its file.");
    if (paths.isEmpty()) {
        if (!gone.isEmpty())
            tell(gone, goneWhy);
        return;
    }
    // The files that are gone are told with what became of the others, once the file manager
    // answered: two alerts in a row would tell half of it each.
    const auto shown = [gone, tell, goneWhy] {
        if (!gone.isEmpty())
            tell(gone, goneWhy);
    };
    const auto failed = [names, gone, tell, whose, one, allDownloading](const QString& why) {
        if (gone.isEmpty()) {
            tell(names, why);
            return;
        }
        const QString missing =
            allDownloading
                ? (one ? QStringLiteral("%1 is still being downloaded.")
                       : QStringLiteral("%1 are still being downloaded."))
                      .arg(whose(gone))
                : (one ? QStringLiteral(
                             "%1 is no longer where it was: it was moved, renamed or deleted; open its Object "
                             "to look for its file.")
                       : QStringLiteral("%1 are no longer where they were: they were moved, renamed or deleted; open "
                                        "each Object to look for its file."))
                      .arg(whose(gone));
        tell(gone + names, missing + QLatin1Char(' ') + why);
    };
    if (Desktop* d = Desktop::shared())
        d->showInfo(paths, failed, shown);
    else
        failed(QStringLiteral("No file manager is there."));
}

} // namespace tallomer
