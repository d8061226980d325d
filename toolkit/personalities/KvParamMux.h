#pragma once

#include "toolkit/personalities/KvLocationTextSet.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamChoices.h"
#include "toolkit/personalities/KvParamConnectionResolver.h"
#include "toolkit/personalities/KvParamMuxArm.h"
#include "toolkit/personalities/KvParamTemplateMux.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace orvia::config_toolkit::parameters {

// An analog mux of a personality: common ports on one side, a fixed list of arms on the other, each arm connected
// to zero or more ports of the device. The mux has no value of its own; its arms' connections live in the design.
class KvParamMux : public KvParam
{
    Q_OBJECT

public:
    explicit KvParamMux(const personalities::KvParamTemplateMux &paramTemplate, QObject *parent = nullptr);
    ~KvParamMux() override;

    int kind() const override { return KvParamKind::Mux; }
    QString value() const override;
    validation::KvConstraintList connections() const override;
    // A mux cannot be set as a whole: "Invalid function".
    KvError setValue(const QString &value) override;
    KvError applyValue(const QString &value) override;
    std::vector<KvParamIssue> validate() const override;
    const personalities::KvParamTemplateMux *paramTemplate() const override { return m_template; }

    const std::vector<std::unique_ptr<KvParamMuxArm>> &arms() const { return m_arms; }
    int armCount() const { return int(m_arms.size()); }
    const QStringList &commonPorts() const { return m_template->commonPorts(); }
    bool requirePreferred() const { return m_requirePreferred; }

    // What every common port reaches, plus the arms' current connections the targets lack (invisible).
    KvParamChoices armChoices(bool annotate) const;
    // Connects the first arm that must be connected and has exactly one visible choice; true when that worked.
    bool applyMuxArmConnections();
    // The common ports resolved through the design context; ports that do not resolve are left out.
    KvLocationTextSet resolvedLocations() const;

protected slots:
    void armModified();

private:
    void addArmSteps(KvParamMuxArm &arm, const personalities::KvParamMuxArmTemplate &armTemplate);

    const personalities::KvParamTemplateMux *m_template;
    std::vector<std::unique_ptr<KvParamMuxArm>> m_arms;
    bool m_requirePreferred = false;
    std::unique_ptr<KvParamConnectionResolver> m_resolver;
};

} // namespace orvia::config_toolkit::parameters
