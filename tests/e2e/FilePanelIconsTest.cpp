// What a new user sees of each kind of file in the file lists of the program's panels, on a
// system without a desktop session: Files ▸ + lists a folder, a text, a picture, a PDF and a web
// page each with a picture of its own, as the desk and the inspector rows show them, not one
// blank page for every file.

#include "tests/e2e/FilesAddPanelFixture.h"
#include "tests/e2e/ViewPicture.h"

#include "desk/viewer/ZEVCollectViewer.h"
#include "objects/view/ZEVItemView.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace e2e {
namespace {

class FilePanelIcons : public FilesAddPanelE2E {
protected:
    // The icon a row of the list shows, from the grabbed list, on one size: the square at the
    // start of its name cell.
    static QImage iconShown(const QImage& grab, QAbstractItemView* list, const QModelIndex& row)
    {
        const QRect cell = list->visualRect(row);
        const int side = list->iconSize().isValid() ? list->iconSize().height() : cell.height();
        const QRect square(cell.left(), cell.center().y() - side / 2, side + 6, side);
        QImage out(48, 48, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(QRect(0, 0, 48, 48), grab.copy(square));
        return out;
    }
};

TEST_F(FilePanelIcons, TheAddPanelListsEachKindOfFileWithItsOwnPicture)
{
    start();
    const QString folder = home + "/Kinds";
    ASSERT_TRUE(QDir().mkpath(folder + "/Projects"));
    writeFile(folder + "/notes.txt", "plain words\n");
    writeFile(folder + "/page.html", "<!DOCTYPE html><html><body>a page</body></html>\n");
    writeFile(folder + "/report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF\n");
    QImage sea(40, 30, QImage::Format_RGB32);
    sea.fill(QColor(20, 60, 200));
    ASSERT_TRUE(sea.save(folder + "/sea.png", "PNG"));

    const auto [panel, list] = openAddPanelOn(folder);
    ASSERT_NE(list, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(model, nullptr);

    const std::vector<std::pair<const char*, QString>> kinds = {{"folder", "Projects"},
                                                                {"text", "notes.txt"},
                                                                {"web page", "page.html"},
                                                                {"PDF", "report.pdf"},
                                                                {"picture", "sea.png"}};
    // The folder is read, and each file's icon found, on a thread of the panel's own.
    std::vector<QImage> icons;
    const auto shown = [&] {
        icons.clear();
        const QImage grab = list->viewport()->grab().toImage();
        for (const auto& [kind, name] : kinds) {
            const QModelIndex row = model->index(folder + "/" + name);
            if (!row.isValid() || !list->visualRect(row).isValid())
                return false;
            icons.push_back(iconShown(grab, list, row));
        }
        for (std::size_t i = 0; i < icons.size(); ++i)
            for (std::size_t j = i + 1; j < icons.size(); ++j)
                if (differingShare(icons[i], icons[j]) <= 0.03)
                    return false;
        return true;
    };
    advanceUntil(shown, 0.05, 2.0);
    ASSERT_EQ(icons.size(), kinds.size()) << "the panel never listed the folder's five entries";
    for (std::size_t i = 0; i < icons.size(); ++i)
        for (std::size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_GT(differingShare(icons[i], icons[j]), 0.03)
                << "the " << kinds[i].first << " and the " << kinds[j].first << " look the same in the panel's list";
    panel->reject();
    advance(1.0);
}

// A folder given an icon of its own and a launcher that names one wear it in the Add Documents
// panel's list and in the grid its choice goes to, as they do once on the desk; the folder's
// plain neighbour and a launcher naming nothing keep their kinds' icons.
TEST_F(FilePanelIcons, AFolderAndALauncherWearTheIconTheyNameInTheAddDocumentsPanelAndItsGridAsOnTheDesk)
{
    start();
    const QString folder = home + "/Kinds";
    ASSERT_TRUE(QDir().mkpath(folder + "/Projects"));
    ASSERT_TRUE(QDir().mkpath(folder + "/Tunes"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(home + "/red.png", "PNG"));
    // The folder names a picture file, the launcher one of the theme's: both ways an entry names one.
    writeFile(folder + "/Tunes/.directory", "[Desktop Entry]\nIcon=" + (home + "/red.png").toUtf8() + "\n");
    writeFile(folder + "/bin.desktop", "[Desktop Entry]\nType=Application\nName=Bin\nExec=true\nIcon=user-trash\n");
    writeFile(folder + "/plain.desktop", "[Desktop Entry]\nType=Application\nName=Plain\nExec=true\n");
    const QStringList names = {"Projects", "Tunes", "bin.desktop", "plain.desktop"};

    key(Qt::Key_N, Qt::ControlModifier);
    pump();
    ZEVFrontAddPanel* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<ZEVFrontAddPanel*>(w); p && p->isVisible())
            panel = p;
    ASSERT_NE(panel, nullptr) << "Ctrl+N showed no Add Documents panel";
    panel->setDirectory(folder);
    QAbstractItemView* list = fileList(panel);
    ASSERT_NE(list, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(model, nullptr);
    std::map<QString, QImage> inList;
    const auto listed = [&] {
        const QImage grab = list->viewport()->grab().toImage();
        for (const QString& name : names) {
            const QModelIndex row = model->index(folder + "/" + name);
            if (!row.isValid() || !list->visualRect(row).isValid())
                return false;
            inList[name] = iconShown(grab, list, row);
        }
        // The icons are found on the panel's own thread, after the names.
        QImage white(48, 48, QImage::Format_RGB32);
        white.fill(Qt::white);
        for (const QString& name : names)
            if (differingShare(inList[name], white) < 0.05)
                return false;
        return differingShare(inList["Tunes"], inList["Projects"]) > 0.03 &&
               differingShare(inList["bin.desktop"], inList["plain.desktop"]) > 0.03;
    };
    advanceUntil(listed, 0.05, 2.0);
    ASSERT_EQ(inList.size(), std::size_t(names.size())) << "the panel never listed the four entries";
    EXPECT_GT(differingShare(inList["Tunes"], inList["Projects"]), 0.03)
        << "in the panel's list the folder wears a plain folder's icon, not its own";
    EXPECT_GT(differingShare(inList["bin.desktop"], inList["plain.desktop"]), 0.03)
        << "in the panel's list the launcher wears any program's icon, not the one it names";

    // All four chosen with the mouse, the first clicked and the last Shift-clicked, and added.
    const auto clickRow = [&](const QString& name, Qt::KeyboardModifiers held) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, held,
                          list->visualRect(model->index(folder + "/" + name)).center());
        advance(0.3);
    };
    clickRow("Projects", {});
    clickRow("plain.desktop", Qt::ShiftModifier);
    auto* box = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Open), Qt::LeftButton);
    pump();
    auto* grid = dynamic_cast<ZEVCollectViewer*>(space()->collectViewer());
    ASSERT_TRUE(grid && grid->siShown()) << "nothing went to the collect grid";
    ASSERT_EQ(grid->collectObjects().size(), names.size());
    // Each cell of the grid holds the picture and, under it, the title.
    std::map<QString, QImage> inGrid;
    QWidget* shown = canvas()->findChild<QWidget*>(QStringLiteral("ZEVCollectScrollView"));
    ASSERT_NE(shown, nullptr);
    // A title may be cut in its middle to its cell.
    const auto named = [&](const QString& shownTitle) {
        for (const QString& name : names) {
            const QStringList ends = shownTitle.split(QStringLiteral("\u2026"));
            if (shownTitle == name || (ends.size() == 2 && name.startsWith(ends[0]) && name.endsWith(ends[1])))
                return name;
        }
        return QString();
    };
    for (QLabel* title : shown->findChildren<QLabel*>())
        if (const QString name = named(title->text()); !name.isEmpty())
            for (QLabel* picture : title->parentWidget()->findChildren<QLabel*>())
                if (picture != title) {
                    QImage out(48, 48, QImage::Format_RGB32);
                    out.fill(Qt::white);
                    QPainter p(&out);
                    p.drawImage(QRect(0, 0, 48, 48), picture->grab().toImage());
                    inGrid[name] = out;
                }
    ASSERT_EQ(inGrid.size(), std::size_t(names.size())) << "the grid does not show the four entries";
    EXPECT_GT(differingShare(inGrid["Tunes"], inGrid["Projects"]), 0.03)
        << "in the grid the folder wears a plain folder's icon, not its own";
    EXPECT_GT(differingShare(inGrid["bin.desktop"], inGrid["plain.desktop"]), 0.03)
        << "in the grid the launcher wears any program's icon, not the one it names";

    // Placed with Return: on the desk they wear the same.
    QTest::keyClick(shown, Qt::Key_Return);
    advance(2.0);
    ZEVItemView* tunes = viewTitled("Tunes");
    ASSERT_NE(tunes, nullptr) << "the grid placed nothing";
    const QColor middle = pictureShownOnWhite(tunes).pixelColor(24, 24);
    EXPECT_TRUE(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60)
        << "on the desk the folder wears another";
    EXPECT_GT(inGrid["Tunes"].pixelColor(24, 24).red(), 200);
    EXPECT_LT(inGrid["Tunes"].pixelColor(24, 24).green(), 60) << "the grid shows another picture than the desk";
}

// Long names in the Add Documents grid are cut in the middle to their cell in the type they are
// drawn in, keeping both ends in sight; before, they were measured in another type and lost their
// first and last letters to the cell's edges.
TEST_F(FilePanelIcons, LongNamesInTheAddDocumentsGridKeepBothTheirEndsInSight)
{
    start();
    const QStringList paths = {writeFile(home + "/a-rather-long-name-for-a-report-of-the-year.txt", "x"),
                               writeFile(home + "/drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>")};
    if (!space()->collectViewer())
        space()->setCollectViewer(std::make_unique<ZEVCollectViewer>(*space()));
    auto* grid = dynamic_cast<ZEVCollectViewer*>(space()->collectViewer());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->startWithURLs(paths, space()->deskGeometry().spaceRatioDefaultSize(),
                                    QPointF(window()->width() / 2.0, window()->height() / 2.0)));
    pump();
    QWidget* shown = canvas()->findChild<QWidget*>(QStringLiteral("ZEVCollectScrollView"));
    ASSERT_NE(shown, nullptr);
    int titles = 0;
    for (QLabel* title : shown->findChildren<QLabel*>()) {
        if (title->text().isEmpty())
            continue;
        ++titles;
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width())
            << title->text().toStdString() << " is wider than its cell";
        // No ink of the white title on the cell's first and last columns: nothing cut there.
        const QImage drawn = title->grab().toImage();
        for (const int x : {0, drawn.width() - 1})
            for (int y = 0; y < drawn.height(); ++y)
                EXPECT_LT(qGray(drawn.pixel(x, y)), 160) << title->text().toStdString() << " is cut at its edge";
    }
    EXPECT_EQ(titles, 2);
    EXPECT_TRUE(shown->findChildren<QLabel*>().size() >= 4);
    QTest::keyClick(shown, Qt::Key_Escape);
    pump();
}

} // namespace
} // namespace e2e
