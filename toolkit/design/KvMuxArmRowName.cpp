/*
 * Works out the display text for a mux's arms and pins from a personality's parameters, keeping no
 * state of its own. Names fall through three levels: rowName asks for the stored row name, armName
 * for the name held by the mux arm, and a numbered text comes last. isRow and rowNames go through
 * rowName, so a name compared or listed is the same one that is shown.
 */
#include "toolkit/design/KvMuxArmRowName.h"

#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamMuxArm.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QStringList>

#include <algorithm>

namespace orvia::config_toolkit::validation {

namespace {

// The personality's mux parameter of that id; null where it has none.
const parameters::KvParamMux *muxParam(const personalities::KvPersonality &personality, const QString &muxId)
{
    const parameters::KvParam *mux = personality.param(muxId);
    // The cast relies on the kind being checked first; a parameter of another kind under this id
    // counts as no mux.
    return mux && mux->kind() == parameters::KvParamKind::Mux ? static_cast<const parameters::KvParamMux *>(mux)
                                                              : nullptr;
}

// The id of the parameter that stores the name of the row at the index.
QString storedNameId(int index)
{
    return QStringLiteral("SensorName") + QString::number(index);
}

} // namespace

bool KvMuxArmRowName::namesRows(const personalities::KvPersonality &personality)
{
    // Index 0 stands for the whole table, so a personality that stores names only for later rows
    // counts as having none.
    return personality.param(storedNameId(0)) != nullptr;
}

QString KvMuxArmRowName::rowName(const personalities::KvPersonality &personality, const QString &muxId, int arm)
{
    const parameters::KvParam *stored = personality.param(storedNameId(arm));
    if (stored && !stored->value().isEmpty())
        return stored->value();
    return armName(personality, muxId, arm);
}

QString KvMuxArmRowName::armName(const personalities::KvPersonality &personality, const QString &muxId, int arm)
{
    if (const parameters::KvParamMux *mux = muxParam(personality, muxId)) {
        for (const auto &muxArm : mux->arms()) {
            // Arms are matched by their own index, not by their position in the list.
            if (muxArm->index() == arm && !muxArm->name().isEmpty())
                return muxArm->name();
        }
    }
    return tr("arm %1").arg(arm);
}

bool KvMuxArmRowName::isRow(const personalities::KvPersonality &personality, const QString &muxId, const QString &row)
{
    const parameters::KvParamMux *mux = muxParam(personality, muxId);
    if (!mux)
        return false;
    const auto &arms = mux->arms();
    // The row count is not consulted here, so an arm beyond it still matches by name, though
    // rowNames leaves it out.
    return std::any_of(arms.begin(), arms.end(),
                       [&](const auto &arm) { return rowName(personality, muxId, arm->index()) == row; });
}

std::set<QString> KvMuxArmRowName::rowNames(const personalities::KvPersonality &personality, const QString &muxId)
{
    std::set<QString> names;
    const parameters::KvParamMux *mux = muxParam(personality, muxId);
    if (!mux)
        return names;
    for (const auto &arm : mux->arms()) {
        if (isCountedRow(personality, arm->index()))
            names.insert(rowName(personality, muxId, arm->index()));
    }
    return names;
}

bool KvMuxArmRowName::isCountedRow(const personalities::KvPersonality &personality, int arm)
{
    const parameters::KvParam *count = personality.param(QStringLiteral("SensorCount"));
    bool counted = false;
    // With "4", arms 0 to 3 count; a missing or non-numeric value leaves counted false, and then
    // every arm counts.
    const int rows = count ? count->value().toInt(&counted) : 0;
    return !counted || arm < rows;
}

QString KvMuxArmRowName::pinName(const std::set<fitter::fitlib::KvFitChipLocation> &ports)
{
    QStringList texts;
    for (const fitter::fitlib::KvFitChipLocation &port : ports)
        texts << port.text;
    return texts.join(tr(", "));
}

} // namespace orvia::config_toolkit::validation
