// Names of the user's files as a person expects to meet them: files put into ~/Tallomer together
// are taken in the order a file manager lists them, and a name that writes right to left, or holds
// a direction mark, turns no words of the sentence an alert sets it in.

#include "tests/e2e/E2EFixture.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace e2e {
namespace {

class NamesInOrder : public E2E {
protected:
    QString dropFolder() const { return home + "/Tallomer"; }
    void put(const QString& name)
    {
        QFile f(dropFolder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(name.toUtf8()) > 0) << name.toStdString();
    }
};

TEST_F(NamesInOrder, DropFolderFilesBecomeObjectsInTheOrderTheirNamesAreRead)
{
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    for (const char* name : {"file 10.txt", "Zebra.txt", "File 2.txt", "apple.txt", "file 1.txt",
                             "\xc3\xa9" "clair.txt", "eclair.txt"})
        put(QString::fromUtf8(name));
    start();
    advance(0.5);

    // One after the other, as the store numbers them.
    const Rows files = placedObjectsOfType("file");
    std::vector<std::string> titles;
    for (std::size_t r = 0; r < files.size(); ++r)
        titles.push_back(files.at(r, 1));
    EXPECT_EQ(titles, (std::vector<std::string>{"apple.txt", "eclair.txt", "\xc3\xa9" "clair.txt", "file 1.txt",
                                                "File 2.txt", "file 10.txt", "Zebra.txt"}));
}

TEST_F(NamesInOrder, ANameWithADirectionMarkTurnsNoWordsOfTheAlertThatNamesIt)
{
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    // A right-to-left override, as a name uses to pass "exe.png" off as "gnp.exe".
    const QString turned = QStringLiteral("photo\u202Egnp.exe");
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    for (const QString& name : {turned, hebrew})
        ASSERT_EQ(::mkfifo(QFile::encodeName(dropFolder() + "/" + name).constData(), 0600), 0);
    start();
    advance(0.5);

    const auto told = std::find_if(alerts.begin(), alerts.end(), [](const auto& a) {
        return a.message == QStringLiteral("2 files in your drop folder cannot be taken.");
    });
    ASSERT_NE(told, alerts.end());
    const QString rest = QStringLiteral(" is neither a file nor a folder (a pipe, a socket or a device): it stays "
                                        "where it is and does not become an Object.");
    // Each name in its isolate, in the order of the names, each line led by the window's direction.
    EXPECT_EQ(told->informative.split(u'\n'),
              (QStringList{QStringLiteral("\u200e\u201c\u2068%1\u202C\u2069\u201d").arg(turned) + rest,
                           QStringLiteral("\u200e\u201c\u2068%1\u2069\u201d").arg(hebrew) + rest}))
        << "each line led by the window's direction, whatever name opens it";
}

} // namespace
} // namespace e2e
