#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"
#include "toolkit/projmgmt/KvConfiguratorSettings.h"

#include <map>

namespace orvia::config_toolkit::projmgmt {

// The data configurator tools keep in the design, per configurator name; the design file does not interpret it.
// Entries are only added or replaced.
class KvDesignFileElementConfigurators : public IKvDesignFileElement
{
public:
    QString elementName() const override { return QStringLiteral("ConfiguratorData"); }
    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    void writeXml(QXmlStreamWriter &writer) override;

    void setParam(const QString &configurator, const QString &name, const QString &value, const QString &type);
    void setCustomData(const QString &configurator, const QString &blockName, const QString &text);
    const std::map<QString, KvConfiguratorParamEntry> &params(const QString &configurator) const;
    const std::map<QString, QString> &customData(const QString &configurator) const;

private:
    void readSettings(QXmlStreamReader &reader);

    std::map<QString, KvConfiguratorSettings> m_configurators;
};

} // namespace orvia::config_toolkit::projmgmt
