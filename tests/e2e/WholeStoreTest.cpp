// The application menu's whole-store commands in the running program: an export that other tools
// read, imported into a new user's home at the end of the quit sequence; archives that are
// refused with the store left as it was; and an uninstall that moves the stored files out,
// leaves links, and removes exactly what is Tallomer's.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/HeldPool.h"

#include "app/menu/KELMainMenu.h"
#include "app/wholestore/KELWholeStore.h"
#include "app/widgets/ZEVFilePanel.h"
#include "app/widgets/ZEVUninstallPanel.h"
#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "desk/view/ZEVDeskBackImageView.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/images/ZEVBackTableView.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "keytime/ZEVKeyDocumentController.h"
#include "keytime/ZEVKeyWindowController.h"
#include "objects/view/ZEVItemView.h"
#include "platform/AppId.h"
#include "platform/desktop/GtkBookmarks.h"
#include "platform/files/FileTransfer.h"
#include "platform/files/RecordFile.h"
#include "space/ZEVConstants.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SecondFileSystemMounted.h"
#include "widgets/ZEVButton.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace e2e {
namespace {

using tallomer::test::whenModalRuns;

int runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return -1;
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files and folders below folder, relative, without the store's lock and journal files.
QStringList tree(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(folder).relativeFilePath(it.next());
        if (rel != ".lock" && !rel.startsWith("zev.sqlite-"))
            out << rel + (it.fileInfo().isDir() ? "/" : "");
    }
    out.sort();
    return out;
}

const std::string kAllLinks = "SELECT ZEVLET_ID, RELATION, PARENT_ZEVLET, CHILD_ZEVLET, DATE_IN, DATE_OUT FROM ZEVLETS "
                              "ORDER BY ZEVLET_ID";

class WholeStoreE2E : public E2E {
protected:
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        E2E::TearDown();
    }

    QString importFolder() const { return home + "/.local/share/TallomerImport"; }
    QString previousFolder() const { return home + "/.local/share/TallomerPrevious"; }
    // A store of "one.txt" exported, "two.txt" placed, then the export imported: the program has
    // stopped with the archive's store swapped in and the replaced one kept aside.
    void swapInAnArchiveOfOneFile()
    {
        start();
        placeFile("one.txt");
        QDir().mkpath(home + "/Exports");
        const QString archive = exportTo(home + "/Exports/all.zip");
        placeFile("two.txt");
        importFrom(archive);
        ASSERT_EQ(stops.size(), 1u);
        graph.reset();
        ASSERT_TRUE(QFileInfo(previousFolder()).isDir());
    }
    QString templateBase() const { return q(test::buildDir() + "/share/tallomer/zev.sqlite"); }

    // A zip made by python3 from a script that has zipfile, sqlite3, shutil, os and sys, the
    // archive's path in `path`, the template link base's in `template`, a link maker
    // `link(z, name, target)`, `folders(z, names)` that adds empty folders, `whole(z)` that adds
    // the folders every export holds, and a scratch folder `scratch`.
    QString pythonZip(const QString& name, const QString& body)
    {
        if (work.isEmpty())
            work = q(test::makeTempDir("archives"));
        const QString path = work + "/" + name;
        const QString script = "import zipfile, sqlite3, shutil, sys, os\n"
                               "path, template = sys.argv[1], sys.argv[2]\n"
                               "scratch = path + '.d'; os.makedirs(scratch)\n"
                               "def link(z, name, target):\n"
                               "    i = zipfile.ZipInfo(name); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
                               "    z.writestr(i, target)\n"
                               "def folders(z, names):\n"
                               "    for n in names: z.writestr(zipfile.ZipInfo(n + '/'), '')\n"
                               "def whole(z): folders(z, ['local/zevDrop/2000018', 'local/zevData/2000018'])\n" +
                               body;
        QByteArray out;
        EXPECT_EQ(runTool("python3", {"-c", script, path, templateBase()}, &out), 0) << out.toStdString();
        return path;
    }
    QString work;
    // An archive holding a link base and the folders every export holds: the template (an empty
    // file unless `fromTemplate`) changed by `change`, python lines on its connection `c`.
    QString baseZip(const QString& name, const QString& change, bool fromTemplate = true)
    {
        return pythonZip(name, QStringLiteral("db = os.path.join(scratch, 'zev.sqlite')\n") +
                                   (fromTemplate ? QStringLiteral("shutil.copy(template, db)\n") : QString()) +
                                   "c = sqlite3.connect(db)\n" + change +
                                   "\nc.commit(); c.close()\n"
                                   "z = zipfile.ZipFile(path, 'w'); z.write(db, 'zev.sqlite'); whole(z); z.close()");
    }

    // Each archive is refused before anything is swapped, its reason in the alert, nothing quit
    // and nothing left unpacked; the links and the files below `watched` stay as they were.
    void expectRefused(const std::vector<std::pair<QString, QString>>& cases, const QString& watched)
    {
        const Rows links = sql(database(), kAllLinks);
        const QStringList files = tree(watched);
        for (const auto& [archive, reason] : cases) {
            alerts.clear();
            importFrom(archive);
            EXPECT_TRUE(stops.empty()) << archive.toStdString();
            ASSERT_FALSE(alerts.empty()) << archive.toStdString();
            EXPECT_TRUE(alerts.back().message.contains("cannot be imported")) << alerts.back().message.toStdString();
            EXPECT_FALSE(alerts.back().information) << "a refusal is a warning";
            EXPECT_TRUE(alerts.back().informative.contains(reason))
                << reason.toStdString() << " in " << alerts.back().informative.toStdString();
            EXPECT_FALSE(QFileInfo::exists(importFolder())) << archive.toStdString();
        }
        EXPECT_EQ(sql(database(), kAllLinks).rows, links.rows);
        EXPECT_EQ(tree(watched), files);
    }

    // A start the program ends by itself: built as start() builds it, run until it stops.
    void startUntilItStops()
    {
        if (!defaults) {
            defaults = std::make_unique<UserDefaults>(home + "/.config/Tallomer/Tallomer.conf");
            values = std::make_unique<UserDefaultsController>(*defaults);
        }
        if (!hidRegistry)
            hidRegistry = std::make_unique<EvdevRegistry>(std::make_unique<FakeEvdevSystem>());
        ApplicationGraph::Options options;
        options.application.layout = KELStoreLayout::standard();
        options.application.addSidebarItem = false;
        options.application.hidRegistry = hidRegistry.get();
        options.bus = bus.connection();
        options.defaults = values.get();
        options.volumeLister = [this] { return mounts; };
        graph = std::make_unique<ApplicationGraph>(std::move(options));
        status = graph->start();
        if (status)
            return;
        app()->setStopHandler([this](int code) { stops.push_back(code); });
        const std::size_t before = stops.size();
        for (int i = 0; i < 100 && stops.size() == before; ++i)
            advance(0.05);
    }

    // Until the export or the import check handed its result back.
    void waitForWholeStore()
    {
        pumpUntil([this] { return !app() || !app()->wholeStore().busy(); });
        ASSERT_TRUE(!app() || !app()->wholeStore().busy());
    }

    void placeFile(const QString& name)
    {
        addFiles({writeFile(home + "/" + name, name.toUtf8())});
    }

    QString exportTo(const QString& target)
    {
        ScopedFilePanelAnswerer panel([target](const ZEVFilePanelRequest& r) {
            EXPECT_EQ(r.kind, ZEVFilePanelRequest::Kind::Save);
            EXPECT_EQ(r.suffix, "zip");
            return target;
        });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Export Tallomer\u2026"));
        waitForWholeStore();
        return target;
    }

    // Chooses Import with the archive and answers Yes.
    void importFrom(const QString& archive)
    {
        ScopedFilePanelAnswerer panel([archive](const ZEVFilePanelRequest& r) {
            EXPECT_EQ(r.kind, ZEVFilePanelRequest::Kind::Open);
            return archive;
        });
        alertAnswer = 0;
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Import Tallomer\u2026"));
        waitForWholeStore();
        advance(0.1);
    }

    // In a new home, imports the archive through the menu; a good import quits the program.
    void importIntoANewHome(const QString& archive)
    {
        moveToANewHome();
        start();
        stops.clear();
        importFrom(archive);
        ASSERT_EQ(stops.size(), 1u);
        graph.reset();
    }

    // Uninstall chosen through the menu and Cancel clicked in its dialog, after `look` (when
    // given) has seen the dialog; no folder may be asked for then.
    void uninstallCancelledInItsDialog(const std::function<void(ZEVUninstallPanel*)>& look = {})
    {
        whenModalRuns<ZEVUninstallPanel>(window(), [look](ZEVUninstallPanel* panel) {
            if (look)
                look(panel);
            QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        });
        ScopedFilePanelAnswerer panel([](const ZEVFilePanelRequest&) {
            ADD_FAILURE() << "no folder is asked for after Cancel";
            return QString();
        });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
        advance(0.1);
    }

    // Starts again after an import's quit, with nothing heard from the run before.
    void restartAfterImport()
    {
        stops.clear();
        alerts.clear();
        start();
    }
};

TEST_F(WholeStoreE2E, AnExportImportedIntoANewHomeGivesBackTheStoreAtTheEndOfTheQuit)
{
    start();
    placeFile("one.txt");
    const Rows before = sql(database(), kAllLinks);
    ASSERT_FALSE(before.empty());

    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    EXPECT_TRUE(stops.empty()) << "an export does not quit";
    QByteArray out;
    ASSERT_EQ(runTool("unzip", {"-t", archive}, &out), 0) << out.toStdString();
    const QString unpacked = q(test::makeTempDir("unpacked"));
    ASSERT_EQ(runTool("unzip", {"-q", archive, "-d", unpacked}, &out), 0) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unpacked + "/zev.sqlite-wal")) << "a snapshot, not the live file and its log";
    EXPECT_FALSE(QFileInfo::exists(unpacked + "/.lock"));
    EXPECT_EQ(sql(unpacked + "/zev.sqlite", kAllLinks).rows, before.rows);
    EXPECT_EQ(tree(unpacked), tree(storeFolder()));
    quit();

    moveToANewHome();
    start();
    EXPECT_TRUE(placedObjectsOfType("file").empty());
    // The first program's own quit is not this one's.
    stops.clear();
    importFrom(archive);
    ASSERT_EQ(stops.size(), 1u) << "a good archive quits the program";
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().windowTitle, "");
    EXPECT_EQ(alerts.back().message, "Import successfull");
    EXPECT_EQ(alerts.back().informative, "Tallomer will now quit. Then you can restart it with your new Objects!");
    EXPECT_EQ(alerts.back().buttons, QStringList{"OK"});
    EXPECT_TRUE(alerts.back().information) << "news of an import done is no warning";
    graph.reset();
    EXPECT_FALSE(QFileInfo::exists(importFolder()));
    EXPECT_EQ(tree(storeFolder()), tree(unpacked));
    EXPECT_EQ(sql(database(), kAllLinks).rows, before.rows);
    // The store it replaced waits aside until the imported one has opened.
    EXPECT_TRUE(QFileInfo(previousFolder() + "/zev.sqlite").isFile());

    // And the next start shows the imported Objects; then nothing is kept aside any more.
    restartAfterImport();
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "one.txt");
    EXPECT_FALSE(QFileInfo::exists(previousFolder()));
    EXPECT_TRUE(alerts.empty());
}

// A store folder that is a link to a folder elsewhere (another disk) stays a link through an
// import: the archive is unpacked beside the folder it leads to, which the imported store replaces
// by renames there, so the link leads to the imported store and nothing of the import, nor of the
// store it replaced, is left in the data folder or beside it once the imported store has opened.
TEST_F(WholeStoreE2E, AnImportOverAStoreFolderThatIsALinkKeepsTheLinkAndLeadsItToTheImportedStore)
{
    const QString elsewhere = q(test::makeTempDir("elsewhere"));
    const QString target = elsewhere + "/Store";
    const auto cleanUp = storeOnAnotherDisk(target, QString());
    start();
    placeFile("one.txt");
    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    const Rows exported = sql(database(), kAllLinks);
    placeFile("two.txt");
    stops.clear();
    importFrom(archive);
    ASSERT_EQ(stops.size(), 1u) << "a good archive quits the program";
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "Import successfull");
    graph.reset();

    const QFileInfo link(storeFolder());
    EXPECT_TRUE(link.isSymLink()) << "the store folder's link was replaced";
    EXPECT_EQ(QDir::cleanPath(link.symLinkTarget()), target);
    EXPECT_EQ(sql(target + "/zev.sqlite", kAllLinks).rows, exported.rows) << "the link leads to another store";
    EXPECT_TRUE(QFileInfo(elsewhere + "/TallomerPrevious/zev.sqlite").isFile())
        << "the replaced store waits aside, on its own disk";
    const QString data = home + "/.local/share";
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).filter("Tallomer"),
              QStringList{"Tallomer"});

    restartAfterImport();
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "one.txt");
    EXPECT_TRUE(QFileInfo(storeFolder()).isSymLink());
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"Store"})
        << "the replaced store or the unpacked archive outlived the imported store's start";
}

// What the person reads on the way: the save and open panels' titles and buttons, the question
// before the store is replaced, and the progress panel shown while the archive is written or
// unpacked (seen with every worker held, so the panel stands until the test looks at it).
TEST_F(WholeStoreE2E, ExportAndImportNameWhatTheyDoInTheirPanelsAndTheirQuestion)
{
    start();
    placeFile("one.txt");
    QDir().mkpath(home + "/Exports");
    const QString archive = home + "/Exports/all.zip";

    // The progress panel on screen: its window title and its message.
    const auto progressShown = [](const QString& title, QString* message) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title) {
                for (QLabel* label : w->findChildren<QLabel*>())
                    if (message && label->isVisible() && !label->text().isEmpty())
                        *message = label->text();
                return true;
            }
        return false;
    };
    // The menu item clicked while the workers are held, so the work waits behind them.
    const auto chooseWhileHeld = [this, &progressShown](const QString& title, const QString& panelTitle,
                                                        QString* message,
                                                        const std::function<void()>& underThePanel = {}) {
        QMenu* m = openMenu(KELMainMenu::kMenuApplication);
        ASSERT_NE(m, nullptr);
        QAction* item = itemTitled(m, title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item).center());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return progressShown(panelTitle, message);
        })) << panelTitle.toStdString() << " was not shown";
        if (underThePanel)
            underThePanel();
        held.release();
        waitForWholeStore();
    };

    std::vector<ZEVFilePanelRequest> asked;
    {
        ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest& r) { return asked.push_back(r), archive; });
        QString message;
        // The link base is copied under the panel, off the window: a large one kept the window
        // still for seconds before the panel came.
        chooseWhileHeld(QStringLiteral("Export Tallomer\u2026"), QStringLiteral("Exporting\u2026"), &message, [&] {
            QDirIterator copies(home + "/Exports", {QStringLiteral("zev.sqlite")}, QDir::Files | QDir::Hidden,
                                QDirIterator::Subdirectories);
            EXPECT_FALSE(copies.hasNext()) << "the link base was copied before the panel showed";
        });
        EXPECT_EQ(message, QStringLiteral("Exporting the current Tallomer\u2026"));
    }
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_FALSE(progressShown(QStringLiteral("Exporting\u2026"), nullptr)) << "the panel stays after the export";

    alertAnswer = 0;
    alerts.clear();
    stops.clear();
    {
        ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest& r) { return asked.push_back(r), archive; });
        QString message;
        chooseWhileHeld(QStringLiteral("Import Tallomer\u2026"), QStringLiteral("Importing\u2026"), &message);
        EXPECT_EQ(message, QStringLiteral("Importing a previous Tallomer\u2026"));
    }
    advance(0.1);
    EXPECT_EQ(stops.size(), 1u) << "the import quits";

    struct Panel {
        ZEVFilePanelRequest::Kind kind;
        const char* title;
        const char* prompt;
    };
    const std::vector<Panel> expected = {
        {ZEVFilePanelRequest::Kind::Save, "Export the current Tallomer\u2026", "Export"},
        {ZEVFilePanelRequest::Kind::Open, "Import a previous Tallomer\u2026", "Import\u2026"},
    };
    ASSERT_EQ(asked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(asked[i].kind, expected[i].kind);
        EXPECT_EQ(asked[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(asked[i].prompt, QString::fromUtf8(expected[i].prompt));
        EXPECT_EQ(QDir(asked[i].directory).canonicalPath(), QDir(home).canonicalPath());
        EXPECT_EQ(asked[i].suffix, "zip");
    }

    ASSERT_FALSE(alerts.empty());
    const ZEVAlertRequest& question = alerts.front();
    EXPECT_EQ(question.windowTitle, "all.zip");
    EXPECT_EQ(question.message, "Import a new Tallomer?");
    EXPECT_EQ(question.informative, "All current Objects in Tallomer will be replaced!");
    EXPECT_EQ(question.buttons, (QStringList{"Yes", "Cancel"}));
    graph.reset();
}

// Another computer: the first home's store is gone, and the imported one lies below another
// home. Its stored files (here the Space's wallpaper copy) are found in the imported store: the
// desk shows the same background, and the record names the file's new place.
TEST_F(WholeStoreE2E, AStoreImportedIntoAnotherHomeFindsItsStoredFilesThere)
{
    start();
    QWidget* canvas = window()->spaceView()->deskCanvas()->viewport();
    ASSERT_TRUE(pumpUntil([this] { return !nowDesk()->deskBackImageView()->backgroundImage().isNull(); }));
    const QImage before = canvas->grab().toImage();
    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    quit();
    const QString firstStore = storeFolder();
    ASSERT_TRUE(QDir(firstStore).removeRecursively());

    ASSERT_NO_FATAL_FAILURE(importIntoANewHome(archive));
    restartAfterImport();

    canvas = window()->spaceView()->deskCanvas()->viewport();
    ASSERT_TRUE(pumpUntil([this] { return !nowDesk()->deskBackImageView()->backgroundImage().isNull(); }))
        << "the wallpaper copy inside the imported store is not found";
    const QImage after = canvas->grab().toImage();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(differingShare(before, after), 0.01);

    // The records name files of this store, none of the removed one's.
    QDirIterator records(storeFolder() + "/local/zevData", {"*.file"}, QDir::Files, QDirIterator::Subdirectories);
    int named = 0;
    while (records.hasNext()) {
        const auto read = tallomer::readRecordFile(records.next());
        ASSERT_TRUE(read);
        const QString path = tallomer::recordString(*read.fields, "path");
        EXPECT_FALSE(path.startsWith(firstStore)) << path.toStdString();
        named += path.startsWith(storeFolder() + "/local/zevDrop/") ? 1 : 0;
    }
    EXPECT_GT(named, 0);
}

// Another home on the same computer, the first store still in its place: every file the store
// keeps for its Objects (a pasted text kept as a bundle, a mail message, the picture of a saved
// desk view) is found in the imported store, the records name it there, and nothing of the
// first store is used or changed.
TEST_F(WholeStoreE2E, AStoreImportedBesideTheFirstFindsEveryStoredFileInItself)
{
    const QRgb wholeStorePlaceColour = qRgb(200, 40, 160);
    start();
    {
        QMimeData text;
        text.setData("text/rtf", "{\\rtf1\\ansi Plums}");
        dropOnCanvas(text, {250, 250});
        advance(1.0);
        QMimeData mail;
        mail.setData("message/rfc822",
                     "From: a@example.org\r\nSubject: Plums\r\nMessage-ID: <plums-1@example.org>\r\n\r\nRipe.\r\n");
        dropOnCanvas(mail, {450, 250});
        advance(1.0);
        tallomer::ZEVItemPB place;
        place.setItemUid("zevp://local/2000018?c=now&m=0&con=0.0&coi=-60.0&roi=-3600.0&roo=600.0");
        place.setItemTitle("Orchard");
        place.setItemType("zevp");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(wholeStorePlaceColour);
        place.setZevpImage(picture);
        auto data = std::make_unique<QMimeData>();
        data->setData(tallomer::kItemPasteboardType, tallomer::ZEVItemPB::archive({place}));
        QGuiApplication::clipboard()->setMimeData(data.release());
        QCursor::setPos(canvas()->mapToGlobal(QPoint(650, 250)));
        key(Qt::Key_V, Qt::ControlModifier);
        advance(1.0);
    }
    // The saved view's own picture at the middle of its icon.
    const auto placeShown = [&] {
        ZEVItemView* view = viewTitled("Orchard");
        if (!view)
            return false;
        const QColor centre = canvas()->grab().toImage().pixelColor(onScreen(view->itemImageView()->sceneBoundingRect()));
        return std::abs(centre.red() - qRed(wholeStorePlaceColour)) < 30 &&
               std::abs(centre.green() - qGreen(wholeStorePlaceColour)) < 30 &&
               std::abs(centre.blue() - qBlue(wholeStorePlaceColour)) < 30;
    };
    ASSERT_TRUE(advanceUntil([&] { return placeShown(); }, 0.1, 3.0));
    const Rows texts = placedObjectsOfType("file");
    const Rows mails = placedObjectsOfType("message");
    const Rows places = placedObjectsOfType("zevp");
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(mails.size(), 1u);
    ASSERT_EQ(places.size(), 1u);
    const auto record = [this](const std::string& id, const QString& kind) {
        return storeFolder() + "/local/zevData/2000018/" + q(id) + "." + kind;
    };
    const auto field = [](const QString& recordFile, const QString& name) {
        const auto read = tallomer::readRecordFile(recordFile);
        return read ? tallomer::recordString(*read.fields, name) : QString();
    };
    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    quit();
    const QString firstStore = storeFolder();
    const QStringList firstFiles = tree(firstStore);

    ASSERT_NO_FATAL_FAILURE(importIntoANewHome(archive));
    // The pasted text as an earlier version kept rich text with pictures: a bundle beside the name
    // it was recorded under.
    const QString recordedText = field(record(texts.at(0, 0), "file"), "path");
    ASSERT_TRUE(recordedText.startsWith(firstStore)) << recordedText.toStdString();
    const QString text = storeFolder() + recordedText.mid(firstStore.size());
    ASSERT_TRUE(QFile::remove(text));
    ASSERT_TRUE(QDir().mkpath(text + "d"));
    writeFile(text + "d/TXT.rtf", "{\\rtf1\\ansi Plums}");
    restartAfterImport();

    // Each record names its file in this store.
    const QString drop = storeFolder() + "/local/zevDrop/2000018/";
    EXPECT_TRUE(advanceUntil([&] { return field(record(texts.at(0, 0), "file"), "path") == text + "d"; }, 0.1, 3.0))
        << field(record(texts.at(0, 0), "file"), "path").toStdString();
    const QString mailFile = field(record(mails.at(0, 0), "message"), "zevFilename");
    EXPECT_TRUE(mailFile.startsWith(drop) && QFileInfo(mailFile).isFile()) << mailFile.toStdString();
    const QString placeFile = field(record(places.at(0, 0), "zevp"), "path");
    EXPECT_TRUE(placeFile.startsWith(drop) && QFileInfo(placeFile).isFile()) << placeFile.toStdString();
    // The text's icon does not show it missing, and the saved view shows its own picture.
    const auto notFound = [this](const std::string& id) {
        const Rows base = sql(database(), "SELECT BASE FROM ZEVLETS WHERE ZEVLET_ID = " + id);
        return !base.empty() && (std::stoll(base.at(0, 0)) & tallomer::ZEVOPTION_NOT_FOUND) != 0;
    };
    EXPECT_FALSE(notFound(texts.at(0, 0)));
    EXPECT_TRUE(advanceUntil([&] { return placeShown(); }, 0.1, 3.0)) << "the saved view's picture is not shown";

    // The first store is as it was left.
    EXPECT_EQ(tree(firstStore), firstFiles);
}

// A copy into the store was under way when the store was exported: the archive holds the
// journal's line and the copy's leftover. In another home, the next start removes the leftover
// from the imported store, and the first store's, still in the first home, stays.
TEST_F(WholeStoreE2E, ALeftoverOfAnExportedCopyGoesFromTheImportedStoreOnly)
{
    start();
    const QString leftover = "/local/zevDrop/2000018/" + QString::fromLatin1(tallomer::kTransferTempPrefix) + "export";
    const QString firstStore = storeFolder();
    writeFile(firstStore + leftover, "half a file");
    ASSERT_EQ(execOnStore(database(),
                          "CREATE TABLE IF NOT EXISTS TRANSFER_JOURNAL (TEMP_PATH TEXT PRIMARY KEY, ITEM_ID INTEGER, "
                          "MARK INTEGER); INSERT INTO TRANSFER_JOURNAL VALUES ('" +
                              (firstStore + leftover).toStdString() + "', 0, 0);"),
              SQLITE_OK);
    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    quit();

    ASSERT_NO_FATAL_FAILURE(importIntoANewHome(archive));
    ASSERT_TRUE(QFileInfo::exists(storeFolder() + leftover));
    restartAfterImport();

    EXPECT_TRUE(pumpUntil([&] { return !QFileInfo::exists(storeFolder() + leftover); }));
    EXPECT_TRUE(QFileInfo::exists(firstStore + leftover)) << "a file of the first home was removed";
    EXPECT_TRUE(sql(database(), "SELECT TEMP_PATH FROM TRANSFER_JOURNAL").empty());
}

// The grey wallpaper that takes a removed background's place is the file at the top of the store.
// Imported beside the first store, its Object names this store's file, not the first one's.
TEST_F(WholeStoreE2E, TheGreyWallpaperOfAnImportedStoreIsItsOwn)
{
    startWithTheBar();
    // An image listed in the Images panel, the Channel's background from five to three days ago.
    const KELId channel = space()->currentChannelInt();
    KELI* identity = space()->channelForIdentityInt(channel);
    KELICurseur* now = space()->nowCurseur();
    ZEVItemClass* items = space()->itemClassForCurseur(now);
    ASSERT_TRUE(identity && items);
    const QString picture = home + "/pics/dunes.png";
    QDir().mkpath(home + "/pics");
    QImage png(160, 100, QImage::Format_RGB32);
    png.fill(QColor(200, 150, 60));
    ASSERT_TRUE(png.save(picture));
    KELI* image = items->creerItemWithChannelInt(channel, "dunes.png", "file", "png", 0);
    ASSERT_NE(image, nullptr);
    image->setChannelInt(channel);
    ASSERT_TRUE(ZEVItemData::Current().createFileURL(picture, QUrl(), image));
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, image, space()->defaultColorItem(), KELDateToujours,
                                       KELDateOuverte, now);
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, identity, image, now->now() - 7 * kJour, KELDateOuverte,
                                       now);
    const KELDate from = now->now() - 5 * kJour;
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_IDENTITY_BACK_ITEM, identity, image, from,
                                                 now->now() - 3 * kJour, now),
              nullptr);
    advance(1.0);

    // Chosen in the Images panel and removed with the Object menu, the question answered Yes.
    auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ASSERT_NE(bar, nullptr);
    click(bar->buttonForEntityInt(KELENTITY_BACK_VIEWER));
    advance(1.0);
    auto* panel = dynamic_cast<ZEVBackViewer*>(space()->viewerForEntityClassName("ZEVBackViewer"));
    ZEVBackTableView* table = panel ? panel->backTableView() : nullptr;
    ASSERT_TRUE(table && table->isVisible() && table->numberOfRows() == 1);
    const QRect cell = table->visualRect(table->tableModel()->index(0, 4));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 20, cell.top() + 20));
    pump();
    QMenu* menu = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(menu, nullptr);
    QAction* remove = nullptr;
    for (QAction* a : menu->actions())
        if (a->property("tag").toLongLong() == 13)
            remove = a;
    ASSERT_TRUE(remove && remove->isEnabled());
    alertAnswer = 0;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
    advance(1.0);
    const Rows grey = sql(database(), "SELECT CHILD_ZEVLET FROM ZEVLETS WHERE RELATION = 1000172 AND PARENT_ZEVLET = " +
                                          std::to_string(channel) + " AND ABS(DATE_IN - " + std::to_string(from) +
                                          ") < 0.01 AND DATE_IN < " + std::to_string(kOubliee));
    ASSERT_EQ(grey.size(), 1u);
    ASSERT_NE(std::stoull(grey.at(0, 0)), image->idInt());
    const QString record = "/local/zevData/2000018/" + q(grey.at(0, 0)) + ".file";
    const auto recordedPath = [this, &record] {
        const auto read = tallomer::readRecordFile(storeFolder() + record);
        return read ? tallomer::recordString(*read.fields, "path") : QString();
    };
    ASSERT_EQ(recordedPath().toStdString(), (storeFolder() + "/zevWallpaperGrey.pdf").toStdString());

    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    quit();
    const QString firstStore = storeFolder();
    ASSERT_NO_FATAL_FAILURE(importIntoANewHome(archive));
    restartAfterImport();

    EXPECT_EQ(recordedPath().toStdString(), (storeFolder() + "/zevWallpaperGrey.pdf").toStdString());
    EXPECT_TRUE(QFileInfo::exists(firstStore + "/zevWallpaperGrey.pdf"));
}

TEST_F(WholeStoreE2E, ARefusedArchiveIsNamedInAnAlertAndLeavesTheStoreAsItWas)
{
    start();
    placeFile("one.txt");
    // A link base of a newer version than this program reads.
    const QString newer = baseZip("newer.zip", "c.execute('CREATE TABLE SETTINGS (NAME, VALUE)')\n"
                                               "c.execute(\"INSERT INTO SETTINGS VALUES ('dbVersion', 4)\")",
                                  false);
    const std::vector<std::pair<QString, QString>> cases = {
        {writeFile(work + "/garbage.zip", QByteArray(4096, 'x')), "damaged, or it is not a Tallomer archive"},
        {pythonZip("escape.zip", "z = zipfile.ZipFile(path, 'w'); z.writestr('../x', 'x'); z.close()"),
         "leads outside"},
        {pythonZip("nobase.zip", "z = zipfile.ZipFile(path, 'w'); z.writestr('local/a', 'a'); z.close()"),
         "no link base"},
        {pythonZip("empty.zip", "zipfile.ZipFile(path, 'w').close()"), "no link base"},
        // A second link base after a good one never takes its place.
        {pythonZip("twice.zip", "z = zipfile.ZipFile(path, 'w'); z.write(template, 'zev.sqlite')\n"
                                "z.writestr('zev.sqlite', 'not a database'); z.close()"),
         "the archive holds the entry zev.sqlite twice"},
        {pythonZip("damaged.zip",
                   "z = zipfile.ZipFile(path, 'w'); z.writestr('zev.sqlite', 'not a database'); z.close()"),
         "link base"},
        {newer, "version 4"},
        // A start could not make its folders where the archive put files.
        {pythonZip("folders.zip", "z = zipfile.ZipFile(path, 'w'); z.write(template, 'zev.sqlite')\n"
                                  "z.writestr('local/zevData', 'x'); z.close()"),
         "local/zevData is a file where a folder goes"},
        // Nor lock it.
        {pythonZip("lock.zip", "z = zipfile.ZipFile(path, 'w'); z.write(template, 'zev.sqlite')\n"
                               "z.writestr('.lock/x', 'x'); z.close()"),
         "its lock file .lock is no plain file"},
        // A path no folder of it could be removed by, nor the store exported again.
        {pythonZip("deep.zip", "z = zipfile.ZipFile(path, 'w'); z.write(template, 'zev.sqlite')\n"
                               "z.writestr('local/' + '/'.join(['d'] * 2100), 'x'); z.close()"),
         "too long to be unpacked"},
    };
    expectRefused(cases, storeFolder() + "/local");
    EXPECT_FALSE(QFileInfo::exists(work + "/x"));
    EXPECT_EQ(app()->appTerminate(), 0);

    // A good archive lying where the import empties its folders is refused before it is deleted.
    QDir().mkpath(home + "/Exports");
    const QString good = exportTo(home + "/Exports/all.zip");
    for (const QString& folder : {importFolder(), home + "/.local/share/TallomerPrevious"}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString there = folder + "/all.zip";
        ASSERT_TRUE(QFile::copy(good, there));
        alerts.clear();
        stops.clear();
        importFrom(there);
        EXPECT_TRUE(stops.empty()) << folder.toStdString();
        ASSERT_FALSE(alerts.empty()) << folder.toStdString();
        EXPECT_EQ(alerts.back().message, "all.zip cannot be imported from there.");
        EXPECT_TRUE(alerts.back().informative.contains(folder)) << alerts.back().informative.toStdString();
        EXPECT_EQ(alerts.size(), 1u) << "no question was asked";
        EXPECT_TRUE(QFileInfo::exists(there)) << "the archive was deleted";
        EXPECT_EQ(app()->appTerminate(), 0);
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }

    // An export into the store itself is refused as well, and writes nothing.
    alerts.clear();
    exportTo(storeFolder() + "/inside.zip");
    ASSERT_FALSE(alerts.empty());
    EXPECT_TRUE(alerts.back().message.contains("cannot be saved there"));
    EXPECT_FALSE(QFileInfo::exists(storeFolder() + "/inside.zip"));
    // Nor into a store an earlier import kept aside, which the next import removes.
    const QString aside = home + "/.local/share/TallomerPrevious";
    ASSERT_TRUE(QDir().mkpath(aside));
    alerts.clear();
    exportTo(aside + "/aside.zip");
    ASSERT_FALSE(alerts.empty());
    EXPECT_TRUE(alerts.back().message.contains("cannot be saved there"));
    EXPECT_FALSE(QFileInfo::exists(aside + "/aside.zip"));
    ASSERT_TRUE(QDir(aside).removeRecursively());

    // An export that cannot be written says so and leaves nothing behind.
    alerts.clear();
    // (a file stands where its folder should be).
    exportTo(home + "/one.txt/all.zip");
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "The export failed.");
    EXPECT_EQ(readAll(home + "/one.txt"), "one.txt");
}

// An archive whose default.file is a link to its own link base (as a hostile or careless archive
// may hold: a link inside the archive is taken): the start that reads it writes the Channels'
// roles in its place, and the link base it led to stays whole through the run and the next start;
// before, the roles were written over the link base itself, and every change after was lost.
TEST_F(WholeStoreE2E, AStoreFileThatIsALinkToTheLinkBaseIsReplacedAndTheLinkBaseStaysWhole)
{
    start();
    placeFile("one.txt");
    QDir().mkpath(home + "/Exports");
    const QString exported = exportTo(home + "/Exports/all.zip");
    const QString linked =
        pythonZip("linked.zip", QStringLiteral("a = zipfile.ZipFile(r'%1'); z = zipfile.ZipFile(path, 'w')\n"
                                               "for i in a.infolist():\n"
                                               "    if i.filename != 'default.file': z.writestr(i, a.read(i))\n"
                                               "link(z, 'default.file', 'zev.sqlite'); z.close()")
                                    .arg(exported));
    stops.clear();
    importFrom(linked);
    ASSERT_EQ(stops.size(), 1u) << "the archive was refused";
    graph.reset();
    ASSERT_TRUE(QFileInfo(storeFolder() + "/default.file").isSymLink());

    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(QFileInfo(storeFolder() + "/default.file").isSymLink());
    EXPECT_TRUE(readRecordFile(storeFolder() + "/default.file"));
    placeFile("two.txt");
    quit();
    const auto header = [&] {
        QFile f(database());
        return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
    };
    EXPECT_EQ(header(), QByteArray("SQLite format 3\0", 16)) << "the link base was written over";

    start();
    EXPECT_TRUE(alerts.empty());
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(0, 1), "one.txt");
    EXPECT_EQ(files.at(1, 1), "two.txt");
}

// A failed export is told in a sentence with the folder it was to go in, never the log's line.
TEST_F(WholeStoreE2E, AnExportThatCannotBeWrittenSaysWhyInASentence)
{
    start();
    placeFile("one.txt");
    const auto expectTold = [this](const QString& target, const QString& reason) {
        alerts.clear();
        exportTo(target);
        ASSERT_EQ(alerts.size(), 1u) << target.toStdString();
        EXPECT_EQ(alerts.back().message, "The export failed.");
        EXPECT_EQ(alerts.back().informative,
                  QStringLiteral("%1 The archive was to be saved in \u201c%2\u201d. Nothing was saved there.")
                      .arg(reason, QFileInfo(target).absolutePath()));
        EXPECT_FALSE(alerts.back().informative.contains("cannot")) << alerts.back().informative.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    };

    expectTold(home + "/one.txt/all.zip", QStringLiteral("Its folder is no longer there."));

    if (!tallomer::test::kSecondFileSystem || tallomer::test::SecondFileSystem::full().isEmpty())
        GTEST_SKIP() << "no small file system: " << tallomer::test::SecondFileSystem::why().toStdString();
    expectTold(tallomer::test::SecondFileSystem::readOnly() + "/all.zip", QStringLiteral("Its disk can only be read."));

    // The disk filled to the last block: the store's copy or the archive finds no room.
    const QString full = tallomer::test::SecondFileSystem::full();
    const QString filler = full + "/export-filler";
    ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));
    expectTold(full + "/all.zip", QStringLiteral("The disk is full."));
    QFile::remove(filler);
    EXPECT_EQ(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// An import where the disk has no room left for the unpacked store: the alert says the disk is
// full, not that the archive was refused, and nothing is unpacked, swapped or quit.
TEST_F(WholeStoreE2E, AnImportOntoAFullDiskSaysTheDiskIsFullAndKeepsTheStore)
{
    const QString full = tallomer::test::SecondFileSystem::full();
    if (!tallomer::test::kSecondFileSystem || full.isEmpty())
        GTEST_SKIP() << "no small file system: " << tallomer::test::SecondFileSystem::why().toStdString();
    start();
    placeFile("one.txt");
    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    graph.reset();

    // The store, and the import's folder beside it, on the small disk.
    const QString data = full + "/import-data";
    const QString filler = full + "/import-filler";
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        graph.reset();
        qputenv("XDG_DATA_HOME", dataHome);
        QFile::remove(filler);
        QDir(data).removeRecursively();
    });
    qputenv("XDG_DATA_HOME", data.toUtf8());
    start();
    placeFile("two.txt");
    const QString base = data + "/Tallomer/zev.sqlite";
    const Rows before = sql(base, kAllLinks);
    ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));

    importFrom(archive);
    EXPECT_TRUE(stops.empty());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, QStringLiteral("all.zip cannot be imported."));
    EXPECT_EQ(alerts.back().informative.toStdString(),
              QStringLiteral("The disk is full. The archive could not be unpacked in \u201c%1\u201d. Your current "
                             "Tallomer is unchanged.")
                  .arg(data + "/TallomerImport")
                  .toStdString());
    EXPECT_FALSE(QFileInfo::exists(data + "/TallomerImport"));
    EXPECT_EQ(sql(base, kAllLinks).rows, before.rows);
    EXPECT_NE(viewTitled(QStringLiteral("two.txt")), nullptr);
}

TEST_F(WholeStoreE2E, AnImportWhoseFolderCannotTakeTheStoresPlaceKeepsTheStore)
{
    start();
    placeFile("one.txt");
    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    placeFile("two.txt");
    // No exchange on this file system, and the unpacked folder cannot be renamed.
    const QByteArray incoming = QFile::encodeName(importFolder());
    app()->wholeStore().setRename([incoming](const QByteArray& from, const QByteArray& to, unsigned flags) {
        if (flags == RENAME_EXCHANGE || from == incoming) {
            errno = flags == RENAME_EXCHANGE ? EINVAL : EIO;
            return -1;
        }
        return systemRename()(from, to, flags);
    });
    importFrom(archive);
    ASSERT_EQ(stops.size(), 1u);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "The import could not be completed.");
    EXPECT_EQ(alerts.back().informative,
              "The disk could not be written to. The imported Tallomer could not take the place of the current one. "
              "Your current Tallomer was kept.");
    graph.reset();
    EXPECT_FALSE(QFileInfo::exists(importFolder()));
    EXPECT_EQ(QDir(home + "/.local/share").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Tallomer"});
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u) << "the store as it was at the quit, not the archive";
    EXPECT_EQ(files.at(1, 1), "two.txt");
}

// Link bases that a start could not go on with: each refused before anything is swapped, the
// reason in the alert, the store as it was.
// An archive with a good link base but not the folders every export holds (a link base zipped by
// hand): swapped in, the Objects' files and the Channels' backgrounds would be gone and the store
// it replaced dropped at the next start. It is refused before anything is moved.
TEST_F(WholeStoreE2E, AnArchiveLackingTheFoldersEveryExportHoldsIsRefusedAndTheStoreKept)
{
    start();
    placeFile("one.txt");
    const QString base = "z = zipfile.ZipFile(path, 'w'); z.write(template, 'zev.sqlite')\n";
    const std::vector<std::pair<QString, QString>> cases = {
        {pythonZip("only.zip", base + "z.close()"),
         "it is not a whole Tallomer: it holds no folder local/zevDrop/2000018 nor local/zevData/2000018"},
        {pythonZip("half.zip", base + "z.writestr('local/zevDrop/2000018/1/a.txt', 'a'); z.close()"),
         "it holds no folder local/zevData/2000018, which every export holds"},
    };
    expectRefused(cases, storeFolder());
    EXPECT_TRUE(alerts.back().informative.endsWith("Your current Tallomer is unchanged."));
    EXPECT_FALSE(QFileInfo::exists(previousFolder()));
    EXPECT_EQ(app()->appTerminate(), 0);

    // The store is there at the next start, its file Object with it.
    const QStringList files = tree(storeFolder());
    quit();
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty());
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.at(0, 1), "one.txt");
    EXPECT_EQ(tree(storeFolder()), files);

    // A store of the older single-Channel layout, which a start moves into the Channels' folders,
    // is whole.
    stops.clear();
    importFrom(pythonZip("older.zip", base + "folders(z, ['zevDrop', 'zevData']); z.close()"));
    ASSERT_EQ(stops.size(), 1u) << (alerts.empty() ? std::string() : alerts.back().informative.toStdString());
}

TEST_F(WholeStoreE2E, AnImportedLinkBaseMustPassTheChecksOfAStart)
{
    start();
    placeFile("one.txt");
    // The template itself, then changed as each case says.
    const std::vector<std::pair<QString, QString>> cases = {
        // Nothing but the version: the old check read only that and quick_check.
        {baseZip("settings-only.zip", "c.execute('CREATE TABLE SETTINGS (NAME, VALUE)')\n"
                                      "c.execute(\"INSERT INTO SETTINGS VALUES ('dbVersion', 3)\")",
                 false),
         "no table ZEVLETS"},
        {baseZip("no-timeline.zip", "c.execute('DELETE FROM ZEVLETS WHERE ZEVLET_ID = 270')"), "link 270"},
        {baseZip("no-root.zip", "c.execute('DELETE FROM ZEVLETS WHERE ZEVLET_ID = 2000001')"), "link 2000001"},
        {baseZip("not-a-cursor.zip", "c.execute(\"UPDATE ZEVLETS SET CLASS = 'KELI' WHERE ZEVLET_ID = 270\")"),
         "'KELICurseur'"},
        {baseZip("no-words.zip", "c.execute('ALTER TABLE WORD RENAME TO W')"), "no table WORD"},
        // An index that disagrees with its table passes quick_check, not the full check.
        {baseZip("index.zip", "c.execute('PRAGMA writable_schema=ON')\n"
                               "c.execute(\"UPDATE sqlite_master SET sql = 'CREATE INDEX WordIndex ON WORD(ZEVLET_ID)' "
                               "WHERE name = 'WordIndex'\")"),
         "damaged"},
    };
    expectRefused(cases, storeFolder());
    EXPECT_FALSE(QFileInfo::exists(previousFolder()));
}

// A store that was swapped in but cannot be opened at the next start: the one it replaced comes
// back, whether the start's own check of the file finds the fault or only the link base's open.
TEST_F(WholeStoreE2E, AStartThatCannotOpenTheImportedStorePutsThePreviousOneBack)
{
    ASSERT_NO_FATAL_FAILURE(swapInAnArchiveOfOneFile());
    // The imported link base loses its links table after the swap.
    QByteArray out;
    ASSERT_EQ(runTool("python3", {"-c", "import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                                        "c.execute('DROP TABLE ZEVLETS'); c.commit()",
                                  database()},
                      &out),
              0)
        << out.toStdString();

    restartAfterImport();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.front().message, "The imported Tallomer cannot be opened.");
    EXPECT_TRUE(alerts.front().informative.contains("no table ZEVLETS")) << alerts.front().informative.toStdString();
    EXPECT_TRUE(alerts.front().informative.contains("previous Tallomer was put back"));
    EXPECT_FALSE(QFileInfo::exists(previousFolder()));
    Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u) << "the store as it was before the import";
    EXPECT_EQ(files.at(1, 1), "two.txt");
    EXPECT_TRUE(window()->isVisible());
    quit();

    // A link base of version 2 whose upgrade cannot run (its rows are there already) passes the
    // checks of the file; only the link base's open refuses it.
    start();
    importFrom(baseZip("old.zip", "c.execute(\"UPDATE SETTINGS SET VALUE = 2 WHERE NAME = 'dbVersion'\")"));
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(alerts.back().message, "Import successfull");
    graph.reset();
    alerts.clear();
    startUntilItStops();
    ASSERT_FALSE(status) << "the start ends once the link base is opened, not before";
    ASSERT_EQ(stops.size(), 3u) << "the start ends";
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "The imported Tallomer cannot be opened.");
    EXPECT_TRUE(alerts.back().informative.contains("upgraded")) << alerts.back().informative.toStdString();
    EXPECT_TRUE(alerts.back().informative.contains("Start Tallomer again"));
    graph.reset();
    EXPECT_FALSE(QFileInfo::exists(previousFolder()));
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty());
    files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(1, 1), "two.txt");
}

// A store swapped in whose folders the start cannot make: the one it replaced comes back and the
// user is told, instead of every later start ending without a word.
TEST_F(WholeStoreE2E, AStartThatCannotMakeTheImportedStoresFoldersPutsThePreviousOneBack)
{
    ASSERT_NO_FATAL_FAILURE(swapInAnArchiveOfOneFile());
    // A file takes the place of a folder of the imported store.
    ASSERT_TRUE(QDir(storeFolder() + "/local/zevDrop").removeRecursively());
    writeFile(storeFolder() + "/local/zevDrop", "x");

    restartAfterImport();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.front().message, "The imported Tallomer cannot be opened.");
    EXPECT_TRUE(alerts.front().informative.contains("local/zevDrop is a file where a folder goes"))
        << alerts.front().informative.toStdString();
    EXPECT_TRUE(alerts.front().informative.contains("previous Tallomer was put back"));
    EXPECT_FALSE(QFileInfo::exists(previousFolder()));
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u) << "the store as it was before the import";
    EXPECT_EQ(files.at(1, 1), "two.txt");
    EXPECT_TRUE(QFileInfo(storeFolder() + "/local/zevDrop").isDir());
}

// The quit an import or an uninstall waits for is cancelled (at the question about an unsaved
// KeyTime document): the action is given up and said so, and a later quit keeps the store with
// what was done meanwhile.
TEST_F(WholeStoreE2E, AQuitCancelledAtAnUnsavedDocumentGivesUpTheImportOrUninstallAndSaysSo)
{
    startWithTheBar();
    placeFile("one.txt");
    QDir().mkpath(home + "/Exports");
    const QString archive = exportTo(home + "/Exports/all.zip");
    // A KeyTime document with a step not saved yet.
    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* keyWindow = app()->keyTime().windowFor(app()->keyTime().currentDocument());
    ASSERT_NE(keyWindow, nullptr);
    click(keyWindow->addButton());
    // Yes to the import; Cancel to the question about the document.
    int documentAnswer = 2;
    ScopedAlertAnswerer answers([this, &documentAnswer](const ZEVAlertRequest& r) {
        alerts.push_back(r);
        return r.buttons.contains(QStringLiteral("Don\u2019t Save")) ? documentAnswer : 0;
    });
    alerts.clear();
    {
        ScopedFilePanelAnswerer panel([archive](const ZEVFilePanelRequest&) { return archive; });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Import Tallomer\u2026"));
        waitForWholeStore();
        advance(0.1);
    }
    EXPECT_TRUE(stops.empty());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "The import was cancelled.");
    EXPECT_TRUE(alerts.back().informative.contains("all.zip was not imported")) << alerts.back().informative.toStdString();
    EXPECT_EQ(app()->appTerminate(), 0);
    EXPECT_FALSE(QFileInfo::exists(importFolder()));

    // The same for an uninstall.
    alerts.clear();
    whenModalRuns<ZEVUninstallPanel>(window(), [](ZEVUninstallPanel* panel) {
        if (panel->itemsCheckBox()->isChecked())
            panel->itemsCheckBox()->click();
        panel->uninstallButton()->click();
    });
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
    advance(0.1);
    EXPECT_TRUE(stops.empty());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "The uninstall was cancelled.");
    EXPECT_EQ(app()->appTerminate(), 0);

    // Work goes on; the next quit (Don't Save) keeps it, and the store.
    placeFile("two.txt");
    documentAnswer = 1;
    quit();
    EXPECT_TRUE(QFileInfo(database()).isFile());
    EXPECT_FALSE(QFileInfo::exists(previousFolder()));
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(1, 1), "two.txt");
}

// Links that lead out of the store only once other links are followed, and the other ways an
// entry could reach outside: each archive refused, nothing placed outside, the store as it was.
TEST_F(WholeStoreE2E, NoArchiveEntryReachesOutsideTheStore)
{
    start();
    placeFile("one.txt");
    writeFile(home + "/private.txt", "private");
    // With the template as its link base, so that only the links can refuse it.
    auto withLinks = [&](const QString& name, const QString& body) {
        return pythonZip(name, "z = zipfile.ZipFile(path, 'w'); z.write(template, 'zev.sqlite'); whole(z)\n" + body +
                                   "\nz.close()");
    };
    // a/…/j/s leads to a/b/c/d/e/f; nine ".." from there climb three folders above the store, to
    // the home, while as written they stay inside.
    const QString chain = withLinks("chain.zip", "link(z, 'a/b/c/d/e/f/g/h/i/j/s', '../../../..')\n"
                                                 "link(z, 'local/passwd', '../a/b/c/d/e/f/g/h/i/j/s/' + '../' * 9 + "
                                                 "'private.txt')");
    const std::vector<std::pair<QString, QString>> cases = {
        {chain, "leads outside"},
        // The link it goes through comes after it: only the whole tree tells.
        {withLinks("later.zip", "link(z, 'x', 'd/e/y/../../../private.txt')\nz.writestr('d/e/keep', 'k')\n"
                                "link(z, 'd/e/y', '../..')"),
         "leads outside"},
        {withLinks("absolute.zip", "link(z, 'local/abs', '/etc/passwd')"), "leads outside"},
        {withLinks("through.zip", "link(z, 'in', 'local')\nz.writestr('local/keep', 'k')\nz.writestr('in/x', 'x')"),
         "behind the link in"},
        {withLinks("dotdot.zip", "z.writestr('local/../../x', 'x')"), "leads outside"},
        {withLinks("rooted.zip", "z.writestr(zipfile.ZipInfo(os.path.join(scratch, 'rooted')), 'x')"),
         "the absolute path"},
    };
    expectRefused(cases, storeFolder());
    EXPECT_FALSE(QFileInfo::exists(work + "/rooted.zip.d/rooted"));
    EXPECT_EQ(readAll(home + "/private.txt"), "private");
    EXPECT_FALSE(QFileInfo::exists(home + "/.local/x"));

    // Links that stay inside once followed are kept as they are.
    importFrom(withLinks("inside.zip", "z.writestr('local/a/b/f.txt', 'f')\nlink(z, 'local/s', 'a/b')\n"
                                       "link(z, 'local/t', 's/../b/f.txt')"));
    ASSERT_EQ(stops.size(), 1u) << (alerts.empty() ? std::string() : alerts.back().informative.toStdString());
    graph.reset();
    EXPECT_EQ(readAll(storeFolder() + "/local/t"), "f");
}

TEST_F(WholeStoreE2E, UninstallMovesTheStoredFilesLeavesLinksAndRemovesExactlyWhatIsTallomers)
{
    start();
    placeFile("one.txt");
    const QString drop = storeFolder() + "/local/zevDrop/2000018";
    writeFile(drop + "/900000001/report.pdf", "first");
    writeFile(drop + "/900000002/report.pdf", "second");
    writeFile(drop + "/900000003/README", "no extension");
    writeFile(drop + "/900000004/README", "no extension either");
    writeFile(drop + "/900000005/page.html", "<html/>");
    const QString ours = QUrl::fromLocalFile(home + "/Tallomer").toEncoded();
    const QString bookmarks = GtkBookmarks::bookmarksPath();
    writeFile(bookmarks, ours.toUtf8() + "\nfile:///srv/projects Projects\n");
    writeFile(home + "/.cache/Tallomer/thumb", "t");
    const QString saved = home + "/Saved";
    QDir().mkpath(saved);

    ZEVUninstallPanel* seen = nullptr;
    QString label;
    whenModalRuns<ZEVUninstallPanel>(window(), [&](ZEVUninstallPanel* panel) {
        seen = panel;
        label = seen->itemsLabel()->isVisible() ? seen->itemsLabel()->text() : QString();
        QTest::mouseClick(seen->prefCheckBox(), Qt::LeftButton, {}, QPoint(4, seen->prefCheckBox()->height() / 2));
        QTest::mouseClick(seen->uninstallButton(), Qt::LeftButton);
    });
    {
        ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest& r) {
            EXPECT_EQ(r.kind, ZEVFilePanelRequest::Kind::Folder);
            EXPECT_EQ(r.message, "Select the folder where Objects must be moved and Alias must be created");
            return saved;
        });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
    }
    ASSERT_NE(seen, nullptr) << "the uninstall dialog did not show";
    EXPECT_EQ(label, "(4 files)") << "the html page stays and is not counted";
    advance(0.1);
    ASSERT_EQ(stops.size(), 1u) << "the uninstall quits";
    graph.reset();

    const QString objects = saved + "/Tallomer Objects/2000018";
    EXPECT_EQ(readAll(objects + "/report.pdf") + readAll(objects + "/report (1).pdf"), "firstsecond");
    EXPECT_EQ(readAll(objects + "/README") + readAll(objects + "/README (1)."), "no extensionno extension either");
    EXPECT_FALSE(QFileInfo::exists(objects + "/page.html")) << "web pages stay with the store";
    // The first Space's wallpapers are kept in its own store since the first start: they are
    // saved with the Objects, and their aliases name the saved copies.
    EXPECT_TRUE(QFileInfo::exists(objects + "/zevWallpaperNew.pdf"));
    EXPECT_TRUE(QFileInfo::exists(objects + "/zevWallpaperGrey.pdf"));
    QStringList alias = QDir(saved + "/Tallomer Alias").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const char* wallpaper : {" zevWallpaperGrey.pdf", " zevWallpaperNew.pdf"}) {
        const auto at = std::find_if(alias.begin(), alias.end(), [&](const QString& a) { return a.endsWith(wallpaper); });
        ASSERT_NE(at, alias.end()) << wallpaper;
        EXPECT_EQ(QFileInfo(saved + "/Tallomer Alias/" + *at).symLinkTarget(), objects + "/" + QString(wallpaper).trimmed());
        alias.erase(at);
    }
    ASSERT_EQ(alias.size(), 1) << alias.join(", ").toStdString();
    EXPECT_TRUE(alias.first().endsWith(" one.txt"));
    EXPECT_EQ(QFileInfo(saved + "/Tallomer Alias/" + alias.first()).symLinkTarget(), home + "/one.txt");

    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
    EXPECT_FALSE(QFileInfo::exists(home + "/Tallomer"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.config/Tallomer"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.cache/Tallomer"));
    EXPECT_EQ(readAll(bookmarks), "file:///srv/projects Projects\n");
    EXPECT_EQ(readAll(home + "/one.txt"), "one.txt") << "the user's own files stay";
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share"));
}

// The uninstall's count of stored files wrote thousands grouped ("(1,500 files)") where every menu's
// count is bare digits: the same digits whatever the session's language.
TEST_F(WholeStoreE2E, TheUninstallCountsThousandsOfStoredFilesInBareDigits)
{
    struct Restore {
        QLocale before;
        ~Restore() { QLocale::setDefault(before); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    start();
    const QString drop = storeFolder() + "/local/zevDrop/2000018";
    for (int i = 0; i < 1500; ++i)
        writeFile(drop + QStringLiteral("/%1/note.txt").arg(900000001 + i), "kept");
    QString label;
    uninstallCancelledInItsDialog([&](ZEVUninstallPanel* panel) {
        label = panel->itemsLabel()->isVisible() ? panel->itemsLabel()->text() : QString();
    });
    EXPECT_EQ(label, "(1500 files)");
    EXPECT_TRUE(stops.empty());
}

// Two stored files of a name as long as the system allows: the second's number leaves no room, so
// its name is shortened before the number; before, its move failed, and the uninstall asked to go
// on without it and remove the store that still held it.
TEST_F(WholeStoreE2E, UninstallMovesNamesakesAsLongAsTheSystemAllowsUnderAShortenedNumberedName)
{
    start();
    const QString drop = storeFolder() + "/local/zevDrop/2000018";
    // Two-byte letters, so that a cut must fall between them.
    const QString name = QString(125, QChar(0x00e9)) + "n.txt";
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    writeFile(drop + "/900000001/" + name, "first");
    writeFile(drop + "/900000002/" + name, "second");
    const QString saved = home + "/Saved";
    QDir().mkpath(saved);
    whenModalRuns<ZEVUninstallPanel>(window(), [](ZEVUninstallPanel* panel) {
        if (panel->aliasCheckBox()->isChecked())
            panel->aliasCheckBox()->click();
        panel->uninstallButton()->click();
    });
    alerts.clear();
    {
        ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest&) { return saved; });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
    }
    advance(0.1);
    for (const auto& alert : alerts)
        EXPECT_NE(alert.informative.toStdString(), "All Objects cannot be moved. Do you really want to continue?");
    ASSERT_EQ(stops.size(), 1u) << "the uninstall quits";
    graph.reset();
    const QString objects = saved + "/Tallomer Objects/2000018";
    EXPECT_EQ(readAll(objects + "/" + name), "first");
    EXPECT_EQ(readAll(objects + "/" + QString(123, QChar(0x00e9)) + " (1).txt"), "second");
}

TEST_F(WholeStoreE2E, UninstallKeepsADropFolderWithFilesInItAndSaysSo)
{
    start();
    writeFile(home + "/Tallomer/mine.txt", "mine");
    whenModalRuns<ZEVUninstallPanel>(window(), [](ZEVUninstallPanel* panel) {
        if (panel->itemsCheckBox()->isChecked())
            panel->itemsCheckBox()->click();
        panel->uninstallButton()->click();
    });
    ScopedFilePanelAnswerer panel([](const ZEVFilePanelRequest&) {
        ADD_FAILURE() << "no folder is asked for when nothing is moved";
        return QString();
    });
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
    advance(0.1);
    ASSERT_EQ(stops.size(), 1u);
    graph.reset();
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
    EXPECT_EQ(readAll(home + "/Tallomer/mine.txt"), "mine");
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "Uninstall Tallomer");
    EXPECT_EQ(alerts.back().informative,
              "The folder \"Tallomer\" in your home directory has not been deleted because it is not empty");
    EXPECT_TRUE(QFileInfo::exists(home + "/.config/Tallomer")) << "the preferences stay unless asked";
}

// What the uninstall cannot remove (here its caches, on a disk that can only be read) stays, and
// the user, who asked for all of it to go, is told which, rather than left to find it.
// The panel is kept between uses: a Cancel clicked once must not become what Return does the next
// time; Return is Uninstall, as the panel says, every time.
TEST_F(WholeStoreE2E, ReturnInTheUninstallPanelUninstallsEvenAfterCancelWasClickedBefore)
{
    start();
    ZEVUninstallPanel* seen = nullptr;
    whenModalRuns<ZEVUninstallPanel>(window(), [&](ZEVUninstallPanel* panel) {
        seen = panel;
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    });
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
    ASSERT_NE(seen, nullptr);
    advance(0.1);
    ASSERT_TRUE(stops.empty()) << "Cancel ends the command";
    ASSERT_TRUE(QFileInfo::exists(storeFolder()));

    QWidget* focused = nullptr;
    whenModalRuns<ZEVUninstallPanel>(window(), [&](ZEVUninstallPanel* panel) {
        if (panel->itemsCheckBox()->isChecked())
            panel->itemsCheckBox()->click();
        focused = panel->focusWidget() ? panel->focusWidget() : panel;
        QTest::keyClick(focused, Qt::Key_Return);
    });
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
    ASSERT_NE(focused, nullptr);
    advance(0.1);
    ASSERT_EQ(stops.size(), 1u) << "Return pressed Uninstall; the focus was on "
                                << focused->metaObject()->className();
    graph.reset();
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
}

TEST_F(WholeStoreE2E, UninstallSaysWhatItCouldNotRemove)
{
    start();
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tallomer");
    writeFile(cache + "/kept.bin", "cache");
    whenModalRuns<ZEVUninstallPanel>(window(), [](ZEVUninstallPanel* panel) {
        if (panel->itemsCheckBox()->isChecked())
            panel->itemsCheckBox()->click();
        panel->uninstallButton()->click();
    });
    alerts.clear();
    {
        tallomer::test::ReadOnlyFolder readOnly(cache);
        ASSERT_TRUE(readOnly.ok());
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
        advance(0.1);
        ASSERT_EQ(stops.size(), 1u);
        graph.reset();
    }
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
    EXPECT_TRUE(QFileInfo::exists(cache + "/kept.bin"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Tallomer could not remove all of itself."));
    EXPECT_TRUE(alerts[0].informative.endsWith(QStringLiteral("remove them yourself:\n") + cache))
        << alerts[0].informative.toStdString();
}

// An uninstall of a store whose folder is a link to another disk: the link goes, the store it led
// to is not removed through it, and the user is told where it stays; it was left there unsaid.
TEST_F(WholeStoreE2E, UninstallOfAStoreFolderThatIsALinkSaysWhereTheStoreStays)
{
    const QString elsewhere = q(test::makeTempDir("elsewhere"));
    const QString target = elsewhere + "/Store";
    const auto cleanUp = storeOnAnotherDisk(target, QString());
    start();
    placeFile("one.txt");
    whenModalRuns<ZEVUninstallPanel>(window(), [](ZEVUninstallPanel* panel) {
        if (panel->itemsCheckBox()->isChecked())
            panel->itemsCheckBox()->click();
        panel->uninstallButton()->click();
    });
    alerts.clear();
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
    advance(0.1);
    ASSERT_EQ(stops.size(), 1u);
    graph.reset();

    EXPECT_FALSE(QFileInfo(storeFolder()).isSymLink()) << "the link stayed";
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
    EXPECT_TRUE(QFileInfo(target + "/zev.sqlite").isFile()) << "the store was removed through its link";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Tallomer\u2019s store stays on the disk."));
    EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("\u201c") + QFileInfo(target).canonicalFilePath() +
                                               QStringLiteral("\u201d")))
        << alerts[0].informative.toStdString();
}

// An uninstall given up after it moved the stored files out must leave Tallomer as it was: every
// file back in its Object's folder, the Objects not missing, nothing left in the chosen folder.
class UninstallCancelE2E : public WholeStoreE2E {
protected:
    QString saved;
    QStringList savedBefore;
    // Where each stored file lies, and what it holds.
    std::map<QString, QByteArray> stored;

    // Three pictures pasted on the desk, kept in the store with the wallpapers every store keeps.
    void startWithStoredFiles(bool withTheBar = false)
    {
        if (withTheBar)
            startWithTheBar();
        else
            start();
        int x = 250;
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QImage picture(40, 40, QImage::Format_ARGB32);
            picture.fill(colour);
            auto data = std::make_unique<QMimeData>();
            data->setImageData(picture);
            QGuiApplication::clipboard()->setMimeData(data.release());
            QCursor::setPos(canvas()->mapToGlobal(QPoint(x += 150, 300)));
            key(Qt::Key_V, Qt::ControlModifier);
            advance(1.0);
        }
        QDirIterator it(storeFolder() + "/local/zevDrop", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            stored[path] = readAll(path);
        }
        ASSERT_EQ(stored.size(), 5u) << "three pictures and two wallpapers";
        saved = home + "/Saved";
        QDir().mkpath(saved);
    }
    // Uninstall chosen through the menu with both boxes on, the files to go to `saved`.
    void uninstall()
    {
        savedBefore = tree(saved);
        whenModalRuns<ZEVUninstallPanel>(window(), [](ZEVUninstallPanel* panel) {
            EXPECT_TRUE(panel->itemsCheckBox()->isChecked() && panel->aliasCheckBox()->isChecked());
            QTest::mouseClick(panel->uninstallButton(), Qt::LeftButton);
        });
        ScopedFilePanelAnswerer panel([this](const ZEVFilePanelRequest&) { return saved; });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
        advance(0.1);
    }
    // Every file where it was, with what it held, and no Object seen missing once the person
    // comes back to the program.
    void expectAsItWas()
    {
        EXPECT_TRUE(stops.empty());
        EXPECT_EQ(app()->appTerminate(), 0);
        for (const auto& [path, bytes] : stored)
            EXPECT_EQ(readAll(path), bytes) << path.toStdString() << " is not back in its place";
        EXPECT_EQ(tree(saved).join(", ").toStdString(), savedBefore.join(", ").toStdString())
            << "left in the chosen folder";
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        advance(1);
        pump();
        int views = 0;
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (auto* view = dynamic_cast<ZEVItemView*>(v)) {
                ++views;
                EXPECT_NE(view->stickerName(), "ZEVItemStickerNotFound") << view->itemTitle().toStdString();
                // Found where it was, not followed to where the uninstall had put it.
                const QString file = ZEVItemData::Current().filePathForItem(view->item());
                EXPECT_TRUE(file.startsWith(storeFolder() + "/")) << file.toStdString();
            }
        EXPECT_GE(views, 3);
        EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000050 AND (BASE & 4) != 0").at(0, 0),
                  "0")
            << "Objects marked not found in the store";
    }
};

TEST_F(UninstallCancelE2E, ACancelInTheDialogOrTheFolderChoiceMovesNothing)
{
    startWithStoredFiles();
    const QStringList before = tree(storeFolder() + "/local");
    uninstallCancelledInItsDialog();
    expectAsItWas();

    // Uninstall, then Cancel in the folder panel.
    whenModalRuns<ZEVUninstallPanel>(window(), [](ZEVUninstallPanel* panel) {
        QTest::mouseClick(panel->uninstallButton(), Qt::LeftButton);
    });
    {
        ScopedFilePanelAnswerer panel([](const ZEVFilePanelRequest&) { return QString(); });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Uninstall Tallomer\u2026"));
        advance(0.1);
    }
    expectAsItWas();
    EXPECT_EQ(tree(storeFolder() + "/local"), before);
}

// A folder the uninstall removes at its end (the store, the import's folder, a store an earlier
// import kept aside) cannot take the Objects' files: they would go with it.
TEST_F(UninstallCancelE2E, AFolderTheUninstallRemovesIsRefusedAndMovesNothing)
{
    startWithStoredFiles();
    const QString data = home + "/.local/share";
    for (const QString& folder :
         {storeFolder() + "/local/Saved", data + "/TallomerImport/Saved", data + "/TallomerPrevious/Saved"}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        saved = folder;
        alerts.clear();
        uninstall();
        ASSERT_EQ(alerts.size(), 1u) << folder.toStdString();
        EXPECT_EQ(alerts.back().message, "The Objects cannot be moved there.");
        EXPECT_TRUE(alerts.back().informative.contains(QFileInfo(folder).path()))
            << alerts.back().informative.toStdString();
        expectAsItWas();
        EXPECT_TRUE(QDir(folder).isEmpty()) << folder.toStdString();
    }
}

TEST_F(UninstallCancelE2E, ACancelAfterAFileCouldNotBeMovedPutsBackTheOnesThatWere)
{
    startWithStoredFiles();
    // One Object's folder cannot be written to: its file cannot leave, the others do.
    const auto picture = std::find_if(stored.begin(), stored.end(),
                                      [](const auto& file) { return !file.first.contains("zevWallpaper"); });
    ASSERT_NE(picture, stored.end());
    tallomer::test::ReadOnlyFolder refused(QFileInfo(picture->first).path());
    if (!refused.ok())
        GTEST_SKIP() << "no way to make a folder read-only";
    alerts.clear();
    uninstall();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.front().informative, "All Objects cannot be moved. Do you really want to continue?");
    EXPECT_EQ(alerts.size(), 1u) << alerts.back().informative.toStdString();
    expectAsItWas();
}

TEST_F(UninstallCancelE2E, ACancelAtTheLinksOrAtTheQuitPutsBackTheFilesAndTakesAwayTheLinks)
{
    startWithStoredFiles(true);
    // A file of the person's where the links' folder would go: no link can be made.
    writeFile(saved + "/Tallomer Alias", "mine");
    alerts.clear();
    uninstall();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().informative, "All Alias cannot be created. Do you really want to continue?");
    expectAsItWas();

    // Every link made, Yes to all, and the quit then cancelled at a KeyTime document not saved.
    ASSERT_TRUE(QFile::remove(saved + "/Tallomer Alias"));
    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* keyWindow = app()->keyTime().windowFor(app()->keyTime().currentDocument());
    ASSERT_NE(keyWindow, nullptr);
    click(keyWindow->addButton());
    ScopedAlertAnswerer answers([this](const ZEVAlertRequest& r) {
        alerts.push_back(r);
        return r.buttons.contains(QStringLiteral("Don\u2019t Save")) ? 2 : 0;
    });
    alerts.clear();
    uninstall();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "The uninstall was cancelled.");
    EXPECT_TRUE(alerts.back().informative.contains("back in their place")) << alerts.back().informative.toStdString();
    expectAsItWas();
}

// The copy of the link base for an archive meets the file locked for a moment by a writer (the
// program's own connection, or its merging thread): it waits, then holds the written rows.
TEST(WholeStoreCopy, ALinkBaseLockedForAMomentIsCopiedOnceItIsFree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("base.sqlite"));
    const QString copie = dir.filePath(QStringLiteral("copie.sqlite"));
    sqlite3* ecrivain = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(base).constData(), &ecrivain), SQLITE_OK);
    // Without the log, a writer's lock keeps readers out: the copy meets it for sure.
    ASSERT_EQ(sqlite3_exec(ecrivain, "CREATE TABLE T (V); BEGIN EXCLUSIVE; INSERT INTO T VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::mutex m;
    std::condition_variable cv;
    bool partie = false;
    tallomer::FileResult copiee = tallomer::FileResult::failure(QStringLiteral("not run"));
    std::thread copieur([&] {
        {
            const std::lock_guard<std::mutex> verrou(m);
            partie = true;
        }
        cv.notify_one();
        copiee = tallomer::KELWholeStore::snapshotDatabase(base, copie);
    });
    {
        std::unique_lock<std::mutex> verrou(m);
        cv.wait(verrou, [&] { return partie; });
    }
    EXPECT_EQ(sqlite3_exec(ecrivain, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    copieur.join();
    sqlite3_close(ecrivain);
    ASSERT_TRUE(copiee) << copiee.error.toStdString();
    sqlite3* lu = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copie).constData(), &lu), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(lu, "SELECT COUNT(*) FROM T;", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(lu);
}

} // namespace
} // namespace e2e
