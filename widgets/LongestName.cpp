/*
 * Lets name editors take one character past kLongestName, so that a longer text is still seen as
 * too long, and words the refusal in an alert shown through the Scheduler on a later turn.
 */
#include "widgets/LongestName.h"

#include "runtime/Scheduler.h"
#include "widgets/ZEVAlert.h"

#include <QLineEdit>

namespace tallomer {

void holdOneTooMany(QLineEdit* field)
{
    if (field)
        field->setMaxLength(kLongestName + 1);
}

QString tooLongSentence(const QString& what)
{
    return QStringLiteral("A %1 holds at most %2 characters, and the text given is longer.")
        .arg(what)
        .arg(kLongestName);
}

void tellTooLongLater(const QString& message, const QString& what)
{
    static const char kTooLongTag = 0;
    Scheduler::shared().perform(&kTooLongTag, "tellTooLong", 0, [message, what] {
        ZEVAlert::ShowSimpleAlertWithMessage(message, tooLongSentence(what));
    });
}

} // namespace tallomer
