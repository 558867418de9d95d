#pragma once
// A save dialog for files of one type. A name typed with a point of its own ("Tallomer
// 15.12.2026", "talk.v2") has a suffix in the stock dialog's eyes, so it would save it as typed:
// a file of no allowed type, which no panel asking for that type then shows. Here it is given the
// type before the dialog asks about a file of that name, so that the question is about the file
// that will be written. Used to open a file of the type, it takes the typed name with the suffix
// when only that one exists.

#include <QFileDialog>
#include <QString>

namespace tallomer {

class SuffixedSaveDialog final : public QFileDialog {
public:
    // `suffix` without its point ("zip"); empty for no type to give.
    SuffixedSaveDialog(QWidget* parent, const QString& title, const QString& directory, const QString& suffix,
                       const QString& filter = QString());

    // `path` ending with ".suffix" (in any letter case): as it is, or with the suffix added.
    static QString withSuffix(const QString& path, const QString& suffix);

    void accept() override;

private:
    QString suffix_;
};

} // namespace tallomer
