/*
 * Turns the browser's command-line options into a list of requests, each holding a link id, an
 * optional cursor id and an error sentence for the user. A bad or misplaced option becomes an
 * error on its own request, and reading carries on with the options after it.
 */
#include "browser/KELBrowserArguments.h"

#include "platform/MenuText.h"
#include "platform/OneLineText.h"

namespace tallomer {

namespace {
// What the user wrote, as an alert repeats it: on one line and cut, since a script may hand over
// a value of thousands of characters.
QString montre(const QString& texte) { return firstCharacters(oneLineText(texte), 40); }

// Accepts only 1 to 19 ASCII digits that name a non-zero value. With 19 digits at most, every
// accepted text fits in an unsigned 64-bit value. Refusing 0 keeps 0 free to mean "no cursor" in a
// request.
bool lireId(const QString& texte, KELId* id)
{
    if (texte.isEmpty() || texte.size() > 19)
        return false;
    for (QChar c : texte)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qulonglong v = texte.toULongLong(&ok, 10);
    if (!ok || v == 0)
        return false;
    *id = KELId(v);
    return true;
}
} // namespace

std::vector<KELBrowserArguments::Requete> KELBrowserArguments::lire(const QStringList& options)
{
    std::vector<Requete> out;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& o = options.at(i);
        // A following option that starts with "--" is not taken as a value. For example, in
        // "--link-browser --cursor 5", --link-browser reports its missing id and --cursor is still
        // read as an option.
        const bool aValeur = i + 1 < options.size() && !options.at(i + 1).startsWith(QLatin1String("--"));
        const QString valeur = aValeur ? options.at(i + 1) : QString();
        if (o == QLatin1String("--link-browser")) {
            Requete r;
            if (!aValeur)
                r.erreur = QStringLiteral("--link-browser needs a link id");
            else if (!lireId(valeur, &r.lienInt))
                r.erreur = QStringLiteral("--link-browser: \"%1\" is no link id").arg(montre(valeur));
            i += aValeur ? 1 : 0;
            out.push_back(r);
        } else if (o == QLatin1String("--cursor")) {
            i += aValeur ? 1 : 0;
            // A --cursor is refused when no request comes before it, when that request already has
            // a cursor, or when it is in error. The error is pushed only if the previous request
            // has none, so a failed --link-browser reports once, not twice.
            if (out.empty() || out.back().curseurInt != 0 || !out.back().erreur.isEmpty()) {
                if (out.empty() || out.back().erreur.isEmpty())
                    out.push_back({0, 0, QStringLiteral("--cursor belongs after --link-browser <link id>")});
                continue;
            }
            if (!aValeur)
                out.back().erreur = QStringLiteral("--cursor needs a cursor id");
            else if (!lireId(valeur, &out.back().curseurInt))
                out.back().erreur = QStringLiteral("--cursor: \"%1\" is no cursor id").arg(montre(valeur));
        } else {
            // Anything else becomes its own error request. In "--link-browser 12 extra", the 12 is
            // consumed as the link id and "extra" is reported as an unknown option.
            out.push_back({0, 0, QStringLiteral("unknown option %1").arg(montre(o))});
        }
    }
    return out;
}

} // namespace tallomer
