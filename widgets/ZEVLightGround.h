#pragma once
// The colours for what lies on a ground the program paints in its own light greys (the toolbar,
// the inspector panels): whatever the desktop's colours, the buttons, fields and words there are
// drawn as on a light desktop, or a dark theme would put dark faces and light letters on them.
// Made here rather than asked of the style: a dark theme's style answers its dark colours as its
// standard ones. These are the light colours Qt's own style draws with.

#include <QColor>
#include <QPalette>

namespace tallomer {

inline QPalette ZEVLightGroundPalette()
{
    const QColor ground(239, 239, 239);
    const QColor light = ground.lighter(150), mid = ground.darker(130), dark = ground.darker(150);
    QPalette p(Qt::black, ground, light, dark, mid, Qt::black, Qt::white, Qt::white, ground);
    p.setColor(QPalette::Midlight, mid.lighter(110));
    p.setColor(QPalette::Shadow, dark.darker(135));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, Qt::black);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);
    p.setColor(QPalette::PlaceholderText, placeholder);
    const QColor disabledText(190, 190, 190);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, ground);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return p;
}

} // namespace tallomer
