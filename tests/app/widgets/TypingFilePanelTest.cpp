// The Import panel (several files and folders at once) as a person types into its name field:
// full paths from other folders than the one shown, each in quotes, are all taken; a name that
// names nothing is told and the panel stays up with it.

#include "app/widgets/ZEVFilePanel.h"
#include "tests/support/ModalDialogs.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tallomer;

namespace {

class TypingImportPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* f : {"shown/x.txt", "other/y.txt", "other/.hidden.txt", ".dot/in.txt", "third/plain.txt", "third/\u00e9t\u00e9 \u65e5.txt"}) {
            const QString path = root.filePath(QString::fromUtf8(f));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QString at(const char* f) const { return root.filePath(QString::fromUtf8(f)); }

    // The panel run on the folder "shown", `typed` typed key by key, then Return; a panel still up
    // after that is left with Escape, and `stayed` says so.
    QStringList typedIntoImport(const QString& typed, bool* stayed)
    {
        QObject owner;
        *stayed = false;
        test::whenModalRuns<QFileDialog>(&owner, [typed, stayed](QFileDialog* d) {
            // The keys go to the field as they do for a person: the panel active, the field focused.
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setFocus();
            // Typed key by key where the test's keys can (Latin letters), else pasted whole.
            if (std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x80; }))
                QTest::keyClicks(field, typed);
            else
                field->insert(typed);
            QTest::keyClick(field, Qt::Key_Return);
            if (d->isVisible()) {
                *stayed = true;
                EXPECT_EQ(field->text(), typed) << "the names typed were not kept";
                d->reject();
            }
        });
        ZEVFilePanelRequest r;
        r.kind = ZEVFilePanelRequest::Kind::FilesAndFolders;
        r.title = QStringLiteral("Import");
        r.directory = at("shown");
        return ZEVFilePanel::runMany(r);
    }

    QTemporaryDir root;
    std::vector<ZEVAlertRequest> alerts;
    ScopedAlertAnswerer answerer{[this](const ZEVAlertRequest& r) { return alerts.push_back(r), 0; }};
};

TEST_F(TypingImportPanel, FullPathsTypedInQuotesAreAllTakenInTheOrderTyped)
{
    bool stayed = false;
    QStringList chosen = typedIntoImport(
        QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(at("third/plain.txt"), at("shown/x.txt"), at("other/y.txt")), &stayed);
    EXPECT_FALSE(stayed);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(chosen, (QStringList{at("third/plain.txt"), at("shown/x.txt"), at("other/y.txt")}));
    chosen = typedIntoImport(
        QStringLiteral("\"%1\" \"%2\"").arg(at("third/\u00e9t\u00e9 \u65e5.txt"), at("other/y.txt")), &stayed);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(chosen, (QStringList{at("third/\u00e9t\u00e9 \u65e5.txt"), at("other/y.txt")}));
}

// A folder reached through a link, hidden files and folders: named as typed, not as the list
// would show them.
TEST_F(TypingImportPanel, PathsThroughLinksAndHiddenFoldersAreTakenAsTyped)
{
    ASSERT_TRUE(QFile::link(at("other"), at("linked")));
    bool stayed = false;
    const QStringList chosen =
        typedIntoImport(QStringLiteral("\"%1\" \"%2\"").arg(at("shown/x.txt"), at("linked/y.txt")), &stayed);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(chosen, (QStringList{at("shown/x.txt"), at("linked/y.txt")}));
    const QStringList hidden = typedIntoImport(
        QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(at("other/y.txt"), at("other/.hidden.txt"), at(".dot/in.txt")), &stayed);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(hidden, (QStringList{at("other/y.txt"), at("other/.hidden.txt"), at(".dot/in.txt")}));
}

TEST_F(TypingImportPanel, ANameTypedThatNamesNothingIsToldAndThePanelStays)
{
    bool stayed = false;
    const QStringList chosen =
        typedIntoImport(QStringLiteral("\"%1\" \"%2\"").arg(at("other/y.txt"), at("other/gone.txt")), &stayed);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.toStdString(), "\"gone.txt\" cannot be found.");
    EXPECT_TRUE(chosen.isEmpty());
}

} // namespace
