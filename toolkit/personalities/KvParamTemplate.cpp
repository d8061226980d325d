/*
 * Holds the attribute texts that the parameter templates share and the default answers a kind may
 * override. The texts are copied in without being parsed, so a malformed expression is not noticed
 * here.
 */
#include "toolkit/personalities/KvParamTemplate.h"

#include "toolkit/personalities/KvParam.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplate::KvParamTemplate(int kind, const QString &id, const QString &name, const QString &group,
                                 const QString &description, const QString &defaultValue, const QString &visible,
                                 const QString &editable, const QString &inSummary)
    : m_kind(kind)
    , m_id(id)
    , m_name(name)
    , m_group(group)
    , m_description(description)
    , m_defaultValue(defaultValue)
    , m_visible(visible)
    , m_editable(editable)
    , m_inSummary(inSummary)
{
}

bool KvParamTemplate::isVerbatim() const
{
    return false;
}

KvParamTemplate::~KvParamTemplate() = default;

// Both arguments are ignored, so a kind tied to certain devices or locations has to override this.
bool KvParamTemplate::isSupported(const devicedb::KvDesignDeviceData &, const fitter::fitlib::KvFitChipLocation &) const
{
    return true;
}

} // namespace orvia::config_toolkit::personalities
