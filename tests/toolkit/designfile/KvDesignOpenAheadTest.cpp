// A design opened ahead on a second thread and taken by the manager that opens the same file.
#include "toolkit/designfile/KvDesignOpenAhead.h"

#include "tests/toolkit/designfile/KvDesignFileTestSupport.h"
#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/ipc/ConfiguratorBackend.h"

#include <QFileInfo>
#include <QThread>
#include <QUndoStack>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvia::config_toolkit;
using orvia::test::KvDfDesignFolder;
using orvia::test::KvDfRecordingPrompts;
namespace rpc = orvia::config::ipc;

namespace {

const QString aheadDevice = QStringLiteral("TVK52A-32QFN[0]");
const QString aheadZedo = QStringLiteral("zedo[0].zedo[0]");

// Every message that reaches the handler installed before any open ahead, as "type:text".
QStringList g_aheadSeen;
QtMessageHandler g_aheadPrevious = nullptr;

void recordAheadMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("ahead-test ")))
        g_aheadSeen << QStringLiteral("%1:%2").arg(int(type)).arg(text.mid(11));
    else if (g_aheadPrevious)
        g_aheadPrevious(type, context, text);
}

// Installed before main, so that the open's own handler comes in front of it.
const bool aheadRecorderInstalled = [] {
    g_aheadPrevious = qInstallMessageHandler(recordAheadMessage);
    return true;
}();

// A manager of the real service over recording prompts; its servers come from the backend adapter, as those of an
// open ahead do.
class KvAheadManager : public KvDesignFileManager
{
public:
    KvAheadManager(const QString &library, const QString &tools)
        : KvAheadManager(new KvDfRecordingPrompts, library, tools)
    {
    }
    KvDfRecordingPrompts &recorded() const { return *m_prompts; }

private:
    KvAheadManager(KvDfRecordingPrompts *prompts, const QString &library, const QString &tools)
        : KvDesignFileManager(library, tools, std::nullopt, prompts, new QUndoStack)
        , m_prompts(prompts)
    {
    }
    KvDfRecordingPrompts *m_prompts;
};

// What the design shows: its notices, its device's routes and the zedo block's values.
struct KvAheadState
{
    std::vector<rpc::KvNotice> notices;
    rpc::KvRouteResult routes;
    std::map<std::string, std::string> values;

    bool operator==(const KvAheadState &other) const
    {
        return notices == other.notices && routes == other.routes && values == other.values;
    }
};

KvAheadState aheadState(KvDesignFileManager &manager)
{
    KvAheadState state;
    manager.backend()->getAllNotices(state.notices);
    state.routes = manager.deviceModifier(aheadDevice)->routes();
    for (const auto &param : manager.deviceModifier(aheadDevice)->parameters(aheadZedo))
        state.values[param.id] = param.value;
    return state;
}

// The design's state as opened, then after an edit whose effects travel by signals inside the service.
std::vector<KvAheadState> openEditAndRead(KvDesignFileManager &manager, const QString &path)
{
    std::vector<KvAheadState> states;
    EXPECT_TRUE(manager.openFile(path));
    if (!manager.isFileOpen())
        return states;
    states.push_back(aheadState(manager));
    manager.deviceModifier(aheadDevice)
        ->setParameter({}, aheadZedo, QStringLiteral("Zedo"), QStringLiteral("sense#MUX#2"),
                       QStringLiteral("Sensor 2 pin"), QStringLiteral("ioss[0].port[2].pin[1]"));
    states.push_back(aheadState(manager));
    return states;
}

// A server that only owns an object made while it was opened.
class KvAheadObjectServer : public IKvBackendServer
{
public:
    KvAheadObjectServer()
        : object(std::make_unique<QObject>())
    {
        new QObject(object.get());
    }
    rpc::ConfiguratorBackendIf *backend() override { return nullptr; }
    QString libraryPath() const override { return QString(); }
    int librarySource() const override { return 0; }
    bool toolProgramsAllowed() const override { return false; }
    void allowToolPrograms() override { }

    std::unique_ptr<QObject> object;
};

class KvDesignOpenAheadTest : public ::testing::Test
{
protected:
    KvDfDesignFolder folder;
};

} // namespace

// The manager takes the open made ahead for its file: no second server, and the design then behaves as one opened
// on the manager's own thread (an edit re-evaluates and re-routes through the service's signals).
TEST_F(KvDesignOpenAheadTest, TakenOpenBehavesAsAnOpenMadeHere)
{
    const QString library = KvDfDesignFolder::exampleLibrary();
    KvAheadManager here(library, folder.tools());
    const std::vector<KvAheadState> expected
        = openEditAndRead(here, folder.copyDesign(QStringLiteral("touch-board.orvia"), QStringLiteral("here.orvia")));
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_FALSE(expected[0].routes == expected[1].routes) << "the edit must change what the routing reports";

    const QString path = folder.copyDesign(QStringLiteral("touch-board.orvia"), QStringLiteral("ahead.orvia"));
    const std::unique_ptr<KvDesignOpenAhead> ahead
        = KvDesignFileManager::openAhead(library, folder.tools(), path, false);
    ASSERT_NE(ahead, nullptr);
    KvAheadManager taker(library, folder.tools());
    taker.setOpenAhead(ahead.get());
    EXPECT_EQ(openEditAndRead(taker, path), expected);
    EXPECT_FALSE(ahead->isPending());
    EXPECT_TRUE(taker.recorded().errors.empty());
}

// An open ahead made for another library, tools folder, file or device check is closed, its lock released, before the
// manager opens the file itself; one nobody takes releases the design when it goes.
TEST_F(KvDesignOpenAheadTest, OpenAheadForAnotherRequestIsClosedBeforeTheFileOpens)
{
    const QString library = KvDfDesignFolder::exampleLibrary();
    const QString path = folder.copyDesign(QStringLiteral("touch.orvia"));
    const QString other = folder.copyDesign(QStringLiteral("touch.orvia"), QStringLiteral("other.orvia"));
    const struct
    {
        const char *name;
        QString library;
        QString tools;
        QString path;
        bool checksDevices;
    } cases[] = {
        { "another library", QString(), folder.tools(), path, false },
        { "another tools folder", library, KvDfDesignFolder::exampleTools(), path, false },
        { "another file", library, folder.tools(), other, false },
        { "a device check", library, folder.tools(), path, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<KvDesignOpenAhead> ahead
            = KvDesignFileManager::openAhead(c.library, c.tools, c.path, c.checksDevices);
        ASSERT_NE(ahead, nullptr);
        KvAheadManager manager(library, folder.tools());
        manager.setOpenAhead(ahead.get());
        EXPECT_TRUE(manager.openFile(path));
        EXPECT_TRUE(manager.recorded().errors.empty());
        EXPECT_FALSE(ahead->isPending());
        EXPECT_FALSE(QFileInfo::exists(c.path + QStringLiteral(".lock")) && c.path != path);
        manager.recorded().saveChangesAnswer = QMessageBox::No;
        ASSERT_TRUE(manager.requestClose(true));
    }

    {
        const std::unique_ptr<KvDesignOpenAhead> untaken
            = KvDesignFileManager::openAhead(library, folder.tools(), path, false);
        ASSERT_NE(untaken, nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
    KvAheadManager after(library, folder.tools());
    EXPECT_TRUE(after.openFile(path));
    EXPECT_TRUE(after.recorded().errors.empty());
}

// The open's messages come when it is taken, after those the taking thread gave meanwhile; what the open threw is
// thrown where it is taken.
TEST(KvDesignOpenAhead, MessagesComeAndFailuresAreThrownWhereTheOpenIsTaken)
{
    ASSERT_TRUE(aheadRecorderInstalled);
    g_aheadSeen.clear();
    const KvDesignOpenAhead::Request request { QString(), QString(), QStringLiteral("/nowhere.orvia"), QString() };
    KvDesignOpenAhead ahead(request, [](const KvDesignOpenAhead::Request &) -> KvDesignOpenAhead::Opened {
        qInfo("ahead-test opening");
        qWarning("ahead-test broken");
        throw std::runtime_error("the open failed");
    });
    qInfo("ahead-test meanwhile");
    EXPECT_TRUE(ahead.request() == request);
    EXPECT_TRUE(ahead.isPending());
    try {
        ahead.take();
        ADD_FAILURE() << "the open's failure was not thrown";
    } catch (const std::runtime_error &failure) {
        EXPECT_STREQ(failure.what(), "the open failed");
    }
    EXPECT_EQ(g_aheadSeen,
              (QStringList { QStringLiteral("%1:meanwhile").arg(int(QtInfoMsg)),
                             QStringLiteral("%1:opening").arg(int(QtInfoMsg)),
                             QStringLiteral("%1:broken").arg(int(QtWarningMsg)) }));
    EXPECT_FALSE(ahead.isPending());
}

// What the open made belongs to the thread that takes it, children with their parents: a signal sent there reaches
// it at once.
TEST(KvDesignOpenAhead, ObjectsTheOpenMadeBelongToTheTakingThread)
{
    KvDesignOpenAhead ahead(KvDesignOpenAhead::Request {}, [](const KvDesignOpenAhead::Request &) {
        return KvDesignOpenAhead::Opened { std::unique_ptr<IKvBackendServer>(std::make_unique<KvAheadObjectServer>()),
                                           rpc::KvErr() };
    });
    KvDesignOpenAhead::Opened opened = ahead.take();
    ASSERT_TRUE(opened.server.isSuccess());
    auto *server = dynamic_cast<KvAheadObjectServer *>(opened.server.value().get());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->object->thread(), QThread::currentThread());
    ASSERT_EQ(server->object->children().size(), 1);
    EXPECT_EQ(server->object->children().front()->thread(), QThread::currentThread());

    QObject sender;
    int received = 0;
    QObject::connect(&sender, &QObject::objectNameChanged, server->object.get(), [&received] { ++received; });
    sender.setObjectName(QStringLiteral("changed"));
    EXPECT_EQ(received, 1);
}
