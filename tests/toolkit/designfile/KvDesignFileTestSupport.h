#pragma once

// Shared support of the design-file tests: prompts that answer from a script and record what was asked, a manager
// whose backend server counts how often the service is reached, and a fixture that copies example designs into a
// temporary folder beside a link to the example library.

#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvNewDesignData.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace orvia::test {

// One message box the prompts were asked to show.
struct KvDfShownMessage
{
    QString text;
    QString informativeText;
    QString detailedText;
};

// Answers every question from its fields and records each one; shows nothing and never waits.
class KvDfRecordingPrompts : public config_toolkit::KvDesignFileUserPrompts
{
public:
    QString getSaveFileName() override
    {
        asked << QStringLiteral("getSaveFileName");
        return saveFileName;
    }
    QMessageBox::StandardButton askSaveChanges(bool allowDiscard) override
    {
        asked << (allowDiscard ? QStringLiteral("askSaveChanges discard") : QStringLiteral("askSaveChanges"));
        return saveChangesAnswer;
    }
    QString getOpenFileName() override
    {
        asked << QStringLiteral("getOpenFileName");
        return openFileName;
    }
    std::unique_ptr<config_toolkit::KvNewDesignData>
    promptNewDesign(const QString &suggestedFileName, const std::optional<QString> &mcuMpn,
                    const std::optional<QStringList> &companionMpns,
                    const config_toolkit::KvNewDesignUpdateCallback &update) override
    {
        asked << QStringLiteral("promptNewDesign ") + suggestedFileName;
        newDesignSuggestions << suggestedFileName;
        offeredMcu = mcuMpn;
        offeredCompanions = companionMpns;
        newDesignUpdate = update;
        return std::make_unique<config_toolkit::KvNewDesignData>(newDesignResult, newDesignFileName, newDesignMpns,
                                                                 newDesignLibraryPath, newDesignLibrarySource);
    }
    QString selectDevice(const std::vector<config::ipc::KvDcDevice> &devices) override
    {
        asked << QStringLiteral("selectDevice");
        offeredDevices = devices;
        return selectedDevice;
    }
    QString selectLibraryFile(const QString &startPath) override
    {
        asked << QStringLiteral("selectLibraryFile");
        libraryDialogStarts << startPath;
        return libraryFile;
    }
    QString chooseFromList(const QString &labelText, const std::vector<config::ipc::KvParamChoice> &) override
    {
        asked << QStringLiteral("chooseFromList ") + labelText;
        return chosenFromList;
    }
    void showError(const QString &text, const QString &informativeText, const QString &detailedText) override
    {
        asked << QStringLiteral("showError");
        errors.push_back({ text, informativeText, detailedText });
    }
    void showInformation(const QString &text, const QString &informativeText, const QString &detailedText) override
    {
        asked << QStringLiteral("showInformation");
        informations.push_back({ text, informativeText, detailedText });
    }
    void showWarning(const QString &text, const QString &informativeText, const QString &detailedText) override
    {
        asked << QStringLiteral("showWarning");
        warnings.push_back({ text, informativeText, detailedText });
    }
    bool confirmLibraryPrograms(const QString &canonicalLibraryPath) override
    {
        asked << QStringLiteral("confirmLibraryPrograms");
        librariesToConfirm << canonicalLibraryPath;
        return confirmLibrary;
    }

    // The questions in the order asked, by operation name.
    QStringList asked;
    std::vector<KvDfShownMessage> errors;
    std::vector<KvDfShownMessage> informations;
    std::vector<KvDfShownMessage> warnings;
    QStringList newDesignSuggestions;
    // What the last new-design prompt was given to preselect.
    std::optional<QString> offeredMcu;
    std::optional<QStringList> offeredCompanions;
    QStringList libraryDialogStarts;
    QStringList librariesToConfirm;
    std::vector<config::ipc::KvDcDevice> offeredDevices;
    config_toolkit::KvNewDesignUpdateCallback newDesignUpdate;

    QString saveFileName;
    QString openFileName;
    QMessageBox::StandardButton saveChangesAnswer = QMessageBox::Cancel;
    int newDesignResult = 0;
    QString newDesignFileName;
    QStringList newDesignMpns;
    QString newDesignLibraryPath;
    int newDesignLibrarySource = config_toolkit::projmgmt::Default;
    QString selectedDevice;
    QString libraryFile;
    QString chosenFromList;
    bool confirmLibrary = false;

protected:
    int runDialog(QDialog &) override { return QDialog::Rejected; }
};

// A backend server that counts how often the service behind it is reached.
class KvDfCountingServer : public config_toolkit::IKvBackendServer
{
public:
    KvDfCountingServer(std::unique_ptr<config_toolkit::IKvBackendServer> inner, int &backendCalls)
        : m_inner(std::move(inner))
        , m_backendCalls(backendCalls)
    {
    }

    config::ipc::ConfiguratorBackendIf *backend() override
    {
        ++m_backendCalls;
        return m_inner->backend();
    }
    QString libraryPath() const override { return m_inner->libraryPath(); }
    int librarySource() const override { return m_inner->librarySource(); }
    bool toolProgramsAllowed() const override { return m_inner->toolProgramsAllowed(); }
    void allowToolPrograms() override { m_inner->allowToolPrograms(); }

private:
    std::unique_ptr<config_toolkit::IKvBackendServer> m_inner;
    int &m_backendCalls;
};

// A design-file manager over recording prompts whose servers count the service calls.
class KvDfTestManager : public config_toolkit::KvDesignFileManager
{
public:
    KvDfTestManager(const QString &libraryOverride, const QString &toolsOverride,
                    std::optional<config_toolkit::KvExpectedDeviceMpns> expected = std::nullopt)
        : KvDfTestManager(new KvDfRecordingPrompts, libraryOverride, toolsOverride, std::move(expected))
    {
    }

    config_toolkit::KvResultOrError<std::unique_ptr<config_toolkit::IKvBackendServer>>
    createBackendServer(config_toolkit::projmgmt::KvDeviceSupportLibraryFinderChainBase &finderChain,
                        const QString &toolsDirectory, bool readOnly) override
    {
        auto server = KvDesignFileManager::createBackendServer(finderChain, toolsDirectory, readOnly);
        if (server.isFailure())
            return server.error();
        return std::unique_ptr<config_toolkit::IKvBackendServer>(
            std::make_unique<KvDfCountingServer>(std::move(server.value()), backendCalls));
    }

    KvDfRecordingPrompts &recorded() const { return *m_recording; }

    // How often any server of this manager handed out its service.
    int backendCalls = 0;

private:
    KvDfTestManager(KvDfRecordingPrompts *prompts, const QString &libraryOverride, const QString &toolsOverride,
                    std::optional<config_toolkit::KvExpectedDeviceMpns> expected)
        : KvDesignFileManager(libraryOverride, toolsOverride, std::move(expected), prompts, new QUndoStack)
        , m_recording(prompts)
    {
    }

    KvDfRecordingPrompts *m_recording;
};

// The example library and tools, read as installed: the example parts need their evaluation kit.
class KvDfExampleLibraryScope
{
public:
    KvDfExampleLibraryScope()
        : m_savedKits(qgetenv("KV_SUPPORTED_KITS"))
    {
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK");
    }
    ~KvDfExampleLibraryScope() { qputenv("KV_SUPPORTED_KITS", m_savedKits); }

    static QString exampleRoot() { return QStringLiteral(KV_SOURCE_DIR "/examples"); }
    static QString exampleLibrary()
    {
        return exampleRoot() + QStringLiteral("/devicesupport/libraries/devicesupport.xml");
    }
    static QString exampleTools() { return exampleRoot() + QStringLiteral("/devicesupport/tools"); }

private:
    QByteArray m_savedKits;
};

// A temporary folder laid out like the examples: "designs" for copies of example designs and "devicesupport"
// linking to the example library, so that a copy's relative library hint still finds it. "tools_1.0" links to
// the example tools, outside any folder that holds a "tools" folder, so that no installed suite is found around
// it. Copies placed with copyDesignAway lose their hint.
class KvDfDesignFolder : public KvDfExampleLibraryScope
{
public:
    KvDfDesignFolder()
    {
        EXPECT_TRUE(m_folder.isValid());
        QDir root(m_folder.path());
        root.mkpath(QStringLiteral("designs"));
        QFile::link(exampleRoot() + QStringLiteral("/devicesupport"), root.filePath(QStringLiteral("devicesupport")));
        QFile::link(exampleTools(), root.filePath(QStringLiteral("tools_1.0")));
    }

    QString path() const { return m_folder.path(); }
    QString tools() const { return QDir(m_folder.path()).filePath(QStringLiteral("tools_1.0")); }
    // The canonical path of the example library, as the library confirmation names it.
    static QString canonicalExampleLibrary() { return QFileInfo(exampleLibrary()).canonicalFilePath(); }

    // Copies examples/designs/<name> into "designs" (as asName when given) and returns the copy's path.
    QString copyDesign(const QString &name, const QString &asName = QString()) const
    {
        return copyInto(QStringLiteral("designs"), name, asName);
    }
    // Copies the design two levels down, where its relative library hint names nothing.
    QString copyDesignAway(const QString &name) const
    {
        return copyInto(QStringLiteral("away/deeper"), name, QString());
    }
    // A path in "designs" where no file exists.
    QString missingDesign(const QString &name) const
    {
        return QDir(path()).filePath(QStringLiteral("designs/") + name);
    }

private:
    QString copyInto(const QString &subfolder, const QString &name, const QString &asName) const
    {
        QDir root(m_folder.path());
        root.mkpath(subfolder);
        const QString target = root.filePath(subfolder + QLatin1Char('/') + (asName.isEmpty() ? name : asName));
        const QString source = exampleRoot() + QStringLiteral("/designs/") + name;
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        return target;
    }

    QTemporaryDir m_folder;
};

} // namespace orvia::test
