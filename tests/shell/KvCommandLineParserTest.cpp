#include "base/KvCommandLineParser.h"

#include "shell/KvUserMessages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

// Records the warning boxes instead of showing them.
class KvRecordedWarnings : public KvUserMessages
{
public:
    // install() hands back the object that was active until now, and the destructor puts it back.
    // Two recorders must therefore end in the reverse order of their creation, or a destroyed one
    // would be installed again.
    KvRecordedWarnings() { m_previous = install(this); }
    ~KvRecordedWarnings() override { install(m_previous); }

    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons,
                                            QMessageBox::StandardButton) override
    {
        icons << icon;
        titles << title;
        texts << text;
        return QMessageBox::Ok;
    }
    // An empty name is what a cancelled file dialog gives.
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }

    QList<QMessageBox::Icon> icons;
    QStringList titles;
    QStringList texts;

private:
    KvUserMessages *m_previous = nullptr;
};

// The option set of the Plexa configurator.
void addPlexaSet(KvCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addConfigOption();
    parser.addOutputDirOption();
    parser.addDesignOption(false);
    parser.addLibraryOption();
    parser.addToolsOption();
    parser.addGenerateOption();
    parser.addCheckMcuOption();
    parser.addCheckCoprocessorsOption();
}

// The program name goes first, because the parser skips the first entry as Qt's parser does.
QStringList argumentsOf(std::initializer_list<const char *> list)
{
    QStringList arguments { QStringLiteral("plexa-configurator") };
    for (const char *argument : list)
        arguments << QString::fromUtf8(argument);
    return arguments;
}

} // namespace

TEST(KvCommandLineParser, LenientProcessingKeepsValuedOptionsAndReports)
{
    // One bad argument changes what the rest gives. With "--generate --bogus --config a.kvplexa"
    // the path is kept but generate reads as not set, while without the bad option the flag stays
    // set. Options with values survive, repeated ones in their order. A surplus positional
    // argument is named in the report only when something else is wrong: "x.kvplexa" alone passes
    // without a warning.
    const struct
    {
        std::initializer_list<const char *> arguments;
        QStringList configValues;
        bool generate;
        QStringList positional;
        const char *reported; // a text the warning must contain; nullptr when no warning is expected
    } cases[] = {
        { { "--config", "a.kvplexa", "--bogus" }, { "a.kvplexa" }, false, {}, "Unknown option 'bogus'." },
        { { "--generate", "--bogus", "--config", "a.kvplexa" }, { "a.kvplexa" }, false, {}, "bogus" },
        { { "--config" }, {}, false, {}, "Missing value after '--config'." },
        { { "x.kvplexa", "--bogus" }, {}, false, { "x.kvplexa" }, "Expected 0 positional argument(s), received 1\n" },
        { { "x.kvplexa" }, {}, false, { "x.kvplexa" }, nullptr },
        { { "-c", "a", "-c", "b", "--bogus" }, { "a", "b" }, false, {}, "bogus" },
        { { "--generate", "-c", "a.kvplexa" }, { "a.kvplexa" }, true, {}, nullptr },
        // An empty value survives the rebuild, so the second pass cannot end the program.
        { { "--config=", "--bogus" }, { "" }, false, {}, "bogus" },
        { { "--bogus", "--", "-x.kvplexa" }, {}, false, { "-x.kvplexa" }, "Expected 0 positional argument(s)" },
    };
    for (const auto &c : cases) {
        const QStringList arguments = argumentsOf(c.arguments);
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        KvRecordedWarnings warnings;
        // The false means that no positional argument is expected, which gives the "Expected 0" in
        // the reports.
        KvCommandLineParser parser(QStringLiteral("Test program"), false, QDir(QStringLiteral("/work/base")));
        addPlexaSet(parser);
        parser.process(arguments, true);

        EXPECT_EQ(parser.values(parser.configOption), c.configValues);
        EXPECT_EQ(parser.isSet(parser.generateOption), c.generate);
        EXPECT_FALSE(parser.isSet(QStringLiteral("help")));
        EXPECT_EQ(parser.positionalArguments(), c.positional);
        if (!c.reported) {
            EXPECT_TRUE(warnings.texts.isEmpty());
            continue;
        }
        // One box must hold the whole report, however many things are wrong. The check stops the
        // test, since first() below needs an entry.
        ASSERT_EQ(warnings.texts.size(), 1);
        EXPECT_EQ(warnings.icons.first(), QMessageBox::Warning);
        EXPECT_EQ(warnings.titles.first(), QStringLiteral("Command line arguments:"));
        EXPECT_TRUE(warnings.texts.first().contains(QString::fromUtf8(c.reported)))
            << warnings.texts.first().toStdString();
        EXPECT_TRUE(warnings.texts.first().endsWith(QLatin1Char('\n') + parser.helpText()));
    }
}

TEST(KvCommandLineParser, ShortAndLongNamesReachTheLongName)
{
    KvCommandLineParser parser(QString(), false, QDir(QStringLiteral("/work/base")));
    addPlexaSet(parser);
    // Not part of the common set, so it is added here to have -n recognised.
    parser.addNameOption();
    parser.process(argumentsOf({ "-c", "c.kvplexa", "-o", "out dir", "-d", "d.orvia", "-l", "lib.xml", "-t", "tools",
                                 "-g", "-n", "inst", "--check-mcu", "MCU1", "--check-coprocessors", "A,B" }),
                   false);
    const struct
    {
        QString name;
        const char *value;
    } cases[] = {
        { parser.configOption, "c.kvplexa" }, { parser.outputDirOption, "out dir" },
        { parser.designOption, "d.orvia" },   { parser.libraryOption, "lib.xml" },
        { parser.toolsOption, "tools" },      { parser.nameOption, "inst" },
        { parser.checkMcuOption, "MCU1" },    { parser.checkCoprocessorsOption, "A,B" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(parser.value(c.name), QString::fromUtf8(c.value)) << c.name.toStdString();
    EXPECT_TRUE(parser.isSet(parser.generateOption));
    // value() gives the argument as typed; pathValue() joins it to the base directory given to the
    // constructor.
    EXPECT_EQ(parser.pathValue(parser.outputDirOption), QStringLiteral("/work/base/out dir"));
}

TEST(KvCommandLineParser, PathsAreMadeAbsoluteAgainstTheBaseDirectory)
{
    // With true the parser takes one positional argument and knows --design without any add call.
    KvCommandLineParser parser(QString(), true, QDir(QStringLiteral("/work/base")));
    EXPECT_EQ(parser.expectedPositionalCount(), 1);
    // An empty path stays empty; joined to the base it would turn into the base directory itself.
    EXPECT_EQ(parser.absolutePath(QString()), QString());
    EXPECT_EQ(parser.absolutePath(QStringLiteral("sub/file.kvplexa")), QStringLiteral("/work/base/sub/file.kvplexa"));
    EXPECT_EQ(parser.absolutePath(QStringLiteral("/abs/Ordner ü/file.kvplexa")),
              QStringLiteral("/abs/Ordner ü/file.kvplexa"));

    parser.process(argumentsOf({ "board.orvia" }), true);
    EXPECT_EQ(parser.designPath(), QStringLiteral("/work/base/board.orvia"));
    // The option wins over the positional argument when both name a design.
    parser.process(argumentsOf({ "--design", "other.orvia", "board.orvia" }), true);
    EXPECT_EQ(parser.designPath(), QStringLiteral("/work/base/other.orvia"));
    // Processing again starts afresh: the path of the run before must not linger.
    parser.process(argumentsOf({}), true);
    EXPECT_EQ(parser.designPath(), QString());
}

TEST(KvCommandLineParser, DeviceChecksAreReadIntoOneRecord)
{
    // The record exists as soon as either option is given, even with an empty value. The list is
    // split at commas, trimmed and freed of empty parts, so "A, B,,C" gives A, B and C, and " X "
    // gives X.
    const struct
    {
        std::initializer_list<const char *> arguments;
        bool present;
        const char *mcu;
        QStringList coprocessors;
    } cases[] = {
        { {}, false, "", {} },
        { { "--check-mcu", "VS32M1" }, true, "VS32M1", {} },
        { { "--check-coprocessors", "A, B,,C" }, true, "", { "A", "B", "C" } },
        { { "--check-mcu", "", "--check-coprocessors", " X " }, true, "", { "X" } },
    };
    for (const auto &c : cases) {
        const QStringList arguments = argumentsOf(c.arguments);
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        KvCommandLineParser parser(QString(), true, QDir(QStringLiteral("/work/base")));
        parser.process(arguments, true);
        const std::optional<KvExpectedDeviceMpns> expected = parser.checkDeviceOptions();
        // Stops on a mismatch, because the record is dereferenced below.
        ASSERT_EQ(expected.has_value(), c.present);
        if (!c.present)
            continue;
        EXPECT_EQ(expected->mcuMpn, QString::fromUtf8(c.mcu));
        EXPECT_EQ(expected->coprocessorMpns, c.coprocessors);
    }
}

TEST(KvCommandLineParser, ProcessingTheApplicationReadsItsArguments)
{
    // Takes the warning box that unknown arguments of the test program may cause, which would
    // otherwise wait for a user.
    KvRecordedWarnings warnings;
    KvCommandLineParser parser(QString(), false, QDir::current());
    addPlexaSet(parser);
    // The test program's own arguments may hold gtest flags, which are not options of this set.
    parser.process(*QCoreApplication::instance(), true);
    EXPECT_FALSE(parser.isSet(parser.generateOption));
}
