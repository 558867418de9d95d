/*
 * Builds the modal dialog that creates either a Channel or a Space, depending on `kind`. It has a
 * name field, plus a "First Space" field for Channels only, the panel controls bound to the space
 * controller, and Cancel and Create buttons. Create runs the optional `createCheck_` before
 * closing the dialog with `kCreate`. Cancel goes to `channelPanelAddCancel`.
 */
#include "inspectors/channels/ZEVChannelAddPanel.h"

#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "widgets/LongestName.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallomer {

ZEVChannelAddPanel::ZEVChannelAddPanel(Kind kind, ZEVSpaceController& space, QWidget* parent)
    : QDialog(parent), kind_(kind)
{
    // The kind alone picks the object names, the title and the field labels, so a Channel dialog
    // and a Space dialog differ only in the extra space field.
    const bool channel = kind == Kind::Channel;
    setObjectName(channel ? QStringLiteral("channelPanelAdd") : QStringLiteral("spacePanelAdd"));
    setWindowTitle(channel ? tr("New Channel") : tr("New Space"));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    nameField_ = new QLineEdit(this);
    nameField_->setObjectName(channel ? QStringLiteral("channelPanelAddTextField")
                                      : QStringLiteral("spacePanelAddTextField"));
    form->addRow(channel ? tr("Channel name:") : tr("Space name:"), nameField_);
    if (channel) {
        spaceField_ = new QLineEdit(this);
        spaceField_->setObjectName(QStringLiteral("channelPanelSpaceTextField"));
        form->addRow(tr("First Space:"), spaceField_);
    }
    holdOneTooMany(nameField_);
    holdOneTooMany(spaceField_);
    layout->addLayout(form);

    controls_ = new ZEVChannelPanelControls(space, this);
    layout->addWidget(controls_);

    auto* buttons = new QDialogButtonBox(this);
    cancelButton_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    createButton_ = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    cancelButton_->setObjectName(QStringLiteral("panelAddCancel"));
    createButton_->setObjectName(QStringLiteral("panelAddCreate"));
    // Create is the default button, so Enter pressed in either field creates. Turning off
    // auto-default on Cancel keeps Enter from cancelling when Cancel has the focus.
    createButton_->setDefault(true);
    createButton_->setAutoDefault(true);
    cancelButton_->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(createButton_, &QPushButton::clicked, this, [this] { channelPanelAddCreate(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { channelPanelAddCancel(); });
    // The focus starts in the name field, so the user can type the name straight away.
    nameField_->setFocus(Qt::OtherFocusReason);
}

// With no `createCheck_` set, Create always closes the dialog with `kCreate`. When the check is
// set and returns false, the dialog stays open with its fields as typed.
void ZEVChannelAddPanel::channelPanelAddCreate()
{
    if (createCheck_ && !createCheck_())
        return;
    done(kCreate);
}

} // namespace tallomer
