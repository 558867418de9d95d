// The pasteboard record of an Object and the pasteboard reader: lists, dates, the check family
// and the options of a new file Object.

#include "tests/desk/DropFixture.h"

#include "desk/pasteboard/ZEVItemPB.h"
#include "desk/view/ZEVDeskView.h"
#include "platform/AppId.h"
#include "platform/pasteboard/MozUrl.h"

#include <QCborArray>
#include <QCborValue>
#include <QLocale>
#include <QMimeData>
#include <QStandardPaths>

namespace desktest {

// Archives a fully filled record and one that holds only a title, reads both back, and expects
// each to compare equal to what went in.
TEST(ZEVItemPB, RecordsRoundTripAndUnsetFieldsStayUnset)
{
    KELI item;
    item.assignerIdInt(123456789);
    // The image set on this record must survive the archive along with its text and number fields.
    ZEVItemPB full(&item, "uid:1", "Title", "zevp", 2000018);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::cyan);
    full.setZevpImage(image);
    const ZEVItemPB bare(nullptr, QString(), "Only a title", QString(), 0);
    // A record built with no item reports 0 for both its item and its channel number.
    EXPECT_EQ(std::pair(bare.itemInt(), bare.channelInt()), std::pair(KELId(0), KELId(0)));

    const std::vector<ZEVItemPB> back = ZEVItemPB::unarchive(ZEVItemPB::archive({full, bare}));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], full);
    EXPECT_EQ(back[1], bare);
    // The bare record must come back with a null uid and zero numbers, not with values filled in
    // by the reader.
    EXPECT_TRUE(back[1].itemUid().isNull() && !back[1].itemNum() && !back[1].channelNum());
    // An unset channel is encoded as null, not as 0, so a reader can tell "no channel" from a real
    // number.
    EXPECT_TRUE(bare.encode().value("channelNum").isNull());

    // Only the private record type is offered for writing; any other type asked for yields an
    // empty list.
    EXPECT_EQ(ZEVItemPB::writableTypes(), QStringList{kItemPasteboardType});
    EXPECT_TRUE(full.pasteboardPropertyListForType("text/plain").isEmpty());
    EXPECT_EQ(ZEVItemPB::unarchive(full.pasteboardPropertyListForType(kItemPasteboardType)), std::vector{full});
}

TEST(ZEVItemPB, ArchivesFromElsewhereAreReadWithinTheirRules)
{
    // Builds a root map holding a version and a records value, so each row can break one rule at a
    // time; the version is 1 unless given.
    auto archive = [](const QCborValue& records, qint64 version = 1) {
        QCborMap root;
        root.insert(QStringLiteral("version"), version);
        root.insert(QStringLiteral("records"), records);
        return root.toCborValue().toCbor();
    };
    const QCborMap good{{"itemNum", 5}, {"itemTitle", "ok"}};
    // Each row names a flaw, the bytes that carry it, and how many records must survive; one bad
    // record must not cost the good ones beside it.
    const struct {
        const char* what;
        QByteArray bytes;
        std::size_t kept;
    } rows[] = {
        {"good", archive(QCborArray{good}), 1},
        {"another version", archive(QCborArray{good}, 2), 0},
        {"no list", archive(QCborValue("text")), 0},
        {"not CBOR", "not cbor at all", 0},
        {"a negative id", archive(QCborArray{good, QCborMap{{"itemNum", -4}}}), 1},
        {"an id that is text", archive(QCborArray{QCborMap{{"channelNum", "2000018"}}, good}), 1},
        {"an overlong title", archive(QCborArray{QCborMap{{"itemTitle", QString(kMaxItemRecordText + 1, 'x')}}}), 0},
        {"an image that is no PNG", archive(QCborArray{QCborMap{{"zevpImage", QByteArray("GIF89a")}}}), 0},
        {"an image that is text", archive(QCborArray{QCborMap{{"zevpImage", "png"}}}), 0},
        {"a record that is no map", archive(QCborArray{1, "two", good}), 1},
        {"a length that lies", QByteArray::fromHex("a26776657273696f6e01677265636f7264739b7fffffffffffffff"), 0},
    };
    // The error string is passed in but only the count kept is checked.
    for (const auto& r : rows) {
        QString error;
        EXPECT_EQ(ZEVItemPB::unarchive(r.bytes, &error).size(), r.kept) << r.what;
    }
    // kMaxItemRecords + 10 records: the reader keeps exactly kMaxItemRecords and reports the
    // remaining 10 through leftOut.
    QCborArray many;
    for (int i = 0; i < kMaxItemRecords + 10; ++i)
        many.append(good);
    qsizetype leftOut = -1;
    EXPECT_EQ(ZEVItemPB::unarchive(archive(many), nullptr, &leftOut).size(), std::size_t(kMaxItemRecords));
    EXPECT_EQ(leftOut, 10) << "the records past the bound are counted";
    // leftOut still holds 10 from the call above, so this call must overwrite it with 0 rather
    // than leave it alone.
    EXPECT_EQ(ZEVItemPB::unarchive(archive(QCborArray{good}), nullptr, &leftOut).size(), 1u);
    EXPECT_EQ(leftOut, 0);

    // Pictures of one colour compress to almost nothing: the whole archive shares one cap.
    QImage large(4096, 4096, QImage::Format_RGB32);
    large.fill(Qt::black);
    // 4096 × 4096 pixels at 4 bytes each is 64 MB once decoded.
    const QByteArray png = pngData(large); // 64 MB decoded
    // Compressed, the picture stays under 1 MB, so no limit on a single record's bytes can reject
    // it.
    ASSERT_LT(png.size(), 1024 * 1024);
    QCborArray pictures;
    for (int i = 0; i < 6; ++i)
        pictures.append(QCborMap{{"zevpImage", png}});
    // Six such pictures arrive, and the shared cap admits only four of them.
    EXPECT_EQ(ZEVItemPB::unarchive(archive(pictures)).size(), 4u);
}

TEST_F(DropBase, BookmarksAndObjectRecordsPastTheBoundsAreToldAsTheContactsAre)
{
    QString links;
    // Each link is followed by an empty title line, giving kMaxBookmarks + 2 link entries.
    for (qsizetype i = 0; i < kMaxBookmarks + 2; ++i)
        links += QStringLiteral("http://x/%1\n\n").arg(i);
    QCborArray records;
    for (qsizetype i = 0; i < kMaxItemRecords + 3; ++i)
        records.append(QCborMap{{"itemTitle", "t"}});
    QCborMap root;
    root.insert(QStringLiteral("version"), kItemRecordVersion);
    root.insert(QStringLiteral("records"), records);
    QMimeData mime;
    // The text/x-moz-url payload is UTF-16, so the raw code units are copied at two bytes each.
    mime.setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(links.utf16()), links.size() * 2));
    mime.setData(QString::fromLatin1(kItemPasteboardType), root.toCborValue().toCbor());
    // A fresh drag number makes the analysis run again rather than reuse an earlier result.
    ZEVPasteboard::AnalysePasteboard(&mime, ZEVDeskView::nextDragSequenceNumber());
    EXPECT_EQ(ZEVPasteboard::HttpBookmarkDicos().size(), kMaxBookmarks);
    EXPECT_EQ(qsizetype(ZEVPasteboard::ZEVItems().size()), kMaxItemRecords);
    // The left-out report must give both overflows: 2 bookmarks and 3 Objects.
    const QString text = ZEVPasteboard::LeftOutText();
    // Bare digits whatever the session's language: "1000", never "1,000".
    EXPECT_TRUE(
        text.contains(QStringLiteral("2 bookmarks were left out: one drop or paste takes at most 1000 bookmarks.")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("3 Objects were left out: one drop or paste takes at most 10000 Objects.")))
        << text.toStdString();

    QMimeData whole;
    whole.setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(links.utf16()), 40));
    ZEVPasteboard::AnalysePasteboard(&whole, ZEVDeskView::nextDragSequenceNumber());
    // The report from the previous analysis must not carry over into this one.
    EXPECT_TRUE(ZEVPasteboard::LeftOutText().isEmpty());
}

TEST_F(DropBase, AnalysisRunsOncePerNumberAndFillsTheLists)
{
    // The upper-case extension must still be recognised as an image.
    const QString png = writeFile("shot.PNG", pngBytes());
    const QString txt = writeFile("read.me");
    QMimeData mime;
    mime.setData("text/uri-list", QUrl::fromLocalFile(png).toEncoded() + "\r\n" + QUrl::fromLocalFile(txt).toEncoded()
                                      + "\r\nhttps://secure.example/\r\nhttp://plain.example/\r\n");
    mime.setText("http://plain.example/");
    ZEVPasteboard::AnalysePasteboard(&mime, 41);
    // Of the two local files only the PNG is an image, but both count as files.
    EXPECT_EQ(ZEVPasteboard::ImageFileURLs(), QList<QUrl>{QUrl::fromLocalFile(png)});
    EXPECT_EQ(ZEVPasteboard::FileURLs().size(), 2);
    // https from the URL list is not a web address; text that is one is, once.
    EXPECT_EQ(ZEVPasteboard::HttpURLs(), QList<QUrl>{QUrl("http://plain.example/")});
    // The analysis records a modification date from the files, and that date may not lie in the
    // future beyond the allowed margin.
    ASSERT_TRUE(ZEVPasteboard::DateModified().has_value());
    EXPECT_LE(*ZEVPasteboard::DateModified(), Clock::shared().now() + 1e9);

    QMimeData other;
    other.setText("https://secure.example/");
    // A second analysis under drag number 41 is ignored, so the lists still describe the first
    // pasteboard.
    ZEVPasteboard::AnalysePasteboard(&other, 41);
    EXPECT_EQ(ZEVPasteboard::FileURLs().size(), 2) << "the same number is the same drag";
    // Ending analysis 41 lets the same number run again, and this time the lists are rebuilt from
    // the new pasteboard.
    ZEVPasteboard::EndAnalysis(41);
    ZEVPasteboard::AnalysePasteboard(&other, 41);
    EXPECT_TRUE(ZEVPasteboard::FileURLs().isEmpty());
    EXPECT_EQ(ZEVPasteboard::HttpURLs(), QList<QUrl>{QUrl("https://secure.example/")});
    EXPECT_FALSE(ZEVPasteboard::DateModified().has_value());

    // The earliest date of each kind wins.
    ZEVPasteboard::SetDateCreated(500.0);
    ZEVPasteboard::SetDateCreated(std::nullopt);
    ZEVPasteboard::SetDateCreated(700.0);
    ZEVPasteboard::SetDateCreated(300.0);
    EXPECT_EQ(ZEVPasteboard::DateCreated(), 300.0);
}

TEST_F(DropBase, MessagesAndContactsAreReadWithTheirUidsAndDates)
{
    QMimeData mime;
    // The subject is an encoded word that must decode to "Réunion"; the Message-ID becomes the uid
    // with its brackets and "@" percent-encoded.
    mime.setData("message/rfc822", "Subject: =?utf-8?Q?R=C3=A9union?=\r\nMessage-ID: <id@x>\r\n"
                                   "Date: Mon, 3 Jun 2024 09:00:00 +0000\r\n\r\nbody");
    mime.setData("text/vcard", "BEGIN:VCARD\r\nN:A;B\r\nEND:VCARD\r\n");
    ZEVPasteboard::AnalysePasteboard(&mime, ZEVDeskView::nextDragSequenceNumber());
    ASSERT_EQ(ZEVPasteboard::Messages().size(), 1u);
    const QCborMap& m = ZEVPasteboard::Messages()[0].fields;
    EXPECT_EQ(m.value("uid").toString(), "message:%3Cid%40x%3E");
    EXPECT_EQ(m.value("subject").toString(), "Réunion");
    // The message's Date header is what sets the pasteboard's creation date.
    EXPECT_EQ(recordDateValue(m.value("createdDate")), ZEVPasteboard::DateCreated());
    ASSERT_EQ(ZEVPasteboard::ABPersonUIDs().size(), 1u);
    // A vCard with no UID of its own gets one with a "urn:sha1:" prefix.
    EXPECT_TRUE(ZEVPasteboard::ABPersonUIDs()[0].uid.startsWith("urn:sha1:"));

    // A message dropped as a file is kept under its subject in the Object's folder.
    drop(mime);
    KELI* made = viewed("Réunion");
    ASSERT_NE(made, nullptr);
    // The Object's "message" record names the .eml file, which is stored inside that Object's drop
    // folder under the message subject.
    const RecordRead record = readRecordFile(store().recordPath(made->idInt(), "message"));
    ASSERT_TRUE(record);
    const QString eml = recordString(*record.fields, "zevFilename");
    EXPECT_EQ(QFileInfo(eml).fileName(), "Réunion.eml");
    EXPECT_TRUE(eml.startsWith(store().itemDropFolder(made->idInt())));
    EXPECT_TRUE(space.cards.empty()) << "the message took the drop: the contact came second";
}

TEST_F(DropBase, TheCheckFamilyCountsOnlyObjectsPresentAtTheCursor)
{
    // Of the two Objects with known web addresses, "gone" is placed in and out at the same date,
    // so it is absent at the cursor.
    KELI* item = newItem("here");
    store().createFileHttpWithUid("http://known.example/", item);
    KELI* forgotten = newItem("gone");
    store().createFileHttpWithUid("http://gone.example/", forgotten);
    forgotten->placeInDate(KELDateOublieeIn, now);
    forgotten->placeOutDate(KELDateOublieeOut, now);

    ZEVItemSet set;
    // The unknown address and the absent Object's address must both add nothing to the set.
    ZEVPasteboard::CheckHttpURLs({QUrl("http://known.example/"), QUrl("http://unknown.example/"),
                                  QUrl("http://gone.example/")},
                                 set);
    EXPECT_EQ(set.items(), std::vector<KELI*>{item});

    // An id from outside counts only when it names an Object: not a relation, a Channel or nothing.
    ZEVItemSet records;
    std::vector<ZEVItemPB> list;
    // A relation id, a Channel id and an id that names nothing are all rejected, and the item
    // given twice is kept once.
    for (KELId id : {KELId(KELRELATION_ITEM_TITLE), KELId(KELOBJECT_HOME_CHANNEL), KELId(999999999), item->idInt(),
                     item->idInt()}) {
        ZEVItemPB r;
        r.setItemNum(id);
        list.push_back(r);
    }
    ZEVPasteboard::CheckZEVItems(list, records);
    EXPECT_EQ(records.items(), std::vector<KELI*>{item});
}

TEST(ItemSet, ADropOfThousandsKeepsEachOnceInTheOrderTheyCame)
{
    // 20000 distinct items are made so that the set is tested at a size where order and lookup
    // both matter.
    std::vector<std::unique_ptr<KELI>> owned(20000);
    std::vector<KELI*> came;
    for (auto& o : owned) {
        o = std::make_unique<KELI>();
        came.push_back(o.get());
    }
    // Reversing the list means a set that sorted its items by address would fail the comparison
    // below.
    std::reverse(came.begin(), came.end()); // not the order of their addresses
    ZEVItemSet set;
    for (KELI* o : came) {
        set.insert(o);
        // A null pointer and a repeat of the first item are inserted on every pass and must both
        // be ignored.
        set.insert(nullptr);
        set.insert(came.front()); // each drop names the first again
    }
    EXPECT_EQ(set.items(), came);
    EXPECT_EQ(set.size(), came.size());
    EXPECT_TRUE(set.contains(came[12345]));
    EXPECT_FALSE(set.contains(nullptr));
}

TEST_F(DropBase, FileOptionsFollowWhereTheFileLies)
{
    const QString applications = root + "/apps";
    // The applications and cloud folders are placed under the test root so that each row's
    // location is known.
    folders.applications = {applications};
    folders.cloud = root + "/cloud";
    ZEVItemDataChannels::SetFolders(folders);
    QDir().mkpath(applications + "/Tool");
    QDir().mkpath(root + "/plain folder");
    QDir().mkpath(folders.cloud);
    // An empty file is created in the user's configuration location, and that location counts as
    // held by the system.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/tool.conf";
    QDir().mkpath(QFileInfo(config).absolutePath());
    QFile(config).open(QIODevice::WriteOnly);
    // Each path is paired with its expected options; folders open on click, while a plain file
    // gets 0.
    const struct {
        QString path;
        ZEVItemOption options;
    } rows[] = {
        {writeFile("plain.txt"), 0},
        {root + "/plain folder", ZEVOPTION_OPEN_ON_CLICK},
        {applications + "/Tool", ZEVOPTION_HOLD_BY_APPLICATIONS | ZEVOPTION_OPEN_ON_CLICK},
        {QString("/etc/hostname"), ZEVOPTION_HOLD_BY_SYSTEM},
        {QString("/usr"), ZEVOPTION_HOLD_BY_SYSTEM | ZEVOPTION_OPEN_ON_CLICK},
        {config, ZEVOPTION_HOLD_BY_SYSTEM},
        {folders.zevFolder, ZEVOPTION_HOLD_BY_ZEV_FOLDER | ZEVOPTION_OPEN_ON_CLICK},
        {folders.cloud, ZEVOPTION_HOLD_BY_CLOUD | ZEVOPTION_OPEN_ON_CLICK},
    };
    // The table compares every bit except the system bit, which is checked path by path below.
    for (const auto& r : rows)
        EXPECT_EQ(ZEVPasteboard::ItemOptionsForFileURL(r.path) & ~ZEVOPTION_HOLD_BY_SYSTEM,
                  r.options & ~ZEVOPTION_HOLD_BY_SYSTEM)
            << r.path.toStdString();
    // The system's folders by whole components.
    EXPECT_TRUE(ZEVPasteboard::ItemOptionsForFileURL("/etc/hostname") & ZEVOPTION_HOLD_BY_SYSTEM);
    EXPECT_TRUE(ZEVPasteboard::ItemOptionsForFileURL(config) & ZEVOPTION_HOLD_BY_SYSTEM);
    EXPECT_FALSE(ZEVPasteboard::ItemOptionsForFileURL(root + "/plain.txt") & ZEVOPTION_HOLD_BY_SYSTEM);
    const QStringList system = ZEVPasteboard::SystemFolders();
    EXPECT_TRUE(system.contains(applications));
    // No system folder ends with "/", so matching compares whole path components.
    EXPECT_TRUE(std::none_of(system.begin(), system.end(), [](const QString& f) { return f.endsWith('/'); }));
    // "apps2" begins with the same letters as "apps" but is a different folder, so this file gets
    // no options.
    EXPECT_EQ(ZEVPasteboard::ItemOptionsForFileURL(writeFile("../apps2/tool")), 0u) << "a sibling named alike";
}

} // namespace desktest
