/*
 * Hands every pointer event of a preset button to the ruler bar and keeps none of the preset logic
 * itself. The constructor stores the tag as a Qt property and routes the click that a drag resting
 * on the button performs to the bar. A left press reports a down and a left release inside the
 * button reports an up, with the Ctrl key's state. A right press opens the bar's preset menu.
 * Entering and leaving the button, by pointer or by drag, report the button's tag.
 */
#include "ruler/ZEVRulerPresetButton.h"

#include "look/KELPictograms.h"
#include "platform/Events.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"

#include <QMouseEvent>

namespace tallomer {

QIcon ZEVRulerPresetButton::imageNamed(const QString& name) { return KELPictograms::rulerImage(name); }

ZEVRulerPresetButton::ZEVRulerPresetButton(KELId tag, ZEVRulerViewbar& bar, QWidget* parent)
    : ZEVButton(parent), tag_(tag), bar_(bar)
{
    // The tag is stored as a qulonglong property, so code holding only the QObject can read it.
    setProperty("tag", QVariant::fromValue<qulonglong>(tag));
    // With tracking on, moves arrive with no button held too; mouseMoveEvent acts only while the
    // left button is down.
    setMouseTracking(true);
    // A click performed by a drag resting on the button is a press and a release at once.
    setCliqueTarget(&bar, [](ZEVButton* b) {
        auto* self = static_cast<ZEVRulerPresetButton*>(b);
        self->bar_.mouseDownOnPresetButton(self);
        self->bar_.mouseUpOnPresetButton(self, false);
    });
}

void ZEVRulerPresetButton::setImageNamed(const QString& name)
{
    imageName_ = name;
    setIcon(imageNamed(name));
}

void ZEVRulerPresetButton::mousePressEvent(QMouseEvent* e)
{
    // Another button while the left one drags the preset out is the drag's.
    if (events::otherButtonDuringDrag(*e)) {
        e->accept();
        return;
    }
    e->accept();
    if (e->button() == Qt::LeftButton) {
        mouseDown();
        bar_.mouseDownOnPresetButton(this);
    } else if (e->button() == Qt::RightButton) {
        // A right press while the viewer refuses moves only beeps: the bar hears nothing and no
        // menu opens.
        if (!bar_.rulerViewer().siAccepteDeplacement()) {
            Sound::shared().beep();
            return;
        }
        // The bar learns of the right click before the menu pops up at the press's global
        // position.
        bar_.mouseRightOnPresetButton(this);
        bar_.popUpPresetMenu(this, mapToGlobal(e->position().toPoint()));
    }
}

void ZEVRulerPresetButton::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    // Every move outside the button with the left button held reports a drag out again, so the bar
    // may hear it many times during one drag.
    if ((e->buttons() & Qt::LeftButton) && !rect().contains(e->position().toPoint()))
        bar_.mouseDragOutOfPresetButton(this);
}

void ZEVRulerPresetButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (events::otherButtonDuringDrag(*e)) {
        e->accept();
        return;
    }
    e->accept();
    // A release outside the button reports nothing; Ctrl held at the release is passed on to the
    // bar.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        bar_.mouseUpOnPresetButton(this, e->modifiers().testFlag(Qt::ControlModifier));
}

void ZEVRulerPresetButton::enterEvent(QEnterEvent* e)
{
    // The base class handles the enter first, then the bar hears the tag; for a drag entering, the
    // order is the other way round.
    ZEVButton::enterEvent(e);
    bar_.mouseEnteredWithTag(tag_);
}

void ZEVRulerPresetButton::leaveEvent(QEvent* e)
{
    ZEVButton::leaveEvent(e);
    bar_.mouseExitedWithTag(tag_);
}

void ZEVRulerPresetButton::dragEnterEvent(QDragEnterEvent* e)
{
    bar_.mouseEnteredWithTag(tag_);
    ZEVButton::dragEnterEvent(e);
}

void ZEVRulerPresetButton::dragLeaveEvent(QDragLeaveEvent* e)
{
    bar_.mouseExitedWithTag(tag_);
    ZEVButton::dragLeaveEvent(e);
}

} // namespace tallomer
