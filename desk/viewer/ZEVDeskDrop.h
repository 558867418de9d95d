#pragma once
// What lands on one cursor's desk: whatever is dropped or pasted there, and the files opened
// through the desktop. Every kind of thing follows one rule: an Object the store already holds
// for it (by its uid, files also by their path) is reused and its icon recalled; otherwise a new
// Object of the current Channel is made, its record written and a new icon placed, each new icon
// one drop shift further from the drop point than the one before.
//
// The desk viewer owns one and answers for it. Locations are desk points, y-up.

#include "desk/pasteboard/ZEVPasteboard.h"
#include "runtime/Scheduler.h"

#include <QPointF>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

class KELI;
class ZEVItemDataFiles;
class QMimeData;

namespace tallomer {

class ZEVDeskViewer;

class ZEVDeskDrop {
public:
    // `desk` owns this part and is not owned here.
    explicit ZEVDeskDrop(ZEVDeskViewer& desk) : desk_(desk) {}
    ZEVDeskDrop(const ZEVDeskDrop&) = delete;
    ZEVDeskDrop& operator=(const ZEVDeskDrop&) = delete;

    // Drag feedback: the existing Objects of the drag are selected (once per drag), and the answer
    // is Copy for web links, Link for files, pictures, Objects, messages and contacts, Copy for
    // text alone, and no action for nothing usable.
    Qt::DropAction dragOperationForDraggingInfo(const QMimeData* data, long sequence);
    // A drop at the location; whether it was handled.
    bool userPerformDragWithInfo(const QMimeData* data, const QPointF& location, long sequence);
    // The pasteboard already analysed, a paste at the pointer.
    bool userPerformPaste();
    // The analysed lists land at the location, held inside the desk's limits.
    bool _performDragOrPasteInLocation(const QPointF& location);
    // Files opened through the desktop: placed at the default positions; paths naming no file
    // are skipped with a log line. A few are taken at once, the rest on later turns of the event
    // loop (each file is written to the disk before the next: thousands would hold the window for
    // as many seconds); once the last is placed, all of them are selected together.
    void addFilenames(const QStringList& paths);
    // At most this many files, or this long, on one turn.
    static constexpr int kMostNamesPerTurn = 50;
    static constexpr int kNamesTurnMilliseconds = 50;
    // Every file still waiting is placed now and all are selected: the program quits, and the
    // later turns would never come.
    void finishAddingFilenames();

    // One operation per kind; each answers its handled flag.
    bool _addBookmarkDicos(const QList<PastedBookmark>& bookmarks, ZEVItemSet& set, const QPointF& location,
                           double& countShift);
    bool _addHttpURLs(const QList<QUrl>& urls, ZEVItemSet& set, const QPointF& location, double& countShift);
    bool _addBitmapImage(const ZEVPastedImage& image, const QUrl& httpURL, ZEVItemSet& set, const QPointF& location,
                         double& countShift);
    bool _addPDFImage(const ZEVPastedPdf& pdf, const QUrl& httpURL, ZEVItemSet& set, const QPointF& location,
                      double& countShift);
    bool _addBitmapImages(const QList<ZEVPastedImage>& images, ZEVItemSet& set, const QPointF& location,
                          double& countShift);
    bool _addPDFImages(const QList<ZEVPastedPdf>& pdfs, ZEVItemSet& set, const QPointF& location, double& countShift);
    bool _addZevItems(const std::vector<ZEVItemPB>& records, ZEVItemSet& set, const QPointF& location,
                      double& countShift);
    bool _addFileURLs(const QList<QUrl>& urls, ZEVItemSet& set, const QPointF& location, double& countShift);
    bool _addITunesTracks(const QList<ZEVTrack>& tracks, ZEVItemSet& set, const QPointF& location,
                          double& countShift);
    bool _addMessages(const std::vector<ZEVMessageDico>& messages, ZEVItemSet& set, const QPointF& location,
                      double& countShift);
    bool _addAttributedStrings(const QList<ZEVRichText>& texts, ZEVItemSet& set, const QPointF& location,
                               double& countShift);
    bool _addABPersonUIDs(const std::vector<ZEVPastedPerson>& persons, ZEVItemSet& set, const QPointF& location,
                          double& countShift);

    // Two or more web addresses dropped or pasted: a few are placed when the call returns, the
    // rest on later turns of the event loop, each turn's Objects joining the selected filters;
    // a drop made while another's addresses wait goes after them. Whether any was placed or waits.
    bool addHttpURLsInTurns(const QList<QUrl>& urls, ZEVItemSet& set, const QPointF& location);

    // The title of a web Object made from an address: the last part of its path, else its host.
    static QString displayNameForUrl(const QUrl& url);

private:
    // A new icon at the location shifted by countShift, which then grows by the drop shift.
    bool placeNew(KELI* item, ZEVItemSet& set, const QPointF& location, double& countShift);
    // placeNew for an Object just made: one whose icon could not be stored is taken back.
    bool placeMade(KELI* item, ZEVItemSet& set, const QPointF& location, double& countShift);
    // A file Object made from pasted bytes, with its record, and placed; `make` writes the file for
    // the Object it is given and answers its path ("" when it could not). With a page address, the
    // page's web Object is made first when it has none.
    using MakeFile = std::function<QString(ZEVItemDataFiles&, KELI*)>;
    void addMadeFile(const QString& title, const QString& icon, const QUrl& httpURL, const MakeFile& make,
                     ZEVItemSet& set, const QPointF& location, double& countShift);
    // The download of a web Object whose icon was just placed; an Object left in error by a
    // refused start shows it at once.
    void startWebDownload(KELI* item, const QUrl& url);
    // An icon the Object has is recalled; one without gets a new icon (answers true then).
    bool placeReused(KELI* item, ZEVItemSet& set, const QPointF& location, double& countShift);
    // A file as dropped: its Object reused or made. *handled is set when the Object was found
    // by path or a new icon was placed.
    void addFile(const QString& path, ZEVItemOption newOptions, ZEVItemSet& set, const QPointF& location,
                 double& countShift, bool* handled);
    void afterDrop();
    // The next waiting files of addFilenames; a later turn is asked for while some are left, and
    // the last turn selects them all. The first turn is the call's own.
    void addSomeFilenames(bool first);
    // Waiting files taken while `more` answers true for the count taken so far, as one lot: one
    // commit of the link base, and their records brought to the disk together before it.
    void takeNames(const std::function<bool(int taken)>& more);
    void addFilename(const QString& given, ZEVItemSet& set);
    // One address, its Object reused or made; true when an icon was placed or recalled anew.
    // An empty title names a new Object after its address.
    bool addHttpURL(const QUrl& url, const QString& title, ZEVItemSet& set, const QPointF& location,
                    double& countShift);
    struct WaitingUrls {
        std::deque<QUrl> urls;
        QPointF location;
        double shift = 0;
        bool placed = false; // any icon of this drop placed or recalled anew so far
        bool taken = false;  // any Object of this drop on the desk so far, new or recalled
    };
    void takeSomeUrls(WaitingUrls& drop, ZEVItemSet& set, bool first);
    // What the pasteboard analysed holds, by kind; `waiting` tells addresses left for later turns.
    bool addWhatCame(ZEVItemSet& set, const QPointF& location, double& countShift, bool& waiting);
    // What `add` makes and places as one lot: one commit of the link base, the records written
    // meanwhile brought to the disk together just before it, the downloads of its web Objects
    // started after it. A refused commit (told by the store's own alert) leaves none of the lot's
    // new Objects in `set`, nor a view or a record of them, and starts no download. A lot begun
    // inside another is part of that one.
    void asOneLot(ZEVItemSet& set, const std::function<void()>& add);
    // The next turn of the first waiting drop of addresses; the last one of a drop beeps when
    // none of its addresses came to the desk.
    void addSomeUrls();

    ZEVDeskViewer& desk_; // not owned: owns this part
    // What this drop or paste named and left where it is, one line each, told after it.
    QStringList refused_;
    std::deque<QString> waitingNames_;
    ZEVItemSet namesTaken_; // the Objects of the files added so far, selected once all are
    std::deque<WaitingUrls> waitingUrls_;
    int lotDepth_ = 0;
    std::vector<std::pair<KELI*, QUrl>> lotDownloads_; // of the lot under way, started once it is stored
    ScheduledTarget guard_{this};
};

} // namespace tallomer
