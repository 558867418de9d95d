/*
 * Holds what every Channel's ZEVItemData store shares: the registry of stores by Channel id, the
 * current Channel, the folders, the Space controller, the volume map and the routing of store
 * errors. At start, PrepareDicosForURL lists the Channel folders and counts their files,
 * InitializeDicos then builds a store for each listed folder, and ForgetRecordsOfUnstoredObjects
 * asks each registered store to drop orphaned records. Store errors are logged, then kept by the
 * innermost HeldStoreErrors scope or passed to the hook. Trash failures gather into one alert,
 * deferred through the Scheduler when there is one.
 */
#include "desk/data/ZEVItemDataChannels.h"
#include "platform/NameText.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataSupport.h"
#include "desk/model/ZEVDeskIds.h"
#include "platform/files/UserFolders.h"
#include "runtime/Scheduler.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <unistd.h>

namespace tallomer {

using namespace itemdata;

namespace {

// Reached only through state(). Reset clears the registry, folders, Space, volumes and current
// Channel, but not the error hook, the held scopes or alert lines still waiting.
struct ClassState {
    ZEVItemDataFolders folders;
    QStringList channelFolders;
    std::map<KELId, std::unique_ptr<ZEVItemData>> registry;
    KELId current = KELOBJECT_HOME_CHANNEL;
    ZEVSpaceForItemData* space = nullptr;
    // Absent until IfHoldByExtern first needs it; it is then read from the system once and kept.
    std::optional<VolumeMap> volumes;
    ZEVItemDataChannels::StoreErrorHook storeErrorHook;
    // Each HeldStoreErrors keeps the scope it replaced in outer_, so the scopes form a stack.
    ZEVItemDataChannels::HeldStoreErrors* held = nullptr; // the innermost
    QStringList notTrashed; // the lines of the alert waiting to be shown
};

ClassState& state()
{
    static ClassState s;
    return s;
}

// "/homework" is not inside "/home".
bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString p = cleanPath(path);
    const QString f = cleanPath(folder);
    // Every path lies inside the root; the slash test below would fail there, since the character
    // after "/" is not another '/'.
    if (f == QLatin1String("/"))
        return true;
    // For folder "/home", "/home/a" passes because the character at index 5 is '/', while
    // "/homework" fails on 'w'. When p equals f, the check stops before at() can read past p's
    // end.
    return p == f || (p.startsWith(f) && p.at(f.size()) == QLatin1Char('/'));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared state

void ZEVItemDataChannels::SetFolders(const ZEVItemDataFolders& folders) { state().folders = folders; }

const ZEVItemDataFolders& ZEVItemDataChannels::Folders() { return state().folders; }

void ZEVItemDataChannels::SetVolumeMap(std::optional<VolumeMap> volumes) { state().volumes = std::move(volumes); }

void ZEVItemDataChannels::Reset()
{
    ClassState& s = state();
    s.registry.clear();
    s.channelFolders.clear();
    s.current = KELOBJECT_HOME_CHANNEL;
    s.space = nullptr;
    s.volumes.reset();
    s.folders = {};
}

void ZEVItemDataChannels::setStoreErrorHook(StoreErrorHook hook) { state().storeErrorHook = std::move(hook); }

void ZEVItemDataChannels::ReportStoreError(const QString& message, int systemError)
{
    // Logged even when a scope holds the error.
    say(QStringLiteral("ZEVItemData ERROR: %1").arg(message));
    if (HeldStoreErrors* held = state().held) {
        held->errors_.emplace_back(message, systemError);
        return;
    }
    if (state().storeErrorHook)
        state().storeErrorHook(message, systemError);
}

ZEVItemDataChannels::HeldStoreErrors::HeldStoreErrors() : outer_(state().held) { state().held = this; }

ZEVItemDataChannels::HeldStoreErrors::~HeldStoreErrors()
{
    // The scope pops itself first, then hands its errors outward. Nested scopes therefore reach
    // the hook only when the outermost one ends.
    state().held = outer_;
    for (const auto& [message, systemError] : std::exchange(errors_, {})) {
        if (outer_)
            outer_->errors_.emplace_back(message, systemError);
        else if (state().storeErrorHook)
            state().storeErrorHook(message, systemError);
    }
}

int ZEVItemDataChannels::HeldStoreErrors::take()
{
    // The system error of the first held error, or 0 when none is held. Clearing means the
    // destructor forwards nothing.
    const int first = errors_.empty() ? 0 : errors_.front().second;
    errors_.clear();
    return first;
}

void ZEVItemDataChannels::ReportStoreError(const FileResult& written)
{
    ReportStoreError(written.error, written.systemError);
}

void ZEVItemDataChannels::TellNotTrashed(const QString& path, bool inDropFolder, const QString& why)
{
    const QString name = QFileInfo(path).fileName();
    const QString line =
        inDropFolder
            ? QStringLiteral("\u201c%1\u201d could not be moved to the Trash. %2 It stays in your drop folder, and "
                             "Tallomer does not make it an Object again.")
                  .arg(name, why)
            : QStringLiteral("The folder of a deleted Object could not be moved to the Trash. %1 It stays at %2.")
                  .arg(why, isolatedName(path));
    ClassState& s = state();
    // The line waits in shared state, so one alert lists every failure added before it shows.
    s.notTrashed << line;
    const auto show = [] {
        const QStringList lines = std::exchange(state().notTrashed, {});
        if (lines.isEmpty())
            return;
        ZEVAlert::ShowSimpleAlertWithMessage(
            lines.size() == 1 ? QStringLiteral("A file could not be moved to the Trash.")
                              : QStringLiteral("%1 files could not be moved to the Trash.").arg(lines.size()),
            lines.join(u'\n'));
    };
    // A modal alert inside the deletion would let timers run link base code in the middle of it.
    if (!Scheduler::hasShared()) {
        // Without a Scheduler the alert shows at once.
        show();
        return;
    }
    // While a show is pending, later failures only add lines, and that one show reads them all
    // when it runs.
    if (!Scheduler::shared().isPending(&s, "tellNotTrashed"))
        Scheduler::shared().perform(&s, "tellNotTrashed", 0, show);
}

void ZEVItemDataChannels::ReferencerSpaceController(ZEVSpaceForItemData* controller) { state().space = controller; }

ZEVSpaceForItemData* ZEVItemDataChannels::SpaceController() { return state().space; }

ZEVSpaceForItemData& ZEVItemDataChannels::Space()
{
    static ZEVUnknownSpaceForItemData fallback;
    return state().space ? *state().space : fallback;
}

// ---------------------------------------------------------------------------------------------
// The registry

double ZEVItemDataChannels::PrepareDicosForURL(const QString& dataFolder)
{
    ClassState& s = state();
    s.channelFolders.clear();
    double total = 0;
    const QDir dir(dataFolder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Only folders named by a Channel id hold records; anything else would become a store of
        // Channel 0.
        bool ok = false;
        // A folder "12" gives Channel 12. A folder "0", a name such as "notes" or a plain file
        // "12" is skipped.
        const KELId channel = entry.fileName().toULongLong(&ok);
        if (!entry.isDir() || !ok || channel == 0) {
            say(QStringLiteral("PrepareDicosForURL: skipped %1").arg(entry.filePath()));
            continue;
        }
        s.channelFolders << entry.filePath();
        // The counted files are summed into the total that is returned.
        total += QDir(entry.filePath()).entryList(QDir::Files | QDir::NoDotAndDotDot).size();
    }
    return total;
}

void ZEVItemDataChannels::InitializeDicos(const std::function<void()>& increment)
{
    ClassState& s = state();
    for (const QString& folder : s.channelFolders) {
        // PrepareDicosForURL has already checked the name. A Channel already registered is not
        // built again, and a store that fails to build is left out.
        const KELId channel = QFileInfo(folder).fileName().toULongLong();
        if (s.registry.count(channel))
            continue;
        if (auto store = ZEVItemData::initDicosForChannelInt(channel, increment))
            s.registry[channel] = std::move(store);
    }
}

void ZEVItemDataChannels::ForgetRecordsOfUnstoredObjects()
{
    for (const auto& [channel, store] : state().registry)
        store->forgetRecordsOfUnstoredObjects();
}

bool ZEVItemDataChannels::CreateItemDataForChannelInt(KELId channel)
{
    if (channel == 0)
        return false;
    ClassState& s = state();
    if (s.registry.count(channel))
        return true;
    auto store = ZEVItemData::initDicosForChannelInt(channel);
    if (!store)
        return false;
    s.registry[channel] = std::move(store);
    return true;
}

void ZEVItemDataChannels::ForgetItemDataForChannelInt(KELId channel)
{
    ClassState& s = state();
    const auto it = s.registry.find(channel);
    if (it == s.registry.end())
        return;
    for (const QString& folder : {it->second->zevDropURL(), it->second->zevDataURL()})
        QDir().rmdir(folder);
    s.registry.erase(it);
}

void ZEVItemDataChannels::SetCurrentChannelInt(KELId channel) { state().current = channel; }

KELId ZEVItemDataChannels::CurrentChannelInt() { return state().current; }

ZEVItemData& ZEVItemDataChannels::ItemDataOrCurrentForChannelInt(KELId channel)
{
    // Channel 0 or an unregistered one falls back to the current store.
    if (ZEVItemData* d = channel ? ItemDataForChannelInt(channel) : nullptr)
        return *d;
    return ZEVItemData::Current();
}

ZEVItemData* ZEVItemDataChannels::ItemDataForChannelInt(KELId channel)
{
    const auto it = state().registry.find(channel);
    return it == state().registry.end() ? nullptr : it->second.get();
}

std::vector<ZEVItemData*> ZEVItemDataChannels::ItemDatas()
{
    std::vector<ZEVItemData*> out;
    // The stores come out in ascending Channel id, since the registry is a std::map.
    for (const auto& [channel, store] : state().registry)
        out.push_back(store.get());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Where a file lies

bool ZEVItemDataChannels::IfHoldByZev(const QString& path) { return isInside(path, state().folders.zevDir); }

bool ZEVItemDataChannels::IfHoldByZevFolder(const QString& path)
{
    return isInside(path, state().folders.zevFolder);
}

bool ZEVItemDataChannels::IfHoldByCloud(const QString& path) { return isInside(path, state().folders.cloud); }

bool ZEVItemDataChannels::IfHoldByTrash(const QString& path)
{
    if (isInside(path, trashFolder()))
        return true;
    // The trash at the top of another volume.
    const QString uid = QString::number(::getuid());
    const QString clean = cleanPath(path);
    return clean.contains(QStringLiteral("/.Trash-%1/").arg(uid))
        || clean.contains(QStringLiteral("/.Trash/%1/").arg(uid));
}

bool ZEVItemDataChannels::IfHoldByApplications(const QString& path)
{
    QStringList folders = state().folders.applications;
    // When no folders are set, the usual system and per-user application folders and /opt are
    // used.
    if (folders.isEmpty())
        folders << QStringLiteral("/usr/share/applications") << QStringLiteral("/usr/local/share/applications")
                << userFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications")
                << QStringLiteral("/opt");
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString& folder) { return isInside(path, folder); });
}

bool ZEVItemDataChannels::IfHoldByExtern(const QString& path)
{
    if (path.isEmpty())
        return false;
    ClassState& s = state();
    if (!s.volumes)
        s.volumes = VolumeMap::system();
    // Once read, the map is kept until SetVolumeMap or Reset replaces or clears it.
    return s.volumes->isExternal(path);
}

QString ZEVItemDataChannels::PlaceInThisStore(const QString& path) { return itemdata::inThisStore(path); }

} // namespace tallomer
