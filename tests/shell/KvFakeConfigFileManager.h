#pragma once

// Shared by the window's and the generate run's tests: a tool's configuration of one text value and its
// configuration-file manager, which writes the value into the generated header and source.
#include "base/KvApplicationLocation.h"
#include "base/KvConfigFileManager.h"
#include "base/KvConfigurationBase.h"
#include "base/KvNoticeType.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace orvia::test {

// A document of one text value, with one error notice per entry of its error list and one warning per entry of its
// warning list.
class KvFakeConfiguration : public config_toolkit::KvConfigurationBase
{
public:
    KvFakeConfiguration()
        : KvConfigurationBase(2, 0)
    {
    }

    void edit(const QString &newValue)
    {
        value = newValue;
        setModified(true);
    }

    bool isEmpty() const override { return value.isEmpty(); }
    void reset() override { value.clear(); }
    void collectNotices(std::vector<config_toolkit::KvNotice> &notices) override
    {
        for (const QString &error : errors) {
            notices.emplace_back(config_toolkit::errorNoticeType(),
                                 std::make_shared<config_toolkit::KvApplicationLocation>(), error);
        }
        for (const QString &warning : warnings) {
            notices.emplace_back(config_toolkit::warningNoticeStyle(),
                                 std::make_shared<config_toolkit::KvApplicationLocation>(), warning);
        }
    }

    QString value;
    QStringList errors;
    QStringList warnings;
};

class KvFakeConfigFileManager : public config_toolkit::KvConfigFileManager
{
public:
    explicit KvFakeConfigFileManager(KvFakeConfiguration *configuration, QObject *parent)
        : KvConfigFileManager(configuration, parent)
        , document(configuration)
    {
    }

    void generate(QString *xmlText, QString *headerText, QString *sourceText) override
    {
        if (xmlText)
            *xmlText = toXml();
        if (headerText)
            *headerText = QStringLiteral("/* header %1 */").arg(document->value);
        if (sourceText)
            *sourceText = QStringLiteral("/* source %1 */").arg(document->value);
    }
    QString appName() const override { return QStringLiteral("Plexa"); }
    QString fileExtension() const override { return QStringLiteral(".kvplexa"); }
    QString generatedFileBaseName() const override { return QStringLiteral("kvcfg_plexa"); }
    QString headerStartMarker() const override { return QStringLiteral("PLEXA_CONFIG_START"); }
    QString headerEndMarker() const override { return QStringLiteral("PLEXA_CONFIG_END"); }
    void writeXmlBody(QXmlStreamWriter &writer) const override
    {
        writer.writeTextElement(QStringLiteral("value"), document->value);
    }
    config_toolkit::KvError readXmlBody(QXmlStreamReader &reader, int, int) override
    {
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("value"))
                document->value = reader.readElementText();
            else
                reader.skipCurrentElement();
        }
        return config_toolkit::KvError::success();
    }

private:
    KvFakeConfiguration *document;
};

// The text of a configuration file of the fake tool (or of another tool, or of a newer major version).
inline QString fakeConfigText(const QString &value, const QString &app = QStringLiteral("Plexa"), int major = 2)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Configuration app=\"%1\" major=\"%2\" minor=\"0\">\n"
                          "    <value>%3</value>\n</Configuration>\n")
        .arg(app, QString::number(major), value);
}

} // namespace orvia::test
