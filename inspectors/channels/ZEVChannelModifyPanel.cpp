/*
 * Dialog that shows the current Channel and Space, collects the user's edits and hands them to a
 * ZEVChannelModify on OK. fill copies a State into the widgets and into path_, scaleInt_, image_
 * and listed_, which accept later turns into Choices; spaceMayHaveChanged refills only when the
 * Space's picture or listing changed. A new picture comes through chooser_ and the controls: a
 * large file is read in the background, choosing_ marking which read is the user's, and the
 * pictureRead handler settles it. Set as home is written at once; OK checks the names, hides,
 * applies, then places the cursors.
 */
#include "inspectors/channels/ZEVChannelModifyPanel.h"

#include "desk/pasteboard/ZEVPasteboard.h"
#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelClass.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/LongestName.h"
#include "widgets/ZEVAlert.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <utility>

namespace tallomer {

// chooser_ starts as the static chooseImage; setChooser may replace it, and an empty chooser makes
// the swatch do nothing.
ZEVChannelModifyPanel::ZEVChannelModifyPanel(ZEVSpaceController& space, ZEVChannelClass& model, QWidget* parent)
    : QDialog(parent), space_(space), modify_(space, model), chooser_(&ZEVChannelModifyPanel::chooseImage)
{
    setObjectName(QStringLiteral("modifyPanel"));
    setWindowTitle(QStringLiteral("Modify Channel"));
    // Application-modal, yet opened with show() in ouvrir rather than exec(), so opening does not
    // block the caller.
    setWindowModality(Qt::ApplicationModal);

    channelField_ = new QLineEdit(this);
    channelField_->setObjectName(QStringLiteral("modifyPanelChannelTextField"));
    setAsHome_ = new QCheckBox(QStringLiteral("Home Channel"), this);
    setAsHome_->setObjectName(QStringLiteral("modifyPanelSetAsHome"));
    spaceField_ = new QLineEdit(this);
    spaceField_->setObjectName(QStringLiteral("modifyPanelSpaceTextField"));
    holdOneTooMany(channelField_);
    holdOneTooMany(spaceField_);
    controls_ = new ZEVChannelPanelControls(space, this);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    ok_->setDefault(true);
    // The panel is reused: a Cancel that took the default by being clicked would answer the next
    // Return and throw away the name typed.
    cancel_->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Channel:"), channelField_);
    form->addRow(QString(), setAsHome_);
    form->addRow(QStringLiteral("Space:"), spaceField_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(controls_);
    layout->addWidget(buttons);

    connect(setAsHome_, &QCheckBox::toggled, this, [this](bool on) {
        // Only checking acts: once home the box is disabled, and fill and a failed write change it
        // under a QSignalBlocker, so neither reaches here.
        if (on)
            setAsHomeDidChange();
    });
    connect(controls_, &ZEVChannelPanelControls::swatchClicked, this, [this] { imageDidChange(); });
    connect(controls_, &ZEVChannelPanelControls::pictureRead, this, [this](bool ok) {
        // choosing_ is emptied at each answer; an empty value means the read was of the Space's
        // own picture started by showPicture, not a file the user chose.
        const QString chosen = std::exchange(choosing_, QString());
        if (chosen.isEmpty()) {
            // A Space's picture read away that cannot be drawn leaves the preview empty, as one read at once.
            if (!ok)
                controls_->showImageDidChange(false);
            return;
        }
        // OK was disabled while the chosen file was read; it comes back whichever way the read
        // went.
        ok_->setEnabled(true);
        if (ok) {
            // Readable: it becomes the picture for OK, and readWhole_ spares apply a second
            // decode.
            path_ = chosen;
            readWhole_ = chosen;
            return;
        }
        // Unreadable: path_ is untouched, the controls go back to the Space's picture (none when
        // unlisted), and that is shown again.
        ZEVChannelPanelControls::tellUnreadablePicture(chosen);
        controls_->setImagePath(listed_ ? path_ : QString());
        showPicture();
    });
    // scaleInt_ follows the controls so accept sends the last pick.
    connect(controls_, &ZEVChannelPanelControls::scaleChanged, this, [this](KELId s) { scaleInt_ = s; });
    connect(buttons, &QDialogButtonBox::accepted, this, &ZEVChannelModifyPanel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ZEVChannelModifyPanel::reject);
}

ZEVChannelModifyPanel::~ZEVChannelModifyPanel() = default;

void ZEVChannelModifyPanel::ouvrir(bool channel)
{
    fill(true);
    // The Space field is focused only when asked and enabled; an unlisted Channel always gets the
    // Channel field.
    QLineEdit* field = channel || !spaceField_->isEnabled() ? channelField_ : spaceField_;
    show();
    raise();
    activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    emit panelOpened();
}

void ZEVChannelModifyPanel::fill(bool majChannel)
{
    const ZEVChannelModify::State s = modify_.current();
    listed_ = s.listed;
    image_ = s.image;
    path_ = s.path;
    scaleInt_ = s.scaleInt;

    // Every control that edits the Space is enabled only while the Channel is listed.
    for (QWidget* w : std::initializer_list<QWidget*>{spaceField_, controls_->colorButton(), controls_->fitButton(),
                                                      controls_->fillButton(), controls_->showImageBox()})
        w->setEnabled(s.listed);
    controls_->setImagePath(s.listed ? s.path : QString());
    controls_->setScaleInt(s.scaleInt);
    controls_->setColor(s.color);
    // A read still running from before is no longer the user's choice: with choosing_ empty, its
    // answer is treated as the Space's own picture.
    choosing_.clear();
    readWhole_.clear();
    ok_->setEnabled(true);
    // A very large picture turns showing on so its preview starts at once.
    if (s.listed && !s.path.isEmpty() && ZEVChannelPanelControls::siWorthReadingAway(s.path))
        controls_->setShowImage(true);
    showPicture();

    {
        // Blocked so that setting the box from the store does not write home again.
        const QSignalBlocker quiet(setAsHome_);
        setAsHome_->setChecked(s.home);
    }
    // Already home: the box is disabled, since unchecking has no write behind it.
    setAsHome_->setEnabled(!s.home);
    // A refill from spaceMayHaveChanged passes false, keeping a Channel name the user is typing;
    // the Space name is always reset.
    if (majChannel)
        channelField_->setText(QString::fromStdString(s.channelName));
    spaceField_->setText(QString::fromStdString(s.spaceName));
    controls_->fillFromSpace();
}

void ZEVChannelModifyPanel::spaceMayHaveChanged()
{
    if (!isVisible())
        return;
    // Asked at every redisplay: the file and the colour are read only when the Space changed.
    bool listed = false;
    KELI* image = modify_.currentImage(&listed);
    // Compared by picture Object and listing only, so a colour change elsewhere for the same Space
    // does not refill.
    if (image != image_ || listed != listed_)
        fill(false);
}

void ZEVChannelModifyPanel::showPicture()
{
    const QString& path = controls_->imagePath();
    // Large pictures are read in the background; otherwise scaleDidChange is asked first, and only
    // when it answers false, or there is no path, is the preview emptied.
    if (!path.isEmpty() && ZEVChannelPanelControls::siWorthReadingAway(path)) {
        // The panel shows at once and answers while a very large picture is read.
        controls_->readPictureAway(path);
    } else if (path.isEmpty() || !controls_->scaleDidChange()) {
        // Without a picture to show (unlisted, or one that cannot be read) the preview stays empty.
        controls_->showImageDidChange(false);
    }
}

void ZEVChannelModifyPanel::imageDidChange()
{
    // Unlisted: there is no Space picture to replace.
    if (!listed_)
        return;
    const QString chosen = chooser_ ? chooser_(this) : QString();
    if (chosen.isEmpty())
        return;
    if (ZEVChannelPanelControls::siWorthReadingAway(chosen)) {
        // Told when it turns out unreadable; meanwhile the Space's picture stays the one for OK.
        choosing_ = chosen;
        // OK waits: accepting now would send the old path_ while the new file is still unchecked.
        ok_->setEnabled(false);
        controls_->readPictureAway(chosen);
        return;
    }
    // A small file is checked at once; an unreadable one leaves path_ and the preview as they
    // were.
    if (!ZEVChannelModify::siImageLisible(chosen)) {
        ZEVChannelPanelControls::tellUnreadablePicture(chosen);
        return;
    }
    path_ = chosen;
    controls_->setImagePath(chosen);
    // The controls are told of the new picture through scaleDidChange; its answer is not needed
    // here.
    controls_->scaleDidChange();
}

void ZEVChannelModifyPanel::setAsHomeDidChange()
{
    const FileResult written = modify_.setAsHome();
    if (written) {
        // Success disables the box, so the write cannot be undone from this panel.
        setAsHome_->setEnabled(false);
        return;
    }
    {
        const QSignalBlocker quiet(setAsHome_);
        // Unchecked quietly, so the toggled handler does not try the write again.
        setAsHome_->setChecked(false);
    }
    ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("The home Channel could not be saved."),
                                         space_.refusedRoleText(written, QStringLiteral("the home Channel stays as it was")));
}

QString ZEVChannelModifyPanel::chooseImage(QWidget* parent)
{
    // A pictures folder that is not there would be offered as a name typed in the chooser.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // Named by the panel it serves; what to choose is said on a line inside, as the other file
    // panels say theirs.
    QFileDialog dialog(parent, parent ? parent->windowTitle() : QString(), folder);
    dialog.setObjectName(QStringLiteral("modifyPanelChooser"));
    // Qt's own dialog lays out in a QGridLayout, which can take the message line added below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    showTypeIconsIn(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select\u2026"));
    QStringList motifs;
    for (const QString& ext : ZEVPasteboard::ImageExtensions())
        motifs << QStringLiteral("*.") + ext;
    dialog.setNameFilter(QStringLiteral("Images (%1)").arg(motifs.join(QLatin1Char(' '))));
    // If the layout is not a grid, the dialog just has no message line.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(QStringLiteral("Select a new background image"), &dialog);
        message->setObjectName(QStringLiteral("panelMessage"));
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // ExistingFile allows a single file, so the last entry is the one chosen.
    return dialog.selectedFiles().constLast();
}

void ZEVChannelModifyPanel::accept()
{
    // Ignored while hidden, so an OK after the panel has closed applies nothing a second time.
    if (!isVisible())
        return;
    // A name of only spaces counts as empty; the text itself is sent untrimmed.
    if (channelField_->text().trimmed().isEmpty()) {
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The Channel needs a name."),
            QStringLiteral("Type a name for the Channel, or Cancel to leave it as it is."));
        channelField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A cleared Space name would leave the Space untitled in every Spaces menu; a Space that had
    // no title may stay so.
    if (listed_ && spaceField_->text().trimmed().isEmpty() &&
        !QString::fromStdString(modify_.current().spaceName).trimmed().isEmpty()) {
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The Space needs a name."),
            QStringLiteral("Type a name for the Space, or Cancel to leave it as it is."));
        spaceField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QLineEdit* field : {channelField_, spaceField_}) {
        if (siTooLongName(field->text())) {
            ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("The name is too long."),
                                                 tooLongSentence(QStringLiteral("name")) +
                                                     QStringLiteral(" Shorten it, or Cancel to leave it as it is."));
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Hidden before applying, so any later accept or reject returns at the isVisible check.
    hide();
    ZEVChannelModify::Choices c;
    c.channelName = channelField_->text().toStdString();
    // Unlisted: the Space choices stay empty, and apply writes only the Channel's name then.
    if (listed_) {
        c.spaceName = spaceField_->text().toStdString();
        c.color = controls_->color();
        // The filled scale until the user picks one: a Space without a scale link gets none.
        c.scaleInt = scaleInt_;
        c.path = path_;
        // pathRead only when the file sent is the one read whole in the background; a file checked
        // at once is decoded again in apply.
        c.pathRead = !path_.isEmpty() && path_ == readWhole_;
    }
    // apply's answer is not shown: a refused picture has already been logged with a beep.
    modify_.apply(c);
    // Every desk and list shows the result.
    if (KELICurseur* tl = space_.tlCurseur())
        tl->placeToi();
    if (KELICurseur* actif = space_.actifCurseur())
        actif->placeToi();
    fermer(true);
}

void ZEVChannelModifyPanel::reject()
{
    if (!isVisible())
        return;
    hide();
    fermer(false);
}

void ZEVChannelModifyPanel::fermer(bool applied)
{
    // The shared colour dialog closes with the panel, whichever button ended it.
    ZEVChannelPanelControls::closeSharedColorDialog();
    // The result is set here because the panel hides itself instead of calling QDialog::done.
    setResult(applied ? QDialog::Accepted : QDialog::Rejected);
    emit panelClosed(applied);
}

} // namespace tallomer
