#pragma once
// The application menu's whole-store commands: export the store to a zip archive, import one in
// its place, and uninstall.
//
// Export archives a snapshot of the link base (never the live file with its journal) and the
// store's other files off the main thread, under a progress panel. Import checks and unpacks the
// archive into TallomerImport before anything of the store is touched; only a good archive makes
// the program quit, and the folders are swapped once the quit sequence has closed the link base.
// The replaced store waits in TallomerPrevious until the imported one has opened at a start,
// which puts it back when the imported one cannot be opened.
// Uninstall moves the stored files out and leaves links while the program runs; the removals
// wait for the end of the quit sequence as well.

#include "platform/files/FileMoves.h"
#include "platform/files/FileResult.h"
#include "runtime/Scheduler.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace tallomer {

class KELApplication;
class ZEVProgressPanel;
class ZEVUninstallPanel;

class KELWholeStore : public QObject {
    Q_OBJECT
public:
    explicit KELWholeStore(KELApplication& app);
    ~KELWholeStore() override;

    void menuTallomerExportAll();
    void menuTallomerImportAll();
    void menuTallomerQuitUninstall();
    // The pending action (1 import, 2 uninstall), once the link base is closed.
    void terminate(int appTerminate);
    // At a start, once the window stands: an export or an import that the end of an earlier run
    // cut off is told, once; the note that carried it is removed.
    void tellUnfinished();
    // The note in the store folder of the exports and imports an end of the program cut off.
    static QString unfinishedNotePath(const QString& storeFolder);
    // The quit the pending action waited for was cancelled: the action is given up and the user
    // told.
    void quitCancelled();

    // An export or an import check is running.
    bool busy() const { return busy_; }
    ZEVUninstallPanel* uninstallPanel();
    ZEVProgressPanel* progressPanel() const { return panel_.get(); }
    // The folder swap of the import goes through this rename (tests put failures in its place).
    void setRename(RenameFn rename) { rename_ = std::move(rename); }

    // Why the store in `folder` cannot be imported, or a start cannot go on with it; empty when
    // it can (read only: the link base's own checks of the file, see KELDemarrage, and the places
    // of the folders a start makes).
    static QString checkStore(const QString& folder);
    // What of a whole store an archive unpacked in `folder` lacks, as a sentence part; empty when
    // it holds what every export holds. Only the folders every start makes before the link base
    // opens are asked for: an export always carries them, while an Object's record file may be
    // missing from any store, and a look at each Object would read the whole link base.
    static QString missingFromArchive(const QString& folder);
    // A copy of the link base made through SQLite (never a torn copy of the live file).
    static FileResult snapshotDatabase(const QString& database, const QString& snapshot,
                                       const std::atomic_bool* stop = nullptr);
    // Whether path is the folder or lies inside it (links resolved).
    static bool isInside(const QString& path, const QString& folder);

private:
    void showPanel(const QString& title, const QString& message);
    void closePanel();
    void exportDone(const FileResult& result, const QString& target);
    void importChecked(const FileResult& result, const QString& archive);
    void finishImport();
    void finishUninstall();
    // An archive job under way is noted in the store folder for the next start as it begins, and
    // the note taken back once it has ended and been told: a run the program never came back
    // from (a quit, a kill, a power cut) is told by the note it leaves. `isExport`: an export to
    // `path`, else an import of it. noteUnfinished answers whether the note was written.
    static bool noteUnfinished(const QString& store, bool isExport, const QString& path);
    static void forgetUnfinished(const QString& store, bool isExport, const QString& path);
    // Puts back what the uninstall moved out and made, telling of any file that stays out; true
    // when all went back.
    bool putBack();

    KELApplication& app_;
    std::unique_ptr<ZEVProgressPanel> panel_;
    std::unique_ptr<ZEVUninstallPanel> uninstallPanel_;
    RenameFn rename_ = systemRename();
    bool busy_ = false;
    // Raised by the quit: an export or an unpack still running is given up rather than waited
    // for by a program whose window is already gone.
    std::atomic_bool givenUp_{false};
    // What a running export or unpack leaves to be taken away should the program end before its
    // result comes back on the event loop.
    std::function<void()> leftToRemove_;
    ScheduledTarget guard_{this};
};

} // namespace tallomer
