#pragma once
// Whether a widget takes typed text: there the keys (arrows, letters, Return) belong to what is
// typed, not to the window's commands.

class QObject;
class QString;

namespace tallomer {

bool isTextEntry(const QObject* object);

// Whether `text` holds what was typed, case aside, however each writes its accented letters (a
// keyboard gives "é" as one letter; names from some systems' files come as "e" and an accent).
bool holdsTyped(const QString& text, const QString& typed);

} // namespace tallomer
