/*
 * Tests the store's folder layout and the store:: steps that build it from a KELStoreLayout. The
 * layout turns one data folder and one home folder into every path, and each store:: function acts
 * on those paths: folder making, the template and wallpaper copies, the old-layout migration, the
 * user folder and the walk for leftovers. Each test makes fresh temporary folders through Folders,
 * so no test sees another's files. Outcomes are checked through returned values and through the
 * lines caught by ScopedLogCapture.
 */
#include "tests/app/AppFixture.h"

#include <QDateTime>

using namespace apptest;

namespace {

// Members are initialised in declaration order, so layout is built from support and home after
// both temporary folders exist.
struct Folders {
    QString support = q(test::makeTempDir("support"));
    QString home = q(test::makeTempDir("home"));
    KELStoreLayout layout{support, home};
};

} // namespace

TEST(StoreLayout, FoldersLieUnderTheDataHomeAndTheHome)
{
    // The data folder's trailing slash is not doubled in the store paths, while the user folder
    // path keeps a trailing slash.
    const KELStoreLayout l("/d/share/", "/h");
    EXPECT_EQ(l.zevDir, "/d/share/Tallomer");
    EXPECT_EQ(l.zevBase, "/d/share/Tallomer/zev.sqlite");
    EXPECT_EQ(l.channelDrop(), "/d/share/Tallomer/local/zevDrop/2000018");
    EXPECT_EQ(l.channelData(), "/d/share/Tallomer/local/zevData/2000018");
    EXPECT_EQ(l.zevFolder, "/h/Tallomer/");
    EXPECT_EQ(l.wallpaper("zevWallpaperNo"), "/d/share/Tallomer/zevWallpaperNo.pdf");
    // The user's own folders by default.
    EXPECT_EQ(KELStoreLayout::standard().zevDir, QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Tallomer");
}

// A store folder that is a link: the import's folders lie beside the folder it leads to, through
// a chain of links and when that folder is missing (put aside by an import cut off).
TEST(StoreLayout, TheImportsFoldersLieBesideTheFolderALinkedStoreLeadsTo)
{
    Folders f;
    // With no link in the way, the target is the store folder itself, and the import and previous
    // folders sit beside it in the support folder.
    EXPECT_EQ(f.layout.zevTarget, f.layout.zevDir);
    EXPECT_EQ(f.layout.zevImport, f.support + "/TallomerImport");
    EXPECT_EQ(f.layout.zevPrevious, f.support + "/TallomerPrevious");

    const QString disk = q(test::makeTempDir("disk"));
    ASSERT_TRUE(QDir().mkpath(disk + "/stores/mine"));
    // Two links in a chain: support/Tallomer leads to disk/hop, which leads to disk/stores/mine.
    // The target is the chain's end, and its siblings go in disk/stores.
    ASSERT_TRUE(QFile::link(disk + "/stores/mine", disk + "/hop"));
    ASSERT_TRUE(QFile::link(disk + "/hop", f.support + "/Tallomer"));
    const KELStoreLayout linked(f.support, f.home);
    EXPECT_EQ(linked.zevDir, f.support + "/Tallomer");
    EXPECT_EQ(linked.zevTarget, disk + "/stores/mine");
    EXPECT_EQ(linked.zevImport, disk + "/stores/TallomerImport");
    EXPECT_EQ(linked.zevPrevious, disk + "/stores/TallomerPrevious");

    // Removing the end of the chain leaves the links dangling. The target is still resolved
    // through them rather than falling back to the link itself.
    ASSERT_TRUE(QDir(disk + "/stores/mine").removeRecursively());
    const KELStoreLayout dangling(f.support, f.home);
    EXPECT_EQ(dangling.zevTarget, disk + "/stores/mine");
    EXPECT_EQ(dangling.zevImport, disk + "/stores/TallomerImport");
}

TEST(StoreLayout, MigrationMovesBothOldFoldersIntoTheHomeChannel)
{
    Folders f;
    ASSERT_TRUE(writeFile(f.layout.oldDrop() + "/42/picture.tiff", "tiff"));
    // A dot-named entry checks that hidden files move with the rest.
    ASSERT_TRUE(writeFile(f.layout.oldDrop() + "/.hidden", "h"));
    ASSERT_TRUE(writeFile(f.layout.oldData() + "/42.file", "record"));
    ASSERT_TRUE(writeFile(f.layout.oldData() + "/43.http", "record"));
    std::vector<QString> transitioned;
    const ScopedLogCapture log;
    // The callback gets the new path of each moved record. Done means everything moved and both
    // old folders are gone.
    EXPECT_EQ(store::migrateOldLayout(f.layout, [&](const QString& p) { transitioned.push_back(p); }),
              store::Migration::Done);
    EXPECT_EQ(readFile(f.layout.channelDrop() + "/42/picture.tiff"), "tiff");
    EXPECT_EQ(readFile(f.layout.channelDrop() + "/.hidden"), "h");
    EXPECT_EQ(readFile(f.layout.channelData() + "/42.file"), "record");
    EXPECT_EQ(readFile(f.layout.channelData() + "/43.http"), "record");
    EXPECT_FALSE(QFileInfo::exists(f.layout.oldDrop()));
    EXPECT_FALSE(QFileInfo::exists(f.layout.oldData()));
    // Only records are rewritten, each once, at its new place.
    std::sort(transitioned.begin(), transitioned.end());
    EXPECT_EQ(transitioned, (std::vector<QString>{f.layout.channelData() + "/42.file", f.layout.channelData() + "/43.http"}));
}

TEST(StoreLayout, AMigrationThatCannotFinishOverwritesNothingAndLosesNothing)
{
    Folders f;
    // The Channel folder already holds a record of that name: moving would destroy it.
    ASSERT_TRUE(writeFile(f.layout.channelData() + "/42.file", "newer"));
    ASSERT_TRUE(writeFile(f.layout.oldData() + "/42.file", "older"));
    ASSERT_TRUE(writeFile(f.layout.oldData() + "/44.file", "moves"));
    const ScopedLogCapture log;
    int transitions = 0;
    // LeftoverAlert: the clashing record stays in both places untouched, the other record still
    // moves, and the callback runs once, for 44.file only.
    EXPECT_EQ(store::migrateOldLayout(f.layout, [&](const QString&) { ++transitions; }),
              store::Migration::LeftoverAlert);
    EXPECT_EQ(readFile(f.layout.channelData() + "/42.file"), "newer");
    EXPECT_EQ(readFile(f.layout.oldData() + "/42.file"), "older");
    EXPECT_EQ(readFile(f.layout.channelData() + "/44.file"), "moves");
    EXPECT_EQ(transitions, 1);
    EXPECT_TRUE(log.sink.contains("Move to Application Support/Tallomer/local/zevData/2000018 folder ERROR: File exists"));
    EXPECT_FALSE(log.sink.contains("Deleting"));

    // Without a Channel folder to move into, the migration stops and the old folder stays whole.
    Folders g;
    ASSERT_TRUE(writeFile(g.layout.oldDrop() + "/a", "a"));
    // A file at zevDrop keeps the channel drop folder from being made, so the migration returns
    // Stop before moving anything.
    ASSERT_TRUE(writeFile(g.layout.zevDrop, "a file where the folder goes"));
    EXPECT_EQ(store::migrateOldLayout(g.layout, {}), store::Migration::Stop);
    EXPECT_TRUE(log.sink.contains("Creating Application Support/Tallomer/local/zevDrop/2000018 folder ERROR: "));
    EXPECT_EQ(readFile(g.layout.oldDrop() + "/a"), "a");
}

TEST(StoreLayout, EachFolderThatCannotBeMadeStopsWithItsOwnText)
{
    const struct {
        // A plain function pointer picks the path to block; the captureless lambdas below convert
        // to it.
        QString (*where)(const KELStoreLayout&);
        const char* text;
    } cases[] = {
        {[](const KELStoreLayout& l) { return l.zevDrop; }, "Creating Application Support/Tallomer/local/zevDrop/ folder ERROR: "},
        {[](const KELStoreLayout& l) { return l.zevData; }, "Creating Application Support/Tallomer/local/zevData/ folder ERROR: "},
        {[](const KELStoreLayout& l) { return l.channelDrop(); }, "Creating Application Support/Tallomer/local/zevDrop/2000018 folder ERROR: "},
        {[](const KELStoreLayout& l) { return l.channelData(); }, "Creating Application Support/Tallomer/local/zevData/2000018 folder ERROR: "},
    };
    for (const auto& c : cases) {
        Folders f;
        // A file where a folder must go fails whoever runs the test (root included).
        ASSERT_TRUE(writeFile(c.where(f.layout), "x"));
        const ScopedLogCapture log;
        EXPECT_FALSE(store::makeDataFolders(f.layout)) << c.text;
        EXPECT_TRUE(log.sink.contains(c.text)) << c.text;
        // Exactly one log line per blocked case: the run reports only the folder that could not be
        // made.
        EXPECT_EQ(log.sink.lines.size(), 1u);
    }
}

TEST(StoreLayout, TheStoreFolderAndTheTemplateCopy)
{
    Folders f;
    // A file in place of the store folder makes makeStoreFolder fail, and its single log line
    // names that path.
    ASSERT_TRUE(writeFile(f.layout.zevDir, "x"));
    {
        const ScopedLogCapture log;
        EXPECT_FALSE(store::makeStoreFolder(f.layout));
        ASSERT_EQ(log.sink.lines.size(), 1u);
        EXPECT_NE(log.sink.lines[0].find(f.layout.zevDir.toStdString()), std::string::npos);
    }

    Folders g;
    ASSERT_TRUE(store::makeStoreFolder(g.layout));
    const QString source = g.support + "/template.sqlite";
    ASSERT_TRUE(writeFile(source, "template"));
    {
        const ScopedLogCapture log;
        // A missing source fails with one log line and leaves no zevBase behind.
        EXPECT_FALSE(store::copyTemplateIfMissing(g.layout, g.support + "/missing.sqlite"));
        EXPECT_EQ(log.sink.lines.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(g.layout.zevBase)) << "no half copy is left behind";
    }
    EXPECT_TRUE(store::copyTemplateIfMissing(g.layout, source));
    EXPECT_EQ(readFile(g.layout.zevBase), "template");
    ASSERT_TRUE(writeFile(g.layout.zevBase, "the user's links"));
    // An existing zevBase counts as success and is not overwritten. After all copies, no *.copying
    // file stays in the store folder.
    EXPECT_TRUE(store::copyTemplateIfMissing(g.layout, source));
    EXPECT_EQ(readFile(g.layout.zevBase), "the user's links");
    EXPECT_TRUE(QDir(g.layout.zevDir).entryList({"*.copying"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(StoreLayout, WallpapersAreCopiedOnlyWhenMissingAndFailuresGoOn)
{
    Folders f;
    ASSERT_TRUE(store::makeStoreFolder(f.layout));
    QMap<QString, QString> sources;
    for (const QString& n : store::wallpaperNames()) {
        sources[n] = f.support + "/src/" + n + ".pdf";
        ASSERT_TRUE(writeFile(sources[n], n.toUtf8()));
    }
    // sourceFor then returns an empty string for the removed name, and that wallpaper is skipped
    // rather than counted.
    sources.remove("zevWallpaperNew"); // the program may lack one: it is skipped
    auto sourceFor = [&](const QString& n) { return sources.value(n); };

    // The first call copies the three wallpapers that have sources. After Grey is rewritten and
    // Blue removed, the second call copies only Blue, so it returns 1 and Grey keeps the user's
    // text.
    EXPECT_EQ(store::copyMissingWallpapers(f.layout, sourceFor), 3);
    EXPECT_FALSE(QFileInfo::exists(f.layout.wallpaper("zevWallpaperNew")));
    ASSERT_TRUE(writeFile(f.layout.wallpaper("zevWallpaperGrey"), "the user's own"));
    QFile::remove(f.layout.wallpaper("zevWallpaperBlue"));
    EXPECT_EQ(store::copyMissingWallpapers(f.layout, sourceFor), 1);
    EXPECT_EQ(readFile(f.layout.wallpaper("zevWallpaperGrey")), "the user's own");
    EXPECT_EQ(readFile(f.layout.wallpaper("zevWallpaperBlue")), "zevWallpaperBlue");

    // A store folder that is no folder: every copy fails with its three lines.
    Folders broken;
    ASSERT_TRUE(writeFile(broken.layout.zevDir, "x"));
    const ScopedLogCapture log;
    EXPECT_EQ(store::copyMissingWallpapers(broken.layout, sourceFor), 0);
    // Nine lines: three failing copies, since New has no source and is skipped, with three lines
    // each.
    ASSERT_EQ(log.sink.lines.size(), 9u);
    EXPECT_EQ(log.sink.lines[1], "Error when copying zevWallpaperGrey: " + sources["zevWallpaperGrey"].toStdString());
    EXPECT_EQ(log.sink.lines[7], "  Error when copying zevWallpaperNo: " + sources["zevWallpaperNo"].toStdString());
}

TEST(StoreLayout, TheUserFolderIsPrivateWhenMadeAndLeftAloneOtherwise)
{
    Folders f;
    // A zero umask means the 0700 mode can only come from makeUserFolder itself, not from the
    // process mask. The old mask is restored at once.
    const mode_t old = ::umask(0);
    const store::UserFolder made = store::makeUserFolder(f.layout);
    ::umask(old);
    EXPECT_EQ(made, store::UserFolder::Created);
    EXPECT_EQ(modeOf(f.home + "/Tallomer"), 0700u);

    // When the folder already exists, a looser mode set on it is kept, and the result is Existing.
    ASSERT_EQ(::chmod(QFile::encodeName(f.home + "/Tallomer").constData(), 0755), 0);
    EXPECT_EQ(store::makeUserFolder(f.layout), store::UserFolder::Existing);
    EXPECT_EQ(modeOf(f.home + "/Tallomer"), 0755u);

    Folders g;
    // A file at the user folder's path gives Failed and its log text.
    ASSERT_TRUE(writeFile(g.home + "/Tallomer", "a file"));
    const ScopedLogCapture log;
    EXPECT_EQ(store::makeUserFolder(g.layout), store::UserFolder::Failed);
    EXPECT_TRUE(log.sink.contains("Creating folder NSHomeDirectory/Tallomer/ ERROR: "));
}

// The walk for what cut-off writes left is asked whether to stop before each folder and each entry:
// a quit in the middle of a large store ends it at once, its leftovers left for the next start,
// which walks it whole.
TEST(StoreLayout, TheWalkForLeftoversStopsAtTheStepItIsToldTo)
{
    Folders f;
    const QString channel = f.layout.channelDrop();
    // Each leftover gets its own numbered subfolder, so the walk passes 200 folders. The name's
    // counter is zero-padded to four digits.
    constexpr int kObjects = 200;
    QStringList leftovers;
    for (int i = 0; i < kObjects; ++i) {
        const QString path = QStringLiteral("%1/%2/.tallomer-Ab%3.part")
                                 .arg(channel)
                                 .arg(100000000 + i)
                                 .arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(writeFile(path, "half written"));
        leftovers << path;
    }
    // Written long before this start.
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 60 * 60 * 1000;
    const auto left = [&leftovers] {
        int n = 0;
        for (const QString& path : leftovers)
            n += QFileInfo::exists(path);
        return n;
    };

    int asked = 0;
    bool stopped = false;
    // The stop question answers true from its 21st call. At most 22 calls allows one more check
    // after that, and fewer than 20 removals show the walk ended there.
    const QStringList removed =
        store::removeLeftovers(f.layout, {}, later, [&asked] { return ++asked > 20; }, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_LE(asked, 22) << "the walk went on past its stop";
    EXPECT_LT(removed.size(), 20);
    EXPECT_GT(left(), kObjects - 20) << "the walk did not stop where it was told";

    // stopped starts true so the check below shows a full walk resets it. The two walks together
    // remove all 200 files.
    stopped = true;
    EXPECT_EQ(store::removeLeftovers(f.layout, {}, later, [] { return false; }, &stopped).size() + removed.size(),
              qsizetype(kObjects));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(left(), 0);
}
