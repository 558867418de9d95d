#include "widgets/PanelChoice.h"
#include "platform/NameText.h"

#include "platform/sound/Sound.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace tallomer {

QStringList panelChoice(const QFileDialog& panel)
{
    const QStringList listed = panel.selectedFiles();
    const auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = field ? field->text() : QString();
    // A panel of folders makes its choice in the list alone.
    if (text.isEmpty() || panel.fileMode() == QFileDialog::Directory)
        return listed;
    // Names typed the stock panel's way: one name, or each in double quotes; a name not from the
    // root is in the folder shown.
    QStringList names;
    if (!text.contains(u'"'))
        names << text;
    else {
        const QStringList parts = text.split(u'"');
        for (qsizetype i = 1; i < parts.size(); i += 2)
            names << parts.at(i);
    }
    const QDir here = panel.directory();
    QStringList typed;
    for (QString name : names) {
        if (name.isEmpty())
            continue;
        if (name == QStringLiteral("~") || name.startsWith(QStringLiteral("~/")))
            name = QDir::homePath() + name.mid(1);
        const QString path = QDir::cleanPath(here.absoluteFilePath(name));
        if (!typed.contains(path))
            typed << path;
    }
    // The stock panel chooses in its list the typed names it finds in the folder shown and
    // forgets the others; a folder chosen in the list after typing leaves the name field as it was.
    for (const QString& f : listed)
        if (!typed.contains(QDir::cleanPath(QFileInfo(f).absoluteFilePath())))
            return listed;
    return typed.isEmpty() ? listed : typed;
}

bool panelChoiceFound(const QStringList& choice)
{
    QStringList missing;
    for (const QString& f : choice)
        if (const QFileInfo info(f); !info.exists() && !info.isSymLink())
            missing << info.fileName();
    if (missing.isEmpty())
        return true;
    Sound::shared().beep();
    ZEVAlert::ShowSimpleAlertWithMessage(
        missing.size() == 1 ? QStringLiteral("\"%1\" cannot be found.").arg(isolatedName(missing.first()))
                            : QStringLiteral("%1 of the files named cannot be found.").arg(missing.size()),
        QStringLiteral("Check the name typed, or choose the file in the list."));
    return false;
}

} // namespace tallomer
