#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"
#include "toolkit/projmgmt/KvDesignFileMuxData.h"
#include "toolkit/projmgmt/KvDesignFileNetData.h"

#include <memory>
#include <set>

namespace orvia::config_toolkit::projmgmt {

// The connectivity the user fixed for one device: nets and muxes with their pinned routes. The design netlist
// edits the records in place and calls setModified after each edit.
class KvDesignFileElementNetlist : public IKvDesignFileElement
{
public:
    using Nets = std::set<std::shared_ptr<KvDesignFileNetData>, KvDesignFileNetDataLess>;
    using Muxes = std::set<std::shared_ptr<KvDesignFileMuxData>, KvDesignFileMuxDataLess>;

    QString elementName() const override { return QStringLiteral("Netlist"); }
    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    void writeXml(QXmlStreamWriter &writer) override;

    Nets &nets() { return m_nets; }
    const Nets &nets() const { return m_nets; }
    Muxes &muxes() { return m_muxes; }
    const Muxes &muxes() const { return m_muxes; }

private:
    Nets m_nets;
    Muxes m_muxes;
};

} // namespace orvia::config_toolkit::projmgmt
