/*
 * Sets up small test devices, runs the device validator over them and compares the notices it
 * returns, flattened to text, with exact expected lists. The table-driven tests hand their cases
 * to one runner, which gives each case a fresh device; the others drive a device directly to check
 * root causes, caching, repeats, logging and rules read from a template file. A setup registers
 * templates with own, puts them at locations with place, and then adds nets, mux connections or
 * evaluator notices. All of this has to happen before the first getNotices call, because the
 * validator keeps its list until the evaluator reports a change.
 */
#include "tests/common/KvInfoLogCapture.h"
#include "tests/toolkit/design/KvValidationTestFixture.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/KvPersonalityFileReader.h"

#include <functional>

using namespace orvia::test::validation;

namespace {

using DeviceValidatorSetup = std::function<void(ValidationDevice &)>;

// One table row. The comparison covers the whole list in order, so an extra, absent or reordered
// notice fails the case, and an empty expected list asserts that the validator stays silent.
struct DeviceValidatorCase
{
    // Shown in the failure trace, the only thing that tells which row of a table failed.
    const char *name;
    // A std::function rather than a plain function pointer, since some tables use lambdas that
    // capture port names or a design rule.
    DeviceValidatorSetup setup;
    // One string per notice: severity (0 error, 1 warning, 2 info), "root" or "follows", owner
    // path, displayed owner and message, split by "|". Each fix-up adds an indented line with its
    // kind, description and numbered data. In that data 0 is the device, 1 the location, 2 its
    // display name, 3 the parameter or port, 4 the new value, 5 the label and 6 the template to
    // use.
    std::vector<std::string> expected;
};

// Uses EXPECT rather than ASSERT, so one failing case does not stop the rest of the table.
void runDeviceValidatorCases(const std::vector<DeviceValidatorCase> &cases)
{
    for (const DeviceValidatorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop so that neither placements nor the validator's kept notices
        // reach the next case.
        ValidationDevice device;
        c.setup(device);
        EXPECT_EQ(describeNotices(device.validator().getNotices()), c.expected);
    }
}

// The two trailing -1 parts do not show up in texts or keys: this version reads as "Counter-1.0"
// in a message and as "cnt-1.0" in the upgrade table.
const KvVersion deviceValidatorV1 { 1, 0, -1, -1 };
const KvVersion deviceValidatorV2 { 2, 0, -1, -1 };

// Registers the template for cnt[0] only and returns it for place. Placing it at nowhere[0] still
// yields just the "does not exist" notice, without a second one about the location not being
// capable.
const KvPersonalityTemplateInfo *validatorCounterV1(ValidationDevice &device)
{
    return device.own(validationTemplate("cnt", "Counter", deviceValidatorV1), { QStringLiteral("cnt[0]") });
}

// A Zedo-like block: a visible TX signal, a hidden RX signal and a mux "sense" with the given arms.
const KvPersonalityTemplateInfo *validatorZedoTemplate(ValidationDevice &device, const std::vector<bool> &arms,
                                                       QStringList common = { QStringLiteral("c[0]") })
{
    // Filled by push_back because an initializer list would have to copy its elements, and
    // unique_ptr cannot be copied.
    std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
    params.push_back(validationSignal("tx[0]", "TX", true));
    params.push_back(validationSignal("rx[0]", "RX", false));
    // The position in arms is the arm number and the value its visibility: { true, true, false,
    // true } gives visible arms 0, 1 and 3 and a hidden arm 2.
    params.push_back(validationMux(arms, std::move(common)));
    return device.own(validationTemplate("zedo", "Zedo", deviceValidatorV1, std::move(params)),
                      { QStringLiteral("zedo[0]") });
}

// Passes no locations to own, and the tests place the result at pin[0] to pin[3] without expecting
// a "not capable" notice for it. Its single visible port is p[0], which nets and arms address as
// "pin[0].p[0]".
const KvPersonalityTemplateInfo *validatorPinTemplate(ValidationDevice &device)
{
    std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
    params.push_back(validationSignal("p[0]", "P", true));
    return device.own(validationTemplate("pin", "Pin", deviceValidatorV1, std::move(params)));
}

// A touch-like block: the muxes "sense" (common port c[0]) and "shield" (c[1]) of three visible arms each, and a
// stored row name "SensorName<i>" for each name given, empty ones included.
const KvPersonalityTemplateInfo *validatorRowsTemplate(ValidationDevice &device, const std::vector<const char *> &names)
{
    std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
    // The index ties a name to an arm number, and both muxes share the numbering: SensorName1
    // names arm 1 of "sense" as well as arm 1 of "shield". An empty name, or an arm beyond the end
    // of names, makes the validator fall back to the arm's label, such as "Arm 2".
    for (std::size_t i = 0; i < names.size(); ++i)
        params.push_back(validationString(("SensorName" + std::to_string(i)).c_str(), "Row name", names[i]));
    params.push_back(validationMux({ true, true, true }));
    params.push_back(validationMux({ true, true, true }, { QStringLiteral("c[1]") }, QStringLiteral("shield")));
    return device.own(validationTemplate("rows", "Rows", deviceValidatorV1, std::move(params)),
                      { QStringLiteral("zedo[0]") });
}

// The rows block at zedo[0] with the names given, and the pin blocks pin[0] to pin[2] that its arms reach.
void placeValidatorRows(ValidationDevice &device, const std::vector<const char *> &names)
{
    // The template is registered for zedo[0], the same location it is placed at, so the location
    // itself adds no notice to the expected lists.
    device.place(validatorRowsTemplate(device, names), "zedo[0]");
    for (const char *pin : { "pin[0]", "pin[1]", "pin[2]" })
        device.place(validatorPinTemplate(device), pin);
}

// The warning of two rows on one pin of the rows block.
std::string validatorSharedPin(const char *first, const char *second, const char *pin)
{
    // The order of first and second matters: first is the row whose arm comes earlier. The text
    // has no fix-up line, so a match also proves that none is offered.
    return std::string("1|root|MPN-A[0]/zedo[0]/rows|MPN-A: Zedo 0|The rows '") + first + "' and '" + second
        + "' are both on the pin " + pin + ": one electrode is read as two rows, and each row needs a pin of its own.";
}

} // namespace

// Covers personalities at absent or shared locations, outdated or unavailable templates, and the
// rule that such an error hides the later checks. Fix-ups are part of the comparison, so their
// order counts too: disabling comes before updating where both are offered.
TEST(KvDesignDeviceValidator, PersonalitiesAndResources)
{
    const std::vector<DeviceValidatorCase> cases {
        { "a location the device lacks",
          [](ValidationDevice &d) { d.place(validatorCounterV1(d), "nowhere[0]"); },
          { "0|root|MPN-A[0]/nowhere[0]/cnt|MPN-A: nowhere[0]|Personality 'nowhere[0]' uses 'nowhere[0]' which "
            "does not exist on the device.\n  1|Disable nowhere[0]|0=MPN-A[0],1=nowhere[0],2=nowhere[0]" } },
        { "two personalities at a location the device lacks: each is missing, the second also over-uses it",
          [](ValidationDevice &d) {
              // With no such location on the device there is no display name either, so the raw
              // "nowhere[0]" stands in the owner, the message and data field 2, where an existing
              // location shows "Counter 0".
              d.place(validatorCounterV1(d), "nowhere[0]");
              d.place(d.own(validationTemplate("tmr", "Timer", deviceValidatorV1)), "nowhere[0]");
          },
          { "0|root|MPN-A[0]/nowhere[0]/cnt|MPN-A: nowhere[0]|Personality 'nowhere[0]' uses 'nowhere[0]' which "
            "does not exist on the device.\n  1|Disable nowhere[0]|0=MPN-A[0],1=nowhere[0],2=nowhere[0]",
            "0|root|MPN-A[0]/nowhere[0]/tmr|MPN-A: nowhere[0]|Personality 'nowhere[0]' uses 'nowhere[0]' which "
            "does not exist on the device.\n  1|Disable nowhere[0]|0=MPN-A[0],1=nowhere[0],2=nowhere[0]",
            "0|root|MPN-A[0]/nowhere[0]/tmr|MPN-A: nowhere[0]|Hardware resource 'nowhere[0]' is over used by: "
            "'nowhere[0]' and 'nowhere[0]'\n"
            "  1|Disable nowhere[0]|0=MPN-A[0],1=nowhere[0],2=nowhere[0]\n"
            "  1|Disable nowhere[0]|0=MPN-A[0],1=nowhere[0],2=nowhere[0]" } },
        { "two personalities at one location: the second is over-used, disabling the first then itself",
          [](ValidationDevice &d) {
              d.place(validatorCounterV1(d), "cnt[0]");
              // Registered for cnt[0] as well, so that sharing the location is the only thing
              // wrong here.
              d.place(d.own(validationTemplate("tmr", "Timer", deviceValidatorV1), { QStringLiteral("cnt[0]") }),
                      "cnt[0]");
              // The alias is added to the displayed owner, the users of the resource and the
              // fix-up description, giving "Counter 0 (clock)". The resource name and data field 2
              // keep the bare "Counter 0".
              d.element.setAliases(QStringLiteral("cnt[0]"), { QStringLiteral("clock") });
          },
          { "0|root|MPN-A[0]/cnt[0]/tmr|MPN-A: Counter 0 (clock)|Hardware resource 'Counter 0' is over used by: "
            "'Counter 0 (clock)' and 'Counter 0 (clock)'\n"
            "  1|Disable Counter 0 (clock)|0=MPN-A[0],1=cnt[0],2=Counter 0\n"
            "  1|Disable Counter 0 (clock)|0=MPN-A[0],1=cnt[0],2=Counter 0" } },
        { "a third personality at the location also names the first",
          [](ValidationDevice &d) {
              // Three personalities give two notices, one for each after the first. The expected
              // list has pwm before tmr although tmr is placed earlier, so notices need not come
              // in placement order.
              d.place(validatorCounterV1(d), "cnt[0]");
              d.place(d.own(validationTemplate("tmr", "Timer", deviceValidatorV1), { QStringLiteral("cnt[0]") }),
                      "cnt[0]");
              d.place(d.own(validationTemplate("pwm", "Pwm", deviceValidatorV1), { QStringLiteral("cnt[0]") }),
                      "cnt[0]");
          },
          { "0|root|MPN-A[0]/cnt[0]/pwm|MPN-A: Counter 0|Hardware resource 'Counter 0' is over used by: "
            "'Counter 0' and 'Counter 0'\n"
            "  1|Disable Counter 0|0=MPN-A[0],1=cnt[0],2=Counter 0\n"
            "  1|Disable Counter 0|0=MPN-A[0],1=cnt[0],2=Counter 0",
            "0|root|MPN-A[0]/cnt[0]/tmr|MPN-A: Counter 0|Hardware resource 'Counter 0' is over used by: "
            "'Counter 0' and 'Counter 0'\n"
            "  1|Disable Counter 0|0=MPN-A[0],1=cnt[0],2=Counter 0\n"
            "  1|Disable Counter 0|0=MPN-A[0],1=cnt[0],2=Counter 0" } },
        { "an available template with a newer version is a warning with its update",
          [](ValidationDevice &d) {
              d.place(validatorCounterV1(d), "cnt[0]");
              // Registered but not placed. Because the newer template is known, the fix-up can
              // show its name, "Counter-2.0", while data field 6 carries the key "cnt-2.0".
              d.own(validationTemplate("cnt", "Counter", deviceValidatorV2), { QStringLiteral("cnt[0]") });
              // Both sides of the upgrade table are keys made of template id and version.
              d.templates.upgrades[QStringLiteral("cnt-1.0")] = QStringLiteral("cnt-2.0");
          },
          { "1|root|MPN-A[0]/cnt[0]/cnt|MPN-A: Counter 0|The personality 'Counter-1.0', instantiated at "
            "'Counter 0', can be updated.\n"
            "  0|Update 'Counter 0' to 'Counter-2.0'|0=MPN-A[0],1=cnt[0],2=Counter 0,6=cnt-2.0" } },
        { "a missing template that the library lacks: disable, then update",
          [](ValidationDevice &d) {
              // The trailing arguments given to own make the library lack this template; the next
              // case leaves them at their defaults and so gets the "not capable" notice instead.
              d.place(
                  d.own(validationTemplate("cnt", "Counter", { 0, 9, -1, -1 }, {}, {}, {}, "missing"), {}, true, false),
                  "cnt[0]");
              // No template with this key is registered, so the fix-up description falls back to
              // the raw "cnt-2.0" instead of a display name.
              d.templates.upgrades[QStringLiteral("cnt-0.9")] = QStringLiteral("cnt-2.0");
          },
          { "0|root|MPN-A[0]/cnt[0]/cnt|MPN-A: Counter 0|The personality 'Counter-0.9', instantiated at "
            "'Counter 0', is not available.\n"
            "  1|Disable Counter 0|0=MPN-A[0],1=cnt[0],2=Counter 0\n"
            "  0|Update 'Counter 0' to 'cnt-2.0'|0=MPN-A[0],1=cnt[0],2=Counter 0,6=cnt-2.0" } },
        { "a missing template that the library has, but not for this location",
          [](ValidationDevice &d) {
              // Registered without any location, so the notice concerns cnt[0] not supporting it,
              // and disabling is the only way out offered.
              d.place(d.own(validationTemplate("cnt", "Counter", deviceValidatorV1, {}, {}, {}, "missing")), "cnt[0]");
          },
          { "0|root|MPN-A[0]/cnt[0]/cnt|MPN-A: Counter 0|Personality 'Counter 0' uses 'Counter 0' which is not "
            "capable of supporting the personality.\n"
            "  1|Disable Counter 0|0=MPN-A[0],1=cnt[0],2=Counter 0" } },
        { "an error silences the evaluator's notices, the connections and the design rules",
          [](ValidationDevice &d) {
              // The condition is constantly true, so this rule would give a warning if design
              // rules were still run after the error.
              KvPersonalityDrc rule;
              rule.severity = KvPersonalityDrc::WARNING;
              rule.condition = QStringLiteral("true");
              rule.text = QStringLiteral("Rule text");
              d.place(d.own(validationTemplate("cnt", "Counter", deviceValidatorV1, {}, { rule })), "nowhere[0]");
              // Would be listed as it stands if the device had no error of its own.
              d.evaluator.stored = { validationNotice(1, "From the evaluator") };
              // Neither block has a personality, so without the earlier error this net would bring
              // "must be enabled" notices.
              d.addNet({ QStringLiteral("cnt[1].tx[0]"), QStringLiteral("cnt[0].tx[0]") });
          },
          { "0|root|MPN-A[0]/nowhere[0]/cnt|MPN-A: nowhere[0]|Personality 'nowhere[0]' uses 'nowhere[0]' which "
            "does not exist on the device.\n  1|Disable nowhere[0]|0=MPN-A[0],1=nowhere[0],2=nowhere[0]" } },
    };
    runDeviceValidatorCases(cases);
}

// Checks how the validator sets the root cause flag. A notice counts as a consequence when others
// come before it and its message either starts with the evaluation-failed text or contains the
// undefined-identifier text anywhere.
TEST(KvDesignDeviceValidator, EvaluatorNoticesAreRootCausesUnlessTheyFollowFromEarlierOnes)
{
    // Both texts come from the expressions code rather than being typed out here, so a change of
    // wording there does not break this test.
    const QString failed = orvia::config_toolkit::expressions::parameterEvaluationFailedText();
    const QString undefined = orvia::config_toolkit::expressions::undefinedIdentifierText();
    const struct
    {
        // Runs parallel to rootCauses, one flag per message. In the first row the failed text is
        // still a root cause because nothing precedes it. In the second row "x " in front of the
        // failed text keeps it a root cause, while "in " in front of the undefined text does not.
        QStringList messages;
        std::vector<bool> rootCauses;
    } cases[] = {
        { { failed + QStringLiteral("first"), undefined.arg(QStringLiteral("x")) + QStringLiteral(" at y"),
            QStringLiteral("plain") },
          { true, false, true } },
        { { QStringLiteral("plain"), failed + QStringLiteral("b"), QStringLiteral("x ") + failed,
            QStringLiteral("in ") + undefined.arg(QStringLiteral("z")) },
          { true, false, true, false } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.messages.join(QStringLiteral(" / ")).toStdString());
        ValidationDevice device;
        for (int i = 0; i < c.messages.size(); ++i) {
            KvDesignNotice notice = validationNotice(1, "", { QStringLiteral("hw"), QString::number(i) });
            notice.message = c.messages[i];
            // Stored with the opposite of the expected flag, so a validator that merely passed the
            // flag through would fail on each notice.
            notice.isRootCause = !c.rootCauses[std::size_t(i)];
            device.evaluator.stored.push_back(notice);
        }
        const auto &notices = device.validator().getNotices();
        // Must stop the test on a mismatch, since the loop below indexes the messages and flags by
        // the position of each notice.
        ASSERT_EQ(notices.size(), c.rootCauses.size());
        for (std::size_t i = 0; i < notices.size(); ++i) {
            EXPECT_EQ(notices[i].message, c.messages[int(i)]);
            EXPECT_EQ(notices[i].isRootCause, c.rootCauses[i]) << i;
        }
    }
}

// A net is a list of ports written as block and port, such as "zedo[0].tx[0]". The cases cover the
// blocks and ports a net reaches, mux terminals wired directly, and hidden signals that still have
// connections.
TEST(KvDesignDeviceValidator, Connections)
{
    const std::vector<DeviceValidatorCase> cases {
        { "a net reaching an empty block: enable it with a template that has the port",
          [](ValidationDevice &d) {
              d.place(validatorZedoTemplate(d, { true }), "zedo[0]");
              std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
              params.push_back(validationSignal("tx[0]", "TX", true));
              // Of the two templates registered for cnt[1], only this one has a tx port, so it
              // alone is offered. The plain counter below is there to prove the filtering.
              d.own(validationTemplate("cnttx", "Counter with TX", deviceValidatorV1, std::move(params)),
                    { QStringLiteral("cnt[1]") });
              d.own(validationTemplate("cnt", "Counter", deviceValidatorV1), { QStringLiteral("cnt[1]") });
              d.addNet({ QStringLiteral("zedo[0].tx[0]"), QStringLiteral("cnt[1].tx[0]") });
          },
          { "0|root|MPN-A[0]/cnt[1]|MPN-A: Counter 1|Block 'Counter 1' must be enabled for 'cnt[1].tx[0]' to be "
            "connected as part of a net.\n"
            "  0|Enable 'Counter with TX' at 'Counter 1'|0=MPN-A[0],1=cnt[1],2=Counter 1,6=cnttx" } },
        { "a net reaching a block that is not on the device says nothing about it",
          [](ValidationDevice &d) {
              d.place(validatorZedoTemplate(d, { true }), "zedo[0]");
              d.addNet({ QStringLiteral("zedo[0].tx[0]"), QStringLiteral("ghost[0].tx[0]") });
          },
          {} },
        { "a port that the block's personality does not expose",
          [](ValidationDevice &d) {
              d.place(validatorZedoTemplate(d, { true }), "zedo[0]");
              d.place(validatorPinTemplate(d), "pin[0]");
              // The zedo block has tx, rx and c but no p, while the pin at the other end does
              // expose p, so just one side is reported. The message gives the port without its
              // index.
              d.addNet({ QStringLiteral("zedo[0].p[0]"), QStringLiteral("pin[0].p[0]") });
          },
          { "0|root|MPN-A[0]/zedo[0]/zedo|MPN-A: Zedo 0 [Zedo 0]|The personality 'Zedo' instantiated at block "
            "'Zedo 0' does not expose the port p." } },
        { "a port wired straight to a mux terminal: one fix-up per visible arm, the used one marked",
          [](ValidationDevice &d) {
              // Hidden arm 2 gets no fix-up, so the offers run 0, 1, 3 and keep the real arm
              // numbers instead of being renumbered.
              d.place(validatorZedoTemplate(d, { true, true, false, true }), "zedo[0]");
              d.place(validatorPinTemplate(d), "pin[0]");
              d.place(validatorPinTemplate(d), "pin[1]");
              // Keyed by location, mux and arm number. This entry puts pin[1] on arm 1, which is
              // why that arm is still offered but marked [USED].
              d.arms[QStringLiteral("zedo[0]:sense#1")] = QStringList { QStringLiteral("pin[1].p[0]") };
              d.addMux(QStringLiteral("zedo[0]"), { { 1, { QStringLiteral("pin[1].p[0]") } } });
              // Joins pin[0] to the mux's common terminal c[0] instead of to an arm, which is the
              // fault reported. Each fix-up carries this pin in data field 4 and its target arm,
              // such as sense#MUX#0, in field 3.
              d.addNet({ QStringLiteral("zedo[0].c[0]"), QStringLiteral("pin[0].p[0]") });
          },
          { "0|root|MPN-A[0]/zedo[0]/zedo|MPN-A: Zedo 0 [Zedo 0]|The port Pin 0 P0 connects directly to Zedo 0 C0 "
            "which is configured as a mux common connection\n"
            "  2|Connect to Zedo 0 Arm 0|0=MPN-A[0],1=zedo[0],2=Zedo 0,3=sense#MUX#0,4=pin[0].p[0],5=Arm 0\n"
            "  2|Connect to Zedo 0 Arm 1 [USED]|0=MPN-A[0],1=zedo[0],2=Zedo 0,3=sense#MUX#1,4=pin[0].p[0],"
            "5=Arm 1 [USED]\n"
            "  2|Connect to Zedo 0 Arm 3|0=MPN-A[0],1=zedo[0],2=Zedo 0,3=sense#MUX#3,4=pin[0].p[0],5=Arm 3" } },
        { "a port that an arm already connects is served",
          [](ValidationDevice &d) {
              d.place(validatorZedoTemplate(d, { true, true }), "zedo[0]");
              d.place(validatorPinTemplate(d), "pin[1]");
              // The net has the same shape as in the case before, but here its pin is already
              // recorded on an arm. That record alone, with no addMux call, is enough to silence
              // the notice.
              d.arms[QStringLiteral("zedo[0]:sense#1")] = QStringList { QStringLiteral("pin[1].p[0]") };
              d.addNet({ QStringLiteral("zedo[0].c[0]"), QStringLiteral("pin[1].p[0]") });
          },
          {} },
        { "a hidden arm with connections on a mux of four terminals: one notice",
          [](ValidationDevice &d) {
              // Four common terminals would show a check that runs once per terminal by repeating
              // the notice; a single one is expected.
              d.place(validatorZedoTemplate(d, { true, false },
                                            { QStringLiteral("c[0]"), QStringLiteral("c[1]"), QStringLiteral("c[2]"),
                                              QStringLiteral("c[3]") }),
                      "zedo[0]");
              d.place(validatorPinTemplate(d), "pin[2]");
              // "odd" is not in block and port form, so it appears unchanged next to the readable
              // "Pin 2 P0". The disconnect fix-up leaves data field 4 empty, which clears the arm.
              d.arms[QStringLiteral("zedo[0]:sense#1")]
                  = QStringList { QStringLiteral("pin[2].p[0]"), QStringLiteral("odd") };
              d.addMux(QStringLiteral("zedo[0]"), { { 1, { QStringLiteral("pin[2].p[0]") } } });
          },
          { "0|root|MPN-A[0]/zedo[0]|MPN-A: Zedo 0|The signal 'Arm 1' on 'Zedo 0' must not have connections when "
            "hidden.\n"
            "  2|Disconnect: 'Pin 2 P0, odd'|0=MPN-A[0],1=zedo[0],2=Zedo 0,3=sense#MUX#1,4=,5=Arm 1" } },
        { "a hidden signal on a net",
          [](ValidationDevice &d) {
              d.place(validatorZedoTemplate(d, { true }), "zedo[0]");
              d.place(validatorPinTemplate(d), "pin[3]");
              // The connection is recorded on the signal as well as on the net below, and the
              // fix-up takes "Pin 3 P0" as what to disconnect. For a plain signal, field 3 holds
              // the port rx[0] rather than a mux arm.
              d.signals_[QStringLiteral("zedo[0].rx[0]")] = QStringList { QStringLiteral("pin[3].p[0]") };
              d.addNet({ QStringLiteral("zedo[0].rx[0]"), QStringLiteral("pin[3].p[0]") });
          },
          { "0|root|MPN-A[0]/zedo[0]|MPN-A: Zedo 0|The signal 'RX' on 'Zedo 0' must not have connections when "
            "hidden.\n"
            "  2|Disconnect: 'Pin 3 P0'|0=MPN-A[0],1=zedo[0],2=Zedo 0,3=rx[0],4=,5=RX" } },
    };
    runDeviceValidatorCases(cases);
}

// Every arm of a block's muxes is a row with a pin of its own: an arm on the pin of an earlier arm (sense before
// shield, by index within a mux) is a warning that names both rows, by their stored names or else by their arms,
// and the pin.
TEST(KvDesignDeviceValidator, RowsSharingAPin)
{
    // The setups below capture these strings by reference, which holds because the table is run
    // before this test returns.
    const QString p0 = QStringLiteral("pin[0].p[0]");
    const QString p1 = QStringLiteral("pin[1].p[0]");
    const QString p2 = QStringLiteral("pin[2].p[0]");
    const std::vector<DeviceValidatorCase> cases {
        { "two rows on one pin",
          [&](ValidationDevice &d) {
              placeValidatorRows(d, { "Cmod", "Button0_Sns0", "Slider0_Sns0" });
              // Each entry pairs an arm number with its pins. Arms 1 and 2 meet on pin[1], and
              // their numbers select the second and third names given above.
              d.addMux(QStringLiteral("zedo[0]"), { { 0, { p0 } }, { 1, { p1 } }, { 2, { p1 } } });
          },
          { validatorSharedPin("Button0_Sns0", "Slider0_Sns0", "pin[1].p[0]") } },
        { "a third row on the pin names the first again",
          [&](ValidationDevice &d) {
              placeValidatorRows(d, { "Cmod", "Button0_Sns0", "Slider0_Sns0" });
              // Three rows on one pin give two warnings, and both name Cmod: later rows are
              // compared with the first holder of the pin, not with the row just before them.
              d.addMux(QStringLiteral("zedo[0]"), { { 0, { p0 } }, { 1, { p0 } }, { 2, { p0 } } });
          },
          { validatorSharedPin("Cmod", "Button0_Sns0", "pin[0].p[0]"),
            validatorSharedPin("Cmod", "Slider0_Sns0", "pin[0].p[0]") } },
        { "rows without a stored name are named by their arms",
          [&](ValidationDevice &d) {
              // Arm 1 has an empty stored name and arm 2 has no name parameter at all; both cases
              // end in the arm label.
              placeValidatorRows(d, { "Cmod", "" });
              d.addMux(QStringLiteral("zedo[0]"), { { 1, { p2 } }, { 2, { p2 } } });
          },
          { validatorSharedPin("Arm 1", "Arm 2", "pin[2].p[0]") } },
        { "a shield row on a sensor row's pin",
          [&](ValidationDevice &d) {
              placeValidatorRows(d, { "Shield0", "Button0_Sns0" });
              d.addMux(QStringLiteral("zedo[0]"), { { 1, { p1 } } });
              // Shield arm 0 has the lower index, yet the row of sense arm 1 is named first,
              // because the mux order counts before the arm number.
              d.addMux(QStringLiteral("zedo[0]"), { { 0, { p1 } } }, QStringLiteral("shield"));
          },
          { validatorSharedPin("Button0_Sns0", "Shield0", "pin[1].p[0]") } },
        { "a row on two pins is named for the one it shares",
          [&](ValidationDevice &d) {
              placeValidatorRows(d, { "Cmod", "Button0_Sns0", "Slider0_Sns0" });
              // Arm 1 is on both pins and arm 2 only on pin[2], so there is one warning and it
              // names pin[2]; pin[1] has a single user.
              d.addMux(QStringLiteral("zedo[0]"), { { 1, { p1, p2 } }, { 2, { p2 } } });
          },
          { validatorSharedPin("Button0_Sns0", "Slider0_Sns0", "pin[2].p[0]") } },
        { "rows on pins of their own, in both muxes",
          [&](ValidationDevice &d) {
              placeValidatorRows(d, { "Cmod", "Shield0", "Button0_Sns0" });
              d.addMux(QStringLiteral("zedo[0]"), { { 0, { p0 } }, { 2, { p2 } } });
              d.addMux(QStringLiteral("zedo[0]"), { { 1, { p1 } } }, QStringLiteral("shield"));
          },
          {} },
    };
    runDeviceValidatorCases(cases);
}

// Each case puts one rule on a block at cnt[0]. A rule whose condition or text cannot be evaluated
// is reported as an error whatever its own severity, as the INFO rules with `${nope}` show.
TEST(KvDesignDeviceValidator, DesignRules)
{
    // Builds a rule from plain literals. An empty location leaves the notice with the block that
    // carries the rule, and an empty paramId leaves it on the block rather than on one of its
    // parameters.
    const auto rule
        = [](int severity, const char *condition, const char *text, const char *location = "", const char *paramId = "",
             std::vector<orvia::config_toolkit::personalities::KvDrcFixIt> fixIts = {}) {
              KvPersonalityDrc drc;
              drc.severity = severity;
              drc.condition = QString::fromUtf8(condition);
              drc.text = QString::fromUtf8(text);
              drc.location = QString::fromUtf8(location);
              drc.paramId = QString::fromUtf8(paramId);
              drc.fixIts = std::move(fixIts);
              return drc;
          };
    // Turns a rule into a case setup. The inner lambda captures the rule by value because it is
    // run long after this call has returned.
    const auto withRule = [](KvPersonalityDrc drc) {
        return [drc](ValidationDevice &d) {
            std::vector<std::unique_ptr<orvia::config_toolkit::personalities::KvParamTemplate>> params;
            // Gives rules a real parameter to point at: a notice on Gain extends the owner path to
            // rules/Gain, and a SET_PARAM fix-up for it is kept, while one for NoSuchParam is
            // dropped.
            params.push_back(validationString("Gain", "Gain", "3"));
            d.place(d.own(validationTemplate("rules", "Rules", deviceValidatorV1, std::move(params), { drc }),
                          { QStringLiteral("cnt[0]") }),
                    "cnt[0]");
            // Registered for cnt[1] but not placed, so that block stays empty. An ENABLE_BLOCK
            // fix-up without a value offers a, b and c; one with the value b adds a single further
            // offer, making four lines in the last case.
            for (const char *id : { "a", "b", "c" })
                d.own(validationTemplate(id, id, deviceValidatorV1), { QStringLiteral("cnt[1]") });
        };
    };
    using FixIt = orvia::config_toolkit::personalities::KvDrcFixIt;
    // The full message for the unknown name used in the failing rules, so both expected texts
    // follow the evaluator's wording.
    const QString undefined = orvia::config_toolkit::expressions::undefinedIdentifierText().arg(QStringLiteral("nope"));
    const std::vector<DeviceValidatorCase> cases {
        { "a false condition", withRule(rule(KvPersonalityDrc::ERROR, "false", "Never")), {} },
        { "a true condition and a plain text",
          withRule(rule(KvPersonalityDrc::WARNING, "true", "Plain text")),
          { "1|root|MPN-A[0]/cnt[0]/rules|MPN-A: Counter 0|Plain text" } },
        { "a condition that fails is an error with the evaluator's text",
          withRule(rule(KvPersonalityDrc::INFO, "`${nope}`", "Never")),
          { ("0|root|MPN-A[0]/cnt[0]/rules|MPN-A: Counter 0|" + undefined).toStdString() } },
        { "a text that fails keeps its fix-ups",
          withRule(
              rule(KvPersonalityDrc::INFO, "true", "Text `${nope}`", "", "",
                   { FixIt(FixIt::SET_PARAM, QStringLiteral("Gain"), QStringLiteral("5"), QStringLiteral("true")) })),
          { ("0|root|MPN-A[0]/cnt[0]/rules|MPN-A: Counter 0|" + undefined
             + "\n  2|Set Gain to 5|0=MPN-A[0],1=cnt[0],2=Counter 0,3=Gain,4=5,5=Gain")
                .toStdString() } },
        { "a location without a personality owns the notice",
          withRule(rule(KvPersonalityDrc::INFO, "true", "Elsewhere", "cnt[1]")),
          { "2|root|MPN-A[0]/cnt[1]|MPN-A: Counter 1|Elsewhere" } },
        { "a parameter of the owner",
          withRule(rule(KvPersonalityDrc::WARNING, "true", "Gain too high", "", "Gain")),
          { "1|root|MPN-A[0]/cnt[0]/rules/Gain|MPN-A: Counter 0 [Gain]|Gain too high" } },
        { "enable fix-ups: one per newest template without a value, one with it, none when not valid",
          withRule(rule(
              KvPersonalityDrc::ERROR, "true", "Needs a block", "", "",
              { FixIt(FixIt::ENABLE_BLOCK, QStringLiteral("cnt[1]"), QString(), QStringLiteral("true")),
                FixIt(FixIt::ENABLE_BLOCK, QStringLiteral("cnt[1]"), QStringLiteral("b"), QStringLiteral("true")),
                FixIt(FixIt::ENABLE_BLOCK, QStringLiteral("cnt[1]"), QStringLiteral("c"), QStringLiteral("false")),
                FixIt(FixIt::SET_PARAM, QStringLiteral("NoSuchParam"), QStringLiteral("1"), QStringLiteral("true")) })),
          { "0|root|MPN-A[0]/cnt[0]/rules|MPN-A: Counter 0|Needs a block\n"
            "  0|Enable Counter 1|0=MPN-A[0],1=cnt[1],2=Counter 1,6=a\n"
            "  0|Enable Counter 1|0=MPN-A[0],1=cnt[1],2=Counter 1,6=b\n"
            "  0|Enable Counter 1|0=MPN-A[0],1=cnt[1],2=Counter 1,6=c\n"
            "  0|Enable Counter 1|0=MPN-A[0],1=cnt[1],2=Counter 1,6=b" } },
    };
    runDeviceValidatorCases(cases);
}

TEST(KvDesignDeviceValidator, KeepsItsNoticesUntilTheEvaluatorReportsAChange)
{
    ValidationDevice device;
    device.evaluator.stored = { validationNotice(1, "first") };
    EXPECT_EQ(describeNotices(device.validator().getNotices()), std::vector<std::string> { "1|root|||first" });

    // Swapped without telling the validator, so the old notice must come back; a validator that
    // rebuilt its list on each call would fail here.
    device.evaluator.stored = { validationNotice(1, "second") };
    EXPECT_EQ(describeNotices(device.validator().getNotices()), std::vector<std::string> { "1|root|||first" });

    // Signals the change, after which the next getNotices call has to build the list anew.
    device.evaluator.markDirty();
    EXPECT_EQ(describeNotices(device.validator().getNotices()), std::vector<std::string> { "1|root|||second" });
}

// Two notices count as the same when their visible content agrees, wherever they stand in the
// list. The first one stays in its place, with its own fix-up data.
TEST(KvDesignDeviceValidator, RepeatedNoticesAreListedOnce)
{
    ValidationDevice device;
    KvDesignNotice withFix = validationNotice(1, "same", { QStringLiteral("hw") }, "D");
    withFix.fixups = { orvia::config_toolkit::personalities::makeDisableBlockFixup("x", "a[0]", "A", "N") };
    // Fix-ups compare by description only: other data is still the same fix-up.
    KvDesignNotice otherData = withFix;
    // Different device, location and name, but the description is still "Disable N", so this
    // notice is dropped and the surviving line shows 0=x rather than 0=y.
    otherData.fixups = { orvia::config_toolkit::personalities::makeDisableBlockFixup("y", "b[0]", "B", "N") };
    KvDesignNotice otherDisplay = withFix;
    // A different displayed owner is enough to keep a notice, even with the same path, message and
    // fix-up.
    otherDisplay.ownerPathDisplay = QStringLiteral("E");
    // Five stored notices come out as three: otherData and the last withFix repeat the first one,
    // although neither stands next to it.
    device.evaluator.stored = { withFix, validationNotice(2, "between"), otherData, otherDisplay, withFix };
    EXPECT_EQ(describeNotices(device.validator().getNotices()),
              (std::vector<std::string> { "1|root|hw|D|same\n  1|Disable N|0=x,1=a[0],2=A", "2|root|||between",
                                          "1|root|hw|E|same\n  1|Disable N|0=x,1=a[0],2=A" }));
}

// Ports whose block has no location of its own (a port at the top of the location tree) cannot be offered an
// ENABLE_BLOCK fix-up: each validation logs that once for all of them, not once or twice per port.
TEST(KvDesignDeviceValidator, UnparsedFixitLocationsAreLoggedOncePerValidation)
{
    const struct
    {
        // Number of nets, each holding a single port. The log line counts the ports beyond the
        // first, so 500 nets end in "(and 499 more)", and a single net has no suffix.
        int nets;
        const char *line; // the one line logged, or none
    } cases[] = {
        { 0, nullptr },
        { 1, "Failed to parse location when creating block enable fixits: " },
        { 3, "Failed to parse location when creating block enable fixits:  (and 2 more)" },
        { 500, "Failed to parse location when creating block enable fixits:  (and 499 more)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nets);
        ValidationDevice device;
        // The names differ by index so that the notices are not merged as repeats, which would
        // break the count at the end.
        for (int i = 0; i < c.nets; ++i)
            device.addNet({ QStringLiteral("top[%1]").arg(i) });
        // Started after the nets are added, so it records only what the validation itself logs.
        orvia::test::KvInfoLogCapture log;
        device.validator().getNotices();
        const QStringList logged = log.debugLines().filter(QStringLiteral("block enable fixits"));
        EXPECT_EQ(logged, c.line ? QStringList { QString::fromUtf8(c.line) } : QStringList());
        // The line found above has to be the only debug output. Just the first three lines are
        // printed on failure, since 500 nets could otherwise flood the report.
        EXPECT_EQ(log.debugLines().size(), logged.size()) << log.debugLines().mid(0, 3).join('\n').toStdString();
        // Every port still has its notice.
        EXPECT_EQ(int(device.validator().getNotices().size()), c.nets);
    }
}

TEST(KvDesignDeviceValidator, DesignRulesOfATemplateFile)
{
    // Declared before the environment that stores a pointer to it, so it is destroyed after it.
    orvia::config_toolkit::xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    orvia::config_toolkit::KvBackendEnvironment readerEnvironment;
    readerEnvironment.schemaRegistry = &registry;
    auto [error, rules] = orvia::config_toolkit::personalities::readPersonalityFile(
        QFileInfo(orvia::test::dataPath(QStringLiteral("validation/rules.kvpersonality"))), readerEnvironment);
    // Has to stop the test here, because the template is moved into the device further down.
    ASSERT_TRUE(error.isSuccess()) << error.message().toStdString();

    ValidationDevice device;
    // Hands the template over to the device; rules must not be used after this line.
    device.place(device.own(std::move(rules), { QStringLiteral("cnt[0]") }), "cnt[0]");
    for (const char *id : { "a", "b" })
        device.own(validationTemplate(id, id, deviceValidatorV1), { QStringLiteral("cnt[1]") });

    // Here the failing rule comes after other notices, so it is marked "follows", whereas the same
    // kind of failure standing alone in DesignRules is a "root".
    const QString undefined
        = orvia::config_toolkit::expressions::undefinedIdentifierText().arg(QStringLiteral("missing_name"));
    // The severities run 1, 2, 0, 0, so the list is not sorted by severity. With only a and b
    // registered for cnt[1], the enable fix-up of the second notice expands to exactly those two.
    EXPECT_EQ(
        describeNotices(device.validator().getNotices()),
        (std::vector<std::string> { "1|root|MPN-A[0]/cnt[0]/rules/Gain|MPN-A: Counter 0 [Gain]|Gain is 6",
                                    "2|root|MPN-A[0]/cnt[1]|MPN-A: Counter 1|Counter 1 is free\n"
                                    "  0|Enable Counter 1|0=MPN-A[0],1=cnt[1],2=Counter 1,6=a\n"
                                    "  0|Enable Counter 1|0=MPN-A[0],1=cnt[1],2=Counter 1,6=b",
                                    "0|root|MPN-A[0]/cnt[0]/rules|MPN-A: Counter 0|Raise the gain\n"
                                    "  2|Set Gain to 5|0=MPN-A[0],1=cnt[0],2=Counter 0,3=Gain,4=5,5=Gain",
                                    ("0|follows|MPN-A[0]/cnt[0]/rules|MPN-A: Counter 0|" + undefined).toStdString() }));
}
