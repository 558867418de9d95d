#pragma once
// What a file panel would take on OK, the names typed in its name field included.

#include <QStringList>

class QFileDialog;

namespace tallomer {

// Absolute paths: the names typed in the panel's name field when the list's choice is only the
// part of them the panel found in the folder shown, else the list's choice (`selectedFiles`).
QStringList panelChoice(const QFileDialog& panel);

// Whether every path of `choice` names something; else the ones that do not are told (a beep
// and an alert) and the panel is to stay up with the names as typed.
bool panelChoiceFound(const QStringList& choice);

} // namespace tallomer
