#pragma once
// The 32 x 32 pictograms of the bars' buttons, drawn with QPainter on a transparent ground: the
// ruler bar's preset kinds and press frames, and the entity kinds' signs on their tiles. The
// toolbar, the bars' menus and the narrow entity bar show them side by side, so they are drawn in
// one place, each once per name for the run.

#include <QIcon>
#include <QString>

namespace tallomer {

class KELPictograms {
public:
    // A ruler bar image: "preset_NN.pdf" is the press frame NN (0 to 12), "preset_empty.tiff",
    // "home.tiff", "now.tiff", "search.tiff" and "ruler.pdf" the kinds; any other name gives an
    // empty transparent image.
    static QIcon rulerImage(const QString& name);
    // The image "Entity<name>32": the kind's sign on a rounded tile. A kind without a drawing of
    // its own shows its initial.
    static QIcon entityImage(const QString& name);
};

} // namespace tallomer
