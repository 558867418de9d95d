/*
 * Builds two modal Contacts dialogs, each around a people picker. The add panel stacks a prompt,
 * the picker and a row of go-to and duration pop-ups in a vertical layout whose bottom margin is
 * left empty. Cancel and Add sit in that margin, placed by hand in placeButtons, which runs again
 * on every resize and every change of the Add title. Each pop-up item carries a numeric tag as its
 * data, read by selectedTag and set by selectTag. The retrieve panel is laid out entirely by Qt
 * layouts and starts its picker searching the given title, flattened to one line.
 */
#include "inspectors/contacts/ZEVPersonAddPanel.h"
#include "platform/OneLineText.h"

#include "space/ZEVSpaceParts.h"
#include "widgets/ZEVPanelWheel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

namespace tallomer {

namespace {

// Used for the left, top and right margins of the vertical layout; the bottom margin is kButtonRow
// instead.
constexpr int kMargin = 12;
// Room below the picker and the pop-ups for the buttons, which are placed by hand.
constexpr int kButtonRow = 44;

// Each pair is a tag, stored as the item's data, and the title shown. Only the duration list has a
// tag-0 item ("Infinite"), which is what selectTag falls back to.
const std::pair<long, const char*> kGoToKinds[] = {{1, "Now"}, {2, "Search"}, {3, "Created"}, {4, "Modified"}};
const std::pair<long, const char*> kDurations[] = {{11, "15 Minutes"}, {12, "1 Hour"}, {13, "1 Day"},
                                                   {14, "1 Week"},     {15, "1 Month"}, {16, "6 Months"},
                                                   {17, "1 Year"},     {0, "Infinite"}};

} // namespace

// Every child widget is created with this dialog as its parent, so Qt deletes them along with it.
ZEVPersonAddPanel::ZEVPersonAddPanel(ZEVPersonViewer* personViewer, VCardFolder* book, QWidget* parent)
    : QDialog(parent), picker_(new ZEVPersonPickerView(personViewer, book, this)), goTo_(new QComboBox(this)),
      duration_(new QComboBox(this)), cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      add_(new QPushButton(QStringLiteral("Add"), this))
{
    setObjectName(QStringLiteral("personAddPanel"));
    setWindowTitle(QStringLiteral("Add Contacts"));
    setWindowModality(Qt::ApplicationModal);
    goTo_->setObjectName(QStringLiteral("goToPopUp"));
    for (const auto& [tag, title] : kGoToKinds)
        goTo_->addItem(QString::fromUtf8(title), qlonglong(tag));
    duration_->setObjectName(QStringLiteral("durationPopUp"));
    for (const auto& [tag, title] : kDurations)
        duration_->addItem(QString::fromUtf8(title), qlonglong(tag));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    add_->setObjectName(QStringLiteral("addButton"));
    // Add answers Return as the default button, but it stays disabled until setAddTitle enables
    // it.
    add_->setDefault(true);
    add_->setEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Go to:"), this));
    row->addWidget(goTo_);
    row->addWidget(new QLabel(QStringLiteral("Duration:"), this));
    row->addWidget(duration_);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    // The tall bottom margin keeps the layout out of the strip where placeButtons puts the
    // buttons.
    layout->setContentsMargins(kMargin, kMargin, kMargin, kButtonRow);
    layout->addWidget(new QLabel(QStringLiteral("Select the Contacts you want to add"), this));
    layout->addWidget(picker_, 1);
    layout->addLayout(row);
    // The dialog is sized and the buttons are given their hint sizes first, because placeButtons
    // reads width(), height() and each button's size.
    resize(520, 460);
    cancel_->adjustSize();
    add_->adjustSize();
    placeButtons();
    // Its lists and pop-ups scroll as usual; a turn over its empty areas moves the time ruler.
    new ZEVPanelWheel(this, [this](QWheelEvent* e) {
        // Until setRulerViewer is called, or after it is called with nullptr, wheel turns are
        // dropped.
        if (rulerViewer_)
            rulerViewer_->scrollWheelWithEvent(e);
    });
}

void ZEVPersonAddPanel::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so that height() and width() already hold the new size when the
    // buttons are placed.
    QDialog::resizeEvent(event);
    placeButtons();
}

void ZEVPersonAddPanel::keyPressEvent(QKeyEvent* event)
{
    // The callback runs before the base handler. QDialog's handling then clicks the default Add
    // button if it is enabled, so Add acts on the selection the callback has just read.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && beforeReturn_)
        beforeReturn_();
    QDialog::keyPressEvent(event);
}

void ZEVPersonAddPanel::selectTag(QComboBox* popUp, long tag)
{
    // A tag found in no item falls back to tag 0. In the go-to pop-up, which has no tag 0, the
    // index stays -1 and no item is shown as selected.
    int i = popUp->findData(qlonglong(tag));
    if (i < 0)
        i = popUp->findData(qlonglong(0));
    // Blocks the pop-up's signals, so a programmatic selection fires no currentIndexChanged.
    const QSignalBlocker quiet(popUp);
    popUp->setCurrentIndex(i);
}

// With no current item, the data is an invalid QVariant, which converts to 0.
long ZEVPersonAddPanel::selectedTag(QComboBox* popUp) { return long(popUp->currentData().toLongLong()); }

void ZEVPersonAddPanel::setAddTitle(const QString& title, bool enabled)
{
    add_->setText(title);
    add_->setEnabled(enabled);
    // Only the width follows the new title; the height stays the one adjustSize gave.
    add_->resize(add_->sizeHint().width(), add_->height());
    placeButtons();
}

void ZEVPersonAddPanel::placeButtons()
{
    // Qt's y-down at this edge: the buttons sit on the bottom margin's row.
    const int y = height() - kButtonRow + (kButtonRow - add_->height()) / 2;
    // Example: in a 520-pixel-wide panel, an Add button 80 pixels wide starts at x = 520 − 80 − 20
    // = 420, and Cancel ends 5 pixels to its left.
    const int addX = width() - add_->width() - kRightMargin;
    add_->move(addX, y);
    cancel_->move(addX - cancel_->width() - kButtonGap, y);
}

// The prompt quotes the title on one line, and the picker searches that same flattened text.
ZEVPersonRetrievePanel::ZEVPersonRetrievePanel(ZEVPersonViewer* personViewer, VCardFolder* book, const QString& title,
                                               QWidget* parent)
    : QDialog(parent), picker_(new ZEVPersonPickerView(personViewer, book, this)),
      prompt_(new QLabel(QStringLiteral("Select a Contact for \"%1\"").arg(oneLineText(title)), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)), select_(new QPushButton(QStringLiteral("Select"), this))
{
    setObjectName(QStringLiteral("personRetrievePanel"));
    setWindowTitle(QStringLiteral("Contact Not Found"));
    setWindowModality(Qt::ApplicationModal);
    prompt_->setObjectName(QStringLiteral("retrievePrompt"));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    select_->setObjectName(QStringLiteral("selectButton"));
    select_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(select_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(picker_, 1);
    layout->addLayout(buttons);
    // A title of several lines looks for its words, as the list shows them on one line.
    prompt_->setTextFormat(Qt::PlainText);
    resize(480, 400);
    // The search is set after the layout is built, so the picker is filtered when it first shows.
    picker_->setSearchText(oneLineText(title));
}

} // namespace tallomer
