/*
 * Checks the notices that KvDesignValidator gathers for a whole design: those of each device, then
 * the design-wide checks of names, constraints, device set and libraries, then the reserved
 * resources. Most tests fill a fixture of two devices, ask for the notices and compare them as
 * text lines. Results are kept between calls until an evaluator reports a change or reset() is
 * called, so a test that changes the design after the first call has to mark the evaluator dirty.
 * The later tests pin down this caching, the order of the notices and the removal of duplicates.
 */
#include "toolkit/design/KvDesignValidator.h"

#include "tests/toolkit/design/KvValidationTestFixture.h"
#include "toolkit/design/KvLockedResourcesManager.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvConstraintChoice.h"
#include "toolkit/personalities/KvParamString.h"
#include "toolkit/projmgmt/KvLibraryVersionChecks.h"

#include <QTemporaryDir>

#include <functional>

using namespace orvia::test::validation;
using orvia::config_toolkit::validation::KvDesignValidator;
using orvia::config_toolkit::validation::KvDesignValidatorDevice;

namespace {

// Version 1.0, with -1 for the parts that are not given. Messages print it as "1.0", as in
// "Counter-1.0".
const KvVersion designValidatorV1 { 1, 0, -1, -1 };

// A string parameter that imposes the constraints the test hands it.
class ConstrainingParam : public orvia::config_toolkit::parameters::KvParamString
{
public:
    ConstrainingParam(const orvia::config_toolkit::personalities::KvParamTemplateString &paramTemplate,
                      orvia::config_toolkit::validation::KvConstraintList constraints)
        : KvParamString(paramTemplate)
        , m_constraints(std::move(constraints))
    {
    }
    // This is where the validator picks up the constraints that a placed personality imposes on
    // others.
    orvia::config_toolkit::validation::KvConstraintList connections() const override { return m_constraints; }

private:
    orvia::config_toolkit::validation::KvConstraintList m_constraints;
};

// Creates the "Link" parameter that carries the constraints. The name matters, because the notices
// quote it as the parameter that imposed them.
class ConstrainingTemplate : public orvia::config_toolkit::personalities::KvParamTemplateString
{
public:
    explicit ConstrainingTemplate(orvia::config_toolkit::validation::KvConstraintList constraints)
        : KvParamTemplateString(QStringLiteral("Link"), QStringLiteral("Link"), QStringLiteral("G"), QString(),
                                QString(), QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false"))
        , m_constraints(std::move(constraints))
    {
    }
    std::unique_ptr<orvia::config_toolkit::parameters::KvParam> createParam() const override
    {
        // The list is copied into each parameter and not moved, so the template can create more
        // than one. The constraints themselves are held by shared pointer and stay the same
        // objects.
        return std::make_unique<ConstrainingParam>(*this, m_constraints);
    }

private:
    orvia::config_toolkit::validation::KvConstraintList m_constraints;
};

// Reports the library location kind it is given and has no libraries at all.
class DesignValidatorPaths : public orvia::config_toolkit::content::IKvLocalPathUtils
{
public:
    explicit DesignValidatorPaths(int kind)
        : m_kind(kind)
    {
    }
    int locationKind() const override { return m_kind; }
    // Both folders point at one empty temporary directory, which is removed together with this
    // object. The paths object therefore has to outlive whatever uses them.
    QDir librariesDir() const override { return QDir(m_empty.path()); }
    QDir toolsDir() const override { return QDir(m_empty.path()); }
    KvResultOrError<QDir> deviceDatabaseDir() override { return KvError(QStringLiteral("no database")); }
    KvResultOrError<QDir> findLibrary(const QString &name) override
    {
        return KvError(QStringLiteral("No library '%1'").arg(name));
    }
    KvResultOrError<QDir> findTool(const QString &name) override
    {
        return KvError(QStringLiteral("No tool '%1'").arg(name));
    }
    void forEachFile(const QString &, const QString &, std::function<void(const QFileInfo &)>) override { }

private:
    int m_kind;
    QTemporaryDir m_empty;
};

// Two devices of a design with their validators, and the design validator over both.
struct DesignValidatorFixture
{
    // The first argument is the device's id, used in the locators, and the second the name that
    // precedes the locations in a notice. The first device keeps the default part number, which
    // the device set test sees as TVK52A-32QFN.
    DesignValidatorFixture()
        : first("MPN-A[0]", "MPN-A")
        , second("MPN-B[0]", "MPN-B", "TVK52B-24QFN")
    {
    }

    // Builds the validator on the first call and returns the same one afterwards. The arguments
    // count on that first call only; later ones are ignored, so paths or a callback have to be
    // passed before anything else asks for the validator.
    KvDesignValidator &validator(orvia::config_toolkit::content::IKvLocalPathUtils *paths = nullptr,
                                 KvDesignValidator::LockedResourceNotices locked = {})
    {
        if (!m_validator) {
            std::vector<KvDesignValidatorDevice> devices;
            // The order of this list decides the order in which the devices' own notices are
            // gathered.
            for (ValidationDevice *device : { &first, &second })
                devices.push_back({ &device->data(), &device->evaluator, &device->element, &device->validator() });
            m_validator = std::make_unique<KvDesignValidator>(devices, paths, std::move(locked));
        }
        return *m_validator;
    }

    ValidationDevice first;
    ValidationDevice second;

private:
    // Declared after the devices so that it is destroyed before them, as it holds pointers into
    // both.
    std::unique_ptr<KvDesignValidator> m_validator;
};

using DesignValidatorSetup = std::function<void(DesignValidatorFixture &)>;

// An expected line reads level, "root", locator, source and message, separated by bars. Fix-ups
// follow on indented lines with their kind, their text and numbered data, where 0 is the device, 1
// the location, 2 its display name, 4 the value to set and 6 the template to place.
struct DesignValidatorCase
{
    const char *name;
    DesignValidatorSetup setup;
    std::vector<std::string> expected;
};

void runDesignValidatorCases(const std::vector<DesignValidatorCase> &cases)
{
    for (const DesignValidatorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps placements and aliases from leaking into the next. The
        // setup runs before the validator is first asked for, so no evaluator has to be marked
        // dirty.
        DesignValidatorFixture f;
        c.setup(f);
        EXPECT_EQ(describeNotices(f.validator().getNotices()), c.expected);
    }
}

// Hands the template to the device, which owns it, and returns a plain pointer for place(). The
// template fits the three listed locations. The id has to be varied when one device gets several
// templates.
const KvPersonalityTemplateInfo *validatorPlainTemplate(ValidationDevice &device, const char *id = "cnt",
                                                        const char *name = "Counter",
                                                        KvVersion version = designValidatorV1,
                                                        std::unordered_map<QString, KvVersion> libraries = {})
{
    return device.own(validationTemplate(id, name, version, {}, {}, std::move(libraries)),
                      { QStringLiteral("cnt[0]"), QStringLiteral("cnt[1]"), QStringLiteral("zedo[0]") });
}

// A personality at "zedo[0]" of the first device whose "Link" parameter imposes the constraints.
void validatorPlaceConstraining(DesignValidatorFixture &f,
                                orvia::config_toolkit::validation::KvConstraintList constraints)
{
    // The vector holds unique pointers, which can't be copied out of an initializer list, so the
    // entry is pushed and the vector moved.
    std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
    params.push_back(std::make_unique<ConstrainingTemplate>(std::move(constraints)));
    f.first.place(f.first.own(validationTemplate("src", "Source", designValidatorV1, std::move(params)),
                              { QStringLiteral("zedo[0]") }),
                  "zedo[0]");
}

std::shared_ptr<orvia::config_toolkit::validation::KvConstraintBase>
validatorChoiceConstraint(const char *device, const char *location, const char *param, std::optional<int> level,
                          QStringList allowed)
{
    // The level becomes the first number of the notice, and without a level a violation is not
    // reported. An empty list of allowed values can't be satisfied by any value.
    return std::make_shared<orvia::config_toolkit::validation::KvConstraintChoice>(
        QString::fromUtf8(device), QString::fromUtf8(location), QString::fromUtf8(param), level,
        QStringLiteral("Needs fast."), std::move(allowed));
}

// A personality at "cnt[0]" of the second device with a "Mode" choice (fast or slow) and a read-only "Fixed".
void validatorPlaceModeTarget(DesignValidatorFixture &f)
{
    std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
    // "slow" is the default, so a constraint that allows only "fast" is violated as soon as the
    // personality is placed.
    params.push_back(std::make_unique<orvia::config_toolkit::personalities::KvParamTemplateChoice>(
        QStringLiteral("Mode"), QStringLiteral("Mode"), QStringLiteral("G"), QString(), QStringLiteral("slow"),
        QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false"), false,
        std::vector<orvia::config_toolkit::personalities::KvParamTemplateChoiceEntry> {
            { QStringLiteral("fast"), QStringLiteral("Fast"), QStringLiteral("true") },
            { QStringLiteral("slow"), QStringLiteral("Slow"), QStringLiteral("true") } }));
    // The last argument makes the parameter read-only, so its value "no" can't be changed by a
    // fix-up.
    params.push_back(validationString("Fixed", "Fixed", "no", "false"));
    f.second.place(f.second.own(validationTemplate("mode", "Moded", designValidatorV1, std::move(params)),
                                { QStringLiteral("cnt[0]") }),
                   "cnt[0]");
}

} // namespace

TEST(KvDesignValidator, UniqueNames)
{
    const std::vector<DesignValidatorCase> cases {
        { "one alias on two locations: a warning per location, in location order",
          [](DesignValidatorFixture &f) {
              // The later location is filled first on purpose: the expected lines start with
              // "cnt[0]", so they follow the locations and not the order of placement.
              f.first.place(validatorPlainTemplate(f.first), "zedo[0]");
              f.first.place(validatorPlainTemplate(f.first, "c2"), "cnt[0]");
              f.first.element.setAliases(QStringLiteral("zedo[0]"), { QStringLiteral("led") });
              f.first.element.setAliases(QStringLiteral("cnt[0]"), { QStringLiteral("led") });
          },
          { "1|root|MPN-A[0]/cnt[0]|MPN-A: Counter 0|The name 'led' for location 'Counter 0', is not unique.",
            "1|root|MPN-A[0]/zedo[0]|MPN-A: Zedo 0|The name 'led' for location 'Zedo 0', is not unique." } },
        { "an alias on an empty location equal to another location's default name",
          [](DesignValidatorFixture &f) {
              // No alias is set on "cnt[1]", so it takes part under its default name "cnt_1". The
              // name is read from the personality, which keeps the collision exact.
              KvPersonality &placed = f.first.place(validatorPlainTemplate(f.first), "cnt[1]");
              f.first.element.setAliases(QStringLiteral("pin[0]"), { placed.defaultName() });
          },
          { "1|root|MPN-A[0]/cnt[1]|MPN-A: Counter 1|The name 'cnt_1' for location 'Counter 1', is not unique.",
            "1|root|MPN-A[0]/pin[0]|MPN-A: Pin 0|The name 'cnt_1' for location 'Pin 0', is not unique." } },
        { "an alias on a location outside the location tree (a pin of a port) counts too",
          [](DesignValidatorFixture &f) {
              f.first.place(validatorPlainTemplate(f.first), "zedo[0]");
              f.first.element.setAliases(QStringLiteral("zedo[0]"), { QStringLiteral("button0") });
              // This location has no display name in the tree, so the notice shows its path where
              // the others show a name such as "Zedo 0".
              f.first.element.setAliases(QStringLiteral("ioss[0].port[1].pin[0]"), { QStringLiteral("button0") });
          },
          { "1|root|MPN-A[0]/ioss[0].port[1].pin[0]|MPN-A: ioss[0].port[1].pin[0]|The name 'button0' for location "
            "'ioss[0].port[1].pin[0]', is not unique.",
            "1|root|MPN-A[0]/zedo[0]|MPN-A: Zedo 0|The name 'button0' for location 'Zedo 0', is not unique." } },
        { "a location with aliases takes no part under its own default name",
          [](DesignValidatorFixture &f) {
              KvPersonality &placed = f.first.place(validatorPlainTemplate(f.first), "cnt[1]");
              // The alias "mine" replaces "cnt_1" in the comparison, which leaves that name free
              // for the alias on the pin.
              f.first.element.setAliases(QStringLiteral("cnt[1]"), { QStringLiteral("mine") });
              f.first.element.setAliases(QStringLiteral("pin[0]"), { placed.defaultName() });
          },
          {} },
        { "the same location on two devices is one entry",
          [](DesignValidatorFixture &f) {
              f.first.place(validatorPlainTemplate(f.first), "cnt[0]");
              // Names are collected by location across devices, so "cnt[0]" on the second device
              // doesn't collide with "cnt[0]" on the first.
              f.second.place(validatorPlainTemplate(f.second), "cnt[0]");
          },
          {} },
        { "an alias counts wherever the design holds it, even on a location outside the chip tree",
          [](DesignValidatorFixture &f) {
              f.first.place(validatorPlainTemplate(f.first), "zedo[0]");
              f.first.element.setAliases(QStringLiteral("zedo[0]"), { QStringLiteral("led") });
              f.first.element.setAliases(QStringLiteral("nowhere[7]"), { QStringLiteral("led") });
              // The second device's pin is expected between two locations of the first device,
              // since the sorting goes by location over the whole design and not device by device.
              f.second.element.setAliases(QStringLiteral("pin[0]"), { QStringLiteral("led") });
          },
          { "1|root|MPN-A[0]/nowhere[7]|MPN-A: nowhere[7]|The name 'led' for location 'nowhere[7]', is not unique.",
            "1|root|MPN-B[0]/pin[0]|MPN-B: Pin 0|The name 'led' for location 'Pin 0', is not unique.",
            "1|root|MPN-A[0]/zedo[0]|MPN-A: Zedo 0|The name 'led' for location 'Zedo 0', is not unique." } },
    };
    runDesignValidatorCases(cases);
}

TEST(KvDesignValidator, Constraints)
{
    using Constraints = orvia::config_toolkit::validation::KvConstraintList;
    const std::vector<DesignValidatorCase> cases {
        { "a constraint on an empty location: enable it with the templates that have the parameter",
          [](DesignValidatorFixture &f) {
              std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
              params.push_back(validationString("Mode", "Mode", "x"));
              // Both templates fit "cnt[1]", but only this one has the "Mode" parameter that the
              // constraint asks for, so it alone is offered as a fix-up.
              f.second.own(validationTemplate("withmode", "With mode", designValidatorV1, std::move(params)),
                           { QStringLiteral("cnt[1]") });
              f.second.own(validationTemplate("without", "Without", designValidatorV1), { QStringLiteral("cnt[1]") });
              validatorPlaceConstraining(
                  f, Constraints { validatorChoiceConstraint("MPN-B[0]", "cnt[1]", "Mode", 1, { "fast" }) });
          },
          { "1|root|MPN-B[0]/cnt[1]|MPN-B: Counter 1|Block 'cnt[1]' must be enabled to satisfy constraints "
            "imposed by 'Zedo 0'.\n"
            "  0|Enable 'With mode' at 'Counter 1'|0=MPN-B[0],1=cnt[1],2=Counter 1,6=withmode" } },
        { "an unsatisfied constraint on an editable choice suggests its value by display name",
          [](DesignValidatorFixture &f) {
              // "Mode" starts as "slow" while the constraint allows "fast". The fix-up's text
              // shows the display name "Fast", but its data carries the stored value "fast", which
              // is what has to be set.
              validatorPlaceModeTarget(f);
              validatorPlaceConstraining(
                  f, Constraints { validatorChoiceConstraint("MPN-B[0]", "cnt[0]", "Mode", 0, { "fast" }) });
          },
          { "0|root|MPN-B[0]/cnt[0]|MPN-B: Counter 0|Block 'Counter 0' does not satisfy constraint imposed by "
            "param 'Link' on 'Zedo 0'. Needs fast.\n"
            "  2|Set 'Mode' on personality 'Counter 0' to 'Fast'.|0=MPN-B[0],1=cnt[0],2=Counter 0,3=Mode,4=fast,"
            "5=Mode" } },
        { "a read-only target parameter, or no value that satisfies: no fix-up",
          [](DesignValidatorFixture &f) {
              // Both constraints fail, yet one notice is expected. The message names the imposing
              // parameter and not the target one, so the two notices are identical and the second
              // is dropped.
              validatorPlaceModeTarget(f);
              validatorPlaceConstraining(
                  f,
                  Constraints { validatorChoiceConstraint("MPN-B[0]", "cnt[0]", "Fixed", 1, { "yes" }),
                                validatorChoiceConstraint("MPN-B[0]", "cnt[0]", "Mode", 1, {}) });
          },
          { "1|root|MPN-B[0]/cnt[0]|MPN-B: Counter 0|Block 'Counter 0' does not satisfy constraint imposed by "
            "param 'Link' on 'Zedo 0'. Needs fast." } },
        { "satisfied, unreported, on an unknown device or at an unparsable location: nothing",
          [](DesignValidatorFixture &f) {
              // In turn, the constraints allow the current value, have no level, name a device
              // that is not in the design, and give a location that can't be parsed. The last
              // three allow no value, so each would be reported if it were not skipped.
              validatorPlaceModeTarget(f);
              validatorPlaceConstraining(
                  f,
                  Constraints { validatorChoiceConstraint("MPN-B[0]", "cnt[0]", "Mode", 0, { "slow" }),
                                validatorChoiceConstraint("MPN-B[0]", "cnt[0]", "Mode", std::nullopt, {}),
                                validatorChoiceConstraint("MPN-Z[0]", "cnt[0]", "Mode", 0, {}),
                                validatorChoiceConstraint("MPN-B[0]", "not a location", "Mode", 0, {}) });
          },
          {} },
    };
    runDesignValidatorCases(cases);
}

TEST(KvDesignValidator, ConstraintsByTargetLocation)
{
    DesignValidatorFixture f;
    // Asking once before anything is placed makes the validator compute its constraints, so the
    // later query has to notice the change.
    EXPECT_TRUE(f.validator().getConstraints(QStringLiteral("MPN-B[0]"), QStringLiteral("cnt[0]")).empty());

    // The two constraints share location and parameter and differ only in the device, so a lookup
    // by location alone would return both.
    auto wanted = validatorChoiceConstraint("MPN-B[0]", "cnt[0]", "Mode", 0, { "fast" });
    auto elsewhere = validatorChoiceConstraint("MPN-A[0]", "cnt[0]", "Mode", 0, { "fast" });
    validatorPlaceConstraining(f, { wanted, elsewhere });
    // The validator has already answered a query, and placing a personality doesn't by itself make
    // that answer stale. The evaluator has to report the change.
    f.first.evaluator.markDirty();

    const auto found = f.validator().getConstraints(QStringLiteral("MPN-B[0]"), QStringLiteral("cnt[0]"));
    ASSERT_EQ(found.size(), 1u);
    // The very object that was imposed is returned, not a copy of it.
    EXPECT_EQ(found.front(), wanted);
    EXPECT_TRUE(f.validator().getConstraints(QStringLiteral("MPN-B[0]"), QStringLiteral("cnt[1]")).empty());
    // An unknown device gives an empty list and no failure.
    EXPECT_TRUE(f.validator().getConstraints(QStringLiteral("nobody"), QStringLiteral("cnt[0]")).empty());
}

TEST(KvDesignValidator, DeviceSet)
{
    const char *expectedMissing = "The device '%1' is expected to be in the *.orvia file but it is not present. There "
                                  "may be an inconsistency between the *.orvia file and the makefile target "
                                  "configuration.";
    const char *notExpected = "The device '%1' is present in the *.orvia file but is not expected to be. There may "
                              "be an inconsistency between the *.orvia file and the makefile target configuration.";
    // Builds the expected line for one device. The inner arg() puts the device into the message
    // before the outer one inserts both, so the name appears in the source and in the text. The
    // locator is empty and prints as "/".
    const auto line = [](const char *device, const char *text) {
        return QStringLiteral("1|root|/|%1: Device set verification|%2")
            .arg(QString::fromUtf8(device), QString::fromUtf8(text).arg(QString::fromUtf8(device)))
            .toStdString();
    };
    const struct
    {
        const char *name;
        // An absent value means that setExpectedDevices is never called, which turns the
        // comparison off. An empty list is a real expectation, under which both devices are too
        // many.
        std::optional<QStringList> expected;
        std::vector<std::string> notices;
    } cases[] = {
        { "absent: no comparison", std::nullopt, {} },
        { "empty: every device is unexpected",
          QStringList {},
          { line("TVK52A-32QFN", notExpected), line("TVK52B-24QFN", notExpected) } },
        { "an empty text expects nothing; a missing device is named",
          QStringList { QString(), QStringLiteral("TVK52A-32QFN"), QStringLiteral("OTHER") },
          { line("OTHER", expectedMissing), line("TVK52B-24QFN", notExpected) } },
        { "letter case counts",
          QStringList { QStringLiteral("tvk52a-32qfn") },
          { line("tvk52a-32qfn", expectedMissing), line("TVK52A-32QFN", notExpected),
            line("TVK52B-24QFN", notExpected) } },
    };
    // Missing devices are listed before unexpected ones. With TVK52A-32QFN and OTHER expected,
    // OTHER is missing and TVK52B-24QFN is left over, which gives two lines in that order.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DesignValidatorFixture f;
        if (c.expected)
            f.validator().setExpectedDevices(*c.expected);
        EXPECT_EQ(describeNotices(f.validator().getNotices()), c.notices);
        // The check is also run directly, to show that the gathered notices contain its findings
        // and nothing else.
        std::vector<KvDesignNotice> direct;
        f.validator().checkDeviceSet(direct);
        EXPECT_EQ(describeNotices(direct), c.notices);
    }
}

TEST(KvDesignValidator, ExpectedDevicesTakeEffectAtTheNextRecomputation)
{
    DesignValidatorFixture f;
    // This first call computes and stores the notices, which is what the following steps depend
    // on.
    EXPECT_TRUE(f.validator().getNotices().empty());

    f.validator().setExpectedDevices({ QStringLiteral("TVK52A-32QFN"), QStringLiteral("TVK52B-24QFN") });
    EXPECT_TRUE(f.validator().getNotices().empty());
    std::vector<KvDesignNotice> direct;
    // A direct check reads the current list and bypasses the stored notices. It appends to the
    // vector, which is still empty after this call, so the count of the next one starts at zero.
    f.validator().checkDeviceSet(direct);
    EXPECT_EQ(direct.size(), 0u);

    f.validator().setExpectedDevices({ QStringLiteral("OTHER") });
    // The new list has no effect on the stored notices, whereas the direct check already finds
    // three: OTHER is missing and both devices of the design are unexpected.
    EXPECT_TRUE(f.validator().getNotices().empty());
    f.validator().checkDeviceSet(direct);
    EXPECT_EQ(direct.size(), 3u);

    // Discards the stored notices, so the next call recomputes them with the list set last and
    // reaches the same three.
    f.validator().reset();
    EXPECT_EQ(f.validator().getNotices().size(), 3u);
}

TEST(KvDesignValidator, MixedLibraryMajorVersions)
{
    const auto requiring = [](int firstMajor, int secondMajor) {
        // The majors are captured by value because the returned setup runs after this call has
        // ended.
        return [=](DesignValidatorFixture &f) {
            // Counter needs 1.2 and Timer 1.0 of the library when the first major is 1. Only the
            // majors are compared, so both share the line "PDL 1".
            f.first.place(validatorPlainTemplate(f.first, "cnt", "Counter", designValidatorV1,
                                                 { { QStringLiteral("pdl"), KvVersion { firstMajor, 2, -1, -1 } } }),
                          "cnt[0]");
            f.first.place(validatorPlainTemplate(f.first, "tmr", "Timer", { 3, 1, -1, -1 },
                                                 { { QStringLiteral("pdl"), KvVersion { firstMajor, 0, -1, -1 } } }),
                          "cnt[1]");
            // The "other" library is required in a single major version, so the message leaves it
            // out. The versions after the names are those of the personalities, as in "Zed-2.0".
            f.second.place(validatorPlainTemplate(f.second, "zed", "Zed", { 2, 0, -1, -1 },
                                                  { { QStringLiteral("pdl"), KvVersion { secondMajor, 0, -1, -1 } },
                                                    { QStringLiteral("other"), KvVersion { 1, 0, -1, -1 } } }),
                           "zedo[0]");
        };
    };
    const std::vector<DesignValidatorCase> cases {
        { "majors 1 and 2",
          requiring(1, 2),
          { "1|root|/||Personalities require multiple major versions of the 'PDL' library. Update personality "
            "selections so only a single major version is required.\nPersonalities by library:\n"
            "PDL 1: Counter-1.0, Timer-3.1\nPDL 2: Zed-2.0" } },
        { "majors 2 and 2", requiring(2, 2), {} },
    };
    runDesignValidatorCases(cases);
}

TEST(KvDesignValidator, LibraryVersion)
{
    for (const int kind : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(kind);
        // Declared before the fixture so that it outlives the validator, which keeps a pointer to
        // it.
        DesignValidatorPaths paths(kind);
        DesignValidatorFixture f;
        // Kind 3 is expected to give no notice. For the other kinds the text is taken from
        // checkLibraryVersion itself, so the test checks that the message is passed on and doesn't
        // fix its wording.
        const std::vector<std::string> expected = kind == 3
            ? std::vector<std::string> {}
            : std::vector<std::string> { ("1|root|/|Library|"
                                          + orvia::config_toolkit::projmgmt::checkLibraryVersion(paths).message())
                                             .toStdString() };
        EXPECT_EQ(describeNotices(f.validator(&paths).getNotices()), expected);
    }
}

TEST(KvDesignValidator, GathersDevicesThenDesignChecksThenReservationsEachOnce)
{
    DesignValidatorFixture f;
    // The stored notices are what this evaluator reports for its device. The second device repeats
    // this notice word for word, which must not add a second line.
    f.first.evaluator.stored = { validationNotice(1, "first device", { QStringLiteral("hw"), QStringLiteral("a") }) };
    f.second.evaluator.stored = { validationNotice(1, "second device", { QStringLiteral("hw"), QStringLiteral("b") }),
                                  validationNotice(1, "first device", { QStringLiteral("hw"), QStringLiteral("a") }) };
    int lockedCalls = 0;
    // The callback adds one new notice and one that the second device has already reported. It
    // counts its calls, which shows when the design-wide part is computed again.
    auto &validator = f.validator(nullptr, [&](std::vector<KvDesignNotice> &notices) {
        ++lockedCalls;
        notices.push_back(validationNotice(0, "reserved", { QString(), QString() }, "kvreservedresources.list"));
        notices.push_back(validationNotice(1, "second device", { QStringLiteral("hw"), QStringLiteral("b") }));
    });
    // The expected devices match the design, so the device set check runs but adds nothing to the
    // expected lines.
    validator.setExpectedDevices({ QStringLiteral("TVK52A-32QFN"), QStringLiteral("TVK52B-24QFN") });

    const std::vector<std::string> expected { "1|root|hw/a||first device", "1|root|hw/b||second device",
                                              "0|root|/|kvreservedresources.list|reserved" };
    EXPECT_EQ(describeNotices(validator.getNotices()), expected);
    EXPECT_EQ(f.first.evaluator.evaluations, 1);
    // The second call is answered from the stored notices: neither the callback nor the second
    // evaluator runs again.
    EXPECT_EQ(describeNotices(validator.getNotices()), expected);
    EXPECT_EQ(lockedCalls, 1);
    EXPECT_EQ(f.second.evaluator.evaluations, 1);

    // A change that one evaluator reports makes the design-wide findings and that device stale; another device's
    // findings stay until its own evaluator reports a change.
    f.first.evaluator.stored.clear();
    // The first device's notices were cleared above, but its evaluator has not reported that. Only
    // the second device and the design-wide part are computed again, so the result is unchanged
    // while the callback count rises to 2.
    f.second.evaluator.markDirty();
    EXPECT_EQ(describeNotices(validator.getNotices()), expected);
    EXPECT_EQ(lockedCalls, 2);
    // Now the first device is asked again and reports nothing. The "first device" text survives
    // through the second device's copy, which explains why it moves behind "hw/b".
    f.first.evaluator.markDirty();
    EXPECT_EQ(describeNotices(validator.getNotices()),
              (std::vector<std::string> { "1|root|hw/b||second device", "1|root|hw/a||first device",
                                          "0|root|/|kvreservedresources.list|reserved" }));
    EXPECT_EQ(lockedCalls, 3);
}

TEST(KvDesignValidator, ReservedBlocksInUseComeFromTheReservationList)
{
    DesignValidatorFixture f;
    f.second.place(validatorPlainTemplate(f.second), "cnt[0]");
    // The folder holds the reservation list that the manager reads, and the notice quotes the full
    // path of that file.
    const QString folder = orvia::test::dataPath(QStringLiteral("validation/reserved"));
    orvia::config_toolkit::config_hw::KvLockedResourcesManager locked { QDir(folder) };
    // The fixture's validator takes a callback for the reserved resources. This test needs the
    // constructor that takes a resources manager, so it builds the device list itself.
    std::vector<KvDesignValidatorDevice> devices;
    for (ValidationDevice *device : { &f.first, &f.second })
        devices.push_back({ &device->data(), &device->evaluator, &device->element, &device->validator() });
    // The last argument gives, for each device, the id used in the locator and the fix-up, the
    // name shown before the location, the evaluator and the root of the locations. The second
    // device is called "B", which leads to "B: Counter 0".
    KvDesignValidator validator(
        devices, nullptr, &locked,
        { { QStringLiteral("TVK52A-32QFN[0]"), QString(), &f.first.evaluator, &f.first.root },
          { QStringLiteral("TVK52B-24QFN[0]"), QStringLiteral("B"), &f.second.evaluator, &f.second.root } });
    // The locator ends with the id of the placed template, "cnt". The path depends on where the
    // test data lies, so the expected text is put together at run time.
    EXPECT_EQ(
        describeNotices(validator.getNotices()),
        std::vector<std::string> {
            ("0|root|TVK52B-24QFN[0]/cnt[0]/cnt|B: Counter 0|The resource 'Counter 0' is being managed by the BSP "
             "using the HAL but has also been enabled here. Either disable the resource here or edit the "
             "reservation file and corresponding source code.\n"
             + QDir(folder).absoluteFilePath(QStringLiteral("kvreservedresources.list"))
             + "\n  1|Disable Counter 0|0=TVK52B-24QFN[0],1=cnt[0],2=Counter 0")
                .toStdString() });

    // The block is still in use, but without a manager no reservation can be found and the list
    // stays empty.
    KvDesignValidator without(devices, nullptr, nullptr, {});
    EXPECT_TRUE(without.getNotices().empty());
}
