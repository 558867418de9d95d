/*
 * Answers two questions asked of typed input: whether a widget takes typed text, and whether a
 * text contains what was typed.
 */
#include "widgets/TextEntry.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>

namespace tallomer {

bool isTextEntry(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
           qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

bool holdsTyped(const QString& text, const QString& typed)
{
    // Both sides go to composed form (NFC) before the case-insensitive search, so one-letter and
    // letter-plus-accent spellings compare equal.
    return text.normalized(QString::NormalizationForm_C)
        .contains(typed.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}

} // namespace tallomer
