#pragma once

#include "tests/common/KvTestSupport.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"
#include "toolkit/projmgmt/KvDesignFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace orvia::test {

inline QString managerExampleRoot()
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport");
}

inline QString managerExampleDesign(const QString &name)
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + name;
}

// Copies the folder with everything below it.
inline void managerCopyFolder(const QString &from, const QString &to)
{
    QDir(to).mkpath(QStringLiteral("."));
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            managerCopyFolder(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

// A design file of version 12 holding the given Device elements.
inline QByteArray managerDesignText(const QByteArray &devices)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Design version=\"12\" xmlns=\"urn:orvia:config-toolkit:schemas:/xsd/kvdesignfile_v3\">\n"
                      "    <ToolInfo version=\"1.0.0\"/>\n    <Devices>\n")
        + devices + "    </Devices>\n    <Libraries/>\n    <ConfiguratorData/>\n</Design>\n";
}

// An empty device element of the part.
inline QByteArray managerDevice(const QByteArray &mpn)
{
    return "        <Device mpn=\"" + mpn + "\"><BlockConfig/><Netlist/></Device>\n";
}

// The example library as the backend sets it up: every example part supported (the evaluation kit named), the
// example templates loaded, and a design folder of its own for each test.
class KvManagerLibrary
{
public:
    // The devices of the example library, or of the given devices folder.
    explicit KvManagerLibrary(const QString &devicesFolder = managerExampleRoot() + "/libraries/korpa-1.0/devices",
                              const QString &libraryRoot = managerExampleRoot())
        : paths(QDir(libraryRoot))
    {
        const QByteArray kits = qgetenv("KV_SUPPORTED_KITS");
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK,TVK5-MOD-KIT");
        config_toolkit::content::findSupportedKits(registry, QDir(devicesFolder), nullptr);
        qputenv("KV_SUPPORTED_KITS", kits);
        environment.pathUtils = &paths;
        environment.templateManager = &templates;
        environment.supportedKits = &registry;
        environment.schemaRegistry = &schemas;
        environment.toolProgramsAllowed = true;
        config_toolkit::content::loadPersonalityTemplates(templates, paths, environment);
    }

    // Copies the text into the test's folder under the name and reads it.
    std::unique_ptr<config_toolkit::projmgmt::KvDesignFile> openText(const QString &name, const QByteArray &text)
    {
        const QString path = folder.filePath(name);
        writeFile(path, text);
        return open(path);
    }

    std::unique_ptr<config_toolkit::projmgmt::KvDesignFile> openCopy(const QString &example)
    {
        return openText(QFileInfo(example).fileName(), readFile(example));
    }

    std::unique_ptr<config_toolkit::projmgmt::KvDesignFile> open(const QString &path)
    {
        auto file = config_toolkit::projmgmt::openDesignFile(QFileInfo(path), environment);
        EXPECT_TRUE(file.isSuccess()) << file.message().toStdString();
        return file.isSuccess() ? std::move(file.value()) : nullptr;
    }

    QTemporaryDir folder;
    config_toolkit::content::KvDeviceRegistry registry;
    config_toolkit::content::KvExplicitLocationPathUtils paths;
    config_toolkit::content::KvPersonalityTemplateManager templates {
        config_toolkit::personalities::KvTemplateUpgradeMap()
    };
    config_toolkit::xml_utils::KvXmlSchemaRegistry schemas { config_toolkit::KvVersion(1, 0) };
    config_toolkit::KvBackendEnvironment environment;
};

} // namespace orvia::test
