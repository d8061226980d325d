/*
 * Builds in memory what a device validator reads, and turns notices into plain text that a test
 * can compare. ValidationDevice owns the parts and ties them together: own registers a template,
 * place puts a personality made from it into the element, and addNet and addMux fill the netlist.
 * data and validator are built on first use, over pointers to those same parts. What a placed
 * personality asks about connections goes through ValidationDesignContext to the tables signals_
 * and arms, which a test fills separately from the netlist.
 */
#pragma once

// A small hand-made device for the validators: a location tree with a few blocks and ports, templates of our own,
// personalities placed in a real personalities element, a netlist, and fakes of the template manager, the
// evaluator and the personalities' design contexts that answer from tables the tests fill.

#include "tests/common/KvTestSupport.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvDesignDeviceValidator.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/personalities/KvPersonalityRecord.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvSignalTargets.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprContextFormatting.h"
#include "toolkit/expressions/KvExprContextMath.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"
#include "toolkit/personalities/KvConstraintChoice.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamString.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orvia::test::validation {

namespace ck = orvia::config_toolkit;
using ck::KvError;
using ck::KvResultOrError;
using ck::KvVersion;
using ck::devicedb::KvDcDevice;
using ck::devicedb::KvDesignDeviceData;
using ck::devicedb::KvLocationNode;
using ck::fitter::fitlib::KvFitChipLocation;
using ck::personalities::KvDesignNotice;
using ck::personalities::KvFixupRecord;
using ck::personalities::KvPersonality;
using ck::personalities::KvPersonalityDrc;
using ck::personalities::KvPersonalityTemplateInfo;
using TemplateList = std::vector<const KvPersonalityTemplateInfo *>;

// Templates usable at each location text, as the tests declare them.
class ValidationTemplateManager : public ck::personalities::IKvPersonalityTemplateMgr
{
public:
    // operator[] adds an empty list for a location that no test declared, so there is a stored
    // list to refer to and the caller sees no templates there.
    const TemplateList &templatesForLocation(KvDesignDeviceData &, KvLocationNode &, const KvDcDevice &,
                                             const KvFitChipLocation &location) override
    {
        return usable[location.text];
    }
    // Filled apart from usable, so a location can offer a template that is usable without being
    // the newest.
    const TemplateList &latestTemplatesForLocation(KvDesignDeviceData &, KvLocationNode &, const KvDcDevice &,
                                                   const KvFitChipLocation &location) override
    {
        return latest[location.text];
    }
    // Looks at keys alone and not at the location tables, so a template can be usable somewhere
    // and still be unknown here.
    bool hasTemplate(const QString &key) const override { return keys.contains(key); }
    TemplateList allTemplates() const override { return {}; }
    KvResultOrError<std::shared_ptr<KvPersonality>> instantiateAt(KvDesignDeviceData &, KvLocationNode &,
                                                                  const KvDcDevice &, const KvFitChipLocation &,
                                                                  const KvPersonalityTemplateInfo &) override
    {
        // Personalities come from ValidationDevice::place, so asking the manager to create one
        // gives an error, and asking it for a placeholder gives null.
        return KvError(QStringLiteral("not here"));
    }
    KvResultOrError<std::shared_ptr<KvPersonality>> createPersonality(const QString &, const KvVersion &,
                                                                      const ck::personalities::KvStoredParamValues &,
                                                                      const KvFitChipLocation &,
                                                                      const QString &) override
    {
        return KvError(QStringLiteral("not here"));
    }
    std::shared_ptr<KvPersonality> createPlaceholderPersonality(const QString &, const KvVersion &,
                                                                const ck::personalities::KvStoredParamValues &,
                                                                const KvFitChipLocation &, const QString &,
                                                                const KvError &) override
    {
        return nullptr;
    }
    const ck::personalities::KvTemplateUpgradeMap &upgradeMap() const override { return upgrades; }

    QHash<QString, TemplateList> usable;
    QHash<QString, TemplateList> latest;
    QSet<QString> keys;
    ck::personalities::KvTemplateUpgradeMap upgrades;
};

// The context keeps a reference to the device and the device creates contexts, so one has to be
// declared ahead. The context methods that look into the device are defined after it, where the
// type is complete.
class ValidationDevice;

// Answers a personality's questions about its device from the device's tables.
class ValidationDesignContext : public ck::personalities::IKvPersonalityDesignContext
{
public:
    // Keeps a reference to the device and not a copy, so the device must outlive the context.
    ValidationDesignContext(ValidationDevice &device, const KvFitChipLocation &location)
        : m_device(device)
        , m_location(location)
    {
    }

    QString locationId() override { return m_location.text; }
    QString locationDisplayName(const QString &location) override;
    QString locationDisplayPath(const QString &location) override;
    QStringList locationAliases(const KvFitChipLocation &location) override;
    QString deviceId() override;
    QString instanceNameAt(const QString &) override { return QString(); }
    bool hasPersonalityAt(const QString &) override { return false; }
    std::vector<ck::config_hw::KvPersonalityRecord> findPersonalities(const QString &) override { return {}; }
    KvResultOrError<ck::config_hw::KvPersonalityRecord> getPersonalityByName(const QString &) override
    {
        return KvError(QStringLiteral("none"));
    }
    KvResultOrError<KvFitChipLocation> resolveLocation(const QString &port) override
    {
        // The port is taken relative to the personality's own location: at cnt[0], the port tx[0]
        // is parsed as cnt[0].tx[0]. The answer of parse, value or error, is returned as it is.
        return KvFitChipLocation::parse(m_location.text + QLatin1Char('.') + port);
    }
    const ck::devicedb::KvSignalTargets &deviceResource(const QString &, const QString &) override
    {
        // The method returns a reference, so the empty value is static and outlives the call.
        static const ck::devicedb::KvSignalTargets none;
        return none;
    }
    QStringList signalConnections(const QString &location) override;
    // The tables belong to the test: what a personality writes is dropped, and a later read still
    // gives the table's entry. The arm setter below does the same.
    void setSignalConnections(const QString &, const QStringList &) override { }
    QStringList armConnections(const QString &muxId, int arm) override;
    void setArmConnections(const QString &, int, const QStringList &) override { }
    void paramChanged() override { }

private:
    ValidationDevice &m_device;
    KvFitChipLocation m_location;
};

// The stored personalities of the device, with notices and expression chains the tests control.
class ValidationEvaluator : public ck::personalities::IKvPersonalityEvaluator
{
public:
    // The chain is given the addresses of m_math and m_formatting. Both are declared before it, so
    // they are built earlier and destroyed later. The element is only referred to and must outlive
    // the evaluator.
    explicit ValidationEvaluator(ck::projmgmt::KvDesignFileElementPersonalities &element)
        : m_element(element)
        , m_chain({ &m_math, &m_formatting })
    {
    }

    QList<KvDesignNotice> notices() override { return stored; }
    // Returns the same list as notices but counts the call, so a test can tell an evaluation from
    // a plain read of the stored notices.
    QList<KvDesignNotice> evaluateAll() override
    {
        ++evaluations;
        return stored;
    }
    KvPersonality *personalityById(const QString &location) override
    {
        KvPersonality *found = nullptr;
        // The callback returns true while nothing has matched and false from the match on.
        // Location texts are compared exactly, and without a match the result is null.
        m_element.forEachPersonality([&](KvPersonality *personality) {
            if (personality->locationId() == location)
                found = personality;
            return !found;
        });
        return found;
    }
    QStringList aliases(const QString &location) override { return m_element.aliases(location); }
    // m_none is never filled, so no personality appears as chained; the placed ones are found
    // through personalityById.
    const Personalities &chainedPersonalities() override { return m_none; }
    ck::expressions::IKvExprContext *contextChain(const KvPersonality *, bool) override { return &m_chain; }
    // Only announces the change by signal; stored and evaluations stay as they are.
    // notifyPersonalityChanged ends here too, so a change to one personality is announced in the
    // same way.
    void markDirty() override { emit markedDirty(); }
    void notifyPersonalityChanged(const KvPersonality *, bool) override { markDirty(); }
    void clearCaches() override { }
    void invalidatePersonality(const KvPersonality *) override { }

    QList<KvDesignNotice> stored;
    int evaluations = 0;

private:
    ck::projmgmt::KvDesignFileElementPersonalities &m_element;
    ck::expressions::KvExprContextMath m_math;
    ck::expressions::KvExprContextFormatting m_formatting;
    ck::expressions::KvExprContextChain m_chain;
    Personalities m_none;
};

// Builders of templates of our own.
inline std::unique_ptr<ck::personalities::KvParamTemplate>
validationString(const char *id, const char *name, const char *value, const char *editable = "true")
{
    // The flags are passed as text and not as bool, so a test can give editable a text other than
    // true or false.
    return std::make_unique<ck::personalities::KvParamTemplateString>(
        QString::fromUtf8(id), QString::fromUtf8(name), QStringLiteral("G"), QString(), QString::fromUtf8(value),
        QStringLiteral("true"), QString::fromUtf8(editable), QStringLiteral("false"));
}

inline std::unique_ptr<ck::personalities::KvParamTemplate> validationSignal(const char *port, const char *name,
                                                                            bool visible)
{
    // The template takes its visibility as text, so the bool is turned into true or false in
    // words.
    return std::make_unique<ck::personalities::KvParamTemplateSignal>(
        QString::fromUtf8(port), QString::fromUtf8(name), QStringLiteral("G"), QString(),
        visible ? QStringLiteral("true") : QStringLiteral("false"), QStringLiteral("false"), false,
        QStringLiteral("true"), QString(), QStringLiteral("false"), false, ck::validation::KvConstraintTemplateList());
}

// A mux "sense" (or of the id given) on common port "c[0]" with one arm per visibility flag, named "Arm 0", "Arm 1"
// ...
inline std::unique_ptr<ck::personalities::KvParamTemplate>
validationMux(const std::vector<bool> &armsVisible, QStringList commonPorts = { QStringLiteral("c[0]") },
              const QString &id = QStringLiteral("sense"))
{
    // The flags {true, false} give Arm 0 with the visibility text true and Arm 1 with false. An
    // empty list gives a mux without arms.
    std::vector<ck::personalities::KvParamMuxArmTemplate> arms;
    for (std::size_t i = 0; i < armsVisible.size(); ++i)
        arms.push_back({ QStringLiteral("Arm %1").arg(i), QString(), QString(),
                         armsVisible[i] ? QStringLiteral("true") : QStringLiteral("false"), QStringLiteral("false"),
                         QStringLiteral("true") });
    return std::make_unique<ck::personalities::KvParamTemplateMux>(
        id, QStringLiteral("Sense"), QStringLiteral("G"), std::move(commonPorts), std::move(arms), QString(),
        QStringLiteral("false"), ck::validation::KvConstraintTemplateList());
}

inline std::unique_ptr<KvPersonalityTemplateInfo>
validationTemplate(const char *id, const char *name, KvVersion version,
                   std::vector<std::unique_ptr<ck::personalities::KvParamTemplate>> params = {},
                   std::vector<KvPersonalityDrc> drcs = {}, std::unordered_map<QString, KvVersion> libraries = {},
                   const char *path = "Test/Path")
{
    // params holds pointers that can only be moved, and a braced list of elements cannot be moved
    // from, so a caller with parameters fills a vector first and moves it in.
    return std::make_unique<KvPersonalityTemplateInfo>(
        QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(path), version, QString(), libraries,
        ck::personalities::KvPersonalityDependencies(), std::unordered_map<QString, QString>(), std::move(params), drcs,
        ck::personalities::KvPersonalityFirmware(), QFileInfo());
}

// One device of a design: "MPN-A" by default, the example library's part given (its name is the device's name), with
// blocks "cnt[0]" ("Counter 0"), "cnt[1]" ("Counter 1"), "zedo[0]" ("Zedo 0") and "pin[0]" .. "pin[3]" ("Pin 0" ...),
// each with ports "tx[0]", "rx[0]", "c[0]" .. "c[3]" and "p[0]" (signal names "TX", "RX", "C0" .., "P0").
class ValidationDevice
{
public:
    // The fields are declared in the order in which they need each other: templates before
    // element, element before evaluator, and root, evaluator and netlistElement before netlist.
    // They are initialised in that order, so moving a declaration could hand a constructor
    // something that is not built yet.
    explicit ValidationDevice(const char *id = "MPN-A[0]", const char *mpn = "MPN-A", const char *part = "TVK52A-32QFN")
        : element(&templates)
        , evaluator(element)
        , netlist(&root, &evaluator, &netlistElement)
        , m_id(QString::fromUtf8(id))
        , m_mpn(QString::fromUtf8(mpn))
    {
        auto opened = KvDcDevice::open(
            QDir(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/")
                 + QString::fromUtf8(part)),
            &cache);
        // The ASSERT macros of GoogleTest cannot be used in a constructor, so a failed open is
        // recorded with EXPECT and the constructor goes on. The check that follows keeps value
        // from being read then, and device stays null.
        EXPECT_TRUE(opened.hasValue()) << opened.message().toStdString();
        if (opened.hasValue())
            device = std::move(opened.value());
        // data passes this environment on by pointer, which is how code under test reaches the
        // tables of templates.
        environment.templateManager = &templates;
        addBlock("cnt", 0, "Counter 0");
        addBlock("cnt", 1, "Counter 1");
        addBlock("zedo", 0, "Zedo 0");
        for (int i = 0; i < 4; ++i)
            addBlock("pin", i, QStringLiteral("Pin %1").arg(i));
    }

    // Built on the first call and then kept, so the device pointer is taken as it stands at that
    // moment. The tree, netlist and environment go in as pointers, not as copies.
    KvDesignDeviceData &data()
    {
        if (!m_data)
            m_data = std::make_unique<KvDesignDeviceData>(m_id, m_mpn, device.get(), &root, &netlist, nullptr,
                                                          &environment, nullptr, nullptr,
                                                          KvDesignDeviceData::Reachability());
        return *m_data;
    }

    // Goes through data, so the first call builds both if neither exists yet. Later calls return
    // the same validator, together with whatever state it holds.
    ck::validation::KvDesignDeviceValidator &validator()
    {
        if (!m_validator)
            m_validator = std::make_unique<ck::validation::KvDesignDeviceValidator>(&data(), &evaluator, &element);
        return *m_validator;
    }

    // A template owned by the device, usable (and newest) at the given locations.
    const KvPersonalityTemplateInfo *own(std::unique_ptr<KvPersonalityTemplateInfo> info,
                                         const QStringList &usableAt = {}, bool latest = true, bool known = true)
    {
        // The info is moved into the vector first and the plain pointer is taken from there. When
        // the vector grows it moves the owning pointers and not the templates, so pointers
        // returned earlier stay valid.
        m_templates.push_back(std::move(info));
        const KvPersonalityTemplateInfo *raw = m_templates.back().get();
        // With known false the key is left out, and hasTemplate then denies a template that may
        // still be usable at its locations.
        if (known)
            templates.keys.insert(raw->key());
        // An older version added with latest false and a newer one with the default, both at
        // cnt[0], leave two entries in usable and just the newer one in latest. With no locations
        // the template is offered nowhere.
        for (const QString &location : usableAt) {
            templates.usable[location].push_back(raw);
            if (latest)
                templates.latest[location].push_back(raw);
        }
        return raw;
    }

    KvPersonality &place(const KvPersonalityTemplateInfo *info, const char *location)
    {
        const KvFitChipLocation at = KvFitChipLocation::fromString(QString::fromUtf8(location));
        auto personality = std::make_shared<KvPersonality>(info, at);
        // Set before the personality is handed over, so the element never receives one that cannot
        // answer questions about its device.
        personality->setDesignContext(std::make_unique<ValidationDesignContext>(*this, at));
        // The owning pointer is moved away in the next statement, so the reference is taken now.
        // After a successful add the element keeps the personality alive.
        KvPersonality &placed = *personality;
        const KvError added = element.addPersonality(std::move(personality));
        EXPECT_TRUE(added.isSuccess()) << added.message().toStdString();
        return placed;
    }

    // Ports are full location texts such as cnt[0].tx[0]. Only the netlist is filled here;
    // signals_ is a separate table and does not change.
    void addNet(const QStringList &ports)
    {
        auto net = std::make_shared<ck::projmgmt::KvDesignFileNetData>();
        for (const QString &port : ports)
            net->ports.insert(KvFitChipLocation::fromString(port));
        netlist.addNet(std::move(net));
    }

    // The mux "sense" (or of the id given) of the personality at the location with its arms' ports; the netlist
    // finds its own terminals through the placed personality.
    void addMux(const QString &location, const std::map<int, QStringList> &arms,
                const QString &muxId = QStringLiteral("sense"))
    {
        // The parameter arms hides the member of the same name, so the table that armConnections
        // reads is not filled here. A test that needs both has to set both.
        auto mux = std::make_shared<ck::projmgmt::KvDesignFileMuxData>();
        // Gives a name such as cnt[0]:sense, the same text that begins the keys of the member
        // table arms.
        mux->name = location + QLatin1Char(':') + muxId;
        // The indexes come from the caller and may have gaps: keys 0 and 2 make two arms and no
        // arm 1.
        for (const auto &[index, ports] : arms) {
            auto arm = std::make_shared<ck::projmgmt::KvDesignFileMuxArmData>();
            arm->index = index;
            for (const QString &port : ports)
                arm->ports.insert(KvFitChipLocation::fromString(port));
            mux->arms[index] = arm;
        }
        netlist.addMux(std::move(mux));
    }

    const QString &id() const { return m_id; }

    // The device is opened with the address of this cache, so the cache is declared first and
    // destroyed after the device.
    ck::devicedb::KvDeviceDbCache cache;
    std::unique_ptr<KvDcDevice> device;
    KvLocationNode root;
    ValidationTemplateManager templates;
    ck::KvBackendEnvironment environment;
    ck::projmgmt::KvDesignFileElementPersonalities element;
    ValidationEvaluator evaluator;
    ck::projmgmt::KvDesignFileElementNetlist netlistElement;
    // Over the evaluator, so that a mux's own terminals come from its personality's mux parameter.
    ck::config_hw::KvDesignNetlist netlist;
    // Terminal text -> what its signal connects to.
    QHash<QString, QStringList> signals_;
    // "<location>:<mux id>#<arm>" -> what the arm connects.
    QHash<QString, QStringList> arms;

private:
    void addBlock(const char *name, int index, const QString &display)
    {
        KvLocationNode *block = root.addChild(QString::fromUtf8(name), index, display);
        // Has to be set before the ports are added, since every port is built from the block's
        // location.
        block->location = KvFitChipLocation(QString::fromUtf8(name), index);
        // The ports differ in name, bit and signal alone; they are all digital and work in both
        // directions.
        const auto port = [&](const char *portName, int bit, const QString &signal) {
            block->addPort(std::make_unique<ck::fitter::fitlib::KvFitChipPort>(
                               block->location, QString::fromUtf8(portName), bit, signal,
                               ck::fitter::fitlib::KvFitSignalType::DIGITAL, ck::fitter::fitlib::KvFitDirection::IN_OUT,
                               true),
                           QString::fromUtf8(portName), bit);
        };
        port("tx", 0, QStringLiteral("TX"));
        port("rx", 0, QStringLiteral("RX"));
        // With these four, a block has seven ports, and the seven blocks made by the constructor
        // have 49 together.
        for (int bit = 0; bit < 4; ++bit)
            port("c", bit, QStringLiteral("C%1").arg(bit));
        port("p", 0, QStringLiteral("P0"));
    }

    QString m_id;
    QString m_mpn;
    std::unique_ptr<KvDesignDeviceData> m_data;
    std::unique_ptr<ck::validation::KvDesignDeviceValidator> m_validator;
    std::vector<std::unique_ptr<KvPersonalityTemplateInfo>> m_templates;
};

inline QString ValidationDesignContext::locationDisplayName(const QString &location)
{
    return ck::devicedb::locationDisplayName(m_device.root, location);
}

inline QString ValidationDesignContext::locationDisplayPath(const QString &location)
{
    return ck::devicedb::locationDisplayPath(m_device.root, location);
}

inline QStringList ValidationDesignContext::locationAliases(const KvFitChipLocation &location)
{
    return m_device.element.aliases(location.text);
}

inline QString ValidationDesignContext::deviceId()
{
    return m_device.id();
}

inline QStringList ValidationDesignContext::signalConnections(const QString &location)
{
    // value returns an empty list for a terminal the test left out and, unlike operator[], adds no
    // entry.
    return m_device.signals_.value(location);
}

inline QStringList ValidationDesignContext::armConnections(const QString &muxId, int arm)
{
    // The key must match the form a test uses to fill the table, colon and hash included; an arm
    // that is not there has no connections.
    return m_device.arms.value(QStringLiteral("%1:%2#%3").arg(m_location.text, muxId).arg(arm));
}

// "action|description|key=value,..." of a fix-up, keys in ascending order, for exact comparisons.
inline QString describeFixup(const KvFixupRecord &fixup)
{
    QStringList data;
    // Asks for the keys 0 to 9 in turn instead of walking the container, so the text does not
    // depend on the container's order. A key outside that range is left out of the text.
    for (int key = 0; key <= 9; ++key) {
        const auto found = fixup.data.find(key);
        if (found != fixup.data.end())
            data.push_back(QStringLiteral("%1=%2").arg(key).arg(found->second));
    }
    // Action 2 with the description Move and the data 3=b and 1=a gives 2|Move|1=a,3=b.
    // Description and data go in with a single arg call, so something like %3 inside the
    // description is not taken for a place to fill.
    return QStringLiteral("%1|%2|%3").arg(fixup.action).arg(fixup.description, data.join(QLatin1Char(',')));
}

// "severity|root|path|display|message" of a notice, then one line per fix-up.
inline QString describeNotice(const KvDesignNotice &notice)
{
    // An error that is a root cause, with the path MPN-A[0] and cnt[0], the display Counter 0 and
    // the message Broken, gives 0|root|MPN-A[0]/cnt[0]|Counter 0|Broken. Path, display and message
    // are filled in together, so percent signs in them stay as they are.
    QStringList lines { QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(notice.severity)
                            .arg(notice.isRootCause ? QStringLiteral("root") : QStringLiteral("follows"))
                            .arg(notice.ownerPath.join(QLatin1Char('/')), notice.ownerPathDisplay, notice.message) };
    // Fix-ups keep the order they have in the notice, so a comparison also checks that order.
    for (const KvFixupRecord &fixup : notice.fixups)
        lines.push_back(QStringLiteral("  ") + describeFixup(fixup));
    return lines.join(QLatin1Char('\n'));
}

inline std::vector<std::string> describeNotices(const std::vector<KvDesignNotice> &notices)
{
    // One string per notice, with its fix-ups inside, so the length of the list is the number of
    // notices. GoogleTest prints std::string as readable text when a comparison fails.
    std::vector<std::string> lines;
    for (const KvDesignNotice &notice : notices)
        lines.push_back(describeNotice(notice).toStdString());
    return lines;
}

inline KvDesignNotice validationNotice(int severity, const char *message, const QStringList &path = {},
                                       const char *display = "")
{
    // isRootCause is not set here and keeps the default of KvDesignNotice, so a test that depends
    // on it has to set it on the result.
    KvDesignNotice notice;
    notice.severity = severity;
    notice.message = QString::fromUtf8(message);
    notice.ownerPath = path;
    notice.ownerPathDisplay = QString::fromUtf8(display);
    return notice;
}

} // namespace orvia::test::validation
