// What lands on a desk when things are dropped or pasted there, and when files are opened through
// the desktop.

#include "tests/desk/DropFixture.h"

#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskDrop.h"
#include "desk/viewer/ZEVImportLookups.h"
#include "platform/files/RecordFile.h"
#include "tests/support/RefusedFolder.h"

#include <QCborArray>

namespace desktest {

namespace {

// Builds UTF-16 bytes with the low byte of each QChar first, so 'A' (0x0041) becomes the two bytes
// 0x41 0x00; the bookmark rows below need this form for text/x-moz-url.
QByteArray utf16(const QString& s)
{
    QByteArray out;
    for (const QChar c : s)
        out += char(c.unicode() & 0xFF), out += char(c.unicode() >> 8);
    return out;
}

// An ordered list of type and byte pairs, so a table row can spell out several flavours in one
// brace list and copy them into a fresh QMimeData each time.
struct Mime {
    std::vector<std::pair<QString, QByteArray>> types;
    // Sets each pair in list order; a type given twice keeps only its later bytes, since setData
    // replaces what the type held.
    void fill(QMimeData& m) const
    {
        for (const auto& [t, b] : types)
            m.setData(t, b);
    }
};

} // namespace

// Each row gives one set of flavours and the one family the drop must keep: the icons it shows,
// whether it was handled, and how many beeps it made.
TEST_F(DropBase, OneFamilyOfThingsIsTakenByPrecedence)
{
    const QString file = writeFile("notes.txt");
    const QByteArray fileUri = QUrl::fromLocalFile(file).toEncoded();
    const QByteArray png = pngBytes();
    const struct Row {
        const char* what;
        Mime mime;
        std::vector<std::string> shown;
        bool handled;
        int beeps;
    } rows[] = {
        {"bookmarks before web addresses",
         {{{"text/x-moz-url", utf16("http://one.example/a\nOne\nhttp://two.example/\nTwo")},
           {"text/uri-list", "http://three.example/x\r\n"}}},
         {"http:One", "http:Two"}, true, 0},
        {"one web address and one picture: the picture, named after the address",
         {{{"text/uri-list", "http://pics.example/photos/cat.png\r\n"}, {"image/png", png}}}, {"file:cat.png"}, true, 0},
        {"two web addresses, one of them written as text",
         {{{"text/uri-list", "http://a.example/page\r\n"}, {"text/plain", "https://b.example/"}}},
         {"http:b.example", "http:page"}, true, 0},
        {"no picture beside a file", {{{"text/uri-list", fileUri}, {"image/png", png}}}, {"file:notes.txt"}, true, 0},
        {"a picture alone", {{{"image/png", png}}}, {"file:pasted"}, true, 0},
        {"text alone", {{{"text/plain", "some words"}}}, {"file:pasted text.rtf"}, true, 0},
        {"a message without a subject takes the text's",
         {{{"message/rfc822", "Message-ID: <m1@x>\r\n\r\nbody"}, {"text/html", "<b>Lunch</b> on Friday"}}},
         {"message:Lunch on Friday"}, true, 0},
        {"a contact", {{{"text/vcard", "BEGIN:VCARD\r\nUID:p-1\r\nN:Doe;Jane\r\nEND:VCARD\r\n"}}}, {"ABPerson:Jane Doe"},
         true, 0},
        {"a bookmark that is no URL ends the list", {{{"text/x-moz-url", utf16("not a url\nX\nhttp://later.example/\nL")}}},
         {}, false, 2},
        {"nothing usable", {{{"application/x-unknown", "?"}}}, {}, false, 1},
    };
    // Lets the contact row's UID p-1 resolve to the name its icon shows, "ABPerson:Jane Doe".
    space.people.insert("p-1", "Jane Doe");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Copies the set before deleting, since each deletion changes the set being walked; an
        // empty desk lets shown() report only this row's icons.
        for (ZEVItemViewForDesks* v : std::vector<ZEVItemViewForDesks*>(d->itemViewSet()))
            d->deleteItemView(v);
        // Beeps are counted per row: the two refused rows expect 2 and 1, all others 0.
        space.beeps = 0;
        QMimeData mime;
        r.mime.fill(mime);
        EXPECT_EQ(drop(mime), r.handled);
        EXPECT_EQ(shown(), r.shown);
        EXPECT_EQ(space.beeps, r.beeps);
    }
}

TEST_F(DropBase, WebThingsKeepTheirAddressesAndStartDownloadsForNewIconsOnly)
{
    QMimeData one;
    one.setData("text/uri-list", "http://pics.example/photos/cat.png\r\n");
    one.setData("image/png", pngBytes());
    drop(one);
    // The page has its Object, without an icon; the picture's record names the page.
    const KELId page = store().itemNumberWithUid("http://pics.example/photos/cat.png");
    ASSERT_NE(page, 0u);
    // The page keeps no icon link: only the picture gets an icon on the desk.
    EXPECT_FALSE(KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, page));
    KELI* picture = viewed("cat.png");
    ASSERT_NE(picture, nullptr);
    // The picture's file record must name both the page it came from and a local copy of its
    // bytes.
    const RecordRead record = readRecordFile(store().recordPath(picture->idInt(), "file"));
    ASSERT_TRUE(record);
    EXPECT_EQ(recordString(*record.fields, "httpPath"), "http://pics.example/photos/cat.png");
    EXPECT_TRUE(QFileInfo(recordString(*record.fields, "path")).isFile());
    // The picture came with its own bytes in the drop, so no download is asked for.
    EXPECT_TRUE(data.downloads.empty());

    // A web address: a new Object, loading, with its download asked for; the same again: recalled.
    QMimeData link;
    link.setData("text/uri-list", "http://site.example/docs/\r\n");
    drop(link);
    KELI* docs = viewed("docs");
    ASSERT_NE(docs, nullptr);
    // A bare address yields an Object that is still loading, with exactly one download queued for
    // it and its view.
    EXPECT_TRUE(store().siLoadingItemNum(docs->idInt()));
    ASSERT_EQ(data.downloads.size(), 1u);
    EXPECT_EQ(data.downloads[0], std::pair(QUrl("http://site.example/docs/"), docs));
    // Dropping the same address again finds the Object by uid: no second download, and its view is
    // flicked once.
    drop(link);
    EXPECT_EQ(data.downloads.size(), 1u);
    EXPECT_EQ(fake(d->itemViewForItem(docs))->flicks, 1);
}

TEST_F(DropBase, NewIconsStepByTheDropShiftAndReusedOnesAreRecalledAtTheDropPoint)
{
    QList<QUrl> urls;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        urls << QUrl::fromLocalFile(writeFile(name));
    QMimeData files;
    files.setUrls(urls);
    EXPECT_TRUE(drop(files, QPointF(5000, 500))); // beyond the right edge: held at 1900
    // The drop shift steps each further new icon by s from the last, then the limits hold x at
    // 1900; with s = 20 the icons land at (1900, 500), (1900, 480) and (1900, 460).
    const double s = space.geometry.spaceRatioDropShift();
    ASSERT_GT(s, 0);
    std::vector<std::tuple<double, double>> places;
    for (const char* t : {"a.txt", "b.txt", "c.txt"})
        places.emplace_back(d->itemViewForItem(viewed(t))->iconPosition().x, d->itemViewForItem(viewed(t))->iconPosition().y);
    // Shifted right and down, then held inside the limits again.
    EXPECT_EQ(places, (std::vector<std::tuple<double, double>>{{1900, 500}, {1900, 500 - s}, {1900, 500 - 2 * s}}));

    // The same files again: the same Objects, their active views flicked, no new icon link.
    KELI* a = viewed("a.txt");
    // Counts taken before the repeat drop, so the checks below can show that it added neither a
    // view nor an icon link.
    const std::size_t icons = spans(KELRELATION_ICON_VIEWER, a, true).size();
    const std::size_t views = d->nbDeItemViews();
    EXPECT_FALSE(drop(files, QPointF(300, 300))) << "found by uid, nothing new: not handled";
    EXPECT_EQ(d->nbDeItemViews(), views);
    EXPECT_EQ(fake(d->itemViewForItem(a))->flicks, 1);
    EXPECT_EQ(spans(KELRELATION_ICON_VIEWER, a, true).size(), icons);
    EXPECT_EQ(space.beeps, 0) << "the set is not empty";

    // One whose view left the desk is recalled through the item viewer.
    fake(d->itemViewForItem(a))->actif = 0;
    drop(files);
    EXPECT_EQ(itemViewers.front()->recalledViews, std::vector<ZEVItemViewForDesks*>{d->itemViewForItem(a)});
}

TEST_F(DropBase, ObjectRecordsRecallThisChannelsAndCopyAnotherChannelsByType)
{
    // A second Channel whose item data is made here, so records can point at Objects outside the
    // home Channel.
    const KELId other = 2000100;
    ASSERT_TRUE(ZEVItemDataChannels::CreateItemDataForChannelInt(other));
    ZEVItemData& there = *ZEVItemDataChannels::ItemDataForChannelInt(other);
    ZEVItemClass* items = itemClasses.front().get();

    KELI* here = items->creerItemWithChannelInt(KELOBJECT_HOME_CHANNEL, "Here", "ABPerson", "vcf", 2);
    // The uid lets the record for Here be matched to the Object already on the desk, which is then
    // recalled and flicked, not copied.
    store().createFilePersonWithUid("uid-here", here);
    d->creerItemViewWithItem(here, QPointF(100, 100), 0);
    KELI* mail = items->creerItemWithChannelInt(other, "Mail", "message", "eml", 2);
    // The message's uid is the same one its record carries below, so a copy can be checked by
    // looking that uid up in the store.
    QCborMap fields{{"uid", "message:%3Cz%3E"}, {"subject", "Mail"}};
    there.createFileMessageWithDico(fields, mail);

    // A saved-view record with no Object behind it; its image must come out as a file for the
    // Object made from it.
    ZEVItemPB zevp(nullptr, "zevp://view/1", "Saved view", "zevp", 0);
    QImage image(8, 5, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    zevp.setZevpImage(image);
    // Five records: a home Object recalled, another Channel's message copied, its person shown
    // under the name in space.people, its file record refused with only a log line, and the saved
    // view made new.
    const std::vector<ZEVItemPB> records{
        ZEVItemPB(here, "uid-here", "Here", "ABPerson", KELOBJECT_HOME_CHANNEL),
        ZEVItemPB(mail, "message:%3Cz%3E", "Mail", "message", other),
        ZEVItemPB(mail, "uid-person-there", "Someone", "ABPerson", other),
        ZEVItemPB(mail, "/a/file", "A file", "file", other),
        zevp,
    };
    space.people.insert("uid-person-there", "Pat There");
    ScopedLogCapture log;
    QMimeData mime;
    mime.setData(kItemPasteboardType, ZEVItemPB::archive(records));
    // The text flavour is present too, but no text icon appears below: the item records take
    // precedence over it.
    mime.setText("Here\nMail\nSomeone\nA file\nSaved view");
    EXPECT_TRUE(drop(mime));
    EXPECT_EQ(shown(), (std::vector<std::string>{"ABPerson:Here", "ABPerson:Pat There", "message:Mail", "zevp:Saved view"}));
    EXPECT_EQ(fake(d->itemViewForItem(here))->flicks, 1);
    EXPECT_TRUE(log.sink.contains("_addZevItems: _________________________________________________ ERROR !"));
    KELI* copied = viewed("Mail");
    ASSERT_NE(copied, nullptr);
    // The message is copied: a new Object, distinct from the source, whose uid now maps to the
    // copy.
    EXPECT_NE(copied, mail);
    EXPECT_EQ(store().itemNumberWithUid("message:%3Cz%3E"), copied->idInt());
    KELI* view = viewed("Saved view");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QFileInfo(store().zevpImageUrlForItem(view)).isFile());

    // The saved view pasted again is the same Object, recalled, not a second icon.
    const std::size_t icons = spans(KELRELATION_ICON_VIEWER, view, true).size();
    QMimeData again;
    // Only the saved view this time; its uid finds the Object made by the first paste.
    again.setData(kItemPasteboardType, ZEVItemPB::archive({zevp}));
    EXPECT_TRUE(drop(again));
    EXPECT_EQ(spans(KELRELATION_ICON_VIEWER, view, true).size(), icons);
    EXPECT_EQ(store().itemNumberWithUid("zevp://view/1"), view->idInt());

    // A web or file Object of another Channel alone: nothing but the log line, and the beep.
    space.beeps = 0;
    QMimeData web;
    web.setData(kItemPasteboardType, ZEVItemPB::archive({ZEVItemPB(mail, "http://w/", "W", "http", other)}));
    // A file URL rides along, yet the item record still decides: the drop is refused and beeps
    // once.
    web.setUrls({QUrl::fromLocalFile(writeFile("w.webloc"))});
    EXPECT_FALSE(drop(web));
    EXPECT_EQ(space.beeps, 1);
}

TEST_F(DropBase, AWebObjectsOwnLocationFileStandsForItAndAnyOtherIsAFile)
{
    KELI* web = itemClasses.front()->creerItemWithChannelInt(KELOBJECT_HOME_CHANNEL, "News", "http", "webloc", 0);
    store().createFileHttpWithUid("http://n.example/", web);
    d->creerItemViewWithItem(web, QPointF(100, 100), 0);
    // Creates the folder if needed, writes a minimal plist and returns the file's URL for setUrls.
    const auto webloc = [](const QString& folder, const QString& name) {
        QDir().mkpath(folder);
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<plist/>");
        return QUrl::fromLocalFile(f.fileName());
    };
    // A location file inside the web Object's own drop folder stands for that Object and is not
    // imported as a file.
    const QUrl own = webloc(store().itemDropFolder(web->idInt()), "n.example.webloc");

    // Dragged over the desk it is the web Object; dropped, that Object is recalled.
    QMimeData mine;
    mine.setUrls({own});
    space.sel(0).clear();
    // Drag feedback alone puts the matching Object in selection 0, before any drop.
    d->dragOperationForDraggingInfo(&mine, ZEVDeskView::nextDragSequenceNumber());
    EXPECT_EQ(space.sel(0), std::vector<KELI*>{web});
    EXPECT_FALSE(drop(mine)) << "found, nothing new";
    EXPECT_EQ(shown(), std::vector<std::string>{"http:News"});
    EXPECT_EQ(fake(d->itemViewForItem(web))->flicks, 1);
    EXPECT_EQ(store().uidForItem(web, "http"), "http://n.example/");
    // Recalling the web Object adds no file record to it.
    EXPECT_TRUE(store().uidForItem(web, "file").isNull()) << "its records are left as they were";

    // A location file of the user's, or one in the folder of an Object that is no web Object,
    // is a file like any other.
    KELI* plain = newItem("plain");
    QMimeData others;
    // One location file outside any Object's folder, and one inside a non-web Object's folder;
    // both become plain file icons.
    others.setUrls({webloc(root + "/files", "mine.webloc"), webloc(store().itemDropFolder(plain->idInt()), "x.webloc")});
    EXPECT_TRUE(drop(others));
    EXPECT_EQ(shown(), (std::vector<std::string>{"file:mine.webloc", "file:x.webloc", "http:News"}));
}

// A text with attachments made for a new Object whose record cannot be written: its bundle goes
// whole with the Object's emptied folder; a folder of the user's handed in the same way stays.
TEST_F(DropBase, ABundleMadeForAnObjectWhoseRecordIsRefusedGoesWithItsAttachments)
{
    KELI* item = newItem("pasted text.rtf");
    ZEVRichText text;
    text.runs = {{"Hello", false, false}};
    text.attachments = {{"pic.png", "png bytes"}};
    // The bundle holds the text and its attachment, made in the item's own folder.
    const QString bundle = store().files().createRTFDWithAttributedString(text, item);
    ASSERT_TRUE(QFileInfo::exists(bundle + "/pic.png"));
    // A bundle-shaped folder of the user's, outside any Object's folder.
    const QString users = writeFile("notes.rtfd/TXT.rtf");
    {
        // While in scope the data folder refuses writes, so the record cannot be made; leaving the
        // scope lifts that.
        tallomer::test::RefusedFolder refused(store().zevDataURL());
        ASSERT_TRUE(refused.ok());
        // When the record fails, the bundle and the item's emptied drop folder are both removed.
        EXPECT_FALSE(ZEVImportLookups::madeFileRecord(bundle, {}, item));
    }
    EXPECT_FALSE(QFileInfo::exists(bundle)) << "the attachments stayed behind";
    EXPECT_FALSE(QFileInfo::exists(store().itemDropFolder(item->idInt())));

    // The same removal on a folder not made for the item must leave it and its file in place.
    ZEVImportLookups::removeMadeFile(QFileInfo(users).absolutePath(), item);
    EXPECT_TRUE(QFileInfo::exists(users)) << "a folder not made for the Object was taken";
}

TEST_F(DropBase, FiltersAreLinkedAndTheSearchDeskOpensTheTimeline)
{
    ZEVDeskViewer* searchDesk = makeDesk(search, 1920, 1200);
    KELI* filter = newItem("filter");
    // Selection 2 holds the filter a drop on the search desk links new Objects to.
    space.sel(2) = {filter};
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(writeFile("linked.txt"))});
    // Dropped on the search desk, the new file is linked to the filter through the last item
    // viewer, and the timeline is opened once.
    drop(mime, QPointF(400, 400), searchDesk);
    ASSERT_EQ(itemViewers.back()->links.size(), 1u);
    EXPECT_EQ(itemViewers.back()->links[0].second, filter);
    EXPECT_EQ(front.tline, 1);

    space.sel(2).clear();
    QMimeData text;
    text.setText("now");
    // The same kind of drop on the Now desk, with no filter selected, links nothing and leaves the
    // timeline count at 1.
    drop(text);
    EXPECT_EQ(front.tline, 1) << "not from the Now desk";
    EXPECT_TRUE(itemViewers.front()->links.empty());
}

TEST_F(DropBase, DragFeedbackByKindSelectsTheObjectsAlreadyThereOncePerDrag)
{
    KELI* existing = newItem("old");
    const QString path = writeFile("old.txt");
    store().createFileURL(path, {}, existing);
    // Each row is one drag's flavours and the feedback action the desk must give for it.
    const struct {
        Mime mime;
        Qt::DropAction action;
    } rows[] = {
        {{{{"text/x-moz-url", utf16("http://b.example/\nB")}}}, Qt::CopyAction},
        {{{{"text/uri-list", QUrl::fromLocalFile(path).toEncoded()}}}, Qt::LinkAction},
        {{{{"image/png", pngBytes()}}}, Qt::LinkAction},
        {{{{"text/rtf", "{\\rtf1 rich}"}}}, Qt::CopyAction},
        {{{{"text/uri-list", "https://s.example/\r\n"}}}, Qt::IgnoreAction}, // https is taken from text only
        {{}, Qt::IgnoreAction},
    };
    for (const auto& r : rows) {
        QMimeData mime;
        r.mime.fill(mime);
        // Each row takes a new sequence number, so no drag reuses what an earlier row read; a
        // failure prints the row's index.
        EXPECT_EQ(d->dragOperationForDraggingInfo(&mime, ZEVDeskView::nextDragSequenceNumber()), r.action)
            << &r - rows;
    }

    space.sel(0).clear();
    QMimeData mine;
    mine.setUrls({QUrl::fromLocalFile(path)});
    // One number for two feedback calls: the first selects the Object already holding this file.
    const long n = ZEVDeskView::nextDragSequenceNumber();
    d->dragOperationForDraggingInfo(&mine, n);
    EXPECT_EQ(space.sel(0), std::vector<KELI*>{existing});
    // Once the drag is announced to the Space, its later feedback selects nothing again.
    space.session = n;
    space.sel(0).clear();
    d->dragOperationForDraggingInfo(&mine, n);
    EXPECT_TRUE(space.sel(0).empty());
}

TEST_F(DropBase, PasteLandsAtThePointerHeldInsideTheLimits)
{
    QMimeData text;
    text.setText("pasted words");
    // The clipboard is read under a new number before the paste uses it.
    ZEVPasteboard::AnalysePasteboard(&text, ZEVDeskView::nextDragSequenceNumber());
    // An x of -40 lies outside the limits; the icon is held at x 20 while y 700 stays as given.
    space.pointer = QPointF(-40, 700);
    EXPECT_TRUE(d->userPerformPaste());
    KELI* made = viewed("pasted text.rtf");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(parts(d->itemViewForItem(made)->iconPosition()), std::tuple(20.0, 700.0, 80.0, 0.0));
    // The pasted text is written to a readable file whose name ends as the icon's.
    const QString rtf = store().fileUrlForItem(made);
    EXPECT_TRUE(rtf.endsWith("pasted text.rtf"));
    EXPECT_TRUE(QFile(rtf).open(QIODevice::ReadOnly));
}

TEST_F(DropBase, FilesOpenedFromTheDesktopAreRecalledOrPlacedAndMissingOnesLogged)
{
    const QString a = writeFile("open a.txt");
    const QString b = writeFile("open b.txt");
    ScopedLogCapture log;
    // A missing path and an empty string sit among real ones; only the two files that exist are
    // placed, and the missing one is logged.
    d->addFilenames({a, root + "/nowhere.txt", b, ""});
    EXPECT_EQ(shown(), (std::vector<std::string>{"file:open a.txt", "file:open b.txt"}));
    EXPECT_TRUE(log.sink.contains("ZEVDeskViewer addFilenames: no file at " + (root + "/nowhere.txt").toStdString()));
    // Both placed files end up selected together.
    EXPECT_EQ(space.sel(0).size(), 2u);
    const std::size_t icons = spans(KELRELATION_ICON_VIEWER, viewed("open a.txt"), true).size();
    // Opening a file already on the desk flicks its view, adds no icon link and makes no beep.
    d->addFilenames({a});
    EXPECT_EQ(spans(KELRELATION_ICON_VIEWER, viewed("open a.txt"), true).size(), icons);
    EXPECT_EQ(fake(d->itemViewForItem(viewed("open a.txt")))->flicks, 1);
    EXPECT_EQ(space.beeps, 0);
}

TEST_F(DropBase, FilesOpenedByTheHundredArePlacedAFewPerTurnThenSelectedTogether)
{
    // More than two turns' worth, so some names must still wait when the call returns; with a
    // limit of 50 this is 130 files.
    constexpr int count = 2 * ZEVDeskDrop::kMostNamesPerTurn + 30;
    QStringList paths;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        // Zero-padding to three digits keeps text order the same as number order, as in "many
        // 007.txt".
        const QString name = QStringLiteral("many %1.txt").arg(i, 3, 10, QLatin1Char('0'));
        paths << writeFile(name);
        expected.push_back("file:" + name.toStdString());
    }
    space.sel(0).clear();
    d->addFilenames(paths);
    // Only the first turn is placed before addFilenames returns; the rest wait on the scheduler.
    EXPECT_EQ(d->itemViewSet().size(), std::size_t(ZEVDeskDrop::kMostNamesPerTurn)) << "the call's own turn";
    EXPECT_TRUE(space.sel(0).empty()) << "selected once all are placed";
    // Given again while the others wait: after them, and no second Object.
    d->addFilenames({paths.front(), paths.back()});
    // Runs every waiting turn, after which all are placed and then selected as one set.
    sched.runUntilIdle();
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(space.sel(0).size(), std::size_t(count));
    EXPECT_EQ(fake(d->itemViewForItem(viewed("many 000.txt")))->flicks, 1) << "the first, recalled";
}

TEST_F(DropBase, FilesStillWaitingAreAllPlacedAndSelectedWhenFinishedAtOnce)
{
    // Just over one turn's worth, so some files are still waiting after the call.
    constexpr int count = ZEVDeskDrop::kMostNamesPerTurn + 12;
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << writeFile(QStringLiteral("late %1.txt").arg(i, 3, 10, QLatin1Char('0')));
    space.sel(0).clear();
    d->addFilenames(paths);
    ASSERT_LT(d->itemViewSet().size(), std::size_t(count));
    // Places everything still waiting at once and selects the full set, with no scheduler run.
    d->drop().finishAddingFilenames();
    EXPECT_EQ(d->itemViewSet().size(), std::size_t(count));
    EXPECT_EQ(space.sel(0).size(), std::size_t(count));
    EXPECT_EQ(shown().size(), std::size_t(count));
}

// An address's name for its Object: the last segment that holds words, read as its server meant
// it and kept on one line; credentials never.
TEST(DeskDropAddressNames, TheLastWordsOfThePathElseTheHost)
{
    struct Case {
        const char* url;
        const char* name;
    };
    // Each address with the name its Object must take: escapes decoded whether UTF-8 or one byte,
    // an escaped slash kept, control and repeated whitespace folded to single spaces, a blank
    // segment skipped for the one before it, and the host used when the path has no words.
    const Case cases[] = {
        {"http://h/docs/My%20Paper.pdf", "My Paper.pdf"},
        {"http://h/docs/caf%C3%A9.pdf", "café.pdf"},
        {"http://h/docs/caf%E9.pdf", "café.pdf"},
        {"http://h/a%2Fb.pdf", "a/b.pdf"},
        {"http://h/x%0D%0Ay%09%20%20z/", "x y z"},
        {"http://h/words/%09/", "words"},
        {"http://me:secret@h/", "h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tallomer::ZEVDeskDrop::displayNameForUrl(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.name))
            << c.url;
}

} // namespace desktest
