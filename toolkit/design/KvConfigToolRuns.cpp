#include "toolkit/design/KvConfigToolRuns.h"

#include "toolkit/codegen/IKvCodeGenerator.h"
#include "toolkit/design/KvBackendEnvironment.h"
#include "toolkit/design/KvConfigToolProcess.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace orvia::config_toolkit::config_hw {

using codegen::KvToolInvocation;

namespace {

// Whether the canonical path lies inside the folder (links of both resolved).
bool isInside(const QString &canonicalPath, const QDir &folder)
{
    const QString root = folder.canonicalPath();
    return !root.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/'));
}

bool isComputed(const QString &text)
{
    return text.contains(QLatin1String("${"));
}

} // namespace

KvConfigToolRuns::KvConfigToolRuns(const KvBackendEnvironment &environment)
    : m_environment(environment)
{
}

KvError KvConfigToolRuns::collect(personalities::IKvCodeGenerator &generator,
                                  const std::vector<const personalities::KvPersonality *> &personalities)
{
    for (const personalities::KvPersonality *personality : personalities) {
        if (const personalities::KvPersonalityTemplateInfo *info = personality->templateData()) {
            for (const auto &tool : info->firmware().tools) {
                if (!isComputed(tool.item.value))
                    m_literalPrograms.insert(tool.item.value.toStdString());
            }
        }
    }
    return generator.collectTools(m_invocations, personalities);
}

std::vector<KvToolInvocation> KvConfigToolRuns::runList() const
{
    std::vector<KvToolInvocation> list = m_invocations;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

std::optional<std::string> KvConfigToolRuns::permittedProgram(const std::string &program) const
{
    const QString text = QString::fromUtf8(program.c_str());
    if (!m_environment.toolProgramsAllowed) {
        qWarning().noquote() << tr("The configuration tool '%1' was not started: its device support library is not "
                                   "confirmed")
                                    .arg(text);
        return std::nullopt;
    }
    if (m_literalPrograms.count(program))
        return program;

    const QString resolved = QFileInfo(text).canonicalFilePath();
    if (!resolved.isEmpty() && QFileInfo(text).isAbsolute() && QFileInfo(resolved).isFile()
        && m_environment.pathUtils) {
        content::IKvLocalPathUtils &paths = *m_environment.pathUtils;
        std::vector<QDir> folders { paths.librariesDir(), paths.toolsDir() };
        const KvResultOrError<QDir> java = paths.findTool(QStringLiteral("jre"));
        if (java.isSuccess())
            folders.push_back(java.value());
        // The resolved path is what starts, so a link swapped after the check leads nowhere new.
        for (const QDir &folder : folders) {
            if (isInside(resolved, folder))
                return resolved.toStdString();
        }
    }
    qWarning().noquote() << tr("The configuration tool '%1' was not started: it is not a program inside the "
                               "libraries, tools or Java runtime folder")
                                .arg(text);
    return std::nullopt;
}

void KvConfigToolRuns::start(bool waitForTools)
{
    std::vector<KvConfigToolProcess> records;
    for (const KvToolInvocation &invocation : runList()) {
        if (const std::optional<std::string> program = permittedProgram(invocation.first))
            records.emplace_back(*program, invocation.second);
    }
    if (waitForTools) {
        for (KvConfigToolProcess &record : records)
            record.process()->start(QIODevice::ReadWrite);
        for (KvConfigToolProcess &record : records)
            record.process()->waitForFinished(m_waitMs);
    } else {
        for (KvConfigToolProcess &record : records)
            record.process()->startDetached();
    }
}

} // namespace orvia::config_toolkit::config_hw
