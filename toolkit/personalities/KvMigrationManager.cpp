/*
 * Moves personalities to other templates by following the loaded migration descriptions. For each
 * personality it takes a snapshot of the parameter values, chooses a destination, evaluates its
 * mappings and then either reports a preview or rewrites the target design. Failures inside travel
 * as KvMigrationException with a status, and the public calls turn them into records or a result.
 * Descriptions are loaded once and kept, and setContentContext has to be called before either
 * migrate call, since both use the environment's path utilities.
 */
#include "toolkit/personalities/KvMigrationManager.h"

#include "base/KvStringUtils.h"
#include "toolkit/design/IKvDesignManager.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvMigrationEvalContext.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/personalities/KvVersionedContent.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtDebug>

#include <algorithm>

namespace orvia::config_toolkit::migration {

namespace {

using personalities::KvPersonality;
using Status = KvPersonalityUpdateStatus;

QString trMigrationManager(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::migration::KvMigrationManager", text);
}

// The format needs a %1 for the error's message; passing a bare "%1" gives that message unchanged.
// The status given here ends up in the record or decides whether a request counts as handled.
template<typename T> T valueOrThrow(const KvResultOrError<T> &result, const QString &format, int status)
{
    if (result.isFailure())
        throw KvMigrationException(QString(format).arg(result.message()), status);
    return result.value();
}

// A function rather than a constant, so the text is translated when it is needed.
QString evaluationFailure()
{
    return trMigrationManager("An error occurred while evaluating the migration description: %1");
}

QString instantiationFailure()
{
    return trMigrationManager("An error occurred while instantiating the migrated personality: %1");
}

// Connections are left out both when values are collected and when they are written, so a
// migration neither carries them over nor lists them as defaulted.
bool isConnection(const parameters::KvParam &param)
{
    return param.kind() == parameters::KvParamKind::Signal || param.kind() == parameters::KvParamKind::Mux;
}

QString joined(const QStringList &items)
{
    return QLocale::system().createSeparatedList(items);
}

// The collected values in the personality's own parameter order, as a design stores them.
personalities::KvStoredParamValues storedValues(const KvPersonality &personality,
                                                const std::unordered_map<QString, QString> &values)
{
    personalities::KvStoredParamValues stored;
    for (const QString &id : personality.paramIds()) {
        const auto found = values.find(id);
        // An id that paramIds repeats is stored once, and an id without a collected value, such as
        // a signal's, is left out.
        if (found != values.end()
            && std::none_of(stored.begin(), stored.end(), [&id](const auto &p) { return p.first == id; }))
            stored.emplace_back(id, found->second);
    }
    return stored;
}

} // namespace

KvMigrationException::KvMigrationException(const QString &message, int status)
    : std::runtime_error(message.toStdString())
    , m_status(status)
{
}

KvMigrationManager::KvMigrationManager() = default;

KvPersonalityUpdateRecord KvMigrationManager::recordFor(const QString &deviceId, const KvPersonality &personality) const
{
    KvPersonalityUpdateRecord record;
    record.owner = personality.locationDisplayName();
    record.deviceId = deviceId;
    record.location = personality.location().text;
    // The library stays empty when there is no environment, no path utilities or no template data.
    // The status is left at its FAILED default, so callers must set another one on success.
    if (m_environment && m_environment->pathUtils && personality.templateData())
        record.library = content::libraryNameOf(personality.templateData()->fileInfo(), *m_environment->pathUtils);
    return record;
}
KvMigrationManager::~KvMigrationManager() = default;

void KvMigrationManager::setContentContext(KvBackendEnvironment *environment)
{
    m_environment = environment;
}

// The first call decides which descriptions are used; later calls return at once, even with other
// paths. Keeping the vector unchanged also keeps valid the destination references that
// chooseMigrationTarget hands out.
void KvMigrationManager::ensureLoaded(content::IKvLocalPathUtils &paths)
{
    if (m_loaded)
        return;
    m_descriptions = loadAllMigrationDescriptions(paths);
    m_loaded = true;
}

personalities::KvTemplateUpgradeMap KvMigrationManager::loadMigrations(content::IKvLocalPathUtils &paths)
{
    ensureLoaded(paths);
    personalities::KvTemplateUpgradeMap upgrades;
    for (const auto &description : m_descriptions) {
        for (const auto &[sourceKey, destinations] : description.sources) {
            const auto source = parseRange(sourceKey);
            if (source.isFailure())
                continue;
            QString best;
            // Starting from the source's own version means that a destination has to be strictly
            // newer. For a source at 1.0 with destinations 1.5 and 2.0 of the same name, 2.0 wins;
            // a 3.0 of another name is ignored, and so is a 1.0.
            KvVersion bestVersion = source.value().second;
            for (const auto &destination : destinations) {
                const auto target = parseRange(destination.id);
                if (target.isSuccess() && target.value().first == source.value().first
                    && target.value().second > bestVersion) {
                    best = destination.id;
                    bestVersion = target.value().second;
                }
            }
            // A source without a newer destination gets no entry. If several descriptions offer
            // one for the same source, the last description read replaces the earlier choice.
            if (!best.isEmpty())
                upgrades[sourceKey] = best;
        }
    }
    return upgrades;
}

std::vector<KvPersonalityUpdateRecord> KvMigrationManager::migratePersonalities(config_hw::IKvDesignManager &design,
                                                                                config_hw::IKvDesignManager *target)
{
    ensureLoaded(*m_environment->pathUtils);
    std::vector<KvPersonalityUpdateRecord> records;
    for (const QString &deviceId : design.getDeviceIds()) {
        // Every personality of the device is collected before any is migrated; records follow location order.
        std::vector<std::pair<std::shared_ptr<KvPersonality>, Values>> personalities;
        for (const QString &location : design.getPersonalityLocations(deviceId)) {
            const auto personality = design.getPersonality(deviceId, location, true);
            // Locations without a readable personality are skipped and give no record.
            if (personality.isFailure() || !personality.value())
                continue;
            // The shared pointer keeps the old personality alive and the values are copied, so
            // both remain usable after the target has replaced it.
            personalities.emplace_back(personality.value(), collectParameterValues(*personality.value()));
        }
        QStringList availableKeys;
        for (const auto *templateInfo : m_environment->templateManager->allTemplates())
            availableKeys << templateInfo->key();
        for (const auto &[personality, values] : personalities)
            records.push_back(migratePersonality(deviceId, *personality, values, target, availableKeys));
    }
    return records;
}

// Reduces the outcome to three cases. PARTIAL and COMPLETE are handled without an error,
// NOT_SUPPORTED and NO_CHANGE_REQUIRED are not handled, and other statuses are handled with an
// error.
KvMigrationAtResult KvMigrationManager::migratePersonalityAt(config_hw::IKvDesignManager &design,
                                                             const QString &deviceId, const QString &location,
                                                             const QString &templateKey)
{
    ensureLoaded(*m_environment->pathUtils);
    try {
        const auto personality
            = valueOrThrow(design.getPersonality(deviceId, location, true), QStringLiteral("%1"), Status::FAILED);
        if (!personality)
            throw KvMigrationException(trMigrationManager("No personality at location %1").arg(location),
                                       Status::NO_CHANGE_REQUIRED);
        // Offering just the requested key means that no other destination can be chosen. The
        // design is both source and target, so the change is made in place.
        const auto record = migratePersonality(deviceId, *personality, collectParameterValues(*personality), &design,
                                               QStringList { templateKey });
        // migratePersonality reports migration failures in the record instead of throwing, so they
        // are thrown again here to share the mapping of statuses below.
        if (record.status != Status::PARTIAL && record.status != Status::COMPLETE)
            throw KvMigrationException(record.message, record.status);
        return { true, KvError::success() };
    } catch (const KvMigrationException &exception) {
        if (exception.status() == Status::NOT_SUPPORTED || exception.status() == Status::NO_CHANGE_REQUIRED)
            return { false, KvError::success() };
        return { true, KvError(-1, QString::fromUtf8(exception.what())) };
    }
}

KvPersonalityUpdateRecord KvMigrationManager::migratePersonality(const QString &deviceId,
                                                                 const KvPersonality &personality, const Values &values,
                                                                 config_hw::IKvDesignManager *target,
                                                                 const QStringList &availableKeys)
{
    KvPersonalityUpdateRecord record = recordFor(deviceId, personality);
    const QString oldKey = personality.templateData() ? personality.templateData()->key() : QString();

    // The expressions see the values from the snapshot, not those the target holds during the
    // migration.
    KvMigrationEvalContext context(values);
    try {
        // Choosing and evaluating happen before the target is touched, and in a preview as well,
        // so a faulty mapping shows up in the report and leaves the design unchanged.
        const KvMigrationDestination &destination = chooseMigrationTarget(personality, availableKeys, context);
        const Values mapping
            = valueOrThrow(evaluateParameterMappings(destination, context), evaluationFailure(), Status::FAILED);
        if (target)
            return applyMigration(deviceId, personality, values, mapping, *target, context, destination);
        record.message = trMigrationManager("Update from %1 to %2").arg(oldKey, destination.id);
        record.status = Status::PREVIEW;
    } catch (const KvMigrationException &exception) {
        record.message = QString::fromUtf8(exception.what());
        record.status = exception.status();
    }
    return record;
}

// Returns the first destination that is available and valid, or throws a status that says why
// there is none. Descriptions are tried in load order, but the destinations of a source from last
// to first: with 2.0 and then 3.0 in the file, 3.0 is tried first. The reference points into
// m_descriptions.
const KvMigrationDestination &KvMigrationManager::chooseMigrationTarget(const KvPersonality &personality,
                                                                        const QStringList &availableKeys,
                                                                        expressions::IKvExprContext &context) const
{
    const QString key = personality.templateData() ? personality.templateData()->key() : QString();
    for (const auto &description : m_descriptions) {
        const auto source = description.sources.find(key);
        if (source == description.sources.end())
            continue;
        for (auto destination = source->second.rbegin(); destination != source->second.rend(); ++destination) {
            if (!availableKeys.contains(destination->id))
                continue;
            const auto valid = expressions::KvExprEval::evaluateBool(context, destination->valid);
            // A condition that fails to evaluate counts as not met, and the search goes on.
            if (valid.isSuccess() && valid.value())
                return *destination;
        }
    }
    // Reached when no destination fits. A template that is still available can therefore be
    // migrated too, if a description offers a valid destination for it.
    if (availableKeys.contains(key))
        throw KvMigrationException(trMigrationManager("The target library still supports the current version"),
                                   Status::NO_CHANGE_REQUIRED);
    throw KvMigrationException(
        trMigrationManager("The target libraries do not specify a migration target for %1").arg(key),
        Status::NOT_SUPPORTED);
}

// Replaces the personality with an empty one of the new template and then fills in its parameters.
// Each editable parameter takes its mapped value first, then the old value of the same id if
// defaultMapping is set, and otherwise keeps its default. With WIDTH mapped to 16, old values
// WIDTH 8 and DEPTH 4, defaultMapping set and a new parameter MODE, WIDTH becomes 16, DEPTH stays
// 4 and MODE is reported, giving PARTIAL.
KvPersonalityUpdateRecord KvMigrationManager::applyMigration(const QString &deviceId, const KvPersonality &personality,
                                                             const Values &values, const Values &mapping,
                                                             config_hw::IKvDesignManager &target,
                                                             expressions::IKvExprContext &context,
                                                             const KvMigrationDestination &destination)
{
    const QString location = personality.location().text;
    const QString oldKey = personality.templateData() ? personality.templateData()->key() : QString();
    const KvError placed = target.setPersonality(deviceId, location, personality.lockReason(), destination.id, {});
    // Thrown outside the try block below, so a refused placement does not trigger the restore.
    if (placed.isFailure())
        throw KvMigrationException(instantiationFailure().arg(placed.message()), Status::FAILED);

    KvPersonalityUpdateRecord record = recordFor(deviceId, personality);
    try {
        const auto migrated
            = valueOrThrow(target.getPersonality(deviceId, location, true), instantiationFailure(), Status::FAILED);
        if (!migrated)
            throw KvMigrationException(
                instantiationFailure().arg(trMigrationManager("No personality at location %1").arg(location)),
                Status::FAILED);
        QStringList defaulted;
        QStringList customTools;
        for (const parameters::KvParam *param : migrated->params()) {
            // Noted before the editable check, so a custom tool is listed even when its parameter
            // cannot be written.
            if (param->kind() == parameters::KvParamKind::Custom)
                customTools << param->name();
            if (isConnection(*param) || !param->editable())
                continue;
            const QString id = param->id();
            const auto mapped = mapping.find(id);
            const auto old = values.find(id);
            KvError written = KvError::success();
            if (mapped != mapping.end())
                written = target.setParameter(deviceId, location, id, mapped->second);
            else if (destination.defaultMapping && old != values.end())
                written = target.setParameter(deviceId, location, id, old->second);
            else
                written = KvError(-1, QString());
            // A value the new parameter refused is reported like one that had no mapping.
            if (written.isFailure())
                defaulted << id;
        }
        // Defaulted parameters take precedence: when there are some, the custom tools are not
        // mentioned in the message.
        if (!defaulted.isEmpty()) {
            record.message = trMigrationManager(
                                 "The following parameters did not have migration values specified, and were set to "
                                 "a default: %1")
                                 .arg(joined(defaulted));
            record.status = Status::PARTIAL;
        } else if (!customTools.isEmpty()) {
            record.message = trMigrationManager(
                                 "All personality parameters were successfully migrated, but one or more custom "
                                 "configuration tools is referenced. Launch the following tool(s) to determine if any "
                                 "further migration steps are required: %1")
                                 .arg(joined(customTools));
            record.status = Status::PARTIAL;
        } else {
            // The message is an expression as well. If it fails to evaluate, the handler below
            // puts the old personality back, although all the parameters were written.
            record.message = valueOrThrow(expressions::KvExprEval::evaluateString(context, destination.message),
                                          evaluationFailure(), Status::FAILED);
            record.status = Status::COMPLETE;
        }
    } catch (const KvMigrationException &exception) {
        // The design keeps the old personality rather than a half-migrated one.
        QString message = QString::fromUtf8(exception.what());
        // Restores the old template with the snapshot values, which do not include signals and
        // muxes. If this fails too, its message is appended so that the first cause is still
        // shown.
        const KvError restored = target.setPersonality(deviceId, location, personality.lockReason(), oldKey,
                                                       storedValues(personality, values));
        if (restored.isFailure())
            message += QLatin1Char(' ')
                + trMigrationManager("The previous personality could not be restored either: %1")
                      .arg(restored.message());
        throw KvMigrationException(message, exception.status());
    }
    return record;
}

std::vector<KvMigrationDescription> loadAllMigrationDescriptions(content::IKvLocalPathUtils &paths)
{
    std::vector<KvMigrationDescription> descriptions;
    paths.forEachFile(QStringLiteral("personalities"), QStringLiteral("kvmigration"), [&](const QFileInfo &file) {
        // A null schema skips schema validation, so just the reader's own checks apply.
        auto description = readMigrationDescription(file.filePath(), nullptr);
        if (description.isFailure()) {
            qDebug().noquote() << QStringLiteral("WARNING: %1").arg(description.message());
            // Leaves the lambda for this file alone; the remaining files are still read.
            return;
        }
        descriptions.push_back(std::move(description.value()));
    });
    return descriptions;
}

// This snapshot serves three purposes: it answers value(id) in expressions, supplies the old
// values for defaultMapping and restores the personality after a failure.
std::unordered_map<QString, QString> collectParameterValues(const KvPersonality &personality)
{
    std::unordered_map<QString, QString> values;
    for (const parameters::KvParam *param : personality.params()) {
        if (!isConnection(*param))
            values.emplace(param->id(), param->value());
    }
    return values;
}

} // namespace orvia::config_toolkit::migration
