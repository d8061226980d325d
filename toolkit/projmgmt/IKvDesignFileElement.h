#pragma once

#include <QString>
#include <QXmlStreamReader>

#include <boost/noncopyable.hpp>

class QXmlStreamWriter;

namespace orvia::config_toolkit::projmgmt {

// One part of the design file. A reader starts on the element's start tag and leaves the reader on its end tag
// (or with an error raised on the reader); reading and writing both leave the element unmodified.
class IKvDesignFileElement : private boost::noncopyable
{
public:
    virtual ~IKvDesignFileElement() = default;

    virtual QString elementName() const = 0;
    virtual void readXml(QXmlStreamReader &reader, int fileVersion) = 0;
    virtual void writeXml(QXmlStreamWriter &writer) = 0;
    virtual bool isModified() const { return m_modified; }

    void setModified(bool modified = true) { m_modified = modified; }

private:
    bool m_modified = false;
};

// The value of the reader's current element's attribute, empty when the element has none.
inline QString xmlAttribute(const QXmlStreamReader &reader, const QString &name)
{
    return reader.attributes().value(name).toString();
}

} // namespace orvia::config_toolkit::projmgmt
