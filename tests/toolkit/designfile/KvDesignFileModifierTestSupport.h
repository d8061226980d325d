#pragma once

#include "tests/common/KvTestSupport.h"
#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/ipc/ConfiguratorBackend.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUndoStack>

#include <thrift/Thrift.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace orvia::test {

namespace modrpc = ::orvia::config::ipc;

// Records every error and list question instead of showing it; the list question is answered from a script.
class KvModRecordingPrompts : public config_toolkit::KvDesignFileUserPrompts
{
public:
    QString chooseFromList(const QString &labelText, const std::vector<modrpc::KvParamChoice> &choices) override
    {
        questions << labelText;
        // Holds the choices of the latest question, while questions keeps the label of each one
        // asked.
        offered = choices;
        // Returned without checking it against the choices, so a test can also script an answer
        // that was not offered. Unless set, it is a null QString.
        return listAnswer;
    }
    void showError(const QString &text, const QString &informativeText, const QString &detailedText) override
    {
        // Only the first two parts are separated: "A", "B" and "C" are stored as "A | BC".
        errors << text + QStringLiteral(" | ") + informativeText + detailedText;
    }
    // Warnings go into the same list as errors, but with the main text alone and no " | ", so a
    // test counting errors counts warnings too.
    void showWarning(const QString &text, const QString &, const QString &) override { errors << text; }
    bool confirmLibraryPrograms(const QString &) override { return false; }

    QStringList errors;
    QStringList questions;
    std::vector<modrpc::KvParamChoice> offered;
    QString listAnswer;

protected:
    // Returns at once without executing the dialog, so a test cannot block on user input.
    int runDialog(QDialog &) override { return QDialog::Rejected; }
};

// A design held in memory behind the backend interface, so that each rule of the modifier can be shown on a small
// design of its own: a flat list of locations with their templates, the placed personalities, aliases and routes.
// Operations named in throwing raise the service's exception; changes named in failing answer unsuccessfully.
class KvModScriptedBackend : public modrpc::ConfiguratorBackendNull
{
public:
    struct Param
    {
        std::string id;
        std::string value;
        bool editable;
    };

    // The one device that enter() accepts. Tests that change it must pass the same id in their
    // calls.
    std::string device = "DEV[0]";
    std::vector<modrpc::KvLocationInfo> tree;
    std::map<std::string, std::vector<modrpc::KvPersonalityTemplate>> templates;
    // Default parameters by template id.
    std::map<std::string, std::vector<Param>> defaults;
    // Keyed by location, so a location holds at most one personality and placing another replaces
    // it.
    std::map<std::string, modrpc::KvPersonality> placed;
    std::map<std::string, std::vector<std::string>> aliasTable;
    std::vector<modrpc::KvRoute> routeTable;
    std::vector<modrpc::KvNotice> noticeList;
    // Holds method names as passed to enter(), such as "getRoutes". Operations that do not go
    // through enter(), such as openDesign, are unaffected by it.
    std::set<std::string> throwing;
    // Consulted by setPersonality, setParameter, setAliases and updateRoutes; naming another
    // operation here has no effect.
    std::set<std::string> failing;
    // Runs after every successful change, to model side effects on other locations.
    std::function<void()> afterChange;

    std::vector<std::string> calls;
    // One entry per setPersonality call that got past enter(), including calls that were then
    // refused.
    std::vector<std::map<std::string, std::string>> placedValues;
    std::vector<std::tuple<std::string, std::string, std::string>> parameterWrites;
    std::vector<modrpc::KvRouteUpdate> routeUpdates;

    static modrpc::KvPersonalityTemplate makeTemplate(const std::string &id, const std::string &name,
                                                      const std::string &version)
    {
        modrpc::KvPersonalityTemplate entry;
        entry.id = id;
        entry.displayName = name;
        entry.version = version;
        return entry;
    }

    void addLocation(const std::string &id, std::vector<modrpc::KvPersonalityTemplate> offered = {},
                     const std::string &lockReason = std::string())
    {
        modrpc::KvLocationInfo info;
        info.id = id;
        info.displayName = id;
        info.lockReason = lockReason;
        // Appends without looking for the id: adding the same location twice lists it twice, while
        // its templates are replaced by the later set.
        tree.push_back(info);
        templates[id] = std::move(offered);
    }

    // Places a personality as the service would, from the template's defaults and the given values.
    void place(const std::string &location, const std::string &templateId, const std::string &owningCore,
               const std::string &lockReason, const std::map<std::string, std::string> &values)
    {
        // Writes straight to the table without logging a call or running afterChange, so tests can
        // use it to set up a design, and afterChange can use it without triggering itself again.
        modrpc::KvPersonality personality;
        personality.id = location + ":" + templateId;
        personality.locationId = location;
        personality.owningCore = owningCore;
        personality.lockReason = lockReason;
        // If no offered template has this id, templateData keeps its default-constructed content
        // and the personality is still placed.
        for (const auto &entry : templates[location]) {
            if (entry.id == templateId)
                personality.templateData = entry;
        }
        // The defaults decide which parameters exist. With defaults baud=9600 and parity=none, the
        // values baud=115200 and stop=1 give baud=115200 and parity=none; stop is dropped because
        // no default names it.
        for (const Param &param : defaults[templateId]) {
            modrpc::KvParam record;
            record.id = param.id;
            record.displayName = param.id;
            const auto given = values.find(param.id);
            record.value = given == values.end() ? param.value : given->second;
            record.editable = param.editable;
            personality.parameters.push_back(record);
        }
        placed[location] = personality;
    }

    std::string value(const std::string &location, const std::string &paramId) const
    {
        const auto found = placed.find(location);
        if (found == placed.end())
            return "<none>";
        for (const auto &param : found->second.parameters) {
            if (param.id == paramId)
                return param.value;
        }
        return "<missing>";
    }

    // Opening, closing and listing devices bypass enter(), so they are not logged and succeed
    // whatever the test scripts.
    void openDesign(modrpc::KvErr &r, const std::string &) override { r.success = true; }
    void closeDesign(modrpc::KvErr &r) override { r.success = true; }
    void getDesignDevices(std::vector<modrpc::KvDcDevice> &r) override
    {
        modrpc::KvDcDevice dev;
        dev.id = device;
        dev.mpn = "DEV";
        r = { dev };
    }
    void getAllNotices(std::vector<modrpc::KvNotice> &r) override
    {
        enter("getAllNotices", device);
        r = noticeList;
    }
    void getLocations(std::vector<modrpc::KvLocationInfo> &r, const std::string &dev) override
    {
        enter("getLocations", dev);
        r = tree;
    }
    void getUsedLocations(std::set<std::string> &r, const std::string &dev) override
    {
        enter("getUsedLocations", dev);
        for (const auto &[location, personality] : placed)
            r.insert(location);
    }
    void getPersonalityTemplates(std::vector<modrpc::KvPersonalityTemplate> &r, const std::string &location,
                                 const std::string &dev) override
    {
        enter("getPersonalityTemplates", dev);
        r = templates[location];
    }
    void getPersonality(modrpc::KvPersonalityResult &r, const std::string &location, const std::string &dev) override
    {
        enter("getPersonality", dev);
        read(r, location, true);
    }
    void getPersonalityInfo(modrpc::KvPersonalityResult &r, const std::string &location,
                            const std::string &dev) override
    {
        enter("getPersonalityInfo", dev);
        read(r, location, false);
    }
    void setPersonality(modrpc::KvPersonalityResult &r, const std::string &location, const std::string &owningCore,
                        const std::string &lockReason, const std::string &templateId,
                        const std::map<std::string, std::string> &values, const std::string &dev) override
    {
        enter("setPersonality", dev);
        // Recorded after enter() but before the checks, so a refused attempt is visible here while
        // a thrown one is not.
        placedValues.push_back(values);
        const auto &offered = templates[location];
        // A template has to be offered at this very location; being known at another one is not
        // enough.
        if (failing.count("setPersonality")
            || std::none_of(offered.begin(), offered.end(), [&](const auto &t) { return t.id == templateId; })) {
            r.error.message = "cannot place " + templateId;
            return;
        }
        place(location, templateId, owningCore, lockReason, values);
        r.error.success = true;
        changed();
    }
    void disablePersonality(modrpc::KvErr &r, const std::string &location, const std::string &dev) override
    {
        enter("disablePersonality", dev);
        // Erasing an empty location does nothing, yet the call still succeeds and runs
        // afterChange.
        placed.erase(location);
        r.success = true;
        changed();
    }
    void setParameter(modrpc::KvErr &r, const std::string &location, const std::string &paramId,
                      const std::string &value, const std::string &dev) override
    {
        enter("setParameter", dev);
        // Logged before the outcome is known, so the list shows attempted writes, not just those
        // that took effect.
        parameterWrites.emplace_back(location, paramId, value);
        const auto found = placed.find(location);
        if (failing.count("setParameter") || found == placed.end()) {
            r.message = "cannot set " + paramId;
            return;
        }
        for (auto &param : found->second.parameters) {
            if (param.id == paramId) {
                // The editable flag is only reported to readers; it does not block the write here.
                param.value = value;
                r.success = true;
                changed();
                // Returning at once matters: afterChange may replace this personality, which would
                // invalidate the loop's iterators and param.
                return;
            }
        }
        r.message = "no parameter " + paramId;
    }
    void getAliases(std::vector<std::string> &r, const std::string &location, const std::string &dev) override
    {
        enter("getAliases", dev);
        r = aliasTable[location];
    }
    void setAliases(modrpc::KvErr &r, const std::string &location, const std::string &dev,
                    const std::vector<std::string> &aliases) override
    {
        enter("setAliases", dev);
        if (failing.count("setAliases")) {
            r.message = "aliases refused";
            return;
        }
        // Replaces the whole alias list, so an empty vector removes the location's aliases.
        aliasTable[location] = aliases;
        r.success = true;
        changed();
    }
    void getRoutes(modrpc::KvRouteResult &r, const std::string &dev) override
    {
        enter("getRoutes", dev);
        r.routes = routeTable;
        r.error.success = true;
    }
    void updateRoutes(modrpc::KvErr &r, const modrpc::KvRouteUpdate &update, const std::string &dev) override
    {
        enter("updateRoutes", dev);
        routeUpdates.push_back(update);
        for (auto &route : routeTable) {
            // A scripted failure is treated as a non-match, so it ends in the same "no route"
            // message as an unknown id.
            if (route.id == update.id && !failing.count("updateRoutes")) {
                // Thrift's __isset tells a field that was sent from one left out, so an update
                // without an alias keeps the current one, while an empty alias that was sent
                // clears it.
                if (update.__isset.routeAlias)
                    route.routeAlias = update.routeAlias;
                r.success = true;
                return;
            }
        }
        r.message = "no route " + update.id;
    }
    void getCodePreview(std::string &r, const std::string &location, const std::string &dev) override
    {
        enter("getCodePreview", dev);
        r = "// " + location;
    }
    void getDefaultIdentifier(std::string &r, const std::string &dev, const std::string &location) override
    {
        enter("getDefaultIdentifier", dev);
        r = location + "_id";
    }
    void getSchematicNames(std::map<std::string, std::string> &r, const int32_t, const std::string &dev) override
    {
        enter("getSchematicNames", dev);
        r = { { "a", "Alpha" } };
    }

private:
    // Every call is logged; a device the design lacks throws, as the design model behind the real service does.
    void enter(const char *operation, const std::string &dev)
    {
        // Logging comes first so that a call that throws still appears in calls. A scripted
        // exception also takes precedence over the one for an unknown device.
        calls.push_back(operation);
        if (throwing.count(operation))
            throw ::apache::thrift::TException(std::string(operation) + " broke");
        if (dev != device)
            throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    void read(modrpc::KvPersonalityResult &r, const std::string &location, bool withParameters)
    {
        // An empty location is a successful read whose result has no personality set; callers have
        // to check for that separately from the error.
        r.error.success = true;
        const auto found = placed.find(location);
        if (found == placed.end())
            return;
        r.__set_personality(found->second);
        if (!withParameters)
            r.personality.parameters.clear();
    }
    void changed()
    {
        // The check is needed because calling an empty std::function throws
        // std::bad_function_call.
        if (afterChange)
            afterChange();
    }
};

// A backend server over a scripted backend that the test owns.
class KvModScriptedServer : public config_toolkit::IKvBackendServer
{
public:
    explicit KvModScriptedServer(modrpc::ConfiguratorBackendIf *backend)
        : m_backend(backend)
    {
    }
    modrpc::ConfiguratorBackendIf *backend() override { return m_backend; }
    QString libraryPath() const override { return QStringLiteral("/scripted/devicesupport.xml"); }
    int librarySource() const override { return 0; }
    bool toolProgramsAllowed() const override { return true; }
    void allowToolPrograms() override {}

private:
    // Not owned, so the test has to keep the backend alive for as long as any server refers to it.
    modrpc::ConfiguratorBackendIf *m_backend;
};

// The real design-file manager; with a scripted backend its servers are made over that backend instead of the
// device support library.
class KvModTestManager : public config_toolkit::KvDesignFileManager
{
public:
    KvModTestManager(const QString &libraryOverride, const QString &toolsOverride, KvModRecordingPrompts *prompts,
                     modrpc::ConfiguratorBackendIf *scripted)
        : KvDesignFileManager(libraryOverride, toolsOverride, std::nullopt, prompts, new QUndoStack)
        , m_scripted(scripted)
    {
    }

    config_toolkit::KvResultOrError<std::unique_ptr<config_toolkit::IKvBackendServer>>
    createBackendServer(config_toolkit::projmgmt::KvDeviceSupportLibraryFinderChainBase &chain,
                        const QString &toolsDirectory, bool readOnly) override
    {
        if (!m_scripted)
            return KvDesignFileManager::createBackendServer(chain, toolsDirectory, readOnly);
        // Converting to the interface pointer first leaves just the step into KvResultOrError to
        // the return statement.
        return std::unique_ptr<config_toolkit::IKvBackendServer>(std::make_unique<KvModScriptedServer>(m_scripted));
    }

private:
    modrpc::ConfiguratorBackendIf *m_scripted;
};

inline QString modExampleTools()
{
    // KV_SOURCE_DIR must be defined by the build as a string literal, since it is joined to the
    // path at compile time.
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools");
}

inline QString modExampleLibrary()
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml");
}

} // namespace orvia::test
