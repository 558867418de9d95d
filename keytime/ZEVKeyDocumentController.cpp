#include "keytime/ZEVKeyDocumentController.h"

#include "runtime/Log.h"
#include "services/ZEVKeyTimeSpace.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/SuffixedSaveDialog.h"
#include "widgets/ZEVWindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace tallomer {

namespace {

const QString kFilter = QStringLiteral("KeyTime documents (*.keytime)");

// The window the keys were typed into gets them back once the dialog is answered: left to the
// window manager, they go to the Space window, whose menu asked for the dialog over the KeyTime
// window the user works in.
int execGivingTheKeysBack(QDialog& dialog)
{
    const QPointer<QWidget> typedInto = QApplication::activeWindow();
    const int answer = dialog.exec();
    if (typedInto && typedInto->isVisible() && QApplication::activeWindow() != typedInto)
        typedInto->activateWindow();
    return answer;
}

QString defaultOpenPath(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Open KeyTime Document"), QDir::homePath(), kFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Qt's own naming of types reads the first bytes of every file listed, and a file of the
    // system's own (/proc/kmsg) never answers: the whole program would wait on it.
    showTypeIconsIn(dialog);
    if (execGivingTheKeysBack(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString defaultSavePath(QWidget* parent, const QString& suggested)
{
    // The dialog asks before replacing a file only under the name it answers: a name typed
    // without the extension, or with a point of its own, is completed there, or the document it
    // names is overwritten without a word (or saved where no Open dialog shows it).
    SuffixedSaveDialog dialog(parent, QStringLiteral("Save KeyTime Document"), suggested,
                              QString::fromLatin1(kKeyTimeExtension), kFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    showTypeIconsIn(dialog);
    if (execGivingTheKeysBack(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// The reason, then where the document was to go, as two documents of one name may be in reach.
QString notSavedText(const QString& reason, const QString& path)
{
    return QStringLiteral("%1 It was to be saved in \u201c%2\u201d. Your changes are still in its window.")
        .arg(reason, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

} // namespace

ZEVKeyDocumentController::ZEVKeyDocumentController(Hooks hooks) : hooks_(std::move(hooks))
{
    if (!hooks_.chooseOpenPath)
        hooks_.chooseOpenPath = defaultOpenPath;
    if (!hooks_.chooseSavePath)
        hooks_.chooseSavePath = defaultSavePath;
}

ZEVKeyDocumentController::~ZEVKeyDocumentController()
{
    // Windows first: they hold their documents.
    for (Open& o : open_)
        delete o.window.data();
}

std::vector<ZEVKeyDocument*> ZEVKeyDocumentController::documents() const
{
    std::vector<ZEVKeyDocument*> out;
    for (const Open& o : open_)
        out.push_back(o.document.get());
    return out;
}

ZEVKeyDocument* ZEVKeyDocumentController::currentDocument() const { return current_; }

ZEVKeyWindowController* ZEVKeyDocumentController::windowFor(const ZEVKeyDocument* document) const
{
    for (const Open& o : open_)
        if (o.document.get() == document)
            return o.window.data();
    return nullptr;
}

int ZEVKeyDocumentController::alert(const QString& message, const QString& informative, const QStringList& buttons)
{
    if (hooks_.alert)
        return hooks_.alert(message, informative, buttons);
    QMessageBox box;
    // A document's name is shown as typed, one that looks like markup included.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informative);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> list;
    for (const QString& b : buttons)
        list << box.addButton(b, QMessageBox::AcceptRole);
    execGivingTheKeysBack(box);
    const int i = int(list.indexOf(box.clickedButton()));
    return i < 0 ? int(buttons.size()) - 1 : i;
}

ZEVKeyDocument* ZEVKeyDocumentController::adopt(std::unique_ptr<ZEVKeyDocument> document)
{
    ZEVKeyTimeSpace* space = hooks_.space ? hooks_.space() : nullptr;
    QWidget* parent = space ? space->spaceWindow() : nullptr;
    ZEVKeyWindowController::Hooks wh;
    wh.space = hooks_.space;
    wh.beep = hooks_.beep;
    wh.shouldClose = [this](ZEVKeyWindowController* w) {
        if (!quitting_ && !confirmClose(&w->document()))
            return false;
        // Playback stops before its window goes.
        if (hooks_.windowWillClose)
            hooks_.windowWillClose(w);
        // The window goes once its close event is over.
        QTimer::singleShot(0, this, [this, w] { forget(w); });
        return true;
    };
    wh.startStop = hooks_.startStop;
    wh.gone = hooks_.windowWillClose;
    wh.save = [this](ZEVKeyWindowController* w) { saveDocument(&w->document()); };
    wh.activated = [this](ZEVKeyWindowController* w) { current_ = &w->document(); };
    ZEVKeyDocument* doc = document.get();
    auto* w = new ZEVKeyWindowController(*doc, std::move(wh), parent);
    open_.push_back({std::move(document), w, ++serials_});
    current_ = doc;
    if (hooks_.running && hooks_.running())
        w->startHIDRemote();
    // A floating window beside the Space window, never over its menus.
    placement::placeBeside(w, parent);
    showWindow(w);
    return doc;
}

void ZEVKeyDocumentController::showWindow(ZEVKeyWindowController* window)
{
    // Else a Space window that stays in front covers the KeyTime window just asked for.
    placement::keepOverMainWindow(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void ZEVKeyDocumentController::forget(ZEVKeyWindowController* window)
{
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->window.data() != window)
            continue;
        if (current_ == it->document.get())
            current_ = nullptr;
        // Still shown means the close was taken back (or never happened).
        if (window->isVisible())
            return;
        delete it->window.data();
        open_.erase(it);
        break;
    }
    if (!current_ && !open_.empty())
        current_ = open_.back().document.get();
}

ZEVKeyDocument* ZEVKeyDocumentController::newDocument() { return adopt(std::make_unique<ZEVKeyDocument>()); }

ZEVKeyDocument* ZEVKeyDocumentController::openDocument()
{
    ZEVKeyTimeSpace* space = hooks_.space ? hooks_.space() : nullptr;
    const QString path = hooks_.chooseOpenPath(space ? space->spaceWindow() : nullptr);
    return path.isEmpty() ? nullptr : openDocumentAtPath(path);
}

namespace {

// The file a path names: one reached through a symbolic link, or through a folder that is one, is
// the same document as under its own name. A path that names nothing yet stays as given.
QString theFile(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

ZEVKeyDocument* ZEVKeyDocumentController::openDocumentAtPath(const QString& path)
{
    const QString canonical = QFileInfo(path).absoluteFilePath();
    const QString file = theFile(path);
    for (Open& o : open_)
        if (!o.document->filePath().isEmpty() && theFile(o.document->filePath()) == file) {
            current_ = o.document.get();
            if (o.window)
                showWindow(o.window.data());
            return o.document.get();
        }
    auto doc = std::make_unique<ZEVKeyDocument>();
    QString raison;
    const FileResult read = doc->readFromFile(canonical, &raison);
    if (!read) {
        logFormat("ZEVKeyDocumentController openDocument: %s", qPrintable(read.error));
        // The name in the message; its folder with the reason, as two files of one name may be
        // in reach.
        alert(QStringLiteral("The document \u201c%1\u201d could not be opened.").arg(QFileInfo(path).fileName()),
              QStringLiteral("%1 It is in \u201c%2\u201d and was left as it is.")
                  .arg(raison, QDir::toNativeSeparators(QFileInfo(canonical).absolutePath())),
              {QStringLiteral("OK")});
        return nullptr;
    }
    return adopt(std::move(doc));
}

bool ZEVKeyDocumentController::saveDocument(ZEVKeyDocument* document)
{
    if (!document)
        return false;
    if (ZEVKeyWindowController* w = windowFor(document))
        w->commitTyping();
    if (document->filePath().isEmpty())
        return saveDocumentAs(document);
    QString raison;
    const FileResult written = document->writeToFile(document->filePath(), &raison);
    if (!written) {
        logFormat("ZEVKeyDocumentController saveDocument: %s", qPrintable(written.error));
        alert(QStringLiteral("The document \u201c%1\u201d could not be saved.").arg(document->displayName()),
              notSavedText(raison, document->filePath()), {QStringLiteral("OK")});
        return false;
    }
    if (ZEVKeyWindowController* w = windowFor(document))
        w->updateTitle();
    return true;
}

bool ZEVKeyDocumentController::saveDocumentAs(ZEVKeyDocument* document)
{
    if (!document)
        return false;
    if (ZEVKeyWindowController* w = windowFor(document))
        w->commitTyping();
    const QString suggested = document->filePath().isEmpty()
                                  ? QDir::home().filePath(QStringLiteral("Untitled.keytime"))
                                  : document->filePath();
    QString path = hooks_.chooseSavePath(windowFor(document), suggested);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".keytime");
    QString raison;
    const FileResult written = document->writeToFile(path, &raison);
    if (!written) {
        logFormat("ZEVKeyDocumentController saveDocumentAs: %s", qPrintable(written.error));
        alert(QStringLiteral("The document \u201c%1\u201d could not be saved.").arg(QFileInfo(path).fileName()),
              notSavedText(raison, path), {QStringLiteral("OK")});
        return false;
    }
    // A document open on the file just replaced no longer has it; saving it there again would
    // overwrite this one without a word.
    const QString replaced = theFile(path);
    for (const Open& o : open_)
        if (o.document && o.document.get() != document && !o.document->filePath().isEmpty() &&
            theFile(o.document->filePath()) == replaced)
            o.document->fileTakenByAnother();
    if (ZEVKeyWindowController* w = windowFor(document))
        w->updateTitle();
    return true;
}

void ZEVKeyDocumentController::addStep()
{
    ZEVKeyDocument* doc = current_;
    ZEVKeyWindowController* w = windowFor(doc);
    if (!doc || !w)
        return;
    showWindow(w);
    w->commitTyping();
    w->arrayController().add();
}

bool ZEVKeyDocumentController::confirmClose(ZEVKeyDocument* document)
{
    // A value still being typed is a change to ask about.
    if (ZEVKeyWindowController* w = windowFor(document))
        w->commitTyping();
    if (!document || !document->isModified())
        return true;
    const int answer = alert(
        QStringLiteral("Do you want to save the changes made to the document \u201c%1\u201d?").arg(document->displayName()),
        QStringLiteral("Your changes will be lost if you don\u2019t save them."),
        {QStringLiteral("Save"), QStringLiteral("Don\u2019t Save"), QStringLiteral("Cancel")});
    // The question's event loop may have closed the document (its window closed by a timer, the
    // program told to end): there is nothing left to save, nor to keep open.
    if (!isOpen(document))
        return answer != 2;
    if (answer == 0)
        return saveDocument(document);
    return answer == 1;
}

bool ZEVKeyDocumentController::isOpen(const ZEVKeyDocument* document) const
{
    return std::any_of(open_.begin(), open_.end(), [document](const Open& o) { return o.document.get() == document; });
}

bool ZEVKeyDocumentController::siModified()
{
    bool modified = false;
    for (const Open& o : open_) {
        if (o.window)
            o.window->commitTyping();
        modified = modified || (o.document && o.document->isModified());
    }
    return modified;
}

bool ZEVKeyDocumentController::confirmCloseAll()
{
    // Each question runs an event loop that may open or close documents, and so reshape open_
    // under a loop over it: each turn looks again for a document not yet asked about, so one
    // opened meanwhile is asked about too and one closed meanwhile is not.
    std::vector<unsigned long> asked;
    for (const Open& o : open_) {
        if (!o.document)
            continue;
        if (o.window)
            o.window->commitTyping();
        if (std::find(letGo_.begin(), letGo_.end(), stateOf(o)) != letGo_.end())
            asked.push_back(o.serial);
    }
    for (;;) {
        auto next = std::find_if(open_.begin(), open_.end(), [&asked](const Open& o) {
            return o.document && std::find(asked.begin(), asked.end(), o.serial) == asked.end();
        });
        if (next == open_.end())
            return true;
        asked.push_back(next->serial);
        if (!confirmClose(next->document.get()))
            return false;
    }
}

bool ZEVKeyDocumentController::closeAllForQuit()
{
    if (!confirmCloseAll())
        return false;
    quitting_ = true;
    // Hiding a window may run code that closes another.
    std::vector<QPointer<ZEVKeyWindowController>> windows;
    for (const Open& o : open_)
        windows.push_back(o.window);
    for (const QPointer<ZEVKeyWindowController>& w : windows)
        if (w)
            w->hide();
    return true;
}

ZEVKeyDocumentController::State ZEVKeyDocumentController::stateOf(const Open& o)
{
    QUndoStack& undo = o.document->undoStack();
    const int index = undo.index();
    return {o.serial, index, undo.count(), index > 0 ? undo.command(index - 1) : nullptr};
}

void ZEVKeyDocumentController::rememberChangesLetGo()
{
    letGo_.clear();
    for (const Open& o : open_)
        if (o.document && o.document->isModified())
            letGo_.push_back(stateOf(o));
}

} // namespace tallomer
