#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCCompiler.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <gtest/gtest.h>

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

void expectGeneratedTexts(const QDir &output, const std::vector<std::pair<QString, QString>> &expected)
{
    for (const auto &[file, text] : expected) {
        const QString body = generatedBodyOf(output.filePath(file));
        EXPECT_TRUE(body.contains(text)) << file.toStdString() << " lacks:\n"
                                         << text.toStdString() << "\nin:\n"
                                         << body.toStdString();
    }
}

void expectSourcesCompile(const std::vector<QFileInfo> &files, const QDir &output, const QStringList &options)
{
    for (const QFileInfo &file : files) {
        if (file.suffix() != QLatin1String("c"))
            continue;
        const KvCompileResult compiled = compileC(file.filePath(), { output.path(), dataPath("pdl") }, options);
        ASSERT_TRUE(compiled.started) << "no C compiler";
        EXPECT_TRUE(compiled.passed) << file.fileName().toStdString() << "\n"
                                     << compiled.output.toStdString() << "\n"
                                     << readFile(file.filePath()).toStdString();
    }
}

} // namespace orvia::test
