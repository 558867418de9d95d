// A picture too large to decode whole under the program's allocation limit, chosen for Spaces ▸
// New Space…: the panel still previews it, in its own colours at the preview's size for fit and
// for fill, and Create makes the Space with that picture and the scale chosen.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/ModalDialogs.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelColorView.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "platform/pasteboard/BoundedImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <cmath>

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
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            ZEVChannelPanelControls* c = p->controls();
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
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Glacier.png")));
    });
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

} // namespace
} // namespace e2e
