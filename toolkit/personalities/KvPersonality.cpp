#include "toolkit/personalities/KvPersonality.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvPersonalityNames.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

namespace orvia::config_toolkit::personalities {

using fitter::fitlib::KvFitChipLocation;

namespace {

const QString muxMarker = QStringLiteral("#MUX#");

} // namespace

KvPersonality::KvPersonality(const KvPersonalityTemplateInfo *templateInfo, const KvFitChipLocation &location)
    : m_id(QStringLiteral("%1:%2").arg(location.text, templateInfo->id()))
    , m_locationId(location.text)
    , m_params(8)
    , m_location(location)
    , m_template(templateInfo)
{
    m_params.max_load_factor(1.0f);
    for (const auto &paramTemplate : templateInfo->paramTemplates()) {
        std::unique_ptr<parameters::KvParam> param = paramTemplate->createParam();
        // The first template of an id wins; a later one is dropped before anything hears of it.
        if (m_params.count(param->id()))
            continue;
        connect(param.get(), &parameters::KvParam::modified, this, &KvPersonality::modified);
        m_paramOrder.append(param->id());
        m_params.emplace(param->id(), std::move(param));
    }
}

KvPersonality::~KvPersonality()
{
    // Parameters keep a pointer to the context, so they go first.
    m_params.clear();
    m_designContext.reset();
}

bool KvPersonality::hasMissingTemplate() const
{
    return m_template->path() == QLatin1String("missing");
}

std::vector<parameters::KvParam *> KvPersonality::params() const
{
    std::vector<parameters::KvParam *> params;
    params.reserve(m_paramOrder.size());
    for (const QString &id : m_paramOrder)
        params.push_back(m_params.at(id).get());
    return params;
}

parameters::KvParam *KvPersonality::param(const QString &id) const
{
    const auto found = m_params.find(id);
    return found == m_params.end() ? nullptr : found->second.get();
}

parameters::KvParam &KvPersonality::paramAt(const QString &id) const
{
    return *m_params.at(id);
}

void KvPersonality::setLockReason(const QString &reason)
{
    m_lockReason = reason;
    emit modified();
}

void KvPersonality::setDesignContext(std::unique_ptr<IKvPersonalityDesignContext> context)
{
    std::unique_ptr<IKvPersonalityDesignContext> previous = std::move(m_designContext);
    m_designContext = std::move(context);
    for (parameters::KvParam *param : params())
        param->setDesignContext(m_designContext.get());
}

KvError KvPersonality::setParamValue(const QString &id, const QString &value)
{
    if (id.contains(muxMarker))
        return setArmValue(id, value);
    parameters::KvParam *target = param(id);
    if (!target)
        return KvError(-1, tr("Unable to find parameter '%1' in configuration '%2'").arg(id, locationDisplayName()));
    return target->setValue(value);
}

KvError KvPersonality::setArmValue(const QString &id, const QString &value)
{
    const QStringList parts = id.split(muxMarker);
    parameters::KvParam *target = param(parts.first());
    if (!target || target->kind() != parameters::KvParamKind::Mux)
        return KvError(
            -1, tr("Unable to find parameter '%1' in configuration '%2'").arg(parts.first(), locationDisplayName()));
    const auto &mux = static_cast<parameters::KvParamMux &>(*target);
    bool ok = false;
    const int index = parts.value(1).toInt(&ok, 10);
    if (ok && index >= 0 && index < mux.armCount())
        return mux.arms()[std::size_t(index)]->setValue(value);
    return KvError(-1, tr("Arm index %1 is greater than mux arm count %2").arg(ok ? index : 0).arg(mux.armCount()));
}

validation::KvConstraintList KvPersonality::connections() const
{
    validation::KvConstraintList constraints;
    for (parameters::KvParam *param : params()) {
        const validation::KvConstraintList own = param->connections();
        constraints.insert(constraints.end(), own.begin(), own.end());
    }
    return constraints;
}

QString KvPersonality::defaultName() const
{
    return toCIdentifier(m_locationId);
}

QString KvPersonality::identifierName() const
{
    if (m_designContext) {
        const QStringList aliases = m_designContext->locationAliases(m_location);
        if (!aliases.isEmpty())
            return toCIdentifier(aliases.first());
    }
    return defaultName();
}

QString KvPersonality::locationDisplayName() const
{
    if (!m_designContext)
        return m_locationId;
    const QString text = m_designContext->locationDisplayName(m_locationId);
    const QStringList aliases = m_designContext->locationAliases(m_location);
    if (aliases.isEmpty())
        return text;
    return tr("%1 (%2)").arg(text, aliases.join(tr(", ")));
}

QStringList KvPersonality::noticeOwnerPath(const QString &first) const
{
    return makeNoticeOwnerPath(first, m_locationId, m_template->id());
}

std::unique_ptr<KvPersonality> KvPersonality::clone() const
{
    auto copy = std::make_unique<KvPersonality>(m_template, m_location);
    for (const QString &id : m_paramOrder) {
        const parameters::KvParam &source = *m_params.at(id);
        if (source.editable())
            copy->paramAt(id).setValue(source.value());
    }
    return copy;
}

} // namespace orvia::config_toolkit::personalities

#include "moc_KvPersonality.cpp"
