/*
 * Exposes one arm of a mux as a value that can be read and set, with its connections held in the
 * design context under the mux's id and the arm's index. No copy is kept here, so value() asks the
 * design on each call. The choices come from the mux, so its arms share one list.
 */
#include "toolkit/personalities/KvParamMuxArm.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamMux.h"

namespace orvia::config_toolkit::parameters {

namespace {

// An expression gives an empty text, so that its source is not taken for a display text.
QString literalText(const QString &text)
{
    return KvParam::isExpression(text) ? QString() : text;
}

bool literalFlag(const QString &text)
{
    return !KvParam::isExpression(text) && stringToBool(text);
}

} // namespace

KvParamMuxArm::KvParamMuxArm(KvParamMux *mux, const personalities::KvParamMuxArmTemplate &armTemplate, int index)
    : m_mux(mux)
    , m_armTemplate(&armTemplate)
    , m_index(index)
    , m_name(literalText(armTemplate.name))
    , m_description(literalText(armTemplate.description))
    , m_group(literalText(armTemplate.group))
    , m_visible(literalFlag(armTemplate.visible))
    , m_inSummary(literalFlag(armTemplate.inSummary))
    , m_canBeEmpty(literalFlag(armTemplate.canBeEmpty))
{
}

QString KvParamMuxArm::armId() const
{
    return m_mux->id() + QStringLiteral("#MUX#") + QString::number(m_index);
}

QString KvParamMuxArm::value() const
{
    return m_mux->designContext()->armConnections(m_mux->id(), m_index).join(QLatin1Char(';'));
}

KvError KvParamMuxArm::setValue(const QString &value)
{
    // This comes before the editable check, so writing the current value back succeeds on a
    // readonly mux too and sends no signal.
    if (value == this->value())
        return KvError::success();
    if (!m_mux->editable())
        return KvError(-1, tr("Mux Arm Parameter '%1' is readonly and cannot be modified").arg(m_mux->id()));
    // Empty parts are dropped: "A;;B" gives two connections and an empty text an empty list. The
    // design is written before modified() goes out, so a receiver that calls value() reads the new
    // state.
    m_mux->designContext()->setArmConnections(m_mux->id(), m_index, value.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    emit modified();
    m_mux->designContext()->paramChanged();
    return KvError::success();
}

std::vector<KvParamChoiceEntry> KvParamMuxArm::choices() const
{
    return m_mux->armChoices(true).entries();
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamMuxArm.cpp"
