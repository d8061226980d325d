#pragma once

#include "base/KvExpectedDeviceMpns.h"
#include "base/KvNotice.h"
#include "base/KvResultOrError.h"
#include "toolkit/designfile/KvDesignOpenAhead.h"
#include "toolkit/designfile/KvFileManager.h"
#include "toolkit/designfile/KvNewDesignDataUpdate.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QUndoStack;

namespace orvia::config::ipc {
class ConfiguratorBackendIf;
}

namespace orvia::config_toolkit {

class IKvBackendServer;
struct KvDesignChangeSet;
class KvDesignFileDeviceModifier;
class KvDesignFileUserPrompts;
class KvLocation;
class KvLocationInfoLocation;

namespace projmgmt {
class KvDeviceSupportLibraryFinderChainBase;
}

// The file manager of a design file (".orvia"). Every hook goes through the in-process backend service of one
// backend server, created for each design over the device support library that the finder chain locates. The
// manager keeps one device modifier per design device and relays their change signals. Every failure is shown once
// through the prompts; callers see a bool, an empty result or a failed result.
//
// A library that only the design names (found through its hint or the project around it, and not the one the user
// last confirmed) runs none of its tool programs until the user confirms it when the design is opened.
class KvDesignFileManager : public KvFileManager
{
    Q_OBJECT

public:
    // Takes ownership of the prompts and the undo stack. libraryOverride and toolsOverride come from the command
    // line and are empty when not given; expectedDevices applies to the first design only.
    KvDesignFileManager(const QString &libraryOverride, const QString &toolsOverride,
                        std::optional<KvExpectedDeviceMpns> expectedDevices, KvDesignFileUserPrompts *prompts,
                        QUndoStack *undoStack, QObject *parent = nullptr);
    ~KvDesignFileManager() override;

    bool openExistingFile(const QString &path) override;
    std::unique_ptr<KvOpenNewFileData> promptNewDesign(const QString &suggestedName) override;
    QString newFile(std::unique_ptr<KvOpenNewFileData> data) override;
    bool closeFile() override;
    // With generate the design's configuration code is generated after a successful save; a failed generation
    // still counts as a saved file and is reported through codeGenerationFailed.
    bool saveFile(const QString &path, bool generate) override;
    bool saveFileAs(const QString &path) override;

    virtual KvResultOrError<std::unique_ptr<IKvBackendServer>>
    createBackendServer(projmgmt::KvDeviceSupportLibraryFinderChainBase &finderChain, const QString &toolsDirectory,
                        bool readOnly);
    // The command line's tools folder, else the nearest installed one above the program.
    virtual KvResultOrError<QString> toolsDirectory() const;
    static KvResultOrError<QString> toolsDirectoryFor(const QString &toolsOverride);
    // Starts opening the design on a second thread as openExistingFile opens it with these overrides; null where
    // that cannot be done. A manager given it with setOpenAhead takes that open instead of opening the file again.
    static std::unique_ptr<KvDesignOpenAhead> openAhead(const QString &libraryOverride, const QString &toolsOverride,
                                                        const QString &path, bool checksDevices);
    // The first open of this manager takes the open ahead when it opens the same file through the same library and
    // tools, and closes it otherwise. The caller keeps it alive as long as the manager.
    void setOpenAhead(KvDesignOpenAhead *openAhead) { m_openAhead = openAhead; }

    // Null without a server.
    config::ipc::ConfiguratorBackendIf *backend() const;
    IKvBackendServer *backendServer() const { return m_server.get(); }
    KvDesignFileUserPrompts *designPrompts() const { return m_prompts; }
    // Throws std::out_of_range for an id that is not a device of the open design.
    KvDesignFileDeviceModifier *deviceModifier(const QString &deviceId) const;
    bool hasDeviceModifier(const QString &deviceId) const;
    std::vector<config::ipc::KvDcDevice> designDevices() const;
    void rebuildDeviceModifiers();
    // What the new-design prompt offers for the file name and library typed so far.
    KvNewDesignDataUpdate validateNewDesignLibrary(const QString &designPath, const QString &libraryPath);
    // The design's notices captured after the last code generation.
    const std::vector<config::ipc::KvNotice> &generationNotices() const { return m_generationNotices; }

    // The library of the open design; empty, and Default, without a server.
    QString libraryPath() const;
    int librarySource() const;
    // Offers to save a modified design, then asks for the new library; empty when cancelled.
    QString libraryChangeFileName();
    // Stores the library as the design's hint, saves and reopens the design.
    void changeLibrary(const QString &libraryFile);
    // The device whose locations offer the template; asks the user when more than one does. An empty value means
    // the user cancelled.
    KvResultOrError<QString> selectDeviceFor(const QString &templateId);
    void setConfiguratorParam(const QString &configurator, const QString &name, const QString &value);
    QString configuratorCustomData(const QString &configurator, const QString &key, const QString &defaultValue);
    config::ipc::KvPersonalityUpdateReport migratePersonalities(bool reportOnly);
    // Applies the fixup through its device's modifier without an undo command; a fixup naming no device of the
    // design shows an error and changes nothing.
    KvDesignChangeSet applyFixup(const config::ipc::KvFixup &fixup);
    // Emits through the change's device; a change of no device of the design emits nothing.
    void emitChanges(const KvDesignChangeSet &changes);
    void showWarning(const QString &text, const QString &informativeText, const QString &detailedText);

    // The design's notices, typed: root-cause errors that arose since the last code generation are tasks.
    KvNotices notices();
    // Applies a notice's fixup as an undoable change; a fixup naming no device of the design shows an error.
    void performFixup(std::function<void()> onUndoRedo, const config::ipc::KvFixup &fixup);
    // The location whose personality has the identifier name; null when none has.
    std::unique_ptr<KvLocation> findPersonalityLocation(const QString &identifierName);
    // A location and a parameter from "location.parameter".
    static std::unique_ptr<KvLocationInfoLocation> locationFromPath(const QString &deviceId, const QString &dottedPath);
    static QIcon guidanceIcon(const config::ipc::KvParamChoice &choice);

signals:
    void completeRefreshRequired();
    void locationChanged();
    void paramValueChanged();
    // The message and the root-cause notices as rich text; the details, plain text, are the service's own account
    // of what failed.
    void codeGenerationFailed(const QString &failureMsg, const QString &failureInfo, const QString &failureDetails);

private:
    std::vector<std::string> expectedDeviceList() const;
    // The server and the open of the file made ahead, when the open ahead was made for this open.
    std::optional<KvDesignOpenAhead::Opened> takeOpenAhead(const QString &path, const QString &toolsDirectory);
    // Shows why the open failed and, where the library may be the cause, lets the user choose another one.
    bool reportFailedOpen(const QString &path, const config::ipc::KvErr &err);
    bool retryWithChosenLibrary(const QString &path);
    // A library that only the design names runs no tool program until the user confirms it.
    void confirmLibraryPrograms();
    void storeChosenLibraryAsHint(const QString &designPath);
    QString generationFailureInfo() const;
    static QString generatedFilesAccount(const QString &folder, const QStringList &written, const QStringList &removed);
    void showUnknownDeviceFixupError(const QString &deviceId, const config::ipc::KvFixup &fixup);
    // A fixup's data under the key (a KvFixupDataKey); empty when missing.
    static QString fixupValue(const config::ipc::KvFixup &fixup, int key);
    // The part numbers of one kind in numeric order.
    QStringList supportedDevices(IKvBackendServer &server, int kind) const;

    QString m_libraryOverride;
    QString m_toolsOverride;
    std::unique_ptr<IKvBackendServer> m_server;
    KvDesignFileUserPrompts *m_prompts;
    std::unordered_map<QString, std::unique_ptr<KvDesignFileDeviceModifier>> m_deviceModifiers;
    std::vector<config::ipc::KvNotice> m_generationNotices;
    std::optional<KvExpectedDeviceMpns> m_expectedDevices;
    KvDesignOpenAhead *m_openAhead = nullptr;
};

} // namespace orvia::config_toolkit
