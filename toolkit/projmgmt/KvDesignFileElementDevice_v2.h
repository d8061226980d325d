#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include <memory>

namespace orvia::config_toolkit::projmgmt {

// One device of the design: its MPN, what is configured at its locations and its netlist. A device made from
// another shares both with it.
class KvDesignFileElementDevice_v2 : public IKvDesignFileElement
{
public:
    KvDesignFileElementDevice_v2(const QString &mpn, std::shared_ptr<KvDesignFileElementPersonalities> blockConfig,
                                 std::shared_ptr<KvDesignFileElementNetlist> netlist);
    KvDesignFileElementDevice_v2(const QString &mpn, const KvDesignFileElementDevice_v2 &other);

    const QString &mpn() const { return m_mpn; }
    // Modified exactly when the text differs from the stored MPN.
    void setMpn(const QString &mpn);
    const std::shared_ptr<KvDesignFileElementPersonalities> &blockConfig() const { return m_blockConfig; }
    const std::shared_ptr<KvDesignFileElementNetlist> &netlist() const { return m_netlist; }

    QString elementName() const override { return QStringLiteral("Device"); }
    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    void writeXml(QXmlStreamWriter &writer) override;
    bool isModified() const override;

private:
    QString m_mpn;
    std::shared_ptr<KvDesignFileElementPersonalities> m_blockConfig;
    std::shared_ptr<KvDesignFileElementNetlist> m_netlist;
};

} // namespace orvia::config_toolkit::projmgmt
