#pragma once

#include "base/KvError.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/KvConstraintList.h"
#include "toolkit/personalities/KvParam.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::personalities {

class IKvPersonalityDesignContext;
class KvPersonalityTemplateInfo;

// One configured instance of a personality template at a location of a device: owns the live parameters made
// from the template's parameter templates, in their declared order, and sets any of them by id, mux arms included
// (the mux id, "#MUX#" and the arm index).
class KvPersonality : public QObject
{
    Q_OBJECT

public:
    KvPersonality(const KvPersonalityTemplateInfo *templateInfo, const fitter::fitlib::KvFitChipLocation &location);
    ~KvPersonality() override;

    // The location text, ":" and the template id.
    const QString &id() const { return m_id; }
    const QString &locationId() const { return m_locationId; }
    const fitter::fitlib::KvFitChipLocation &location() const { return m_location; }
    const KvPersonalityTemplateInfo *templateData() const { return m_template; }
    // Whether the template stands in for one the template manager did not find.
    bool hasMissingTemplate() const;
    const QString &lockReason() const { return m_lockReason; }
    IKvPersonalityDesignContext *designContext() const { return m_designContext.get(); }

    // The parameter ids in declared order.
    const QStringList &paramIds() const { return m_paramOrder; }
    // The parameters in declared order.
    std::vector<parameters::KvParam *> params() const;
    // The parameter of the id, or null.
    parameters::KvParam *param(const QString &id) const;
    // The parameter of the id; throws std::out_of_range when there is none.
    parameters::KvParam &paramAt(const QString &id) const;

    // Emits modified(), also when the text is unchanged.
    void setLockReason(const QString &reason);
    // Takes the context over and hands it, unowned, to every parameter.
    void setDesignContext(std::unique_ptr<IKvPersonalityDesignContext> context);
    KvError setParamValue(const QString &id, const QString &value);
    // The constraints of every parameter, in declared order.
    validation::KvConstraintList connections() const;

    // The location text made a C identifier.
    QString defaultName() const;
    // The first alias of the location made a C identifier, else the default name.
    QString identifierName() const;
    // The location's display name, with its aliases in brackets when it has any.
    QString locationDisplayName() const;
    // [first, location text, template id], the template id left out when empty.
    QStringList noticeOwnerPath(const QString &first) const;

    // A personality of the same template and location with the editable parameters' values copied.
    std::unique_ptr<KvPersonality> clone() const;

signals:
    void modified();

private:
    KvError setArmValue(const QString &id, const QString &value);

    QString m_id;
    QString m_locationId;
    std::unordered_map<QString, std::unique_ptr<parameters::KvParam>> m_params;
    QStringList m_paramOrder;
    fitter::fitlib::KvFitChipLocation m_location;
    const KvPersonalityTemplateInfo *m_template;
    QString m_lockReason;
    std::unique_ptr<IKvPersonalityDesignContext> m_designContext;
};

} // namespace orvia::config_toolkit::personalities
