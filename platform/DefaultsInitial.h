#pragma once
// A preference a class reads with the value it starts from.

#include "platform/UserDefaults.h"

#include <QString>
#include <QVariant>

namespace tallomer {

// Makes `initial` the key's initial value in `values`, so that a written value not of its type (a
// word edited by hand in place of a flag) answers it, and writes it when the file holds the key
// not at all, where the user finds it. Answers the key's value.
QVariant valueWritingInitial(UserDefaultsController& values, const QString& key, const QVariant& initial);

} // namespace tallomer
