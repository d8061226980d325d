#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/personalities/KvConstraintBase.h"
#include "toolkit/personalities/KvParamEvaluator.h"

#include <QString>

#include <memory>
#include <optional>

namespace orvia::config_toolkit::validation {

// One "Parameter" of a constraint declaration: the requirement on one parameter of the connected personality.
// Its expression texts may name the connected location as "REF_LOCATION".
class KvParamConstraintTemplate
{
public:
    KvParamConstraintTemplate(const QString &paramId, KvOptionalSeverity severity, const QString &reason,
                              const QString &valid);
    KvParamConstraintTemplate(const KvParamConstraintTemplate &) = delete;
    KvParamConstraintTemplate &operator=(const KvParamConstraintTemplate &) = delete;
    virtual ~KvParamConstraintTemplate();

    // The constraint on the personality at the location of the device.
    virtual KvResultOrError<std::unique_ptr<KvConstraintBase>>
    instantiate(const QString &deviceId, const QString &location,
                const parameters::KvParamEvaluator &evaluator) const = 0;

    bool isValid(const QString &location, const parameters::KvParamEvaluator &evaluator) const;
    QString reasonText(const QString &location, const parameters::KvParamEvaluator &evaluator) const;

    const QString &paramId() const { return m_paramId; }
    const KvOptionalSeverity &severity() const { return m_severity; }
    const QString &reason() const { return m_reason; }
    const QString &valid() const { return m_valid; }

    // The text with every "REF_LOCATION" replaced by the location text.
    static QString substituteRefLocation(const QString &text, const QString &location);

protected:
    // The text evaluated for the location: the placeholder filled in first.
    static expressions::KvExprItem evaluateAt(const QString &text, const QString &location,
                                              expressions::KvExprKind kind,
                                              const parameters::KvParamEvaluator &evaluator);

private:
    QString m_paramId;
    KvOptionalSeverity m_severity;
    QString m_reason;
    QString m_valid;
    std::optional<QString> m_literalReason;
    std::optional<bool> m_literalValid;
};

} // namespace orvia::config_toolkit::validation
