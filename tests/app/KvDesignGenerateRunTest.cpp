// The generate run with a design, in the test's process: the configuration and its design generated together on
// copies of the touch board, the design closed as the application quits, and each way the run stops with its
// reason.
#include "app/KvDesignGenerateRun.h"

#include "app/KvStartup.h"
#include "plexa/design/KvDesignManagerLink.h"
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "base/KvCommandLineParser.h"
#include "shell/KvUserMessages.h"
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvKitsVariable.h"
#include "tests/common/KvTestSupport.h"
#include "tests/common/KvWarningCapture.h"
#include "tests/shell/KvMainWindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

class KvDesignGenerateRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        test::copyTouchBoard(m_work.path());
        plexa::KvPlexaGenerators::install();
    }
    void TearDown() override
    {
        m_run.reset();
        config_toolkit::KvUserMessages::setHeadless(false);
        qApp->setProperty("isClosing", QVariant());
    }

    QString path(const QString &relative) const { return m_work.path() + QLatin1Char('/') + relative; }

    // The design road's arguments on the board's copies, with the copied library and tools.
    QStringList designArguments(const QString &design = QStringLiteral("touch.orvia")) const
    {
        return orvia::test::touchBoardDesignArguments(m_work.path(), design);
    }

    // Runs the design's generate run from the board folder, as the program's entry point runs it; its exit code.
    int run(const QStringList &arguments)
    {
        test::KvCurrentDirectoryGuard directory;
        QDir::setCurrent(path(QStringLiteral("board")));
        config_toolkit::KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
        config_toolkit::addPlexaOptions(parser);
        parser.process(QStringList { QStringLiteral("program") } + arguments, false);
        const plexa::tool::IKvDesignLink::Factory factory = plexa::KvDesignManagerLink::factory(QDir::current());
        m_run = std::make_unique<plexa::KvDesignGenerateRun>(
            m_configuration, m_manager,
            [this, factory](plexa::KvConfiguration *configuration, const QString &library, const QString &tools,
                            const std::optional<config_toolkit::KvExpectedDeviceMpns> &expected, QObject *parent) {
                ++m_linksMade;
                return factory(configuration, library, tools, expected, parent);
            });
        return m_run->run(parser);
    }

    // The application's event loop until it quits: what the run connected to the quit runs, as at a run's end.
    static void quitTheApplication()
    {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }

    test::KvRecordingMessages m_messages;
    QTemporaryDir m_work;
    plexa::KvConfiguration m_configuration { 2, 0 };
    plexa::KvConfigManager m_manager { &m_configuration };
    std::unique_ptr<plexa::KvDesignGenerateRun> m_run;
    int m_linksMade = 0;
    // The example parts need no kit: none is enabled.
    test::KvKitsVariable m_noKits { "" };
};

} // namespace

// Both file sets are written and the design gets the configuration's pin rows; the design stays open, its lock held,
// until the application quits.
TEST_F(KvDesignGenerateRunTest, GeneratesBothFileSetsAndClosesTheDesignAsTheApplicationQuits)
{
    const int widgetsBefore = QApplication::allWidgets().size();
    ASSERT_EQ(run(designArguments()), 0) << m_messages.texts().join('\n').toStdString();
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join('\n').toStdString();
    EXPECT_TRUE(config_toolkit::KvUserMessages::isHeadless());
    for (const char *name : { "kvcfg_plexa.c", "kvcfg_plexa.h", "kvcfg.c", "kvcfg.h", "kvcfg_zedo.c" })
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("board/GeneratedSource/") + name))) << name;
    const QByteArray design = test::readFile(path(QStringLiteral("board/touch.orvia")));
    EXPECT_TRUE(design.contains("<Param id=\"SensorCount\" value=\"8\"/>")) << design.toStdString();
    EXPECT_TRUE(design.contains("<Param id=\"SensorName1\" value=\"Button0_Sns0\"/>")) << design.toStdString();
    EXPECT_FALSE(m_manager.isModified());
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << "the run builds no window";

    const QString lock = path(QStringLiteral("board/touch.orvia.lock"));
    EXPECT_TRUE(QFileInfo::exists(lock));
    quitTheApplication();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_TRUE(qApp->property("isClosing").toBool());
}

// A design that does not open stops the run before anything is generated, with the reason it did not open.
TEST_F(KvDesignGenerateRunTest, DesignThatDoesNotOpenEndsTheRunWithItsReason)
{
    QDir().mkpath(path(QStringLiteral("board/folder.orvia")));
    const struct
    {
        const char *name;
        QString design;
        const char *reason;
    } cases[] = {
        { "missing", QStringLiteral("absent.orvia"), "does not exist" },
        { "invalid", QStringLiteral("touch.kvplexa"), "Error loading file." },
        { "not a file", QStringLiteral("folder.orvia"), "is not a file" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.messages.clear();
        EXPECT_EQ(run(designArguments(c.design)), 1);
        const QString said = m_messages.texts().join('\n');
        EXPECT_TRUE(said.contains(QStringLiteral("Error: the design is not open; nothing was generated.\n")))
            << said.toStdString();
        EXPECT_EQ(said.count(QString::fromLatin1(c.reason)), 1) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("board/GeneratedSource/kvcfg_plexa.c"))));
        m_run.reset();
    }
}

// A design whose code cannot be generated fails the run once the configuration is written, saying what failed.
TEST_F(KvDesignGenerateRunTest, FailedGenerationEndsTheRunWithWhatFailed)
{
    const QString blocked = path(QStringLiteral("board/GeneratedSource/kvcfg.h"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_EQ(run(designArguments()), 1);
    ASSERT_FALSE(m_messages.messages.empty());
    const QString said = m_messages.messages.back().text;
    EXPECT_EQ(m_messages.messages.back().icon, QMessageBox::Critical);
    // Said once, in the save's own words.
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("File successfully saved but there were errors generating the configuration code.\n")))
        << said.toStdString();
    EXPECT_EQ(m_messages.texts().join('\n').count(QStringLiteral("generating the configuration code")), 1)
        << m_messages.texts().join('\n').toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Unable to write %1: ").arg(blocked))) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("board/GeneratedSource/kvcfg_plexa.c"))));
}

// A configuration the run refuses ends it before any design is opened.
TEST_F(KvDesignGenerateRunTest, RefusedConfigurationOpensNoDesign)
{
    test::writeFile(path(QStringLiteral("board/kvcfg_plexa.h")), "PLEXA_CONFIG_START\nPLEXA_CONFIG_END\n");
    QStringList arguments = designArguments();
    arguments[2] = QStringLiteral("kvcfg_plexa.h");
    EXPECT_EQ(run(arguments), 1);
    EXPECT_EQ(m_linksMade, 0);
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_TRUE(m_messages.messages[0].text.contains(QStringLiteral("C header file is passed")))
        << m_messages.messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("board/touch.orvia.lock"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("board/GeneratedSource/kvcfg_plexa.c"))));
}

// The run has no notice list: the design's warnings go to the build log, one line each, in the words of the
// generated notices header.
TEST_F(KvDesignGenerateRunTest, NoticesGoToTheBuildLog)
{
    const test::KvWarningCapture warnings;
    EXPECT_EQ(run(designArguments() << QStringLiteral("--check-mcu") << QStringLiteral("WRONG-1")), 0)
        << m_messages.texts().join('\n').toStdString();
    const QByteArray notices = test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_notices.h")));
    EXPECT_TRUE(notices.contains("WRONG-1: Device set verification")) << notices.toStdString();
    EXPECT_FALSE(test::KvWarningCapture::lines().filter(QStringLiteral("WRONG-1: Device set verification")).isEmpty())
        << test::KvWarningCapture::lines().join('\n').toStdString();
    for (const QString &line : test::KvWarningCapture::lines().filter(QStringLiteral("WRONG-1")))
        EXPECT_TRUE(line.startsWith(QStringLiteral("Warning: "))) << line.toStdString();
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join('\n').toStdString();
}
