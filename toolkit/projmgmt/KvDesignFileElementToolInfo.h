#pragma once

#include "base/KvVersion.h"
#include "toolkit/projmgmt/IKvDesignFileElement.h"

#include <optional>

namespace orvia::config_toolkit::projmgmt {

// The version of the tool that wrote the file: the file's version is kept when read, the running tool's is
// always written.
class KvDesignFileElementToolInfo : public IKvDesignFileElement
{
public:
    explicit KvDesignFileElementToolInfo(const KvVersion &toolVersion);

    QString elementName() const override { return QStringLiteral("ToolInfo"); }
    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    void writeXml(QXmlStreamWriter &writer) override;

    const KvVersion &toolVersion() const { return m_toolVersion; }
    const std::optional<KvVersion> &fileToolVersion() const { return m_fileToolVersion; }

private:
    KvVersion m_toolVersion;
    std::optional<KvVersion> m_fileToolVersion;
};

} // namespace orvia::config_toolkit::projmgmt
