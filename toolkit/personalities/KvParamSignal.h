#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/KvParamChoice.h"
#include "toolkit/personalities/KvParamConnectionResolver.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"

#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::parameters {

// Connects a port of the personality's block to ports of the device. The value is not kept here: it is the
// port's connections in the design, read and written through the design context; the choices are the ports the
// device can reach from the port.
class KvParamSignal : public KvParamChoice
{
    Q_OBJECT

public:
    explicit KvParamSignal(const personalities::KvParamTemplateSignal &paramTemplate, QObject *parent = nullptr);
    ~KvParamSignal() override;

    int kind() const override { return KvParamKind::Signal; }
    QString value() const override;
    validation::KvConstraintList connections() const override;
    KvError setValue(const QString &value) override;
    // Keeps only the connections the device offers or that are connected now.
    KvError applyValue(const QString &value) override;
    const personalities::KvParamTemplateSignal *paramTemplate() const override { return m_template; }

    KvParamChoices choices() const override;
    bool isMultiSelect() const override;
    KvParamCheck checkValue(const QString &value) const override;
    KvError checkHasValidValue() const override;

    // Connects the only visible choice when the signal must be connected and is not; true when it did.
    bool autoConnectSingleChoice();
    KvResultOrError<fitter::fitlib::KvFitChipLocation> resolvedLocation() const;
    // Evaluates the requirePreferred text into the flag.
    KvError evaluateFlagExpression(const KvParamEvaluator &evaluator);
    // (name, display text) of each name of the text that is a visible choice.
    std::vector<std::pair<QString, QString>> selectableConnections(const QString &text) const;

    // The values that choices() lists, without building its entries, in two parts: the current connections,
    // which change with the design, and the ports the device reaches from the port, which do not.
    QStringList connectedValues() const;
    QStringList reachableValues() const;

    bool requirePreferred() const { return m_requirePreferred; }
    bool canBeEmpty() const { return m_canBeEmpty; }

private:
    QStringList currentConnections() const;
    const devicedb::KvSignalTargets &targets() const;

    const personalities::KvParamTemplateSignal *m_template;
    std::unique_ptr<KvParamConnectionResolver> m_resolver;
    bool m_requirePreferred = false;
    bool m_canBeEmpty = false;
};

} // namespace orvia::config_toolkit::parameters
