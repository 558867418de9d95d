#pragma once
// A line editor cuts whatever is pasted into it at 32,767 characters, without a word. Titles and
// names are held to that length; their editors hold one character more, so that a longer text
// still reads as too long when it is entered, and is refused and said rather than kept cut short.

#include <QString>

class QLineEdit;

namespace tallomer {

inline constexpr int kLongestName = 32767;

// The field keeps one character past the longest name.
void holdOneTooMany(QLineEdit* field);
inline bool siTooLongName(const QString& text) { return text.size() > kLongestName; }
// What the alert says of a text too long: "A <what> holds at most 32767 characters, …".
QString tooLongSentence(const QString& what);
// Says so in an alert on a later turn (an edit may end inside a focus change), with `message`
// ("The title was not changed.").
void tellTooLongLater(const QString& message, const QString& what);

} // namespace tallomer
