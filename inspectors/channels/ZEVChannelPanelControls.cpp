#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "platform/NameText.h"

#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelColorView.h"
#include "platform/files/PlainFile.h"
#include "platform/pasteboard/BoundedImage.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceParts.h"
#include "space/background/ZEVBackImageRenderer.h"
#include "widgets/ZEVAlert.h"
#include "platform/WorkPool.h"

#include <QBuffer>
#include <QtEndian>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tallomer {

namespace {

constexpr double kScreenRatio = 16.0 / 9.0;
constexpr double kNarrowBox = 1.6;

QPointer<QColorDialog>& colorDialog()
{
    static QPointer<QColorDialog> dialog;
    return dialog;
}

// Tab enters a group of choices at the one chosen, as every desktop does, rather than at its first
// button (Qt's order). Once a button of the group has had the focus, Qt itself keeps Tab on the one
// focused, which the arrows check as they move; a choice set by the program moves it here. With none
// chosen, the first takes Tab, so that the group is never out of reach.
void tabEntersAtTheChosen(std::initializer_list<QRadioButton*> group)
{
    const std::vector<QRadioButton*> buttons(group);
    auto follow = [buttons] {
        const bool any = std::any_of(buttons.begin(), buttons.end(), [](QRadioButton* b) { return b->isChecked(); });
        for (QRadioButton* b : buttons) {
            const bool takesTab = any ? b->isChecked() : b == buttons.front();
            b->setFocusPolicy(takesTab ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                       : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
        }
    };
    for (QRadioButton* b : buttons)
        QObject::connect(b, &QRadioButton::toggled, b, follow);
    follow();
}

// The one panel the dialog follows.
QMetaObject::Connection& colorFollower()
{
    static QMetaObject::Connection connection;
    return connection;
}

// The file's bytes, or nothing when it cannot be read or holds more than the shared bound.
std::optional<QByteArray> boundedBytes(const QString& path)
{
    // Only a plain file: a named pipe dropped as a picture would hold the program until written to.
    std::optional<QByteArray> bytes = readPlainFile(path, kMaxEncodedImageBytes);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QSize> declaredSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kMaxDecodedImageMegabytes);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return std::nullopt;
    // A background is drawn no larger than a screen: a photo larger than a whole decode may take
    // serves when its format decodes straight to that size.
    if (!decodableWithin(reader, size, QSize(8192, 8192)))
        return std::nullopt;
    return size;
}

} // namespace

// The preview lies centred over the swatch and may overflow it (fill covers a screen wider than
// the box); it lets clicks through to the swatch.
class ZEVChannelPanelControls::PreviewView final : public QWidget {
public:
    explicit PreviewView(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setImage(const QImage& image)
    {
        image_ = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.isNull())
            return;
        QPainter p(this);
        const QSizeF shown = image_.deviceIndependentSize();
        const QPointF at((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0);
        p.drawImage(at, image_);
    }

private:
    QImage image_;
};

QSizeF ZEVChannelPanelControls::previewSize(QSizeF image, QSizeF box, bool fill)
{
    if (image.isEmpty() || box.isEmpty())
        return {};
    const double r = image.width() / image.height();
    const double w = box.width();
    double h = box.height();
    if (w / h < kNarrowBox)
        h = w / kNarrowBox;
    const bool wide = r >= kScreenRatio;
    if ((wide && !fill) || (!wide && fill)) {
        const double width = h * kScreenRatio;
        return {width, width / r};
    }
    return {r * h, h};
}

std::optional<QSize> ZEVChannelPanelControls::imageSizeOfFile(const QString& path)
{
    const std::optional<QByteArray> bytes = boundedBytes(path);
    if (bytes && siPdfPicture(path)) {
        // A PDF is drawn from its first page, as the desk draws it: no image reader knows it.
        const double ratio = ZEVBackImageRatio(path);
        if (!(ratio > 0))
            return std::nullopt;
        return QSize(std::max(1, int(std::lround(ratio * kZEVThumbnailHeight))), int(kZEVThumbnailHeight));
    }
    return bytes ? declaredSize(*bytes) : std::nullopt;
}

namespace {

// A GIF's first picture, the one drawn, read block by block: true when the bytes stop before its
// data ends. What is not laid out as a GIF is left to its reader.
bool siGifCutShort(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    const auto b = [&bytes](qsizetype i) { return quint8(bytes.at(i)); };
    // The colour table after a descriptor whose flags say it has one: 3 x 2^(size + 1) bytes.
    const auto table = [](quint8 flags) { return (flags & 0x80) ? qsizetype(3) << ((flags & 0x07) + 1) : 0; };
    // Sub-blocks from i on, each led by its length, up to the empty one; the index past it, or -1
    // when the bytes stop first.
    const auto blocks = [&](qsizetype i) -> qsizetype {
        while (i < n) {
            const quint8 length = b(i);
            if (length == 0)
                return i + 1;
            i += 1 + length;
        }
        return -1;
    };
    if (n < 13)
        return false;
    qsizetype i = 13 + table(b(10));
    while (i < n) {
        switch (b(i)) {
        case 0x21: // an extension: its label, then its sub-blocks
            if (i + 2 > n || (i = blocks(i + 2)) < 0)
                return true;
            break;
        case 0x2C: { // the picture: its descriptor, its colour table, its code size, its data
            if (i + 10 > n)
                return true;
            const qsizetype data = i + 10 + table(b(i + 9)) + 1;
            return data > n || blocks(data) < 0;
        }
        case 0x3B: // the end, with no picture
            return false;
        default:
            return false;
        }
    }
    return true;
}

const QByteArray& pngSignature()
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return signature;
}

// A PNG's chunks stepped over by their lengths: true when the bytes stop before its end chunk.
// Its reader gives up on such a file, though its header still tells a size.
bool siPngCutShort(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = pngSignature().size(); i + 8 <= n;) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + i);
        const qsizetype next = i + 12 + qsizetype(length);
        if (length > 0x7FFFFFFFu || next > n)
            return true;
        if (bytes.mid(i + 4, 4) == "IEND")
            return false;
        i = next;
    }
    return true;
}

} // namespace

bool ZEVChannelPanelControls::siCutShort(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    const auto b = [&bytes](qsizetype i) { return quint8(bytes.at(i)); };
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return siGifCutShort(bytes);
    if (bytes.startsWith(pngSignature()))
        return siPngCutShort(bytes);
    if (n < 4 || b(0) != 0xFF || b(1) != 0xD8)
        return false;
    // The segments before the first scan are stepped over by their lengths: an EXIF thumbnail
    // inside one carries an end marker of its own.
    qsizetype i = 2;
    for (;;) {
        while (i + 1 < n && b(i) == 0xFF && b(i + 1) == 0xFF)
            ++i;
        if (i + 1 >= n)
            return true;
        if (b(i) != 0xFF)
            return false; // no longer laid out as a JPEG: its reader judges it
        const quint8 marker = b(i + 1);
        if (marker == 0xD9)
            return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= n)
            return true;
        const qsizetype length = (qsizetype(b(i + 2)) << 8) | b(i + 3);
        if (length < 2)
            return false;
        i += 2 + length;
        if (marker == 0xDA)
            break;
    }
    // In the coded data a 0xFF byte is followed by 0x00 or a restart marker, never by 0xD9: the
    // first FF D9 from here is the picture's end.
    for (; i + 1 < n; ++i)
        if (b(i) == 0xFF && b(i + 1) == 0xD9)
            return false;
    return true;
}

bool ZEVChannelPanelControls::siCutShortFile(const QString& path)
{
    // Only the kinds walked above are read whole: a TIFF or a raw photo is left to its reader.
    const std::optional<QByteArray> bytes =
        readPlainFileLedBy(path, kMaxEncodedImageBytes, pngSignature().size(), [](const QByteArray& head) {
            return head.startsWith("GIF8") || head.startsWith("\xFF\xD8") || head == pngSignature();
        });
    return bytes && siCutShort(*bytes);
}

bool ZEVChannelPanelControls::siPdfPicture(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

namespace {

QSize wholePixels(QSizeF size)
{
    return QSize(std::max(1, int(std::lround(size.width()))), std::max(1, int(std::lround(size.height()))));
}

double pixelsAPoint(double pixelsPerPoint)
{
    return pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint) ? pixelsPerPoint : 1.0;
}

} // namespace

std::optional<ZEVChannelPanelControls::Picture> ZEVChannelPanelControls::readPicture(const QString& path, QSizeF box,
                                                                                     double pixelsPerPoint)
{
    const std::optional<QByteArray> bytes = boundedBytes(path);
    if (!bytes || siCutShort(*bytes))
        return std::nullopt;
    Picture picture;
    picture.path = path;
    if (siPdfPicture(path)) {
        const double ratio = ZEVBackImageRatio(path);
        if (!(ratio > 0))
            return std::nullopt;
        picture.pdf = true;
        picture.declared = QSize(std::max(1, int(std::lround(ratio * kZEVThumbnailHeight))), int(kZEVThumbnailHeight));
        return picture;
    }
    const std::optional<QSize> declared = declaredSize(*bytes);
    if (!declared)
        return std::nullopt;
    // Fill's preview is never smaller than fit's: read at fill's, fit is drawn smaller from it.
    const QSizeF largest = previewSize(QSizeF(*declared), box, true);
    if (largest.isEmpty())
        return std::nullopt;
    // Decoded no larger than the preview: a huge picture costs its preview, not its pixels.
    const std::optional<QImage> decoded = decodeImageBounded(*bytes, {}, wholePixels(largest * pixelsAPoint(pixelsPerPoint)));
    if (!decoded)
        return std::nullopt;
    picture.declared = *declared;
    picture.pixels = inTrueColour(*decoded);
    return picture;
}

std::optional<QImage> ZEVChannelPanelControls::drawPreview(const Picture& picture, QSizeF box, bool fill,
                                                           double pixelsPerPoint)
{
    const double ratio = pixelsAPoint(pixelsPerPoint);
    if (picture.pdf) {
        // Drawn by the desk's own renderer: the page lies on the colour as it will on the desk.
        const ZEVBackRender page = ZEVRenderBackImageForScreen(picture.path, box.width(), box.height(),
                                                               fill ? kScaleFill : kScaleFit, ratio);
        if (page.image.isNull())
            return std::nullopt;
        return page.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QSizeF size = previewSize(QSizeF(picture.declared), box, fill);
    if (size.isEmpty() || picture.pixels.isNull())
        return std::nullopt;
    const QSize pixels = wholePixels(size * ratio);
    QImage source = picture.pixels;
    // A painter's smoothing only blends neighbours: shrunk a lot, the picture would alias.
    if (source.width() > pixels.width() + 1 || source.height() > pixels.height() + 1)
        source = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage preview(pixels, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    QPainter p(&preview);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), source);
    p.end();
    preview.setDevicePixelRatio(ratio);
    return preview;
}

bool ZEVChannelPanelControls::siWorthReadingAway(const QString& path)
{
    // The header alone: a FIFO is no file, and a PDF is drawn from its first page at its preview's size.
    if (!QFileInfo(path).isFile() || siPdfPicture(path))
        return false;
    QImageReader reader(path);
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * qint64(size.height()) > kReadAwayPixels;
}

std::optional<QImage> ZEVChannelPanelControls::renderPreview(const QString& path, QSizeF box, bool fill)
{
    const std::optional<Picture> picture = readPicture(path, box);
    return picture ? drawPreview(*picture, box, fill) : std::nullopt;
}

namespace {

QString notABackground(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("This image cannot be used as a background.")
                          : QStringLiteral("\"%1\" cannot be used as a background.").arg(isolatedName(name));
}

} // namespace

void ZEVChannelPanelControls::tellUnreadablePicture(const QString& path)
{
    // A picture deleted or moved since it was listed is not a damaged one: telling it as unreadable
    // would send the user looking for a fault in a file that is not there.
    const QFileInfo file(path);
    if (path.isEmpty() || (!file.exists() && !file.isSymLink())) {
        tellPictureGone(file.fileName());
        return;
    }
    ZEVAlert::ShowSimpleAlertWithMessage(
        notABackground(file.fileName()),
        siCutShortFile(path)
            ? QStringLiteral("Its file is cut short: only part of the picture is there. Choose another picture.")
            : QStringLiteral("It is not a picture Tallomer can read. Choose another picture."));
}

void ZEVChannelPanelControls::tellPictureGone(const QString& name)
{
    ZEVAlert::ShowSimpleAlertWithMessage(notABackground(name),
                                         QStringLiteral("Its file is no longer where it was: it was moved, renamed or "
                                                        "deleted. Choose another picture."));
}

QColorDialog* ZEVChannelPanelControls::sharedColorDialog() { return colorDialog().data(); }

void ZEVChannelPanelControls::closeSharedColorDialog()
{
    QColorDialog* dialog = colorDialog().data();
    if (!dialog)
        return;
    QObject::disconnect(colorFollower());
    dialog->hide();
}

ZEVChannelPanelControls::ZEVChannelPanelControls(ZEVSpaceController& space, QWidget* parent)
    : QWidget(parent), space_(space)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scrollBox_ = new ZEVScrollBox(this);
    scrollBox_->setObjectName(QStringLiteral("channelPanelScrollBox"));
    outer->addWidget(scrollBox_);

    auto* row = new QHBoxLayout(scrollBox_);
    colorView_ = new ZEVChannelColorView(scrollBox_);
    colorView_->setObjectName(QStringLiteral("channelPanelColorView"));
    colorView_->setFixedSize(kPreviewWidth, kPreviewHeight);
    auto* swatchLayout = new QVBoxLayout(colorView_);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    previewView_ = new PreviewView(colorView_);
    swatchLayout->addWidget(previewView_);
    readingSign_ = new QLabel(tr("Reading the picture\u2026"), colorView_);
    readingSign_->setObjectName(QStringLiteral("channelPanelReading"));
    readingSign_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Legible on any colour of the swatch.
    readingSign_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255, 255, 255, 210); color: black; padding: 4px 8px; }"));
    readingSign_->hide();
    // Over the middle of the swatch, outside its layout: the preview keeps the whole swatch.
    readingSign_->adjustSize();
    readingSign_->move((kPreviewWidth - readingSign_->width()) / 2, (kPreviewHeight - readingSign_->height()) / 2);
    row->addWidget(colorView_);

    auto* column = new QVBoxLayout;
    colorButton_ = new QPushButton(tr("Colour…"), scrollBox_);
    colorButton_->setObjectName(QStringLiteral("channelPanelColorWell"));
    // Return in a panel is its Create, even after the colour button was clicked.
    colorButton_->setAutoDefault(false);
    showImageBox_ = new QCheckBox(tr("Show image"), scrollBox_);
    showImageBox_->setObjectName(QStringLiteral("channelPanelShowImage"));
    showImageBox_->setChecked(true);

    auto* scaleBox = new QGroupBox(tr("Scale"), scrollBox_);
    auto* scaleLayout = new QVBoxLayout(scaleBox);
    fitButton_ = new QRadioButton(tr("To fit"), scaleBox);
    fillButton_ = new QRadioButton(tr("Fill"), scaleBox);
    fitButton_->setObjectName(QStringLiteral("channelPanelToFitButton"));
    fillButton_->setObjectName(QStringLiteral("channelPanelFillButton"));
    fillButton_->setChecked(true);
    scaleLayout->addWidget(fitButton_);
    scaleLayout->addWidget(fillButton_);

    auto* cursorBox = new QGroupBox(tr("Time cursor"), scrollBox_);
    auto* cursorLayout = new QVBoxLayout(cursorBox);
    nowButton_ = new QRadioButton(tr("Now"), cursorBox);
    searchButton_ = new QRadioButton(tr("Search"), cursorBox);
    nowButton_->setObjectName(QStringLiteral("channelPanelNowButton"));
    searchButton_->setObjectName(QStringLiteral("channelPanelSearchButton"));
    nowButton_->setChecked(true);
    cursorLayout->addWidget(nowButton_);
    cursorLayout->addWidget(searchButton_);

    column->addWidget(colorButton_);
    column->addWidget(showImageBox_);
    column->addWidget(scaleBox);
    column->addWidget(cursorBox);
    column->addStretch(1);
    row->addLayout(column);

    // Only the user's clicks run the family; the panel's own filling does not.
    connect(colorButton_, &QPushButton::clicked, this, [this] { openColorDialog(); });
    connect(showImageBox_, &QCheckBox::clicked, this, [this](bool on) { showImageDidChange(on); });
    connect(fitButton_, &QRadioButton::clicked, this, [this] {
        scaleDidChange();
        emit scaleChanged(kScaleFit);
    });
    connect(fillButton_, &QRadioButton::clicked, this, [this] {
        scaleDidChange();
        emit scaleChanged(kScaleFill);
    });
    tabEntersAtTheChosen({fitButton_, fillButton_});
    tabEntersAtTheChosen({nowButton_, searchButton_});
    connect(nowButton_, &QRadioButton::clicked, this, [this] { cursorDidChange(false); });
    connect(searchButton_, &QRadioButton::clicked, this, [this] { cursorDidChange(true); });
    connect(colorView_, &ZEVChannelColorView::clicked, this, &ZEVChannelPanelControls::swatchClicked);
    paintColorButton();
}

ZEVChannelPanelControls::~ZEVChannelPanelControls()
{
    // The dialog follows this panel's colour only while the panel lives.
    if (QColorDialog* dialog = sharedColorDialog())
        QObject::disconnect(dialog, nullptr, this, nullptr);
}

void ZEVChannelPanelControls::setColor(const QColor& color)
{
    color_ = color.isValid() ? color : QColor(Qt::black);
    colorView_->setBackgroundColor(color_);
    paintColorButton();
}

bool ZEVChannelPanelControls::showImage() const { return showImageBox_->isChecked(); }

void ZEVChannelPanelControls::setShowImage(bool on) { showImageBox_->setChecked(on); }

KELId ZEVChannelPanelControls::scaleInt() const { return fillButton_->isChecked() ? kScaleFill : kScaleFit; }

void ZEVChannelPanelControls::setScaleInt(KELId scaleInt)
{
    (scaleInt == kScaleFit ? fitButton_ : fillButton_)->setChecked(true);
}

bool ZEVChannelPanelControls::searchChosen() const { return searchButton_->isChecked(); }

void ZEVChannelPanelControls::showActifCurseur()
{
    (space_.siSearchActif() ? searchButton_ : nowButton_)->setChecked(true);
}

void ZEVChannelPanelControls::fillFromSpace()
{
    showActifCurseur();
    scrollBox_->setRulerViewer(dynamic_cast<ZEVRulerViewer*>(space_.rulerViewer()));
}

void ZEVChannelPanelControls::readPictureAway(const QString& path)
{
    dropReading();
    imagePath_ = path;
    picture_.reset();
    showPreview(QImage());
    using Read = std::optional<Picture>;
    const QSizeF box(colorView_->size());
    const double ratio = colorView_->devicePixelRatioF();
    // The worker keeps only its own copies and the promise: a result nobody watches any more is
    // thrown away with it.
    auto promise = std::make_shared<QPromise<Read>>();
    auto* watcher = new QFutureWatcher<Read>(this);
    reading_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        if (reading_ != watcher)
            return;
        Read read = watcher->future().resultCount() > 0 ? watcher->result() : std::nullopt;
        dropReading();
        picture_ = std::move(read);
        const QSizeF now(colorView_->size());
        const std::optional<QImage> image =
            picture_ ? drawPreview(*picture_, now, fillButton_->isChecked(), colorView_->devicePixelRatioF()) : std::nullopt;
        // Show image turned off meanwhile stays off: the picture is kept for when it is turned on.
        if (image && showImage()) {
            showPreview(*image);
            colorView_->setBackgroundColor(color_);
        }
        emit pictureRead(image.has_value());
    });
    watcher->setFuture(promise->future());
    readingSign_->show();
    readingSign_->raise();
    workPool().start([promise, path, box, ratio] {
        promise->start();
        promise->addResult(readPicture(path, box, ratio));
        promise->finish();
    });
}

void ZEVChannelPanelControls::dropReading()
{
    readingSign_->hide();
    if (!reading_)
        return;
    // Possibly inside its own finished signal: deleted once that has returned.
    reading_->disconnect(this);
    reading_->deleteLater();
    reading_ = nullptr;
}

bool ZEVChannelPanelControls::scaleDidChange()
{
    // The read under way draws the preview at the scale chosen by the time it ends.
    if (reading())
        return false;
    const QSizeF box(colorView_->size());
    const double ratio = colorView_->devicePixelRatioF();
    if (!picture_)
        picture_ = readPicture(imagePath_, box, ratio);
    const std::optional<QImage> image = picture_ ? drawPreview(*picture_, box, fillButton_->isChecked(), ratio) : std::nullopt;
    if (!image)
        return false;
    showImageBox_->setChecked(true);
    showPreview(*image);
    colorView_->setBackgroundColor(color_);
    return true;
}

void ZEVChannelPanelControls::colorDidChange(const QColor& color)
{
    setColor(color);
    emit colorChanged(color_);
}

void ZEVChannelPanelControls::showImageDidChange(bool on)
{
    showImageBox_->setChecked(on);
    if (on)
        scaleDidChange();
    else
        showPreview(QImage());
    emit showImageChanged(on);
}

void ZEVChannelPanelControls::cursorDidChange(bool search)
{
    nowButton_->setChecked(!search);
    searchButton_->setChecked(search);
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    KELICurseur* curseur = search ? space_.searchCurseur() : space_.nowCurseur();
    if (ruler && curseur) {
        ruler->userChangeActifCurseur(curseur);
        ZEVRulerClassServices* rulerClass = space_.rulerClass();
        KELIContexte* timeline = rulerClass ? rulerClass->tlContexte() : nullptr;
        if (timeline) {
            const KELDate date = curseur->now();
            const KELDate in = timeline->nowIn();
            const KELDate out = timeline->nowOut();
            if ((date > out || date < in) && ruler->userInitieDeplacementCurseur()) {
                const double offset = date - (in + out) / 2;
                ruler->userPlaceRulerOffsetIn(offset, offset);
                ruler->userTermineDeplacementCurseur();
            }
        }
    }
    emit cursorChanged(search);
}

void ZEVChannelPanelControls::openColorDialog()
{
    QPointer<QColorDialog>& dialog = colorDialog();
    QWidget* owner = window();
    if (!dialog) {
        dialog = new QColorDialog(owner);
        dialog->setObjectName(QStringLiteral("channelPanelColorPanel"));
        dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        dialog->setWindowTitle(tr("Colours"));
    } else if (dialog->parentWidget() != owner) {
        dialog->setParent(owner, Qt::Dialog);
    }
    QObject::disconnect(colorFollower());
    dialog->setCurrentColor(color_);
    colorFollower() =
        connect(dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& c) { colorDidChange(c); });
    dialog->show();
    dialog->raise();
}

void ZEVChannelPanelControls::showPreview(const QImage& image)
{
    preview_ = image;
    previewView_->setImage(image);
}

void ZEVChannelPanelControls::paintColorButton()
{
    QPixmap chip(28, 14);
    chip.fill(color_);
    colorButton_->setIcon(QIcon(chip));
}

} // namespace tallomer
