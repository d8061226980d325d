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

std::optional<std::string> KvConfigToolRuns::permittedProgram(const std::string &program)
{
    const QString text = QString::fromUtf8(program.c_str());
    if (!m_environment.toolProgramsAllowed) {
        warn(tr("The configuration tool '%1' was not started: its device support library is not confirmed").arg(text));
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
    warn(tr("The configuration tool '%1' was not started: it is not a program inside the libraries, tools or Java "
            "runtime folder")
             .arg(text));
    return std::nullopt;
}

void KvConfigToolRuns::start(bool waitForTools)
{
    std::vector<KvConfigToolProcess> records;
    for (const KvToolInvocation &invocation : runList()) {
        if (const std::optional<std::string> program = permittedProgram(invocation.first))
            records.emplace_back(*program, invocation.second);
    }
    if (waitForTools)
        startAndWait(records);
    else
        startDetached(records);
}

// All start first and run side by side; then each is waited for in turn. One that outlives its wait is ended
// with its whole process group, so that nothing it started keeps running.
void KvConfigToolRuns::startAndWait(std::vector<KvConfigToolProcess> &records)
{
    for (KvConfigToolProcess &record : records)
        record.process()->start(QIODevice::ReadWrite);
    for (KvConfigToolProcess &record : records) {
        KvGroupedProcess &process = *record.process();
        process.waitForFinished(m_waitMs);
        if (process.state() != QProcess::NotRunning) {
            process.killGroup();
            warn(tr("The configuration tool '%1' did not finish within %2 ms and was stopped")
                     .arg(record.program())
                     .arg(m_waitMs));
        } else if (process.error() == QProcess::FailedToStart) {
            warn(tr("The configuration tool '%1' could not be started: %2")
                     .arg(record.program(), process.errorString()));
        } else if (process.exitStatus() != QProcess::NormalExit) {
            warn(tr("The configuration tool '%1' crashed").arg(record.program()));
        } else if (process.exitCode() != 0) {
            warn(tr("The configuration tool '%1' exited with code %2").arg(record.program()).arg(process.exitCode()));
        }
    }
}

// Detached tools run on their own; only a failure to start them can be known.
void KvConfigToolRuns::startDetached(std::vector<KvConfigToolProcess> &records)
{
    for (KvConfigToolProcess &record : records) {
        if (!record.process()->startDetached())
            warn(tr("The configuration tool '%1' could not be started: %2")
                     .arg(record.program(), record.process()->errorString()));
    }
}

void KvConfigToolRuns::warn(const QString &text)
{
    qWarning().noquote() << text;
    personalities::KvDesignNotice notice;
    notice.ownerPathDisplay = tr("Configuration tools");
    notice.severity = 1;
    notice.message = text;
    m_notices.push_back(notice);
}

} // namespace orvia::config_toolkit::config_hw
