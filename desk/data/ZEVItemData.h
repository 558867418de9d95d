#pragma once
// The Object data store of one Channel: what an Object stands for outside the link base (the file
// it refers to, its web address, the contact, the mail message, the saved desk view).
//
// Layout, per Channel id C and Object id N (both decimal):
//   <data folder>/C/N.file | N.http | N.zevp | N.message | N.ABPerson   record files (RecordFile.h)
//   <data folder>/C/N.left     the file of deleted Object N that could not go to the Trash
//   <drop folder>/C/N/                                                   files generated for N
//
// Record fields (text unless noted):
//   file      bookmark (bytes, FileBookmark.h), path, uid, httpPath ("" when none)
//   http      uid (the web address)
//   zevp      path (the saved desk image), uid (the zevp address)
//   message   the mail message's fields as handed in; zevFilename, createdDate, modifiedDate, uid
//   ABPerson  uid (the contact's unique id)
//   left      uid, path (the file as it was left in the drop folder)
//
// The stores are registered by Channel id in ZEVItemDataChannels, which also keeps the current
// Channel and what all stores share; the generated files are ZEVItemDataFiles'. Main thread only.

#include "desk/data/ZEVItemDataChannels.h"
#include "desk/data/ZEVItemDataFiles.h"
#include "desk/data/ZEVSpaceForItemData.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELTypes.h"
#include "platform/files/FileBookmark.h"

#include <QCborMap>
#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

class KELI;

namespace tallomer {

class ZEVItemData {
public:
    // The current Channel's store. Without one (no Channel made yet, a store that could not be
    // built) a store of no Channel stands in: it finds nothing, answers nothing and writes nothing,
    // so that callers never test for it.
    static ZEVItemData& Current();
    // Whether this is that stand-in.
    bool isNone() const { return channelInt_ == 0; }

    // The uid of the file at path: survives renames and moves; "" when there is no file.
    static QString UidForURL(const QString& path);
    // Rewrites a record moved from the single-Channel layout into the home Channel.
    static void TransitionForDataURL(const QString& recordPath);

    // ---- building a Channel's store ----
    // Creates the Channel's folders when missing and loads its indexes; nullptr on failure.
    static std::unique_ptr<ZEVItemData> initDicosForChannelInt(KELId channel,
                                                               const std::function<void()>& increment = {});
    ~ZEVItemData();
    ZEVItemData(const ZEVItemData&) = delete;
    ZEVItemData& operator=(const ZEVItemData&) = delete;

    KELId channelInt() const { return channelInt_; }
    const QString& zevDropURL() const { return zevDropURL_; }
    const QString& zevDataURL() const { return zevDataURL_; }
    // The Object's own folder in the drop folder (it may not exist).
    QString itemDropFolder(KELId item) const;
    QString recordPath(KELId item, const QString& kind) const;

    // The files generated for this Channel's Objects.
    ZEVItemDataFiles& files() { return files_; }

    // ---- writing ----
    // Each answers whether the record was written and indexed.
    bool createFileURL(const QString& filePath, const QUrl& httpURL, KELI* item);
    // The record of a file that lies at fileNow until it is renamed to filePath, in the same
    // folder, once recorded: the record names filePath, with the identity of the file at fileNow
    // (a rename keeps it). The uid of the file the record named there before is forgotten.
    bool createFileURLForRenamed(const QString& filePath, const QString& fileNow, const QUrl& httpURL, KELI* item);
    bool createZevpURL(const QString& imagePath, const QString& zevpString, KELI* item);
    bool createFileHttpWithUid(const QString& url, KELI* item);
    bool createFilePersonWithUid(const QString& uid, KELI* item);
    bool createFileMessageWithDico(const QCborMap& dico, KELI* item);
    bool updatePersonUidWithIem(KELI* item, const QString& newUid);

    // ---- lookups ----
    KELId itemNumberWithUid(const QString& uid) const;   // 0 when none
    KELId itemNumberWithPath(const QString& path) const; // 0 when none
    // The web Object whose web location file, made in its own drop folder for a copy, is at
    // path; 0 when path is no such file.
    KELId itemNumberWithWeblocPath(const QString& path) const;
    // The uid of the Object's record of that kind; a null string when there is none.
    QString uidForItem(KELI* item, const QString& kind) const;
    // The path the Object's file record names, when the file there is still the one recorded
    // (not resolved elsewhere); empty otherwise.
    QString filePathForItem(KELI* item) const;
    // The path the Object's file record holds, wherever the file is now; a null string when the
    // record cannot be read.
    QString recordedFilePathForItem(KELI* item) const;
    // Whether the file the record names was a folder when last seen there; absent when the record
    // does not tell (none, or one written before it told).
    std::optional<bool> recordedFolderForItem(KELI* item) const;

    void addLoadingItemNum(KELId id) { loadingItemNumSet_.insert(id); }
    void delLoadingItemNum(KELId id) { loadingItemNumSet_.erase(id); }
    void addFailedItemNum(KELId id) { failedItemNumSet_.insert(id); }
    void delFaildeItemNum(KELId id) { failedItemNumSet_.erase(id); }
    bool siLoadingItemNum(KELId id) const { return loadingItemNumSet_.count(id) != 0; }

    // ---- reading, repairs, deletion ----
    // The Object's file, its record repaired when the file moved; "" when none.
    QString fileUrlForItem(KELI* item);
    // False when the record could not be read or written: it still names the old place.
    bool updateFilePathWithItem(KELI* item, const QString& filePath);
    void updateFileUidWithItem(KELI* item, const QString& filePath);
    QUrl originalHttpUrlForItem(KELI* item);
    QUrl httpUrlForItem(KELI* item);
    QString zevpImageUrlForItem(KELI* item) const;
    // The file a mail message Object's message is kept in; "" when its record names none.
    QString messageFileForItem(KELI* item) const;
    std::optional<KELDate> goToDateForItem(KELI* item);
    std::optional<KELDate> createdDateForItem(KELI* item);
    std::optional<KELDate> modifiedDateForItem(KELI* item);
    // type: the Object's type word as it was before its links were forgotten; the link base no
    // longer answers it when a deletion forgets the words first.
    void deleteItem(KELI* item, const std::string& type = {});
    // The records and index entries of an Object the link base did not keep, and nothing else:
    // its file stays where it is, whoever holds it.
    void forgetRecordsOfItem(KELId item);
    // Once the link base is open: the records of Objects it does not hold go, which an act cut
    // off between writing its record and its commit (a kill, a power cut) leaves. Kept, they would
    // claim a file of the drop folder for no Object, and for whichever Object the id goes to next.
    // Nothing goes when the store cannot be read.
    void forgetRecordsOfUnstoredObjects();

    // ---- damaged records ----
    // The Object whose file record could not be read at load, yet stood for the file at path (a
    // live file Object of this Channel whose record's remains name that path or, for a file of
    // the drop folder, whose file lay there under its title): its record is written anew for
    // that file and indexed. 0 when there is none, or its record cannot be written.
    KELId recoverDamagedFileRecord(const QString& path);
    // The same for a web Object, a contact or a mail message Object whose record's remains still
    // hold the address, the contact's uid or the message's uid: a live Object of that type, its
    // record written anew and indexed. Asked once the indexes know no Object for it. 0 when there is
    // none, or its record cannot be written.
    KELId recoverDamagedWebRecord(const QString& url);
    KELId recoverDamagedPersonRecord(const QString& uid);
    // fields: the message's as handed in, its uid among them; message: its bytes, kept anew when
    // the Object's own folder no longer holds its file (none, when they are not at hand).
    KELId recoverDamagedMessageRecord(const QCborMap& fields, const QByteArray& message);
    // The same for a saved desk view by its place: its own picture kept when still there, else
    // made from image (none when null).
    KELId recoverDamagedZevpRecord(const QString& uid, const QImage& image);
    // Whether the file of that uid is one the drop folder keeps for an Object that was deleted
    // but whose file could not go to the Trash: it is no new Object.
    bool siLeftFile(const QString& uid) const { return leftUids_.count(uid) != 0; }

    // ---- equivalents across Channels ----
    // The Object of this store's Channel that stands for the same thing as item; nullptr for none.
    KELI* matchingItem(KELI* item);
    // The same, made in this store's Channel when there is none yet; nullptr when it cannot be.
    KELI* createSameItem(KELI* item);

private:
    // A text field of the Object's record of that kind; empty without one.
    QString recordFieldForItem(KELI* item, const QString& kind, const QString& field) const;

    ZEVItemData(KELId channel, QString dropFolder, QString dataFolder);

    // Whether store holds another Object for the same thing as item; Unknown when that cannot be
    // told (no Space yet, an Object without Channel or type, a record that cannot be read).
    enum class Equivalence { None, Same, Other, Unknown };
    static Equivalence equivalence(ZEVItemData& store, KELI* item, const std::string& type = {});

    struct FileRecord;
    std::optional<FileRecord> readFileRecord(KELId item) const;
    bool writeRecord(KELId item, const QString& kind, const QCborMap& fields);
    void removeRecords(KELId item);
    void rememberLeftFile(KELId item, const QString& path);
    // Whether what is left of the Object's unreadable record of that kind holds value under field:
    // the two encoded side by side, so that a value that merely begins the same does not count.
    bool damagedRecordHolds(KELId item, const QString& kind, const QString& field, const QString& value) const;
    // The live Object of the kind's type whose record of that kind was unreadable at load and is
    // still, and whose remains hold key as its uid; nullptr for none.
    KELI* damagedItemWithUid(const QString& kind, const QString& key);
    // Writes the record of the damaged Object of that kind and key anew with `write`; its id, or 0.
    KELId rewriteDamagedRecord(const QString& kind, const QString& uid, bool (ZEVItemData::*write)(const QString&, KELI*));
    // The file in the Object's own folder that its damaged message record names; else the only
    // file there; else empty.
    QString keptMessageFile(KELId item) const;
    void loadRecords(const std::function<void()>& increment);
    // A file record read and its file found; what can be decided only once every record is read
    // is added to `later`.
    void loadFileRecord(KELId item, const QString& recordFile, std::vector<std::function<void()>>& later);
    // The record rewritten when its file moved or changed, and the file indexed for the Object.
    void indexFileRecord(KELId item, const QString& recordFile, const QCborMap& fields,
                         const ResolvedBookmark& resolved);
    // Rewrites the record when the file its field names was stored in another home's store and
    // lies in this one now.
    void followStoredFile(const QString& recordFile, const QCborMap& fields, const QString& field);
    // The indexes are asked for every entry of the drop folder at every scan: hashed.
    using Index = std::unordered_map<QString, KELId>;
    void replaceKey(Index& index, const QString& oldKey, const QString& newKey,
                    KELId item);

    KELId channelInt_ = 0;
    QString zevDropURL_;
    QString zevDataURL_;
    Index uidDico_;
    Index pathDico_;
    // The Objects the load found an Object's record of (readable or not).
    std::set<KELId> recordedItems_;
    std::set<KELId> loadingItemNumSet_;
    std::set<KELId> failedItemNumSet_;
    // Per record kind, the Objects whose record could not be read at load: what they stand for is
    // unknown to the indexes until recovered.
    std::map<QString, std::set<KELId>> damagedItems_;
    // Objects whose record the load found out of date and could not rewrite.
    std::set<KELId> repairRefused_;
    // The record files whose damage was logged in this run: read again at every paste or look, a
    // record never repaired would fill the log with the same line.
    mutable std::set<QString> toldUnreadable_;
    void sayUnreadable(const QString& record, const QString& line) const;
    // The uids of the files kept in the drop folder for deleted Objects (N.left records).
    std::set<QString> leftUids_;
    ZEVItemDataFiles files_{*this};
};

} // namespace tallomer
