/*
 * Gathers the tool invocations that code generation yields, decides which programs may start, and
 * runs them. collect() is called per device and fills both the invocation list and the set of
 * literally named programs; start() then reads both, so all collecting must come first. Each
 * distinct invocation passes permittedProgram and becomes a process record, which is either waited
 * for or detached. Problems in this phase do not stop the other tools: they gather as warnings in
 * notices().
 */
#include "toolkit/design/KvConfigToolRuns.h"

#include "toolkit/codegen/IKvCodeGenerator.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvConfigToolProcess.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/personalities/KvToolProgramPlace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace orvia::config_toolkit::config_hw {

using codegen::KvToolInvocation;

namespace {

// The marker counts anywhere in the text, so "${dir}/gen" and "gen${suffix}" are both computed.
bool isComputed(const QString &text)
{
    return text.contains(QLatin1String("${"));
}

} // namespace

// Only a reference is kept, so the environment must outlive this object.
KvConfigToolRuns::KvConfigToolRuns(const KvBackendEnvironment &environment)
    : m_environment(environment)
{
}

// The literal names are recorded before the generator adds its invocations, and both pile up over
// the devices. The personality pointers must not be null; one without template data adds no
// literal program.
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
    // std::unique removes only neighbouring duplicates, so the sort must come first. The same
    // program with the same arguments runs once, but with two different argument lists it runs
    // twice.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

std::optional<std::string> KvConfigToolRuns::permittedProgram(const std::string &program)
{
    const QString text = QString::fromUtf8(program.c_str());
    // Comes before the literal check, so without this permission even a literally named program is
    // held back.
    if (!m_environment.toolProgramsAllowed) {
        warn(tr("The configuration tool '%1' was not started: its device support library is not confirmed").arg(text));
        return std::nullopt;
    }
    // An exact comparison of the whole text; a different spelling of the same path does not match
    // and has to pass the folder check.
    if (m_literalPrograms.count(program))
        return program;

    // A relative path, or an environment without path utilities, skips the folder check and ends
    // in the last warning.
    if (QFileInfo(text).isAbsolute() && m_environment.pathUtils) {
        content::IKvLocalPathUtils &paths = *m_environment.pathUtils;
        std::vector<QDir> folders { paths.librariesDir(), paths.toolsDir() };
        const KvResultOrError<QDir> java = paths.findTool(QStringLiteral("jre"));
        // Without a Java runtime, the libraries and tools folders are still checked.
        if (java.isSuccess())
            folders.push_back(java.value());
        QString resolved;
        switch (content::KvToolProgramPlace::check(QDir::root(), text, folders, resolved)) {
        case content::KvToolProgramPlace::Verdict::Inside:
            // The resolved path is started, not the text as it was given.
            return resolved.toStdString();
        case content::KvToolProgramPlace::Verdict::Missing:
            warn(tr("The configuration tool '%1' was not started: the program does not exist").arg(text));
            return std::nullopt;
        // Leaves the switch for the shared warning below.
        case content::KvToolProgramPlace::Verdict::Refused:
            break;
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
        // A program that is not permitted gets no record, so the later steps see only tools that
        // may start.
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
        record.process()->start();
    for (KvConfigToolProcess &record : records) {
        KvGroupedProcess &process = *record.process();
        // A failed start is checked first, since there is then nothing to wait for. The branches
        // exclude each other, so a tool adds at most one warning here.
        if (!process.errorString().isEmpty()) {
            warnNotStarted(record);
        } else if (!process.waitForFinished(m_waitMs)) {
            process.killGroup();
            warn(tr("The configuration tool '%1' did not finish within %2 ms and was stopped")
                     .arg(record.program(), QString::number(m_waitMs)));
        } else if (process.crashed()) {
            warn(tr("The configuration tool '%1' crashed").arg(record.program()));
        } else if (process.exitCode() != 0) {
            warn(tr("The configuration tool '%1' exited with code %2")
                     .arg(record.program(), QString::number(process.exitCode())));
        }
    }
}

// Detached tools run on their own; only a failure to start them can be known.
void KvConfigToolRuns::startDetached(std::vector<KvConfigToolProcess> &records)
{
    for (KvConfigToolProcess &record : records) {
        if (!record.process()->startDetached())
            warnNotStarted(record);
    }
}

void KvConfigToolRuns::warnNotStarted(const KvConfigToolProcess &record)
{
    // Both texts go into one arg() call, so a "%2" inside the program name is not taken for the
    // second placeholder.
    warn(tr("The configuration tool '%1' could not be started: %2")
             .arg(record.program(), record.process()->errorString()));
}

// The warning is a notice of the run only: the Notice List shows it, and a run without the window says it once,
// with the design's notices.
void KvConfigToolRuns::warn(const QString &text)
{
    // Notices are only appended, so repeated runs on one object add up. The owner path itself is
    // not filled, only its display text.
    personalities::KvDesignNotice notice;
    notice.ownerPathDisplay = tr("Configuration tools");
    notice.severity = 1;
    notice.message = text;
    m_notices.push_back(notice);
}

} // namespace orvia::config_toolkit::config_hw
