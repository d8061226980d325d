/*
 * Ties an MPN to a block configuration and a netlist, and delegates reading, writing and change
 * tracking of those two parts to them. Both pointers are used without a check, so they must be set
 * before any of these calls.
 */
#include "toolkit/projmgmt/KvDesignFileElementDevice_v2.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orvia::config_toolkit::projmgmt {

KvDesignFileElementDevice_v2::KvDesignFileElementDevice_v2(
    const QString &mpn, std::shared_ptr<KvDesignFileElementPersonalities> blockConfig,
    std::shared_ptr<KvDesignFileElementNetlist> netlist)
    : m_mpn(mpn)
    , m_blockConfig(std::move(blockConfig))
    , m_netlist(std::move(netlist))
{
}

// Copies the pointers and not the contents: a later change to the configuration or netlist through
// either device shows in both, including its modified state.
KvDesignFileElementDevice_v2::KvDesignFileElementDevice_v2(const QString &mpn,
                                                           const KvDesignFileElementDevice_v2 &other)
    : KvDesignFileElementDevice_v2(mpn, other.m_blockConfig, other.m_netlist)
{
}

void KvDesignFileElementDevice_v2::setMpn(const QString &mpn)
{
    // The comparison needs the old text, so it comes before the assignment.
    setModified(mpn != m_mpn);
    m_mpn = mpn;
}

void KvDesignFileElementDevice_v2::readXml(QXmlStreamReader &reader, int fileVersion)
{
    // Must precede the loop, since the first step to a child element discards the attributes of
    // Device.
    m_mpn = reader.attributes().value(QStringLiteral("mpn")).toString();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("BlockConfig"))
            m_blockConfig->readXml(reader, fileVersion);
        else if (reader.name() == QLatin1String("Netlist"))
            m_netlist->readXml(reader, fileVersion);
        else
            reader.skipCurrentElement();
    }
    setModified(false);
}

void KvDesignFileElementDevice_v2::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(elementName());
    writer.writeAttribute(QStringLiteral("mpn"), m_mpn);
    m_blockConfig->writeXml(writer);
    m_netlist->writeXml(writer);
    writer.writeEndElement();
    setModified(false);
}

bool KvDesignFileElementDevice_v2::isModified() const
{
    return m_blockConfig->isModified() || m_netlist->isModified() || IKvDesignFileElement::isModified();
}

} // namespace orvia::config_toolkit::projmgmt
