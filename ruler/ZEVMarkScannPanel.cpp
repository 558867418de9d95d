#include "ruler/ZEVMarkScannPanel.h"

#include "ruler/ZEVMarkHistoryViewer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallomer {

ZEVMarkScannPanel::ZEVMarkScannPanel(ZEVMarkHistoryViewer& viewer, const QString& message, QWidget* parent)
    : QDialog(parent), viewer_(viewer), messageTextField_(new QLabel(message, this)),
      selectBtn_(new QPushButton(QStringLiteral("Select"), this)),
      cancelBtn_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ZEVMarkScannPanel"));
    setWindowTitle(QStringLiteral("History"));
    messageTextField_->setObjectName(QStringLiteral("MessageTextField"));
    // Channel and Space names are shown as typed, a name that looks like markup included.
    messageTextField_->setTextFormat(Qt::PlainText);
    messageTextField_->setMinimumWidth(320);
    selectBtn_->setObjectName(QStringLiteral("SelectButton"));
    cancelBtn_->setObjectName(QStringLiteral("CancelButton"));
    // Tab and Shift+Tab reach both buttons and Space presses the one reached; Return stays
    // Select's whichever has the keys, and the arrows stay the panel's (see eventFilter).
    for (QPushButton* b : {selectBtn_, cancelBtn_}) {
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    selectBtn_->setDefault(true);
    connect(selectBtn_, &QPushButton::clicked, this, [this] { buttonSelect(); });
    connect(cancelBtn_, &QPushButton::clicked, this, [this] { buttonCancel(); });
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(cancelBtn_);
    boutons->addWidget(selectBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messageTextField_);
    layout->addLayout(boutons);
    // Left to right, as they are drawn.
    setTabOrder(cancelBtn_, selectBtn_);
    selectBtn_->setFocus(Qt::OtherFocusReason);
}

namespace {
bool siFleche(const QEvent* event)
{
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}
} // namespace

bool ZEVMarkScannPanel::event(QEvent* event)
{
    // The arrows, with Meta or without, are the panel's steps: no item of the Space window's menus
    // that carries the same keys acts while the panel runs.
    if (event->type() == QEvent::ShortcutOverride && siFleche(event)) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

bool ZEVMarkScannPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A focused button would take the arrows to move the keys to the other button; here they
    // step through the history and the Channels whichever button has the keys.
    if (event->type() == QEvent::KeyPress && (watched == selectBtn_ || watched == cancelBtn_) && siFleche(event)) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int ZEVMarkScannPanel::runModal() { return exec(); }

void ZEVMarkScannPanel::setMessage(const QString& message)
{
    if (!message.isNull())
        messageTextField_->setText(message);
}

QString ZEVMarkScannPanel::message() const { return messageTextField_->text(); }

void ZEVMarkScannPanel::keyPressEvent(QKeyEvent* event)
{
    const bool meta = event->modifiers().testFlag(Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Up:
        if (meta)
            viewer_.next();
        else
            viewer_.channelSansHistorique(true);
        break;
    case Qt::Key_Down:
        if (meta)
            viewer_.previous();
        else
            viewer_.channelSansHistorique(false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        buttonSelect();
        break;
    case Qt::Key_Escape:
        buttonCancel();
        break;
    default:
        break;
    }
    event->accept();
}

} // namespace tallomer
