// What a file panel takes from the names typed in its name field: the stock panel keeps only the
// typed names it finds in the folder shown.

#include "widgets/PanelChoice.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace tallomer;

namespace {

class TypingPanelChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* f : {"a/x.txt", "b/y.txt", "c/z z.txt", "c/\u0436.txt"}) {
            const QString path = root.filePath(QString::fromUtf8(f));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QString at(const char* f) const { return root.filePath(QString::fromUtf8(f)); }

    // A fresh panel on folder "a" with `text` in its name field: what it would take, and what its
    // list alone has chosen.
    std::pair<QStringList, QStringList> typed(const QString& text,
                                              QFileDialog::FileMode mode = QFileDialog::ExistingFiles) const
    {
        QFileDialog panel;
        panel.setOption(QFileDialog::DontUseNativeDialog);
        panel.setFileMode(mode);
        panel.setDirectory(at("a"));
        auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(field, nullptr);
        if (field)
            field->setText(text);
        return {panelChoice(panel), panel.selectedFiles()};
    }

    QTemporaryDir root;
};

TEST_F(TypingPanelChoice, NamesTypedInQuotesAreTakenInTheirOrderFromAnyFolder)
{
    EXPECT_EQ(typed(QStringLiteral("\"%1\" \"x.txt\" \"%2\" \"../c/\u0436.txt\" \"x.txt\"").arg(at("c/z z.txt"), at("b/y.txt")))
                  .first,
              (QStringList{at("c/z z.txt"), at("a/x.txt"), at("b/y.txt"), at("c/\u0436.txt")}));
    // A name that names nothing is kept, for OK to tell of it.
    EXPECT_EQ(typed(QStringLiteral("\"%1\" \"gone.txt\"").arg(at("b/y.txt"))).first,
              (QStringList{at("b/y.txt"), at("a/gone.txt")}));
}

TEST_F(TypingPanelChoice, OneNameWithoutQuotesIsOneFileAndATildeIsTheHomeFolder)
{
    EXPECT_EQ(typed(at("c/z z.txt")).first, QStringList{at("c/z z.txt")});
    EXPECT_EQ(typed(QStringLiteral("~/some file.txt")).first,
              QStringList{QDir::homePath() + QStringLiteral("/some file.txt")});
    const auto [choice, listed] = typed(QStringLiteral("\"\" \"\""));
    EXPECT_EQ(choice, listed);
}

TEST_F(TypingPanelChoice, APanelOfFoldersTakesItsListsChoice)
{
    const auto [choice, listed] = typed(QStringLiteral("\"%1\" \"%2\"").arg(at("b"), at("c")), QFileDialog::Directory);
    EXPECT_EQ(choice, listed);
}

} // namespace
