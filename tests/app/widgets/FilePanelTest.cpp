// The save panel of the whole-store export, as a person types into it: a name with points of its
// own still gives a file of the one allowed type, and a file of that final name already there is
// asked about before anything is written.

#include "app/widgets/ZEVFilePanel.h"
#include "tests/support/ModalDialogs.h"

#include <QDir>
#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallomer;

namespace {

ZEVFilePanelRequest zipSaveIn(const QString& folder)
{
    ZEVFilePanelRequest r;
    r.kind = ZEVFilePanelRequest::Kind::Save;
    r.title = QStringLiteral("Export the current Tallomer\u2026");
    r.prompt = QStringLiteral("Export");
    r.directory = folder;
    r.suffix = QStringLiteral("zip");
    return r;
}

// The panel run with `typed` typed into its name field and Return pressed. With `asked`, the
// name is put in whole (a name already there would open the completion list over the field) and
// the overwrite question is answered Yes, its text kept in `asked`.
QString typedIntoThePanel(const QString& folder, const QString& typed, QString* asked = nullptr)
{
    QObject owner;
    test::whenModalRuns<QFileDialog>(&owner, [typed, asked, &owner](QFileDialog* d) {
        if (!asked) {
            EXPECT_TRUE(test::typeIntoFileDialog(d, typed));
            return;
        }
        test::whenModalRuns<QMessageBox>(&owner, [asked](QMessageBox* box) {
            *asked = box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        });
        auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        // The field holds the keys, as it does for a person pressing Return in it.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
    });
    return ZEVFilePanel::run(zipSaveIn(folder));
}

} // namespace

TEST(FilePanel, ANameWithPointsOfItsOwnIsSavedAsAnArchiveOfTheAllowedType)
{
    EXPECT_EQ(ZEVFilePanel::withSuffix("/h/Tallomer 15.12.2026", "zip").toStdString(), "/h/Tallomer 15.12.2026.zip");
    EXPECT_EQ(ZEVFilePanel::withSuffix("/h/backup", "zip").toStdString(), "/h/backup.zip");
    EXPECT_EQ(ZEVFilePanel::withSuffix("/h/backup.zip", "zip").toStdString(), "/h/backup.zip");
    EXPECT_EQ(ZEVFilePanel::withSuffix("/h/BACKUP.ZIP", "zip").toStdString(), "/h/BACKUP.ZIP") << "already a zip archive";
    EXPECT_EQ(ZEVFilePanel::withSuffix("/h/notes.zip.txt", "zip").toStdString(), "/h/notes.zip.txt.zip");
    EXPECT_EQ(ZEVFilePanel::withSuffix("/h/backup.2026", "").toStdString(), "/h/backup.2026") << "no type asked for";

    // Through an answerer standing for the panel, as through the panel itself.
    {
        ScopedFilePanelAnswerer answer([](const ZEVFilePanelRequest&) { return QStringLiteral("/h/v1.2"); });
        EXPECT_EQ(ZEVFilePanel::run(zipSaveIn("/h")).toStdString(), "/h/v1.2.zip");
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(typedIntoThePanel(folder.path(), "Tallomer 15.12.2026").toStdString(),
              folder.filePath("Tallomer 15.12.2026.zip").toStdString());
    EXPECT_EQ(typedIntoThePanel(folder.path(), "Backup.ZIP").toStdString(), folder.filePath("Backup.ZIP").toStdString());
    EXPECT_EQ(typedIntoThePanel(folder.path(), "plain").toStdString(), folder.filePath("plain.zip").toStdString());
}

TEST(FilePanel, AnArchiveOfTheFinalNameAlreadyThereIsAskedAboutFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile old(folder.filePath("Tallomer 15.12.2026.zip"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier export");
    old.close();
    QString asked;
    EXPECT_EQ(typedIntoThePanel(folder.path(), "Tallomer 15.12.2026", &asked).toStdString(),
              folder.filePath("Tallomer 15.12.2026.zip").toStdString());
    EXPECT_TRUE(asked.contains("Tallomer 15.12.2026.zip")) << "the question named: " << asked.toStdString();
}

// Opening, the name typed without the type of the archive saved under it takes that archive; a
// file that is there under the very name typed is taken as it is.
TEST(FilePanel, AnArchiveTypedWithoutItsTypeIsOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"Tallomer 15.12.2026.zip", "plain.v1", "plain.v1.zip"}) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const auto opened = [&](const QString& typed) {
        ZEVFilePanelRequest r = zipSaveIn(folder.path());
        r.kind = ZEVFilePanelRequest::Kind::Open;
        QObject owner;
        test::whenModalRuns<QFileDialog>(&owner, [typed](QFileDialog* d) {
            auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(typed);
            static_cast<QDialog*>(d)->accept();
        });
        return ZEVFilePanel::run(r).toStdString();
    };
    EXPECT_EQ(opened("Tallomer 15.12.2026"), folder.filePath("Tallomer 15.12.2026.zip").toStdString());
    EXPECT_EQ(opened("plain.v1"), folder.filePath("plain.v1").toStdString()) << "the file typed is there";
}
