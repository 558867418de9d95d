// A picture too large to decode whole under the program's allocation limit, chosen for Spaces ▸
// New Space…: the panel still previews it, in its own colours at the preview's size for fit and
// for fill, and Create makes the Space with that picture and the scale chosen.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/HeldPool.h"
#include "tests/e2e/support/RestSharedSteps.h"
#include "tests/support/ModalDialogs.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelColorView.h"
#include "inspectors/channels/ZEVChannelModifyPanel.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "objects/view/ZEVItemView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "space/ZEVConstants.h"
#include "widgets/ZEVButton.h"
#include "platform/pasteboard/BoundedImage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <optional>

namespace e2e {
namespace {

using tallomer::test::whenModalRuns;

// A deflate stream written by hand with the fixed codes: long runs of zeros cost 13 bits per 258
// bytes, so a picture of tens of millions of pixels stays about a megabyte on disk.
class BigPictureDeflate {
public:
    BigPictureDeflate() { bits(0b011, 3); } // the final block, fixed codes
    void literal(quint8 b)
    {
        code(b < 144 ? 0x30u + b : 0x190u + (b - 144u), b < 144 ? 8 : 9);
        adler(b, 1);
    }
    // `n` zeros, of which the first may follow any byte.
    void zeros(qint64 n)
    {
        if (n <= 0)
            return;
        literal(0);
        --n;
        adler(0, n);
        while (n >= 3) {
            const int length = int(std::min<qint64>(n, 258));
            copyOfLastByte(length);
            n -= length;
        }
        while (n-- > 0)
            code(0x30, 8);
    }
    QByteArray finish()
    {
        code(0, 7); // end of block
        if (used_)
            out_.append(char(acc_));
        QByteArray z("\x78\x01", 2);
        z += out_;
        const quint32 sum = (b_ << 16) | a_;
        for (int shift : {24, 16, 8, 0})
            z.append(char(sum >> shift));
        return z;
    }

private:
    void bits(quint32 v, int n)
    {
        for (int i = 0; i < n; ++i) {
            acc_ |= ((v >> i) & 1u) << used_;
            if (++used_ == 8) {
                out_.append(char(acc_));
                acc_ = 0;
                used_ = 0;
            }
        }
    }
    void code(quint32 c, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bits((c >> i) & 1u, 1);
    }
    void copyOfLastByte(int length)
    {
        static constexpr std::array<int, 29> base{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<int, 29> extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        int i = 28;
        while (base[std::size_t(i)] > length)
            --i;
        const int symbol = 257 + i;
        if (symbol < 280)
            code(quint32(symbol - 256), 7);
        else
            code(0xC0u + quint32(symbol - 280), 8);
        bits(quint32(length - base[std::size_t(i)]), extra[std::size_t(i)]);
        code(0, 5); // distance 1
    }
    void adler(quint8 byte, qint64 count)
    {
        constexpr quint64 mod = 65521;
        if (byte == 0) {
            b_ = quint32((b_ + quint64(a_) * quint64(count % qint64(mod))) % mod);
            return;
        }
        for (qint64 i = 0; i < count; ++i) {
            a_ = quint32((a_ + byte) % mod);
            b_ = quint32((b_ + a_) % mod);
        }
    }

    QByteArray out_;
    quint32 acc_ = 0;
    int used_ = 0;
    quint32 a_ = 1;
    quint32 b_ = 0;
};

quint32 bigPictureCrc(const QByteArray& data)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

void bigPictureChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    const auto be = [](quint32 v) {
        return QByteArray{std::array<char, 4>{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}.data(), 4};
    };
    const QByteArray body = QByteArray(type, 4) + data;
    png += be(quint32(data.size())) + body + be(bigPictureCrc(body));
}

// An RGB PNG of `size` whose left half is `left` and right half `right`. The first row is
// written against its left neighbours, every other against the row above: all but a few bytes
// are zeros.
QByteArray bigTwoColourPng(QSize size, QColor left, QColor right)
{
    const int w = size.width();
    const qint64 stride = qint64(w) * 3;
    BigPictureDeflate z;
    z.literal(1); // Sub
    z.literal(quint8(left.red()));
    z.literal(quint8(left.green()));
    z.literal(quint8(left.blue()));
    const int half = w / 2;
    z.zeros(qint64(half - 1) * 3);
    z.literal(quint8(right.red() - left.red()));
    z.literal(quint8(right.green() - left.green()));
    z.literal(quint8(right.blue() - left.blue()));
    z.zeros(stride - qint64(half + 1) * 3);
    for (int y = 1; y < size.height(); ++y) {
        z.literal(2); // Up
        z.zeros(stride);
    }
    QByteArray header;
    for (int v : {w, size.height()})
        for (int shift : {24, 16, 8, 0})
            header.append(char(quint32(v) >> shift));
    header.append(QByteArray("\x08\x02\x00\x00\x00", 5)); // 8 bits, RGB, deflate, no filter choice, not interlaced
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    bigPictureChunk(png, "IHDR", header);
    bigPictureChunk(png, "IDAT", z.finish());
    bigPictureChunk(png, "IEND", {});
    return png;
}

class ChannelsBigPicture : public E2E {
protected:
    QString bigPictures() const { return home + "/Pictures"; }
    // The two-colour picture of `size` written in the Pictures folder; `keep` bytes of it when given.
    QString writeBigPicture(const QString& name, QSize size, QColor left, QColor right, qsizetype keep = -1) const
    {
        QDir().mkpath(bigPictures());
        const QString path = bigPictures() + "/" + name;
        QFile file(path);
        const QByteArray png = bigTwoColourPng(size, left, right);
        if (!file.open(QIODevice::WriteOnly) || file.write(keep < 0 ? png : png.left(keep)) <= 0)
            return {};
        return path;
    }
    Rows bigPictureLinks(KELId parent, KELId relation) const
    {
        return sql(database(), "SELECT CHILD_ZEVLET, DATE_IN FROM ZEVLETS WHERE DATE_IN < 4503599627370497.0 AND "
                               "RELATION = " + std::to_string(relation) + " AND PARENT_ZEVLET = " +
                                   std::to_string(parent) + " ORDER BY DATE_IN, ZEVLET_ID");
    }
    static bool bigPictureNear(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
               std::abs(a.blue() - b.blue()) < 12;
    }
};

TEST_F(ChannelsBigPicture, APictureTooLargeToDecodeWholeIsPreviewedInItsColoursAndMadeASpace)
{
    start();
    // 9000 x 8000 pixels take 288 MB decoded whole: past the program's allocation limit.
    const QSize size(9000, 8000);
    ASSERT_GT(qint64(size.width()) * size.height() * 4, qint64(tallomer::kMaxDecodedImageMegabytes) * 1024 * 1024);
    const QColor left(220, 40, 30), right(30, 60, 210);
    QDir().mkpath(bigPictures());
    const QString path = bigPictures() + "/Glacier.png";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(bigTwoColourPng(size, left, right)), 0);
    }
    ASSERT_LT(QFileInfo(path).size(), 2 * 1024 * 1024) << "small on disk";
    const std::size_t backgrounds = bigPictureLinks(kHome, 1000172).size();

    // The preview on screen: the swatch grabbed, the picture's halves either side of its centre.
    const auto halves = [](ZEVChannelPanelControls* c, QSize expected) {
        EXPECT_EQ(c->previewImage().size(), expected);
        const QImage shot = c->colorView()->grab().toImage();
        const int y = shot.height() / 2;
        const int x = shot.width() / 2;
        const int quarter = expected.width() / 4;
        return std::pair{shot.pixelColor(x - quarter, y), shot.pixelColor(x + quarter, y)};
    };
    bool panel = false;
    const auto answer = [&](ZEVChannelAddPanel* p, ZEVChannelPanelControls* c) {
        ASSERT_TRUE(c->fillButton()->isChecked());
        // Fill covers a 16:9 screen 180 high: 320 wide, as tall as the picture's shape makes it.
        auto [l, r] = halves(c, QSize(320, 284));
        EXPECT_TRUE(bigPictureNear(l, left)) << l.name().toStdString();
        EXPECT_TRUE(bigPictureNear(r, right)) << r.name().toStdString();
        // Fit keeps the whole picture 180 high.
        QTest::mouseClick(c->fitButton(), Qt::LeftButton);
        EXPECT_TRUE(c->fitButton()->isChecked());
        std::tie(l, r) = halves(c, QSize(203, 180));
        EXPECT_TRUE(bigPictureNear(l, left)) << l.name().toStdString();
        EXPECT_TRUE(bigPictureNear(r, right)) << r.name().toStdString();
        QTest::keyClick(p->nameField(), Qt::Key_Return);
    };
    whenNewSpacePanelHasReadThePicture(window(), QStringLiteral("Glacier.png"), panel, answer);
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    advanceUntil([&] { return bigPictureLinks(kHome, 1000172).size() > backgrounds; }, 0.1, 5.0);
    ASSERT_TRUE(panel) << "the panel opened for the picture";

    const Rows after = bigPictureLinks(kHome, 1000172);
    ASSERT_EQ(after.size(), backgrounds + 1) << "one new Space";
    const std::string made = after.at(after.size() - 1, 0);
    const Rows scales = bigPictureLinks(kHome, 1000232);
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales.at(scales.size() - 1, 0), "2000084") << "fit, as chosen in the panel";
    const QString copy =
        storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + QString::fromStdString(made) + "/Glacier.png";
    EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();
    EXPECT_FALSE(log.contains("not a picture"));
}

// Whether the window's thread takes a call posted to it now, while the test turns the loop alone.
bool bigPictureWindowAnswers(QObject* on)
{
    bool answered = false;
    QMetaObject::invokeMethod(
        on, [&answered] { answered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&answered] { return answered; });
}

// A picture of tens of millions of pixels is read while its panel runs: the panel opens at once
// saying it is reading, the window answers while the reading waits behind held workers (a call
// posted to it runs, a scale clicked is taken), Create waits, and the preview arrives at the
// scale chosen while it was read.
TEST_F(ChannelsBigPicture, APictureOfManyMillionPixelsIsReadWhileThePanelAnswers)
{
    start();
    const QColor left(30, 160, 60), right(240, 200, 20);
    ASSERT_FALSE(writeBigPicture("Meadow.png", QSize(9000, 8000), left, right).isEmpty());
    const std::size_t backgrounds = bigPictureLinks(kHome, 1000172).size();
    alerts.clear();
    bool panel = false, sawReading = false, createWaited = false, answered = false, stayedOpen = false;
    // Taken once the file dialog is up, before the panel asks for its picture; let go by the panel.
    std::optional<HeldPool> held;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            ZEVChannelPanelControls* c = p->controls();
            // No ASSERT here: the panel must end whatever is seen, or the test would wait on it.
            auto* sign = c->findChild<QLabel*>(QStringLiteral("channelPanelReading"));
            sawReading = sign && sign->isVisible() && c->previewImage().isNull();
            createWaited = !p->createButton()->isEnabled();
            answered = bigPictureWindowAnswers(p);
            // Return while reading makes nothing yet.
            QTest::keyClick(p->nameField(), Qt::Key_Return);
            stayedOpen = p->isVisible();
            QTest::mouseClick(c->fitButton(), Qt::LeftButton);
            EXPECT_TRUE(c->fitButton()->isChecked());
            EXPECT_TRUE(c->previewImage().isNull()) << "the picture was read before its worker could start";
            if (held)
                held->release();
            EXPECT_TRUE(QTest::qWaitFor([c] { return !c->previewImage().isNull(); }, 20000)) << "the picture was read";
            EXPECT_FALSE(sign && sign->isVisible());
            EXPECT_TRUE(p->createButton()->isEnabled());
            EXPECT_EQ(c->previewImage().size(), QSize(203, 180)) << "fit, as clicked while the picture was read";
            const QImage shot = c->colorView()->grab().toImage();
            const int y = shot.height() / 2, x = shot.width() / 2;
            EXPECT_TRUE(bigPictureNear(shot.pixelColor(x - 50, y), left)) << shot.pixelColor(x - 50, y).name().toStdString();
            EXPECT_TRUE(bigPictureNear(shot.pixelColor(x + 50, y), right)) << shot.pixelColor(x + 50, y).name().toStdString();
            QTest::keyClick(p->nameField(), Qt::Key_Return);
        });
        held.emplace(workPool());
        EXPECT_TRUE(held->held());
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Meadow.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    advanceUntil([&] { return bigPictureLinks(kHome, 1000172).size() > backgrounds; }, 0.1, 5.0);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(sawReading) << "the panel opened on the picture being read";
    EXPECT_TRUE(createWaited) << "Create waited for the picture";
    EXPECT_TRUE(answered) << "the window did not answer while the picture waited to be read";
    EXPECT_TRUE(stayedOpen) << "Return made the Space before its picture was read";
    const Rows after = bigPictureLinks(kHome, 1000172);
    ASSERT_EQ(after.size(), backgrounds + 1) << "one new Space, once the picture was read";
    const Rows scales = bigPictureLinks(kHome, 1000232);
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales.at(scales.size() - 1, 0), "2000084");
    EXPECT_TRUE(alerts.empty());
}

// A big picture that turns out cut short closes its panel and is told as no picture, making
// nothing. Cancel while a big picture is read drops it: nothing is made or said when the read
// ends, and the next choice, a small picture, is the one the new Channel gets.
TEST_F(ChannelsBigPicture, ACancelWhileReadingDropsThePictureAndOneCutShortClosesThePanel)
{
    start();
    const QColor left(200, 30, 200), right(20, 20, 20);
    ASSERT_FALSE(writeBigPicture("Dropped.png", QSize(9000, 8000), left, right).isEmpty());
    // Its header and the first bytes of its pixels: it declares its size and has no rows to draw.
    ASSERT_FALSE(writeBigPicture("Torn.png", QSize(9000, 8000), left, right, 33 + 8 + 200).isEmpty());
    {
        QImage small(64, 48, QImage::Format_RGB32);
        small.fill(QColor(10, 90, 200));
        ASSERT_TRUE(small.save(bigPictures() + "/Pond.png"));
    }
    const std::size_t identities = space()->allIdentities().size();
    const std::size_t backgrounds = bigPictureLinks(kHome, 1000172).size();
    alerts.clear();
    const Rows pictures = sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000172");

    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Torn.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.1, 5.0)) << "the cut picture was not told";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "its panel closed when it could not be read";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("\"Torn.png\" cannot be used as a background."));
    EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000172").at(0, 0), pictures.at(0, 0));
    EXPECT_EQ(bigPictureLinks(kHome, 1000172).size(), backgrounds) << "no Space of the cut picture";
    alerts.clear();

    bool cancelledReading = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            const auto* sign = p->controls()->findChild<QLabel*>(QStringLiteral("channelPanelReading"));
            cancelledReading = sign && sign->isVisible() && p->controls()->previewImage().isNull();
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Dropped.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"));
    // pump() waits for the workers: the dropped read has ended when the loop turns on.
    advance(1.0);
    EXPECT_TRUE(cancelledReading);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QString previewed;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            ZEVChannelPanelControls* c = p->controls();
            if (QTest::qWaitFor([c] { return !c->previewImage().isNull(); }, 20000))
                previewed = c->previewImage().pixelColor(c->previewImage().rect().center()).name();
            QTest::keyClick(p->nameField(), Qt::Key_Return);
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Pond.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"));
    advanceUntil([&] { return space()->allIdentities().size() > identities; }, 0.1, 5.0);
    EXPECT_EQ(previewed, QColor(10, 90, 200).name()) << "the second choice is previewed";
    ASSERT_EQ(space()->allIdentities().size(), identities + 1) << "one Channel, of the second choice";
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
}

// Rename Space… on a Space whose picture has tens of millions of pixels opens at once and reads
// the picture while the window answers; the preview then shows it in its colours.
TEST_F(ChannelsBigPicture, TheRenamePanelOfASpaceOfAVeryLargePictureReadsItWhileItAnswers)
{
    start();
    const QColor left(20, 40, 200), right(230, 120, 20);
    ASSERT_FALSE(writeBigPicture("Summit.png", QSize(9000, 8000), left, right).isEmpty());
    // The panel, made at its first opening on the Space of before.
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026"));
    advance(1.0);
    auto* viewer = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ZEVChannelModifyPanel* p = viewer ? viewer->modifyPanel() : nullptr;
    ASSERT_TRUE(p && p->isVisible());
    QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    advance(1.0);
    ASSERT_FALSE(p->isVisible());

    const std::size_t backgrounds = bigPictureLinks(kHome, 1000172).size();
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* add) {
            ZEVChannelPanelControls* c = add->controls();
            EXPECT_TRUE(QTest::qWaitFor([c] { return !c->previewImage().isNull(); }, 20000));
            QTest::keyClick(add->nameField(), Qt::Key_Return);
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Summit.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    ASSERT_TRUE(advanceUntil([&] { return bigPictureLinks(kHome, 1000172).size() > backgrounds; }, 0.1, 5.0));
    advance(2.0);

    // Every worker held once the menu is open, before the item is chosen: the panel's reading
    // waits behind them while the window is watched, as the panel shows.
    QMenu* spaces = openMenu(KELMainMenu::kMenuSpaces);
    ASSERT_NE(spaces, nullptr);
    QAction* rename = itemTitled(spaces, QStringLiteral("Rename Space\u2026"));
    ASSERT_TRUE(rename && rename->isEnabled());
    HeldPool held(workPool());
    ASSERT_TRUE(held.held());
    bool sawReading = false, answered = false, unread = false, read = false;
    QColor l, r;
    const QMetaObject::Connection opened = QObject::connect(p, &ZEVChannelModifyPanel::panelOpened, p, [&] {
        ZEVChannelPanelControls* c = p->controls();
        const auto* sign = c->findChild<QLabel*>(QStringLiteral("channelPanelReading"));
        sawReading = sign && sign->isVisible() && c->previewImage().isNull();
        answered = bigPictureWindowAnswers(p);
        unread = c->previewImage().isNull();
        held.release();
        read = QTest::qWaitFor([c] { return !c->previewImage().isNull(); }, 20000);
        const QImage shot = c->colorView()->grab().toImage();
        const int y = shot.height() / 2, x = shot.width() / 2;
        l = shot.pixelColor(x - 50, y);
        r = shot.pixelColor(x + 50, y);
    });
    QTest::mouseClick(spaces, Qt::LeftButton, {}, spaces->actionGeometry(rename).center());
    held.release();
    advance(1.0);
    QObject::disconnect(opened);
    ASSERT_TRUE(p->isVisible());
    EXPECT_EQ(p->imagePath(), storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" +
                                  QString::fromStdString(bigPictureLinks(kHome, 1000172).at(backgrounds, 0)) +
                                  "/Summit.png")
        << p->imagePath().toStdString();
    EXPECT_TRUE(sawReading) << "the panel opened on the picture being read";
    EXPECT_TRUE(answered) << "the window did not answer while the picture waited to be read";
    EXPECT_TRUE(unread) << "the picture was read before its worker could start";
    ASSERT_TRUE(read) << "the picture was read";
    EXPECT_TRUE(bigPictureNear(l, left)) << l.name().toStdString();
    EXPECT_TRUE(bigPictureNear(r, right)) << r.name().toStdString();
    EXPECT_TRUE(p->controls()->showImageBox()->isChecked());
    QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    advance(1.0);
}

// A picture of tens of millions of pixels chosen with the Rename Space panel's swatch is read while
// the panel answers, OK waiting for it, and OK makes it the Space's picture without reading it
// again; a large one that turns out unreadable is told, and the Space's picture stays.
TEST_F(ChannelsBigPicture, APictureOfManyMillionPixelsChosenToRenameASpaceIsReadWhileThePanelAnswers)
{
    start();
    const QColor left(20, 40, 200), right(230, 120, 20);
    ASSERT_FALSE(writeBigPicture("Harbour.png", QSize(9000, 8000), left, right).isEmpty());
    ASSERT_FALSE(writeBigPicture("Broken.png", QSize(9000, 8000), left, right, 4096).isEmpty());
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026"));
    advance(1.0);
    auto* viewer = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ZEVChannelModifyPanel* p = viewer ? viewer->modifyPanel() : nullptr;
    ASSERT_TRUE(p && p->isVisible());
    ASSERT_TRUE(p->spaceField()->isEnabled()) << "the home Channel is listed at Now";
    ZEVChannelPanelControls* c = p->controls();
    const QString before = p->imagePath();

    const auto choose = [&](const QString& name) {
        bool chooser = false;
        tallomer::test::whenModalRuns<QFileDialog>(window(), [&](QFileDialog* d) {
            chooser = true;
            EXPECT_TRUE(tallomer::test::typeIntoFileDialog(d, name));
        });
        QTest::mouseClick(c->colorView(), Qt::LeftButton, {}, c->colorView()->rect().center());
        EXPECT_TRUE(chooser);
    };
    // The event loop alone turns: the fixture's pump would also wait for the reading worker.

    // The one cut short: read away, told, and the panel keeps the Space's picture.
    alerts.clear();
    choose(QStringLiteral("Broken.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.empty(); }, 20000)) << "the unreadable picture was not told";
    EXPECT_EQ(p->imagePath(), before);
    EXPECT_TRUE(p->okButton()->isEnabled());

    // Seen at each turn of the event loop while the picture is read.
    int turnsWhileReading = 0;
    bool okWhileReading = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!c->reading())
            return;
        ++turnsWhileReading;
        okWhileReading = okWhileReading || p->okButton()->isEnabled();
    });
    look.start(10);
    {
        // Its reading waits behind held workers while the window is watched.
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        choose(QStringLiteral("Harbour.png"));
        EXPECT_TRUE(c->reading()) << "the picture was read before its worker could start";
        EXPECT_TRUE(QTest::qWaitFor([&] { return turnsWhileReading >= 2; }))
            << "the event loop did not turn while the picture was read";
        EXPECT_TRUE(bigPictureWindowAnswers(p)) << "the window did not answer while the picture was read";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->reading(); }, 20000)) << "the picture was read";
    look.stop();
    EXPECT_TRUE(p->okButton()->isEnabled());
    EXPECT_FALSE(okWhileReading) << "OK waits for the picture being read";
    EXPECT_EQ(p->imagePath(), bigPictures() + "/Harbour.png");
    const QImage shot = c->colorView()->grab().toImage();
    EXPECT_TRUE(bigPictureNear(shot.pixelColor(shot.width() / 2 - 50, shot.height() / 2), left));
    EXPECT_TRUE(bigPictureNear(shot.pixelColor(shot.width() / 2 + 50, shot.height() / 2), right));

    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    advance(1.0);
    ASSERT_FALSE(p->isVisible());
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026"));
    advance(1.0);
    ASSERT_TRUE(p->isVisible());
    EXPECT_TRUE(p->imagePath().endsWith(QStringLiteral("/Harbour.png"))) << p->imagePath().toStdString();
    EXPECT_NE(p->imagePath(), before);
    QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    advance(1.0);
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// Whether a line of the list shows the two halves of the picture side by side: a pixel of the left
// colour and one of the right colour less than a Channel picture apart.
bool bigPictureHalvesInLine(const QImage& shot, int y, const QColor& left, const QColor& right)
{
    const double ratio = shot.devicePixelRatio();
    const int py = int(y * ratio);
    if (py < 0 || py >= shot.height())
        return false;
    auto like = [](const QColor& seen, const QColor& c) {
        // The strip shades its pictures: the hue stays, the strong channels stay the strongest.
        const int s = seen.red() + seen.green() + seen.blue(), t = c.red() + c.green() + c.blue();
        if (s < 60)
            return false;
        return std::abs(seen.red() * t - c.red() * s) < 40 * s && std::abs(seen.green() * t - c.green() * s) < 40 * s &&
               std::abs(seen.blue() * t - c.blue() * s) < 40 * s;
    };
    int lastLeft = -100000;
    for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, py);
        if (like(c, left))
            lastLeft = x;
        else if (like(c, right) && x - lastLeft < int(48 * ratio))
            return true;
    }
    return false;
}

// A Channel whose background is a picture of tens of millions of pixels, never shown before: the
// Channels list meets it at its next paint and shows the Channel's colour while the picture is
// read, the window answering meanwhile; then the picture shows in the Channel's row.
TEST_F(ChannelsBigPicture, TheChannelsListReadsAVeryLargeBackgroundWhileTheWindowAnswers)
{
    startWithTheBar();
    // 8000 x 7000 pixels: 224 MB decoded, within the allocation limit, read whole.
    const QColor left(200, 30, 200), right(30, 190, 200), colour(40, 40, 40);
    const QString path = writeBigPicture("Meadow.png", QSize(8000, 7000), left, right);
    ASSERT_FALSE(path.isEmpty());
    addFiles({path}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("Meadow.png"));
    ASSERT_NE(v, nullptr);
    const KELId pictureId = v->item()->idInt();
    KELI* channel = space()->newIdentityNamed("Meadow");
    ASSERT_NE(channel, nullptr);
    const KELId channelId = channel->idInt();
    const auto [in, len] = placedTimelineSpan();
    KELI* root = KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, space()->nowCurseur());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_CHANNEL_VIEWER, root, channel, in - len, KELDateOuverte,
                                                 space()->nowCurseur()),
              nullptr);
    // The next start, with a list tall enough for both Channels.
    restartWithChannelsPanelHeight(220);
    KELICurseur* now = space()->nowCurseur();
    channel = space()->channelForIdentityInt(channelId);
    KELI* picture = KELServeurDeLiens::LienForInt(pictureId, now);
    ASSERT_TRUE(channel && picture);

    // The list open, the Channel listed without a background yet.
    auto* context = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ASSERT_NE(context, nullptr);
    ZEVButton* button = context->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    pump();
    advance(1.0);
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->viewerForEntityClassName("ZEVChannelViewer"));
    ASSERT_TRUE(channels && channels->siShowInspectView());
    ZEVChannelTableView* table = channels->channelTableView();
    ASSERT_NE(table, nullptr);
    const int row = rowOfItem(table, channel);
    ASSERT_GE(row, 0);

    // The picture becomes the Channel's background, on its colour, from early in the timeline on,
    // and the list is painted, while every worker is held: the row waits for its picture and the
    // window answers.
    KELI* shade = space()->createColorItemWithColor(colour, "Meadow");
    KELI* scale = KELServeurDeLiens::LienForInt(KELOBJECT_SCALE_IN, now);
    ASSERT_TRUE(shade && scale);
    const int y = table->rowViewportPosition(row) + 15;
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        for (auto [rel, child] :
             {std::pair{KELRELATION_IDENTITY_BACK_ITEM, picture}, std::pair{KELRELATION_IDENTITY_BACK_COLOR, shade},
              std::pair{KELRELATION_IDENTITY_BACK_SCALE, scale}})
            ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(rel, channel, child, in + 0.05 * len, KELDateOuverte, now),
                      nullptr);
        table->viewport()->update();
        EXPECT_TRUE(bigPictureWindowAnswers(table)) << "the window did not answer while the picture was read";
        EXPECT_FALSE(bigPictureHalvesInLine(table->viewport()->grab().toImage(), y, left, right))
            << "the picture was read before its worker could start";
    }
    const bool shown = QTest::qWaitFor(
        [&] { return bigPictureHalvesInLine(table->viewport()->grab().toImage(), y, left, right); }, 20000);
    EXPECT_TRUE(shown) << "the picture never showed in the Channel's row";
}

} // namespace
} // namespace e2e
