#include "app/widgets/ZEVFilePanel.h"

#include "platform/MenuText.h"
#include "widgets/BreakableText.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/PanelChoice.h"
#include "widgets/SuffixedSaveDialog.h"
#include "widgets/ZEVWindowPlacement.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <utility>

namespace tallomer {

namespace {

// No stock mode of the dialog lets files and folders be chosen together: this one lets the
// accept button take whatever is selected, folders included.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override
    {
        // A double click on a folder still opens it: that goes through the list, not here.
        const QStringList choice = panelChoice(*this);
        // A name typed that names nothing is told, and the panel stays up for it to be mended.
        if (!panelChoiceFound(choice))
            return;
        chosen_ = choice;
        QDialog::accept();
    }
    QStringList chosen_;
};

// The message names the user's files, and a path may be 4,000 characters long: the label over the
// folder list would ask for its whole width and push the panel far past the screen. A long line
// keeps its start and its end, and what is kept wraps.
QString shownMessage(const QString& message)
{
    constexpr qsizetype kEnds = 60;
    QStringList lines = message.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.size() <= 2 * kEnds + 1)
            continue;
        qsizetype end = line.size() - kEnds;
        while (end < line.size() && (line.at(end).isLowSurrogate() || line.at(end).isMark()))
            ++end;
        line = leftWholeCharacters(line, kEnds) + QChar(0x2026) + line.mid(end);
    }
    return breakableText(lines.join(QLatin1Char('\n')));
}

ZEVFilePanel::Answerer& answerer()
{
    static ZEVFilePanel::Answerer a;
    return a;
}
} // namespace

ZEVFilePanel::Answerer ZEVFilePanel::setAnswerer(Answerer a) { return std::exchange(answerer(), std::move(a)); }

QString ZEVFilePanel::run(const ZEVFilePanelRequest& request)
{
    QString chosen;
    if (answerer()) {
        chosen = answerer()(request);
    } else {
        SuffixedSaveDialog dialog(nullptr, request.title, request.directory, request.suffix);
        // The same panel on every desktop, which also lets the title and message show.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        showTypeIconsIn(dialog);
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
        if (!request.message.isEmpty()) {
            dialog.setLabelText(QFileDialog::LookIn, shownMessage(request.message));
            if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel")))
                label->setWordWrap(true);
        }
        switch (request.kind) {
        case ZEVFilePanelRequest::Kind::Save: // the dialog's own mode
            if (request.noOverwriteQuestion)
                dialog.setOption(QFileDialog::DontConfirmOverwrite);
            if (!request.name.isEmpty())
                dialog.selectFile(request.name);
            break;
        case ZEVFilePanelRequest::Kind::Open:
        case ZEVFilePanelRequest::Kind::FilesAndFolders: // one path asked: the first chosen
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case ZEVFilePanelRequest::Kind::Folder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        }
        if (!request.suffix.isEmpty())
            dialog.setNameFilter(QStringLiteral("*.%1").arg(request.suffix));
        // A modal panel hidden behind a Space window that stays in front would hold the program.
        placement::keepOverMainWindow(&dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return QString();
    chosen = QFileInfo(chosen).absoluteFilePath();
    if (request.kind == ZEVFilePanelRequest::Kind::Save)
        chosen = withSuffix(chosen, request.suffix);
    return chosen;
}

QString ZEVFilePanel::withSuffix(const QString& path, const QString& suffix)
{
    return SuffixedSaveDialog::withSuffix(path, suffix);
}

QStringList ZEVFilePanel::runMany(const ZEVFilePanelRequest& request)
{
    QStringList chosen;
    if (answerer()) {
        chosen = answerer()(request).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else {
        FilesAndFoldersDialog dialog(nullptr, request.title, request.directory);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        showTypeIconsIn(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (!request.prompt.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.prompt);
        placement::keepOverMainWindow(&dialog);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        chosen = dialog.chosen_;
    }
    QStringList out;
    for (const QString& c : chosen)
        if (!c.isEmpty())
            out << QFileInfo(c).absoluteFilePath();
    return out;
}

} // namespace tallomer
