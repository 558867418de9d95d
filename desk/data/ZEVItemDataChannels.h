#pragma once
// The Channels of the Object data store: one store per Channel, registered by Channel id for the
// whole run, the current Channel, and what every store shares (the folders, the volumes, the
// space controller, the report of failed writes, the tests of where a file lies). Class state
// only; main thread only.

#include "desk/data/ZEVSpaceForItemData.h"
#include "engine/KELTypes.h"
#include "platform/files/Volumes.h"
#include "platform/files/FileResult.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tallomer {

class ZEVItemData;

// The folders the application object owns; the store never guesses them.
struct ZEVItemDataFolders {
    QString zevDir;    // the store folder ($XDG_DATA_HOME/Tallomer)
    QString zevData;   // parent of the per-Channel record folders (…/local/zevData)
    QString zevDrop;   // parent of the per-Channel drop folders (…/local/zevDrop)
    QString zevFolder; // the user's drop folder ~/Tallomer
    QString trash;     // the user's Trash ($XDG_DATA_HOME/Trash); empty: derived from XDG_DATA_HOME
    QString cloud;     // a cloud documents folder, if the user has one; empty: none
    QStringList applications; // folders of installed applications; empty: the usual ones
};

class ZEVItemDataChannels {
public:
    ZEVItemDataChannels() = delete;

    // ---- shared state ----
    static void SetFolders(const ZEVItemDataFolders& folders);
    static const ZEVItemDataFolders& Folders();
    // The volumes used by the "another volume" test (default: this machine's, read once).
    static void SetVolumeMap(std::optional<VolumeMap> volumes);
    // Forgets every store and the class state (the end of a run; tests). The store-error hook
    // stays: the application sets it once for the run.
    static void Reset();

    // Told once for every failed write of a record or a generated file, after the log line, with
    // the errno that stopped it (0: none known); the application turns it into one alert per run
    // that says why in the user's words.
    using StoreErrorHook = std::function<void(const QString& message, int systemError)>;
    static void setStoreErrorHook(StoreErrorHook hook);
    // Logs a write that did not happen and tells the hook.
    static void ReportStoreError(const QString& message, int systemError = 0);
    static void ReportStoreError(const FileResult& written);
    // While one lives, the failed writes reported are kept for the act that made it, which tells
    // them in its own sentence (naming what the user loses) rather than in the general alert.
    // What it does not take is reported as usual when it goes. Main thread; they nest.
    class HeldStoreErrors {
    public:
        HeldStoreErrors();
        ~HeldStoreErrors();
        HeldStoreErrors(const HeldStoreErrors&) = delete;
        HeldStoreErrors& operator=(const HeldStoreErrors&) = delete;
        bool any() const { return !errors_.empty(); }
        // The errno of the first failed write (0: none known), and the user is told by the caller.
        int take();

    private:
        friend class ZEVItemDataChannels;
        std::vector<std::pair<QString, int>> errors_;
        HeldStoreErrors* outer_ = nullptr;
    };
    // Tells the user, from the event loop, that what a deleted Object left (its file in the drop
    // folder, or its own folder in the store) could not be moved to the Trash and stays where it
    // is; why is a sentence of the system's refusal. The failures of one turn are told in one alert.
    static void TellNotTrashed(const QString& path, bool inDropFolder, const QString& why);

    // Not owned; nullptr for none.
    static void ReferencerSpaceController(ZEVSpaceForItemData* space);
    static ZEVSpaceForItemData* SpaceController();
    // The space controller, or before there is one a stand-in that answers "unknown" to every
    // question.
    static ZEVSpaceForItemData& Space();

    // ---- the registry ----
    // Lists the Channel folders of dataFolder and answers how many records they hold.
    static double PrepareDicosForURL(const QString& dataFolder);
    // Builds and registers the store of every listed Channel; increment is called once per record.
    static void InitializeDicos(const std::function<void()>& increment = {});
    static bool CreateItemDataForChannelInt(KELId channel);
    // Once the link base is open: every store's records of Objects it does not hold go.
    static void ForgetRecordsOfUnstoredObjects();
    // Forgets the store of a Channel the link base did not keep, with its folders while they
    // hold nothing: a later Channel given the same id starts empty.
    static void ForgetItemDataForChannelInt(KELId channel);
    static void SetCurrentChannelInt(KELId channel);
    static KELId CurrentChannelInt();
    // The registered store (owned by the registry), nullptr for none.
    static ZEVItemData* ItemDataForChannelInt(KELId channel);
    // The same, or the current Channel's store for Channel 0 or one without a store.
    static ZEVItemData& ItemDataOrCurrentForChannelInt(KELId channel);
    static std::vector<ZEVItemData*> ItemDatas();

    // ---- where a file lies ----
    static bool IfHoldByZev(const QString& path);
    static bool IfHoldByZevFolder(const QString& path);
    static bool IfHoldByCloud(const QString& path);
    static bool IfHoldByTrash(const QString& path);
    static bool IfHoldByApplications(const QString& path);
    static bool IfHoldByExtern(const QString& path);
    // The place in this store of a path inside the drop folders of another store (the one this
    // store was unpacked from, when it came from another home's archive); empty for any other path.
    static QString PlaceInThisStore(const QString& path);
};

} // namespace tallomer
