#pragma once
// The controls every Channel panel shares (adding a Channel, adding a Space, modifying one): a
// preview of the background picture as it will lie on a 16:9 screen over a swatch of its colour,
// the colour button with the one colour dialog of all the panels, show-image, fit or fill, which
// time cursor is active, and a box whose wheel goes to the time ruler. Each control first does
// what all panels want (preview redrawn, swatch recoloured, cursor made active) and then tells
// the panel through its signal.

#include "engine/KELTypes.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QColorDialog;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tallomer {

class ZEVChannelColorView;
class ZEVScrollBox;
class ZEVSpaceController;

class ZEVChannelPanelControls final : public QWidget {
    Q_OBJECT
public:
    // The scale words: the whole picture inside the screen, or the screen covered.
    static constexpr KELId kScaleFit = 2000084;
    static constexpr KELId kScaleFill = 2000085;
    // The preview's box; a box narrower than 1.6:1 previews as if it were 1.6:1 at its width.
    static constexpr int kPreviewWidth = 320;
    static constexpr int kPreviewHeight = 180;

    // The picture's size on a 16:9 screen as tall as the box (as tall as its width / 1.6 when the
    // box is narrower than 1.6:1): fit keeps it whole, fill covers the screen. Empty for an
    // empty picture or box.
    static QSizeF previewSize(QSizeF image, QSizeF box, bool fill);
    // The picture's declared size when the file is a picture the shared bounds let in (not too
    // many bytes, not too many pixels); nothing otherwise. Nothing is decoded, but a PDF's first
    // page is opened for its shape.
    static std::optional<QSize> imageSizeOfFile(const QString& path);
    static bool siPdfPicture(const QString& path);
    // True for a JPEG or a GIF whose bytes stop before its picture ends. Their decoders draw the
    // rows that came and fill the rest, so the file reads as a picture all the same.
    static bool siCutShort(const QByteArray& bytes);
    // The same for a file, read within the shared bounds; false when it cannot be read.
    static bool siCutShortFile(const QString& path);
    // Tells the user that the chosen file cannot serve as a background; nothing else changes.
    static void tellUnreadablePicture(const QString& path);
    // Tells the user that the picture called `name` (empty: unnamed) cannot serve as a background
    // because its file is gone; nothing else changes.
    static void tellPictureGone(const QString& name);
    // The preview: the picture decoded at no more than its preview size (under the shared
    // allocation cap) and drawn whole into an image of exactly that size.
    static std::optional<QImage> renderPreview(const QString& path, QSizeF box, bool fill);

    // A picture as the panel reads it, once: its declared size and its pixels at no more than the
    // larger of its two previews in `box` (fill's), so that either scale is drawn from it. A PDF
    // keeps no pixels: its page is drawn by the desk's renderer for each scale.
    struct Picture {
        QString path;
        QSize declared;
        QImage pixels;
        bool pdf = false;
    };
    // Nothing when the file is not a picture the shared bounds let in or it does not decode. The
    // box is in points; a screen of `pixelsPerPoint` pixels a point is given as many more pixels,
    // and the preview tells its ratio so that it is drawn at its size in points, sharp.
    static std::optional<Picture> readPicture(const QString& path, QSizeF box = QSizeF(kPreviewWidth, kPreviewHeight),
                                              double pixelsPerPoint = 1.0);
    static std::optional<QImage> drawPreview(const Picture& picture, QSizeF box, bool fill,
                                             double pixelsPerPoint = 1.0);
    // A picture its header says is this large takes more than a moment to decode, and is read
    // away from the main thread (readPictureAway); a smaller one is read at once.
    static constexpr qint64 kReadAwayPixels = 4LL * 1024 * 1024;
    // True when the file's header (read alone) declares more pixels than kReadAwayPixels.
    static bool siWorthReadingAway(const QString& path);

    // The one colour dialog of the panels: nullptr while none is open; closing hides it.
    static QColorDialog* sharedColorDialog();
    static void closeSharedColorDialog();

    // `space` is not owned and outlives the controls.
    explicit ZEVChannelPanelControls(ZEVSpaceController& space, QWidget* parent = nullptr);
    ~ZEVChannelPanelControls() override;

    // ---- the state the panel fills and reads ----
    // The picture is read again at the next preview drawn: the file may have changed.
    void setImagePath(const QString& path)
    {
        dropReading();
        imagePath_ = path;
        picture_.reset();
    }
    // The picture already read (from readPicture), so that the preview does not read it again.
    void setPicture(const Picture& picture)
    {
        dropReading();
        imagePath_ = picture.path;
        picture_ = picture;
    }
    // Reads the picture on a worker thread while the swatch says it is being read; the window
    // answers meanwhile. pictureRead tells the end, and the preview is then drawn at the scale
    // chosen by then. Another path given, or the controls' end, drops the read.
    void readPictureAway(const QString& path);
    bool reading() const { return reading_ != nullptr; }
    const QString& imagePath() const { return imagePath_; }
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    bool showImage() const;
    void setShowImage(bool on);
    KELId scaleInt() const;
    void setScaleInt(KELId scaleInt);
    bool searchChosen() const;
    // The Now and Search buttons show the active cursor; the scroll box gets the ruler viewer.
    void fillFromSpace();
    // Mirrors the space's active cursor on the Now/Search buttons without moving any cursor.
    void showActifCurseur();

    // ---- the family's members, as their controls run them ----
    // The preview for the current scale; false (and nothing drawn) when the picture cannot be read.
    bool scaleDidChange();
    void colorDidChange(const QColor& color);
    void showImageDidChange(bool on);
    // The clicked cursor becomes the active one; the time line is centred on it when it lies
    // outside the visible range.
    void cursorDidChange(bool search);
    // The colour dialog for this panel, following its colour live.
    void openColorDialog();

    const QImage& previewImage() const { return preview_; }
    ZEVChannelColorView* colorView() const { return colorView_; }
    QPushButton* colorButton() const { return colorButton_; }
    QCheckBox* showImageBox() const { return showImageBox_; }
    QRadioButton* fitButton() const { return fitButton_; }
    QRadioButton* fillButton() const { return fillButton_; }
    QRadioButton* nowButton() const { return nowButton_; }
    QRadioButton* searchButton() const { return searchButton_; }
    ZEVScrollBox* scrollBox() const { return scrollBox_; }

signals:
    void colorChanged(const QColor& color);
    void showImageChanged(bool on);
    void scaleChanged(KELId scaleInt);
    void cursorChanged(bool search);
    void swatchClicked();
    // A read away ended: `ok` false when the file is no picture the panel can draw.
    void pictureRead(bool ok);

private:
    class PreviewView;
    void showPreview(const QImage& image);
    void dropReading();
    void paintColorButton();

    ZEVSpaceController& space_; // not owned
    QString imagePath_;
    QColor color_{Qt::black};
    QImage preview_;
    // The picture of imagePath_ once read; a scale change redraws from it.
    std::optional<Picture> picture_;
    // The read away under way (a child of the controls: its result dies with them), if any.
    QObject* reading_ = nullptr;
    // Qt children of the controls.
    QLabel* readingSign_ = nullptr;
    ZEVScrollBox* scrollBox_ = nullptr;
    ZEVChannelColorView* colorView_ = nullptr;
    PreviewView* previewView_ = nullptr;
    QPushButton* colorButton_ = nullptr;
    QCheckBox* showImageBox_ = nullptr;
    QRadioButton* fitButton_ = nullptr;
    QRadioButton* fillButton_ = nullptr;
    QRadioButton* nowButton_ = nullptr;
    QRadioButton* searchButton_ = nullptr;
};

} // namespace tallomer
