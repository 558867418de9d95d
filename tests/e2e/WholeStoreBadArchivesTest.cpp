// Archives as people make and meet them: named as long as the system allows, kept read-only,
// exported again after an import. Each comes back whole.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "app/wholestore/KELWholeStore.h"
#include "app/widgets/ZEVFilePanel.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>

// A namespace of its own: compiled in one unit with its neighbours, whose helpers share names.
namespace e2e::badarchives {
namespace {

const std::string kAllLinks = "SELECT ZEVLET_ID, RELATION, PARENT_ZEVLET, CHILD_ZEVLET, DATE_IN, DATE_OUT FROM ZEVLETS "
                              "ORDER BY ZEVLET_ID";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry below folder, relative, with what it holds: a file's bytes (as a digest), a link's
// target, or a mark for a folder. The live link base, its journal and the lock are compared
// through SQL instead. Without `records`, the Objects' record files are named only: a store
// opened in another home writes its own place into them.
QMap<QString, QString> contents(const QString& folder, bool records = true)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        if (rel == ".lock" || rel.startsWith("zev.sqlite"))
            continue;
        const QFileInfo info = it.fileInfo();
        if (!records && rel.startsWith("local/zevData/") && info.isFile()) {
            out[rel] = QStringLiteral("record");
            continue;
        }
        out[rel] = info.isSymLink() ? "-> " + info.symLinkTarget()
                   : info.isDir()   ? QStringLiteral("folder")
                                    : QString::fromLatin1(QCryptographicHash::hash(readAll(path),
                                                                                  QCryptographicHash::Sha256)
                                                              .toHex());
    }
    return out;
}

class BadArchivesE2E : public E2E {
protected:
    QString work;

    // The archive made by python3 from `body`, which has zipfile, sqlite3, shutil, os and sys, the
    // archive's path in `path` and a good export's in `source`.
    QString pythonZip(const QString& name, const QString& source, const QString& body)
    {
        if (work.isEmpty())
            work = q(test::makeTempDir("archives"));
        const QString path = work + "/" + name;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("python3", {"-c",
                            "import zipfile, sqlite3, shutil, sys, os\n"
                            "path, source = sys.argv[1], sys.argv[2]\n"
                            "scratch = path + '.d'; os.makedirs(scratch)\n"
                            "data = open(source, 'rb').read()\n" +
                                body,
                            path, source});
        EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAll().toStdString();
        return path;
    }

    void waitForWholeStore()
    {
        pumpUntil([this] { return !app() || !app()->wholeStore().busy(); });
        ASSERT_TRUE(!app() || !app()->wholeStore().busy());
    }

    QString exportTo(const QString& target)
    {
        ScopedFilePanelAnswerer panel([target](const ZEVFilePanelRequest&) { return target; });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Export Tallomer\u2026"));
        waitForWholeStore();
        return target;
    }

    // Chooses Import with the archive and answers Yes.
    void importFrom(const QString& archive)
    {
        ScopedFilePanelAnswerer panel([archive](const ZEVFilePanelRequest&) { return archive; });
        alertAnswer = 0;
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Import Tallomer\u2026"));
        waitForWholeStore();
        advance(0.1);
    }

    void placeFile(const QString& name, const QByteArray& bytes)
    {
        addFiles({writeFile(home + "/" + name, bytes)});
    }

    // In a new home (another user, as SetUp made the first), a started program.
    void startInANewHome()
    {
        moveToANewHome();
        start();
        stops.clear();
        alerts.clear(); // the welcome of a first start
    }

    // Imports the archive; the program quits and the next start opens the imported store.
    void importAndRestart(const QString& archive)
    {
        importFrom(archive);
        ASSERT_EQ(stops.size(), 1u) << (alerts.empty() ? std::string() : alerts.back().informative.toStdString());
        graph.reset();
        stops.clear();
        alerts.clear();
        start();
        ASSERT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    }
};

// An archive given a name as long as the system allows (a title pasted in): the export works in a
// temporary file of a longer name beside it, which the system refused, and the export failed.
TEST_F(BadArchivesE2E, AnArchiveNamedAsLongAsTheSystemAllowsIsExported)
{
    start();
    alerts.clear(); // the welcome of a first start
    placeFile("one.txt", "first file\n");
    QDir().mkpath(home + "/Exports");
    // 255 bytes, the most a name may have; two-byte letters, so that a cut must fall between them.
    const QString name = QString(124, QChar(0x00e9)) + "abc.zip";
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    const QString target = exportTo(home + "/Exports/" + name);
    ASSERT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    EXPECT_EQ(QDir(home + "/Exports").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{name});

    const Rows links = sql(database(), kAllLinks);
    const QMap<QString, QString> files = contents(storeFolder(), false);
    startInANewHome();
    ASSERT_NO_FATAL_FAILURE(importAndRestart(target));
    EXPECT_EQ(sql(database(), kAllLinks).rows, links.rows);
    EXPECT_EQ(contents(storeFolder(), false), files);
}

// A store archived from a copy kept read-only (a disc, a backup): every folder and file marked
// read-only. Imported, the store opens, takes new Objects' files and exports again.
TEST_F(BadArchivesE2E, AStoreArchivedReadOnlyIsImportedWritable)
{
    start();
    alerts.clear(); // the welcome of a first start
    placeFile("one.txt", "first file\n");
    QDir().mkpath(home + "/Exports");
    const QString good = exportTo(home + "/Exports/good.zip");
    const QString locked = pythonZip("locked.zip", good,
                                     "a = zipfile.ZipFile(source); z = zipfile.ZipFile(path, 'w')\n"
                                     "for i in a.infolist():\n"
                                     "    i.create_system = 3\n"
                                     "    i.external_attr = (0o40555 << 16) | 0x10 if i.is_dir() else 0o100444 << 16\n"
                                     "    z.writestr(i, a.read(i))\n"
                                     "z.close()");
    const Rows links = sql(database(), kAllLinks);

    startInANewHome();
    ASSERT_NO_FATAL_FAILURE(importAndRestart(locked));
    EXPECT_EQ(sql(database(), kAllLinks).rows, links.rows);
    // What the program may do with it: the permissions on disk (root, as tests may run, passes by them).
    QDirIterator it(storeFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        it.next();
        const QFile::Permissions needed = it.fileInfo().isDir()
                                              ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              : QFile::ReadOwner | QFile::WriteOwner;
        EXPECT_EQ(it.fileInfo().permissions() & needed, needed) << it.filePath().toStdString();
        ++seen;
    }
    EXPECT_GT(seen, 10);
    placeFile("two.txt", "second file\n");
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed.at(1, 1), "two.txt");
    ASSERT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();

    QDir().mkpath(home + "/Exports");
    exportTo(home + "/Exports/again.zip");
    ASSERT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    EXPECT_TRUE(QFileInfo(home + "/Exports/again.zip").isFile());
}

// Import, export, import: the Objects, their links with their dates and every stored file's bytes
// come back as they went out, the second time as the first.
TEST_F(BadArchivesE2E, AnImportedStoreExportedAgainComesBackTheSame)
{
    start();
    alerts.clear(); // the welcome of a first start
    placeFile("one.txt", "first file\n");
    // Whatever the store folder holds goes out and comes back, under its UTF-8 name.
    QByteArray noise(300000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 104729) % 253);
    writeFile(storeFolder() + "/local/kept/caf\u00e9 \u00fcber.bin", noise);
    advance(kJour);
    placeFile("later.txt", "a day later\n");
    QDir().mkpath(home + "/Exports");
    const QString first = exportTo(home + "/Exports/first.zip");
    const Rows links = sql(database(), kAllLinks);
    const QMap<QString, QString> files = contents(storeFolder(), false);
    ASSERT_TRUE(files.contains("local/kept/caf\u00e9 \u00fcber.bin"));

    startInANewHome();
    ASSERT_NO_FATAL_FAILURE(importAndRestart(first));
    EXPECT_EQ(sql(database(), kAllLinks).rows, links.rows);
    EXPECT_EQ(contents(storeFolder(), false), files);
    QDir().mkpath(home + "/Exports");
    const QString second = exportTo(home + "/Exports/second.zip");
    ASSERT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();

    startInANewHome();
    ASSERT_NO_FATAL_FAILURE(importAndRestart(second));
    EXPECT_EQ(sql(database(), kAllLinks).rows, links.rows);
    EXPECT_EQ(contents(storeFolder(), false), files);
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed.at(1, 1), "later.txt");
}

// Archives whose bytes the unpacker cannot read (a good export damaged in the middle of a
// compressed entry, one cut short by a copy that stopped, a file of another kind named .zip): the
// person reads that the archive is damaged or no Tallomer archive, not the unpacker's own words,
// which follow only as a detail; nothing of the store changes and nothing stays unpacked.
TEST_F(BadArchivesE2E, AnArchiveTheUnpackerCannotReadIsToldAsDamagedInPlainWords)
{
    start();
    alerts.clear(); // the welcome of a first start
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "line " + QByteArray::number(i) + " of a long letter\n";
    placeFile("letter.txt", text);
    QDir().mkpath(home + "/Exports");
    const QString good = exportTo(home + "/Exports/good.zip");
    ASSERT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    struct Case {
        QString archive;
        const char* what;
    };
    const std::vector<Case> cases = {
        {pythonZip("flipped.zip", good,
                   "out = bytearray(data); z = zipfile.ZipFile(source)\n"
                   "big = max(z.infolist(), key=lambda i: i.compress_size)\n"
                   "assert big.compress_type == zipfile.ZIP_DEFLATED and big.compress_size > 1000\n"
                   "o = big.header_offset\n"
                   "at = o + 30 + int.from_bytes(out[o + 26:o + 28], 'little') + "
                   "int.from_bytes(out[o + 28:o + 30], 'little')\n"
                   "for k in range(at + big.compress_size // 4, at + big.compress_size // 2): out[k] ^= 0x5a\n"
                   "open(path, 'wb').write(out)"),
         "damaged inside"},
        {pythonZip("cut.zip", good, "open(path, 'wb').write(data[:len(data) // 2])"), "cut short"},
        {writeFile(home + "/Exports/letter.zip", text), "no archive"},
    };
    const Rows links = sql(database(), kAllLinks);
    const QMap<QString, QString> files = contents(storeFolder());
    for (const Case& c : cases) {
        alerts.clear();
        importFrom(c.archive);
        EXPECT_TRUE(stops.empty()) << c.what;
        ASSERT_EQ(alerts.size(), 2u) << c.what << ": the question, then the refusal";
        const auto& told = alerts.back();
        EXPECT_EQ(told.message.toStdString(), QFileInfo(c.archive).fileName().toStdString() + " cannot be imported.")
            << c.what;
        const QStringList parts = told.informative.split("\n\n");
        EXPECT_EQ(parts.value(0).toStdString(),
                  "The archive is damaged, or it is not a Tallomer archive. Your current Tallomer is unchanged.")
            << c.what << ": " << told.informative.toStdString();
        // The unpacker's words stay for those who can use them, below the sentence.
        EXPECT_EQ(parts.size(), 2) << c.what << ": " << told.informative.toStdString();
        EXPECT_TRUE(parts.value(1).startsWith("The unpacker said: ")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(home + "/.local/share/TallomerImport")) << c.what;
        EXPECT_EQ(app()->appTerminate(), 0) << c.what;
    }
    EXPECT_EQ(sql(database(), kAllLinks).rows, links.rows);
    EXPECT_EQ(contents(storeFolder()), files);
}

} // namespace
} // namespace e2e::badarchives
