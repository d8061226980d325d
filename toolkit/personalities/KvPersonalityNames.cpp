/*
 * Builds the texts by which notices and generated code name personalities and parameters. The two
 * owner formatters take the location's display name and hand over to formatOwnerDisplay, which
 * picks a translatable pattern by which parts are present.
 */
#include "toolkit/personalities/KvPersonalityNames.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace orvia::config_toolkit::personalities {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::personalities::KvPersonality", text);
}

} // namespace

QStringList makeNoticeOwnerPath(const QString &a, const QString &b, const QString &c)
{
    QStringList path { a, b };
    if (!c.isEmpty())
        path.append(c);
    return path;
}

QString formatOwnerDisplay(const QString &prefix, const QString &name, const QString &detail)
{
    if (!prefix.isEmpty()) {
        // The arguments go into one arg() call, which replaces all markers in a single pass;
        // chained calls would also replace a "%1" that stands inside a name.
        if (!detail.isEmpty())
            return translated("%1: %2 [%3]").arg(prefix, name, detail);
        return translated("%1: %2").arg(prefix, name);
    }
    if (!detail.isEmpty())
        return translated("%1 [%2]").arg(name, detail);
    return translated("%1").arg(name);
}

QString formatPersonalityOwnerDisplay(const QString &prefix, const KvPersonality &personality, const QString &detail)
{
    return formatOwnerDisplay(prefix, personality.locationDisplayName(), detail);
}

QString formatParamOwnerDisplay(const QString &prefix, const KvPersonality &personality,
                                const parameters::KvParam *param)
{
    return formatOwnerDisplay(prefix, personality.locationDisplayName(), param ? param->name() : QString());
}

QString toCleanIdentifier(const QString &text)
{
    static const QRegularExpression repeated(QStringLiteral("_+"));
    static const QRegularExpression outer(QStringLiteral("^_|_$"));
    // Runs are collapsed first because the outer pattern takes just one "_" from each end:
    // "__a__b_" becomes "_a_b_" and then "a_b".
    return toCIdentifier(text).replace(repeated, QStringLiteral("_")).remove(outer);
}

} // namespace orvia::config_toolkit::personalities
