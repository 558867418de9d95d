#include "widgets/SuffixedSaveDialog.h"

#include <QFileInfo>
#include <QLineEdit>

namespace tallomer {

SuffixedSaveDialog::SuffixedSaveDialog(QWidget* parent, const QString& title, const QString& directory,
                                       const QString& suffix, const QString& filter)
    : QFileDialog(parent, title, directory, filter), suffix_(suffix)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    if (!suffix_.isEmpty())
        setDefaultSuffix(suffix_);
}

QString SuffixedSaveDialog::withSuffix(const QString& path, const QString& suffix)
{
    if (suffix.isEmpty() || path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    // "Backup.ZIP" is a zip archive already.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

void SuffixedSaveDialog::accept()
{
    const QStringList typed = selectedFiles();
    if (typed.size() == 1 && !QFileInfo(typed.first()).isDir()) {
        const QString named = withSuffix(typed.first(), suffix_);
        // Opening, the name a person types for a file of the type may leave its suffix out
        // ("Backup 16.12.2026" for the archive saved so): the file of that name is taken when the
        // typed one does not exist.
        const bool opening = acceptMode() == QFileDialog::AcceptOpen;
        const bool take = !opening || (!QFileInfo::exists(typed.first()) && QFileInfo::exists(named));
        if (named != typed.first() && take) {
            // selectFile leaves the name field as typed while it has the keys, as it has when the
            // user pressed Return in it: the question would then be about the typed name, which
            // does not exist, and a file of the final name would be replaced unasked.
            if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                field->setText(QFileInfo(named).absolutePath() == directory().absolutePath()
                                   ? QFileInfo(named).fileName()
                                   : named);
            else
                selectFile(named);
        }
    }
    QFileDialog::accept();
}

} // namespace tallomer
