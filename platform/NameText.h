#pragma once
// Names of the user's things (files, Objects, people, applications) as they are ordered in a list
// and set inside one of the program's sentences.

#include <QCollator>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

namespace tallomer {

// The order a person expects of names: by the letters of the session's language, case aside,
// accents after the bare letter, and the numbers in names by their value ("file 2" before
// "file 10"). The C locale has no order of its own for people (Qt compares its code units there),
// so it orders names by the common order of Unicode.
QCollator nameCollator();

// Sorts `items` by the name `nameOf` gives each, in that order. Names that compare equal (two
// spellings the same but for case) keep a fixed order between them: by their code units, then as
// they came.
template <class T, class NameOf>
void sortByName(std::vector<T>& items, NameOf nameOf)
{
    const QCollator collator = nameCollator();
    std::vector<QString> names;
    std::vector<QCollatorSortKey> keys;
    names.reserve(items.size());
    keys.reserve(items.size());
    for (const T& item : items) {
        names.push_back(nameOf(item));
        keys.push_back(collator.sortKey(names.back()));
    }
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : names[a] < names[b];
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// A name set inside a sentence, shielded from it and it from the name: a name in Hebrew or Arabic,
// or one holding a direction mark (an override, an embedding left open), would otherwise reorder
// the words around it. Such a name is isolated (U+2068 … U+2069); any other is given as it is.
QString isolatedName(const QString& name);
// The same for each name a sentence quotes (between \u201c and \u201d), for the alerts, whose
// sentences quote every name they carry.
QString withQuotedNamesIsolated(const QString& sentence);
// Text holding such names, each of its paragraphs (lines) led by the mark of the window's own
// direction: Qt's text documents (the alerts' selectable labels) take a paragraph's direction from
// its first strong letter without passing over isolates, so a sentence that opens with a Hebrew
// name would be laid out right to left. Text without such names is given as it is.
QString withParagraphsIn(const QString& text, Qt::LayoutDirection direction);

} // namespace tallomer
