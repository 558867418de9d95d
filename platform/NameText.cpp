#include "platform/NameText.h"

#include <QLocale>

namespace tallomer {

namespace {
bool siTurnsText(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopIsolate(0x2069);
constexpr QChar kOpenQuote(0x201c);
constexpr QChar kCloseQuote(0x201d);
} // namespace

QCollator nameCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    collator.setIgnorePunctuation(false);
    return collator;
}

QString isolatedName(const QString& name)
{
    if (std::none_of(name.cbegin(), name.cend(), siTurnsText))
        return name;
    // An embedding or override the name leaves open is closed in it too: the isolate alone does not
    // end one in every layout (Qt's reverses the rest of the sentence).
    qsizetype open = 0;
    for (QChar c : name) {
        const auto d = c.direction();
        if (d == QChar::DirLRE || d == QChar::DirRLE || d == QChar::DirLRO || d == QChar::DirRLO)
            ++open;
        else if (d == QChar::DirPDF && open > 0)
            --open;
    }
    return kFirstStrongIsolate + name + QString(open, QChar(0x202C)) + kPopIsolate;
}

QString withQuotedNamesIsolated(const QString& sentence)
{
    if (std::none_of(sentence.cbegin(), sentence.cend(), siTurnsText))
        return sentence;
    QString out;
    out.reserve(sentence.size() + 8);
    qsizetype at = 0;
    while (at < sentence.size()) {
        const qsizetype open = sentence.indexOf(kOpenQuote, at);
        // The name runs to the last closing quote before the next opening one: a name may hold a
        // closing quote of its own.
        const qsizetype next = open < 0 ? -1 : sentence.indexOf(kOpenQuote, open + 1);
        const qsizetype close =
            open < 0 ? -1 : sentence.lastIndexOf(kCloseQuote, next < 0 ? sentence.size() - 1 : next - 1);
        if (open < 0 || close <= open) {
            out += QStringView(sentence).mid(at);
            break;
        }
        out += QStringView(sentence).mid(at, open + 1 - at);
        out += isolatedName(sentence.mid(open + 1, close - open - 1));
        out += kCloseQuote;
        at = close + 1;
    }
    return out;
}

QString withParagraphsIn(const QString& text, Qt::LayoutDirection direction)
{
    if (std::none_of(text.cbegin(), text.cend(), siTurnsText))
        return text;
    const QChar mark(direction == Qt::RightToLeft ? 0x200F : 0x200E);
    QString out;
    out.reserve(text.size() + 8);
    out += mark;
    for (QChar c : text) {
        out += c;
        if (c == u'\n')
            out += mark;
    }
    return out;
}

} // namespace tallomer
