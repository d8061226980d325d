/*
 * Builds the C header and source that set up a design's connectivity, merging what the
 * contributors of each device supply. Writing first has every contributor generate from its
 * device's routes, then composes both texts in memory, and only then touches the output directory.
 * The two compose functions merely read what the contributors hold, so generation must come before
 * them. Both take the contributors as one flat list, whose order becomes the order of the text.
 */
#include "toolkit/codegen/KvConnectivityContributors.h"

#include "toolkit/codegen/KvArchIpCodeGen.h"
#include "toolkit/codegen/KvFirmwareSections.h"
#include "toolkit/codegen/KvGeneratedFileUtils.h"
#include "toolkit/codegen/KvMuxCodeGen.h"
#include "toolkit/codegen/KvNoticesFile.h"
#include "toolkit/codegen/KvPinCodeGen.h"
#include "toolkit/codegen/KvSwitchCodeGen.h"
#include "toolkit/codegen/KvTriggerMuxCodeGen.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"

#include <set>
#include <utility>

namespace orvia::config_toolkit::config_hw::codegen {

using personality_utils::initFunctionName;

std::vector<std::unique_ptr<IKvConnectivityGenContributor>>
makeDeviceContributors(fitter::fitlib::KvFitChip &chip, std::function<QString(const QString &)> instanceName,
                       std::function<QStringList(const QString &)> aliases)
{
    std::vector<std::unique_ptr<IKvConnectivityGenContributor>> contributors;
    contributors.push_back(std::make_unique<KvPinCodeGen>(&chip.data));
    // Both callbacks are moved into this contributor, so no later one in the list can use them.
    contributors.push_back(
        std::make_unique<KvTriggerMuxCodeGen>(&chip.data, std::move(instanceName), std::move(aliases)));
    contributors.push_back(std::make_unique<KvSwitchCodeGen>());
    contributors.push_back(std::make_unique<KvMuxCodeGen>(&chip.data.muxes));
    contributors.push_back(std::make_unique<KvArchIpCodeGen>(&chip));
    return contributors;
}

QString connectivityFileBaseName(const QString &partName)
{
    return QStringLiteral("kvcfg_") + partName;
}

QString composeConnectivityHeader(const QString &partName, const QString &description,
                                  const std::vector<IKvConnectivityGenContributor *> &contributors,
                                  const KvFileHeaderInfo &info)
{
    const QString baseName = connectivityFileBaseName(partName);
    QString text = QStringLiteral("void %1(void);\n").arg(initFunctionName(baseName));
    // Gives the part's init function a second, fixed name, so a caller can use the macro without
    // knowing the part. The line is left without a newline because each contributor block below
    // starts with one.
    text += QStringLiteral("#define %1() %2()")
                .arg(initFunctionName(connectivityFileBaseName(QStringLiteral("connectivity"))),
                     initFunctionName(baseName));
    for (const IKvConnectivityGenContributor *contributor : contributors) {
        const std::vector<QString> lines = contributor->headerText();
        if (lines.empty())
            continue;
        // Ends the define line for the first block and makes a blank line before each later one.
        // Contributors with no lines are skipped above, so they leave no gap.
        text += QLatin1Char('\n');
        for (const QString &line : lines)
            text += line + QLatin1Char('\n');
    }
    // Each call works on the text the previous one left, so the order sets the nesting: the
    // notices include is innermost and the file header is applied last.
    prependNoticesInclude(text);
    wrapExternC(text);
    wrapIncludeGuard(text, baseName);
    makeFileHeader(text, baseName + QStringLiteral(".h"), description, info);
    return text;
}

QString composeConnectivitySource(const QString &partName, const QString &description,
                                  const std::vector<IKvConnectivityGenContributor *> &contributors,
                                  const KvFileHeaderInfo &info)
{
    const QString baseName = connectivityFileBaseName(partName);
    // Starting with the pair's own name keeps a contributor from including that header a second
    // time. Names are written where they first occur: lists a, b and b, c give a, b, c.
    std::set<QString> included { baseName };
    QString text = QStringLiteral("#include \"%1.h\"\n\n").arg(baseName);
    for (const IKvConnectivityGenContributor *contributor : contributors) {
        for (const QString &name : contributor->includes()) {
            if (included.insert(name).second)
                text += QStringLiteral("#include \"%1.h\"\n\n").arg(name);
        }
    }
    text += QStringLiteral("void %1(void)\n{\n").arg(initFunctionName(baseName));
    // All statements share one function body, in contributor order, so what an earlier contributor
    // emits also runs earlier.
    for (const IKvConnectivityGenContributor *contributor : contributors) {
        for (const QString &statement : contributor->sourceText())
            text += QStringLiteral("\t%1\n").arg(statement);
    }
    text += QStringLiteral("}\n");
    makeFileHeader(text, baseName + QStringLiteral(".c"), description, info);
    return text;
}

KvConnectivityContributors::KvConnectivityContributors(std::vector<KvDeviceContributors> devices)
    : m_devices(std::move(devices))
{
}

KvError KvConnectivityContributors::writeConnectivityFiles(const QString &partName, const QString &description,
                                                           KvGeneratedFiles &files, const KvDesignRoutingData &routing,
                                                           const KvFileHeaderInfo &info)
{
    const QString baseName = connectivityFileBaseName(partName);
    // The name is checked before anything else because it also decides which files the removal
    // below deletes.
    const KvError safeName = checkGeneratedFileName(baseName);
    if (safeName.isFailure())
        return safeName;
    // No device was routed (the design holds errors): the pair of an earlier run would be left beside the new
    // files, included and called by nothing, so it goes.
    if (routing.empty())
        return removeGeneratedPair(files.outputDirectory, baseName);

    const KvDeviceRoutes noRoutes;
    // Plain pointers into the contributors that m_devices goes on owning. Two devices with five
    // contributors each give ten entries, the first device's five in front.
    std::vector<IKvConnectivityGenContributor *> flat;
    try {
        for (KvDeviceContributors &device : m_devices) {
            const auto found = routing.find(device.deviceId);
            for (const std::unique_ptr<IKvConnectivityGenContributor> &contributor : device.contributors) {
                // A device without routes is still generated, with the empty map, so its
                // contributors don't carry the routes of an earlier call into this pair. Routes
                // for a device id that is not in m_devices are not looked at.
                contributor->generate(found == routing.end() ? noRoutes : found->second);
                flat.push_back(contributor.get());
            }
        }
    } catch (const expressions::KvExprException &exception) {
        // A fault in the device data's conditions: nothing of the pair is written.
        return KvError(QString::fromUtf8(exception.what()));
    }
    // Both texts are complete before the directory is created, so a failure during generation
    // leaves the disk as it was.
    const QString header = composeConnectivityHeader(partName, description, flat, info);
    const QString source = composeConnectivitySource(partName, description, flat, info);

    const KvError created = createOutputDirectory(files.outputDirectory.path());
    if (created.isFailure())
        return created;
    const QString headerPath = files.outputDirectory.filePath(baseName + QStringLiteral(".h"));
    const QString sourcePath = files.outputDirectory.filePath(baseName + QStringLiteral(".c"));
    // Header and source go to the writer in one call; only its failure matters here, the bool of a
    // success is not used.
    const KvResultOrError<bool> written = writeUtf8Files({ { headerPath, header }, { sourcePath, source } });
    if (written.isFailure())
        return written.error();
    // Registered only after the write succeeded, so a failed pair adds neither an init function
    // nor files to the collected output.
    files.addInitFunction(initFunctionName(baseName));
    files.addFile(QFileInfo(sourcePath));
    files.addFile(QFileInfo(headerPath));
    return KvError::success();
}

} // namespace orvia::config_toolkit::config_hw::codegen
