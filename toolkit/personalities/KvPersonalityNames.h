#pragma once

#include <QString>
#include <QStringList>

namespace orvia::config_toolkit::parameters {
class KvParam;
}

namespace orvia::config_toolkit::personalities {

class KvPersonality;

// How notices and generated code name personalities and their parameters.

// [a, b, c], c left out when it is empty.
QStringList makeNoticeOwnerPath(const QString &a, const QString &b, const QString &c);
// "prefix: name [detail]", each of prefix and detail left out with its punctuation when empty.
QString formatOwnerDisplay(const QString &prefix, const QString &name, const QString &detail);
QString formatPersonalityOwnerDisplay(const QString &prefix, const KvPersonality &personality, const QString &detail);
// The parameter's name as the detail; no detail without a parameter.
QString formatParamOwnerDisplay(const QString &prefix, const KvPersonality &personality,
                                const parameters::KvParam *param);
// A C identifier without repeated, leading or trailing "_".
QString toCleanIdentifier(const QString &text);

} // namespace orvia::config_toolkit::personalities
