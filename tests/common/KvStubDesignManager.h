/*
 * Answers the design manager calls with fixed neutral values, so a fake needs to override only
 * what its test looks at. Nothing is kept between calls: a setter drops its arguments, and the
 * matching getter still answers empty afterwards. Reads that return by value build an empty
 * result, and those that return a raw or shared pointer answer null. Reads that return a reference
 * need an object that outlives the call: the alias getters use function-local statics, while the
 * category locations throw instead.
 */
#pragma once

#include "toolkit/design/IKvDesignManager.h"
#include "toolkit/design/KvDesignRouteResult.h"

#include <stdexcept>

namespace orvia::test {

// A design model with no devices and nothing stored: every read answers empty, every change succeeds without
// effect. Test fakes derive from it and override only what their test looks at.
class KvStubDesignManager : public orvia::config_toolkit::config_hw::IKvDesignManager
{
public:
    using KvError = orvia::config_toolkit::KvError;

    orvia::config_toolkit::config_hw::IKvLockedResourcesManager *getLockedResourcesManager() override
    {
        // Code under test that goes through this pointer without a null check needs a fake that
        // overrides the method.
        return nullptr;
    }
    KvError save() override { return KvError::success(); }
    KvError saveAs(const QFileInfo &) override { return KvError::success(); }
    // Stays false even after a change has reported success, so a test of code that reacts to
    // unsaved changes has to override it.
    bool isModified() override { return false; }
    bool isChangedOnDisk() override { return false; }
    QStringList getDeviceIds() override { return {}; }
    QString getDeviceDisplayName(const QString &) override { return {}; }
    // Null for any id, in keeping with getDeviceIds(), which names no device.
    const orvia::config_toolkit::devicedb::KvDcDevice *getDevice(const QString &) override { return nullptr; }
    void setDevices(const std::vector<const orvia::config_toolkit::devicedb::KvDcDevice *> &) override {}
    void setExpectedDevices(const std::optional<QStringList> &) override {}
    // Succeeds whatever list setExpectedDevices() was given, since that list is dropped; a
    // mismatch has to come from an override.
    KvError verifyExpectedDevices() override { return KvError::success(); }
    std::shared_ptr<orvia::config_toolkit::schematic::KvSchematicData> generateSchematic(const QString &,
                                                                                         int) override
    {
        return nullptr;
    }
    QStringList queryNames(const QString &, bool, qint8, const QString &) override { return {}; }
    orvia::config_toolkit::config_hw::KvDesignRouteResult getRoutes(const QString &) override
    {
        // Success together with an empty value: the caller sees a device without routes, not a
        // read that failed.
        return { KvError::success(), {} };
    }
    KvError updateRoutes(const QString &, const orvia::config_toolkit::config_hw::KvDesignRouteUpdate &) override
    {
        return KvError::success();
    }
    // No device holds locations here.
    const QList<orvia::config_toolkit::config_hw::KvLocationTreeItem> &
    getCategoryLocations(const QString &, orvia::config_toolkit::devicedb::KvHwBlockProfile) override
    {
        // Unlike the alias getters, this has no empty object to refer to, so code that gets here
        // without an override ends in std::out_of_range, not in an empty loop.
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    const std::map<QString, QStringList> &getAliasMap(const QString &) override
    {
        // Static because the caller receives a reference; a local map would be gone on return. The
        // one const map serves all devices and all instances.
        static const std::map<QString, QStringList> none;
        return none;
    }
    const QStringList &getAliases(const QString &, const QString &) override
    {
        // Static for the same reason as the map in getAliasMap().
        static const QStringList none;
        return none;
    }
    void setAliases(const QString &, const QString &, const QStringList &) override {}
    QStringList getPersonalityLocations(const QString &) override { return {}; }
    std::vector<const orvia::config_toolkit::personalities::KvPersonalityTemplateInfo *>
    getPersonalityTemplates(const QString &, const QString &) override
    {
        return {};
    }
    orvia::config_toolkit::KvResultOrError<std::shared_ptr<orvia::config_toolkit::personalities::KvPersonality>>
    getPersonality(const QString &, const QString &, bool) override
    {
        // The result wraps a null pointer, not an error, so a caller has to look at the pointer as
        // well as at the error.
        return std::shared_ptr<orvia::config_toolkit::personalities::KvPersonality>();
    }
    KvError setPersonality(const QString &, const QString &, const QString &, const QString &,
                           const std::vector<std::pair<QString, QString>> &) override
    {
        return KvError::success();
    }
    KvError setParameter(const QString &, const QString &, const QString &, const QString &) override
    {
        return KvError::success();
    }
    std::map<QString, orvia::config_toolkit::projmgmt::KvConfiguratorParamEntry>
    getConfiguratorParams(const QString &) override
    {
        return {};
    }
    KvError setConfiguratorCustomData(const QString &, const QString &, const QString &, const QString &) override
    {
        return KvError::success();
    }
    std::map<QString, QString> getConfiguratorCustomData(const QString &) override { return {}; }
    KvError setConfiguratorParam(const QString &, const QString &, const QString &) override
    {
        return KvError::success();
    }
    std::vector<std::shared_ptr<orvia::config_toolkit::validation::KvConstraintBase>>
    getConstraints(const QString &, const QString &) override
    {
        return {};
    }
    std::vector<orvia::config_toolkit::personalities::KvDesignNotice> getAllNotices() override { return {}; }
    QString getCodePreview(const QString &, const QString &) override { return {}; }
    QList<orvia::config_toolkit::devicedb::KvHwBlockProfile> getHwResourceCategories(const QString &) override
    {
        return {};
    }
    // Reports success without writing any file, so a test that looks for generated output needs
    // its own override.
    KvError generateCode(bool) override { return KvError::success(); }
    KvError importPersonalities(const std::vector<orvia::config_toolkit::config_hw::KvImportDeviceData> &) override
    {
        return KvError::success();
    }
    void setCodeGenOverride(const std::optional<QDir> &) override {}
    QString getDeviceLibraryHintPath() override { return {}; }
    // The plain false becomes the value of the result, not an error. The path given is dropped,
    // and getDeviceLibraryHintPath() goes on answering empty.
    config_toolkit::KvResultOrError<bool> setDeviceLibraryHintPath(const QString &) override { return false; }
};

} // namespace orvia::test
