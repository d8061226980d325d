#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QString>

#include <memory>

namespace orvia::config_toolkit::devicedb {
class KvDesignDeviceData;
}
namespace orvia::config_toolkit::parameters {
class KvParam;
}

namespace orvia::config_toolkit::personalities {

// The declaration of one parameter of a personality template, as read from the file: every attribute is kept as
// its text, literal or expression; the live parameter made from it decides which. Immutable once built.
class KvParamTemplate
{
public:
    KvParamTemplate(const KvParamTemplate &) = delete;
    KvParamTemplate &operator=(const KvParamTemplate &) = delete;

    // A new live parameter of the template's kind, without parent.
    virtual std::unique_ptr<parameters::KvParam> createParam() const = 0;
    // Whether the template can be used at the personality's location of the device; true unless the kind says
    // otherwise.
    virtual bool isSupported(const devicedb::KvDesignDeviceData &deviceData,
                             const fitter::fitlib::KvFitChipLocation &location) const;
    // Whether every text is taken as it stands, never as an expression; false unless the kind says otherwise.
    virtual bool isVerbatim() const;
    virtual ~KvParamTemplate();

    // The kind number (parameters::KvParamKind), fixed by the constructor of each kind.
    int kind() const { return m_kind; }

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &group() const { return m_group; }
    const QString &description() const { return m_description; }
    const QString &defaultValue() const { return m_defaultValue; }
    const QString &visible() const { return m_visible; }
    const QString &editable() const { return m_editable; }
    const QString &inSummary() const { return m_inSummary; }

protected:
    KvParamTemplate(int kind, const QString &id, const QString &name, const QString &group, const QString &description,
                    const QString &defaultValue, const QString &visible, const QString &editable,
                    const QString &inSummary);

private:
    int m_kind;
    QString m_id;
    QString m_name;
    QString m_group;
    QString m_description;
    QString m_defaultValue;
    QString m_visible;
    QString m_editable;
    QString m_inSummary;
};

} // namespace orvia::config_toolkit::personalities
