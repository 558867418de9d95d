/*
 * Reads an XML property list into a QVariant tree: dict becomes QVariantMap, array QVariantList,
 * and string, integer, real, true and false become scalars; any other element is refused. Lecteur
 * walks a QXmlStreamReader recursively. Each value method leaves the reader on its own end
 * element, so the caller's next suivantDebut finds the following sibling or the parent's end. The
 * first failure's message, with its line, is kept in erreur_ and later failures do not replace it.
 * parsePropertyList bounds the input size, and readPropertyListFile reads through readPlainFile
 * with the same bound and puts the path before any error.
 */
#include "platform/files/PropertyList.h"

#include "platform/files/PlainFile.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace tallomer {

namespace {

// Deep enough for any table of ours; a deeper file is refused rather than read by recursion
// without end.
constexpr int kProfondeurMax = 32;

class Lecteur {
public:
    explicit Lecteur(const QByteArray& data) : xml_(data) {}

    // The root element must be plist, and its first child element is the one value, read at depth
    // 0.
    PropertyListRead lire()
    {
        PropertyListRead r;
        if (!suivantDebut()) {
            r.error = erreur(QStringLiteral("no root element"));
            return r;
        }
        if (xml_.name() != QLatin1String("plist")) {
            r.error = erreur(QStringLiteral("the root element is not plist"));
            return r;
        }
        if (!suivantDebut()) {
            r.error = erreur(QStringLiteral("an empty plist"));
            return r;
        }
        std::optional<QVariant> v = valeur(0);
        if (!v) {
            // erreur_ carries the line where the innermost failure happened; the generic message
            // is only a fallback.
            r.error = erreur_.isEmpty() ? erreur(QStringLiteral("unreadable")) : erreur_;
            return r;
        }
        // Nothing but the end may follow the root object.
        while (!xml_.atEnd()) {
            const auto t = xml_.readNext();
            if (t == QXmlStreamReader::StartElement) {
                r.error = erreur(QStringLiteral("more than one root object"));
                return r;
            }
        }
        if (xml_.hasError()) {
            r.error = erreur(xml_.errorString());
            return r;
        }
        r.value = std::move(v);
        return r;
    }

private:
    // Moves to the next start element; false at an end element or the end of the document.
    bool suivantDebut()
    {
        // Text, whitespace and comments are skipped; returning false at an end element is what
        // ends the child loops of dict and array.
        while (!xml_.atEnd()) {
            const auto t = xml_.readNext();
            if (t == QXmlStreamReader::StartElement)
                return true;
            if (t == QXmlStreamReader::EndElement)
                return false;
        }
        return false;
    }

    QString erreur(const QString& what) const
    {
        return QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(what);
    }

    std::optional<QVariant> echec(const QString& what)
    {
        // Only the first failure is kept, so the unwinding of enclosing values cannot replace the
        // innermost message.
        if (erreur_.isEmpty())
            erreur_ = erreur(what);
        return std::nullopt;
    }

    // The value whose start element the reader is on; leaves the reader on its end element.
    std::optional<QVariant> valeur(int profondeur)
    {
        // The root is depth 0, so values down to depth 32 are read and one at depth 33 is refused.
        if (profondeur > kProfondeurMax)
            return echec(QStringLiteral("nested too deeply"));
        const QString nom = xml_.name().toString();
        if (nom == QLatin1String("dict")) {
            QVariantMap map;
            // A repeated key replaces the earlier entry in the map, so the last one wins.
            while (suivantDebut()) {
                if (xml_.name() != QLatin1String("key"))
                    return echec(QStringLiteral("a dict entry without its key"));
                // readElementText leaves the reader on </key>, so the next suivantDebut reaches
                // the value's start element.
                const QString cle = xml_.readElementText();
                if (xml_.hasError())
                    return echec(xml_.errorString());
                // A key directly followed by </dict> has no value.
                if (!suivantDebut())
                    return echec(QStringLiteral("the key %1 has no value").arg(cle));
                std::optional<QVariant> v = valeur(profondeur + 1);
                if (!v)
                    return std::nullopt;
                map.insert(cle, *v);
            }
            return QVariant(map);
        }
        if (nom == QLatin1String("array")) {
            QVariantList list;
            while (suivantDebut()) {
                std::optional<QVariant> v = valeur(profondeur + 1);
                if (!v)
                    return std::nullopt;
                list.append(*v);
            }
            return QVariant(list);
        }
        if (nom == QLatin1String("true") || nom == QLatin1String("false")) {
            const bool b = nom == QLatin1String("true");
            // Whitespace inside <true/> or <false/> is allowed; any other text is refused.
            if (!xml_.readElementText().trimmed().isEmpty())
                return echec(QStringLiteral("%1 holds text").arg(nom));
            return QVariant(b);
        }
        // By default readElementText fails on a child element, so <string><b/></string> is an
        // error here.
        const QString texte = xml_.readElementText();
        if (xml_.hasError())
            return echec(xml_.errorString());
        if (nom == QLatin1String("string"))
            return QVariant(texte);
        bool ok = false;
        if (nom == QLatin1String("integer")) {
            // Decimal only: " 42 " gives 42, while "4.2" and "0x10" fail.
            const qlonglong n = texte.trimmed().toLongLong(&ok);
            if (!ok)
                return echec(QStringLiteral("not an integer: %1").arg(texte));
            return QVariant(n);
        }
        if (nom == QLatin1String("real")) {
            const double d = texte.trimmed().toDouble(&ok);
            if (!ok)
                return echec(QStringLiteral("not a real: %1").arg(texte));
            return QVariant(d);
        }
        // Any other element name, such as date or data, is refused.
        return echec(QStringLiteral("unsupported element %1").arg(nom));
    }

    QXmlStreamReader xml_;
    QString erreur_;
};

} // namespace

PropertyListRead parsePropertyList(const QByteArray& data)
{
    // Oversized input is refused before any XML is read.
    if (data.size() > kMaxPropertyListBytes) {
        PropertyListRead r;
        r.error = QStringLiteral("larger than %1 bytes").arg(kMaxPropertyListBytes);
        return r;
    }
    return Lecteur(data).lire();
}

PropertyListRead readPropertyListFile(const QString& path)
{
    PropertyListRead r;
    QString why;
    const std::optional<QByteArray> bytes = readPlainFile(path, kMaxPropertyListBytes, &why);
    if (!bytes) {
        r.error = QStringLiteral("cannot read %1: %2").arg(path, why);
        return r;
    }
    r = parsePropertyList(*bytes);
    if (!r)
        r.error = path + QStringLiteral(": ") + r.error;
    return r;
}

} // namespace tallomer
