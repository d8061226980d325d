#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"

namespace orvia::config_toolkit::projmgmt {

// The device of an old-layout file: only its MPN. It lives while such a file loads and is never written.
class KvDesignFileElementDevice_v1 : public IKvDesignFileElement
{
public:
    explicit KvDesignFileElementDevice_v1(const QString &mpn);

    QString mpn() const { return m_mpn; }
    QString elementName() const override { return QStringLiteral("Device"); }
    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    // Always throws KvXmlParseException: files are written in the new layout only.
    void writeXml(QXmlStreamWriter &writer) override;

private:
    QString m_mpn;
};

} // namespace orvia::config_toolkit::projmgmt
