#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"

#include "tests/common/KvTestSupport.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::test {

using namespace orvia::config_toolkit::expressions;

KvInstanceContext::KvInstanceContext(const QString &name)
    : m_name(name)
{
}

std::optional<KvExprItem> KvInstanceContext::lookupIdentifier(const KvExprTypeMgr &types, const QString &name)
{
    if (name == QLatin1String("INST_NAME"))
        return KvExprItem(types.stringType(), m_name);
    return std::nullopt;
}

std::optional<KvExprItem> KvInstanceContext::callFunction(const KvExprTypeMgr &, const QString &,
                                                          const std::vector<KvExprItem> &)
{
    return std::nullopt;
}

QString generatedBodyOf(const QString &path)
{
    const QString text = QString::fromUtf8(readFile(path));
    const int end = text.indexOf(QStringLiteral("*/\n\n"));
    return end < 0 ? text : text.mid(end + 4);
}

} // namespace orvia::test
