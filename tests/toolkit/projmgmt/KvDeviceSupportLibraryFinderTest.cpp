/*
 * Checks how the device support library for a design is located and whether its version lies in
 * the supported range. The location tests build small folder trees below a temporary root, run a
 * single link or a whole finder chain on them, and compare the path, the source and the confirmed
 * flag that come back. The version tests write version files, or use the example library, and
 * compare the exact message or its start. Some state outlives a test: the settings store, which
 * SetUp clears of one key, and the current device database limits, which the test that changes
 * them puts back itself.
 */
#include "base/KvSettingsStore.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/projmgmt/KvProjMgmtTestSupport.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/projmgmt/KvConfirmedLibrary.h"
#include "toolkit/projmgmt/KvDesignFileHintPath.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryDefaultLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryOverrideLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySdkLink.h"
#include "toolkit/projmgmt/KvLibraryVersionChecks.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::projmgmt;

namespace {

// Compared in full: the chain gives this text for an empty override path, and the default link
// gives it when its search ends without a library.
const char *const noPath = "No 'device support library' path provided.";

// A temporary tree whose ancestors hold no "Makefile" or "tools" that would change what the walks find.
class FinderTree : public ::testing::Test
{
protected:
    // A skip or a failed assertion here returns at once, and the test body then does not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The expected paths are compared as strings, so the root is resolved first. A temporary
        // folder reached through a symbolic link could otherwise be spelled differently in a
        // result.
        m_root = QDir(m_dir.path()).canonicalPath();
        QDir above(m_root);
        // The first cdUp() already leaves the root, which is new and empty, so the names are
        // looked for from its parent up to the top of the file system, where cdUp() returns false.
        while (above.cdUp()) {
            for (const char *name : { "Makefile", "tools" }) {
                if (QFileInfo::exists(above.absoluteFilePath(QString::fromUtf8(name))))
                    GTEST_SKIP() << "the folder " << above.absolutePath().toStdString() << " above the test tree holds "
                                 << name;
            }
        }
        // A hint stored under this key by an earlier test must not reach the next one.
        orvia::config_toolkit::openSettingsStore()->remove(QStringLiteral("KvBackendWrapper/hint"));
    }

    // Joins strings and creates nothing, so it also serves to name files that are meant to be
    // missing.
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    // Returns the absolute path, so a case can create a file and name it in one expression.
    // Callers pass paths whose folders do not exist yet and rely on writeFile to make them.
    QString touch(const QString &relative, const QByteArray &bytes = QByteArray()) const
    {
        orvia::test::writeFile(path(relative), bytes);
        return path(relative);
    }
    QString mkdir(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    // Deletes the tree when the fixture is destroyed, so nothing written below it reaches another
    // test.
    QTemporaryDir m_dir;
    QString m_root;
};

// The rvalue reference lets a caller build the chain inside the call. The result is returned by
// value and can be kept after that temporary chain is gone.
KvResultOrError<KvDeviceSupportLibraryLocation> locate(KvDeviceSupportLibraryFinderChainBase &&chain)
{
    return chain.locateDeviceSupportLibrary();
}

} // namespace

// An empty path and a folder are refused with different messages. The mixed case path is built
// with path() and never written, so its success shows that the name is compared without regard to
// case and that the file need not exist at this stage.
TEST_F(FinderTree, OverrideChainChecksTheEntryFileName)
{
    const QString folder = mkdir(QStringLiteral("lib"));
    const QString mixedCase = path(QStringLiteral("lib/DeviceSupport.XML"));
    const struct
    {
        QString path;
        QString error;
    } cases[] = {
        { QString(), QString::fromUtf8(noPath) },
        { folder, QStringLiteral("Invalid library path provided. The path must include the file name, "
                                 "devicesupport.xml.\n")
                      + folder },
        { mixedCase, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto result = locate(KvDeviceSupportLibraryOpenNewFinderChain(c.path, DesignFileHint));
        EXPECT_EQ(result.message(), c.error.isEmpty() ? QStringLiteral("Success!") : c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(result.value().path, c.path);
            EXPECT_EQ(result.value().source, DesignFileHint);
            EXPECT_TRUE(result.value().confirmed);
        }
    }
}

// The design lies in app/designs/touch and the library in app/libs/bsp, so the link has to climb
// to the folder with the Makefile and search down from there. The expected library is both less
// deep than the one in zz/deeper and first by name, so this case does not show which of the two
// decides.
TEST_F(FinderTree, DefaultLinkSearchesTheWholeProjectAroundTheDesign)
{
    touch(QStringLiteral("app/Makefile"));
    const QString library = touch(QStringLiteral("app/libs/bsp/devicesupport.xml"));
    touch(QStringLiteral("app/libs/zz/deeper/devicesupport.xml"));
    const QString design = touch(QStringLiteral("app/designs/touch/design.orvia"));
    const auto found = KvDeviceSupportLibraryDefaultLink(design).find();
    ASSERT_TRUE(found.isSuccess()) << found.message().toStdString();
    EXPECT_EQ(found.value(), library);

    // No Makefile lies above this design, so there is no project to search, although the same tree
    // holds libraries under app.
    const QString outside = touch(QStringLiteral("loose/design.orvia"));
    EXPECT_EQ(KvDeviceSupportLibraryDefaultLink(outside).find().message(), QString::fromUtf8(noPath));

    // A link out of the project is not followed: a received design cannot point the walk elsewhere.
    touch(QStringLiteral("other/lib/devicesupport.xml"));
    touch(QStringLiteral("linked/Makefile"));
    // The first argument is the target and the second the new link, so linked/elsewhere leads to
    // the folder other.
    QFile::link(path(QStringLiteral("other")), path(QStringLiteral("linked/elsewhere")));
    const QString linkedDesign = touch(QStringLiteral("linked/design.orvia"));
    EXPECT_EQ(KvDeviceSupportLibraryDefaultLink(linkedDesign).find().message(), QString::fromUtf8(noPath));
    // Counterpart to the check above: searched directly, the folder does yield its library, so the
    // failure there comes from the link and not from a file that cannot be found.
    EXPECT_EQ(findDeviceSupportFile(path(QStringLiteral("other"))), path(QStringLiteral("other/lib/devicesupport.xml")));
}

// Both suite and suite/inner hold a tools folder. Climbing from suite/inner/bin/x meets
// suite/inner first, and that one is expected.
TEST_F(FinderTree, SdkLinkFindsTheNearestSuiteRoot)
{
    mkdir(QStringLiteral("suite/tools"));
    mkdir(QStringLiteral("suite/inner/tools"));
    const QString start = mkdir(QStringLiteral("suite/inner/bin/x"));
    const auto found = KvDeviceSupportLibrarySdkLink(start, QString()).find();
    ASSERT_TRUE(found.isSuccess());
    EXPECT_EQ(found.value(), path(QStringLiteral("suite/inner")));
    // The start folder is the one that succeeded above. Passing it as the second argument as well
    // is enough to make the link fail.
    EXPECT_TRUE(KvDeviceSupportLibrarySdkLink(start, start).find().isFailure());
    EXPECT_TRUE(KvDeviceSupportLibrarySdkLink(mkdir(QStringLiteral("nosuite")), QString()).find().isFailure());

    // A suite root is a folder and passes the chain without the entry file check.
    const auto located = locate(KvDeviceSupportLibraryOpenExistingFinderChain(QString(), start,
                                                                              touch(QStringLiteral("d.orvia"))));
    ASSERT_TRUE(located.isSuccess()) << located.message().toStdString();
    // The design d.orvia is empty and has no Makefile above it, and the first argument is empty
    // too, so the start folder is what leads to a result.
    EXPECT_EQ(located.value().source, Sdk);
    EXPECT_TRUE(located.value().confirmed);
}

TEST_F(FinderTree, OpenExistingChainTakesTheHintUnconfirmedUntilTheUserChoseIt)
{
    const QString library = touch(QStringLiteral("lib/devicesupport.xml"));
    const QString design = touch(QStringLiteral("designs/d/design.orvia"),
                                 "<?xml version=\"1.0\"?>\n<Design version=\"12\" "
                                 "device_library_hint_path=\"../../lib/devicesupport.xml\"/>\n");
    // The hint is resolved against the folder of the design: designs/d plus
    // ../../lib/devicesupport.xml gives lib/devicesupport.xml under the root.
    EXPECT_EQ(readLibraryHintPath(QFileInfo(design)), library);

    auto located = locate(KvDeviceSupportLibraryOpenExistingFinderChain(QString(), QString(), design));
    ASSERT_TRUE(located.isSuccess()) << located.message().toStdString();
    EXPECT_EQ(located.value().path, library);
    EXPECT_EQ(located.value().source, DesignFileHint);
    // A path that comes from the design file alone is reported but not confirmed, so a caller has
    // to look at this flag and not just at success.
    EXPECT_FALSE(located.value().confirmed);

    // Must come after the unconfirmed check. The same chain is then built again with the same
    // arguments, so the remembered path is what turns the flag to true.
    KvConfirmedLibrary::remember(library);
    located = locate(KvDeviceSupportLibraryOpenExistingFinderChain(QString(), QString(), design));
    EXPECT_TRUE(located.value().confirmed);

    // The command line wins over the hint, and is the user's own choice.
    const QString other = touch(QStringLiteral("cmd/devicesupport.xml"));
    // The design still carries its hint to the other library, so both sources compete here.
    located = locate(KvDeviceSupportLibraryOpenExistingFinderChain(other, QString(), design));
    EXPECT_EQ(located.value().path, other);
    EXPECT_EQ(located.value().source, CommandLineOverride);
    EXPECT_TRUE(located.value().confirmed);

    // The user's choice in a new design shares the hint's source value but is confirmed.
    located = locate(KvDeviceSupportLibraryCreateNewFinderChain(QString(), other, design));
    // The source value alone cannot tell this case from a hint read out of the file; the confirmed
    // flag does. Nothing in this test passes this path to remember().
    EXPECT_EQ(located.value().source, DesignFileHint);
    EXPECT_TRUE(located.value().confirmed);
}

// Anything that gives no usable hint reads as an empty string: a root element in the wrong case, a
// missing attribute, text that is not XML, and a hint built from an entity, which would expand to
// ../x.xml.
TEST_F(FinderTree, HintOfFilesThatAreNotDesigns)
{
    const struct
    {
        const char *content;
    } cases[] = {
        { "<design version=\"12\" device_library_hint_path=\"x.xml\"/>" },
        { "<Design version=\"12\"/>" },
        { "not xml" },
        { "<!DOCTYPE Design [<!ENTITY d \"../x\">]><Design device_library_hint_path=\"&d;.xml\"/>" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const QString design = touch(QStringLiteral("h/design.orvia"), c.content);
        EXPECT_EQ(readLibraryHintPath(QFileInfo(design)), QString());
    }
    EXPECT_EQ(readLibraryHintPath(QFileInfo(path(QStringLiteral("missing.orvia")))), QString());
    // A hint to something missing resolves to its absolute path.
    const QString design = touch(QStringLiteral("h/design.orvia"), "<Design device_library_hint_path=\"../no/x.xml\"/>");
    // From the folder h, ../no/x.xml leads to no/x.xml under the root. A non-empty hint therefore
    // does not prove that the file exists.
    EXPECT_EQ(readLibraryHintPath(QFileInfo(design)), path(QStringLiteral("no/x.xml")));
    // A document type without entities does not spoil the hint, so in the last table row above it
    // is the entity that matters.
    const QString typed
        = touch(QStringLiteral("h/typed.orvia"), "<!DOCTYPE Design><Design device_library_hint_path=\"../no/x.xml\"/>");
    EXPECT_EQ(readLibraryHintPath(QFileInfo(typed)), path(QStringLiteral("no/x.xml")));
}

// The rows at 1.1.2 and 1 pass, 1.1 and 0.9 are too old, and 2.0 is too new. Blanks around the
// number and a nested element do not cause an error. A declared entity is refused even when it is
// used just in an attribute and the version text itself is plain, while a bare document type is
// accepted.
TEST_F(FinderTree, LibraryVersionsAgainstTheSupportedRange)
{
    const struct
    {
        const char *content;
        // Holds the address of what the bound function returns, so those functions must return
        // references to objects that outlive the table.
        const KvVersion *bound;
        // Selects the check and must match the bound: true with a minimum, false with a maximum.
        bool notOlder;
        // Null means success. The words older and newer stand for the shared range message; other
        // text is the whole message, with %1 for the file path.
        const char *error;
    } cases[] = {
        { "<version>1.1</version>", &minimumDeviceDatabaseVersion(), true, "older" },
        { "<version> 1.1.2 </version>", &minimumDeviceDatabaseVersion(), true, nullptr },
        { "<version>1.1.2</version>", &maximumDeviceDatabaseVersion(), false, nullptr },
        { "<version>2.0</version>", &maximumDeviceDatabaseVersion(), false, "newer" },
        { "<version>1</version>", &minimumPersonalitiesVersion(), true, nullptr },
        { "<version>1</version>", &maximumPersonalitiesVersion(), false, nullptr },
        { "<version>0.9</version>", &minimumPersonalitiesVersion(), true, "older" },
        { "<version>1.5<extra>9</extra></version>", &maximumPersonalitiesVersion(), false, nullptr },
        { "<version>one</version>", &maximumPersonalitiesVersion(), false, "Invalid version number: one" },
        { "<release>1.0</release>", &maximumPersonalitiesVersion(), false, "Malformed file contents, '%1'." },
        { "<!DOCTYPE version [<!ENTITY v \"1.1.2\">]><version>&v;</version>", &maximumDeviceDatabaseVersion(), false,
          "%1: The file declares XML entities, which this file type does not use." },
        { "<!DOCTYPE version [<!ENTITY v \"1.1.2\">]><version a=\"&v;\">1.1.2</version>",
          &maximumDeviceDatabaseVersion(), false, "%1: The file declares XML entities, which this file type does not use." },
        { "<!DOCTYPE version><version>1.1.2</version>", &maximumDeviceDatabaseVersion(), false, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const QFileInfo file(touch(QStringLiteral("v/version.xml"), c.content));
        const KvError result = c.notOlder ? checkLibraryNotOlder(*c.bound, file, QStringLiteral("LIB"), QStringLiteral("TOOLS"))
                                          : checkLibraryNotNewer(*c.bound, file, QStringLiteral("LIB"), QStringLiteral("TOOLS"));
        if (!c.error) {
            EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
            continue;
        }
        EXPECT_EQ(result.code, -1);
        // Texts without %1 come back from arg() unchanged, so the comparison with the two words
        // below still works.
        const QString error = QString::fromUtf8(c.error).arg(file.filePath());
        if (error == QLatin1String("older") || error == QLatin1String("newer")) {
            EXPECT_TRUE(result.message().startsWith(
                QStringLiteral("The referenced 'device support library' is %1 than the supported version.").arg(error)));
            // The library and tools names are passed through as plain labels and appear at the end
            // of the message.
            EXPECT_TRUE(result.message().endsWith(QStringLiteral("\n\nCurrent library:\nLIB\n\nCurrent tools:\nTOOLS")));
        } else {
            EXPECT_EQ(result.message(), error);
        }
    }
    const QString missing = path(QStringLiteral("none/version.xml"));
    EXPECT_EQ(readLibraryVersion(QFileInfo(missing)).message(), QStringLiteral("Cannot open file, '%1'.").arg(missing));
}

// A version file over the read limit is not taken for a missing one: the refusal says so and names the setting.
TEST_F(FinderTree, VersionFileOverTheReadLimitNamesTheSetting)
{
    // A copy, so that it keeps the old values once the current limits are replaced.
    const devicedb::KvDeviceDbLimits saved = devicedb::KvDeviceDbLimits::current();
    devicedb::KvDeviceDbLimits limits = saved;
    // The file written below has 24 bytes, 9 and 10 for the tags and 5 for the number, so it is
    // over this limit although its content is valid.
    limits.maxFileSize = 12;
    devicedb::KvDeviceDbLimits::setCurrent(limits);
    const QFileInfo file(touch(QStringLiteral("v/version.xml"), "<version>1.1.2</version>"));
    const KvResultOrError<KvVersion> version = readLibraryVersion(file);
    // Restored before the checks, because the limits are shared and later tests read files under
    // them too.
    devicedb::KvDeviceDbLimits::setCurrent(saved);
    EXPECT_EQ(version.code, -1);
    EXPECT_EQ(version.message(),
              QStringLiteral("%1: The file is larger than 12 bytes, the limit set by the setting "
                             "\"KvDeviceDatabase/maxFileSize\".")
                  .arg(file.filePath()));
}

// Plain numbers are used so that the test fails if a name moves to another number. The 7 shows
// that a number without a name still yields a text.
TEST(KvDeviceSupportLibrarySource, DisplayNames)
{
    EXPECT_EQ(librarySourceName(0), QStringLiteral("Command Line Override"));
    EXPECT_EQ(librarySourceName(1), QStringLiteral("Custom Design File Hint"));
    EXPECT_EQ(librarySourceName(2), QStringLiteral("Default"));
    EXPECT_EQ(librarySourceName(3), QStringLiteral("SDK"));
    EXPECT_EQ(librarySourceName(7), QStringLiteral("Unknown"));
}

TEST(KvLibraryVersionChecks, ExampleLibraryIsSupported)
{
    content::KvExplicitLocationPathUtils paths(QDir(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries")),
                                               QDir(), Default);
    // The example library has to pass both checks, the one against the upper bounds and the one
    // against the lower bounds.
    EXPECT_TRUE(checkLibraryVersion(paths).isSuccess()) << checkLibraryVersion(paths).message().toStdString();
    EXPECT_TRUE(checkLibraryVersionForServer(paths).isSuccess())
        << checkLibraryVersionForServer(paths).message().toStdString();
    // The three versions are separate values: the first two already differ in their text, 1.0.0
    // against 1.0. A change to the versions in the example library has to be repeated here.
    EXPECT_EQ(libraryVersionOf(paths).value().toString(true), QStringLiteral("1.0.0"));
    EXPECT_EQ(libraryVersionForPaths(paths).value().toString(true), QStringLiteral("1.0"));
    EXPECT_EQ(deviceDatabaseVersionOf(paths).value().toString(true), QStringLiteral("1.1.2"));
}

// checkLibraryVersion reports what is too new and checkLibraryVersionForServer what is too old,
// each across both libraries. With personalities 2.0 and korpa 1.1, the first fails on
// personalities and the second on korpa; with 0.9 and 2.0 it is the other way round.
TEST_F(FinderTree, LibraryChecksReportTheFirstFailure)
{
    const struct
    {
        const char *personalities; // version text, or null for no personalities library
        const char *korpa;
        const char *maximum; // start of the message, empty for success
        // The same for checkLibraryVersionForServer.
        const char *minimum;
    } cases[] = {
        { "1.0", "1.1.2", "", "" },
        { "1.0", "1.1", "", "The referenced 'device support library' is older" },
        { "1.0", "2.0", "The referenced 'device support library' is newer", "" },
        { "2.0", "1.1", "The referenced 'device support library' is newer", "The referenced 'device support library' is older" },
        { "0.9", "2.0", "The referenced 'device support library' is newer", "The referenced 'device support library' is older" },
        { nullptr, "1.1.2", "Did not find any content matching 'personalities'", "Did not find any content matching 'personalities'" },
    };
    // Each case gets its own folder, t1, t2 and so on. In a shared one, the personalities library
    // of an earlier case would still be there for the last case, which needs it missing.
    int tree = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.personalities ? c.personalities : "none") + " " + c.korpa);
        const QString libraries = mkdir(QStringLiteral("t%1/libraries").arg(++tree));
        // The folder keeps the name personalities-1.0 even when the file says 2.0 or 0.9, so the
        // expected results depend on the text in the file and not on the folder name.
        if (c.personalities)
            touch(QStringLiteral("t%1/libraries/personalities-1.0/version.xml").arg(tree),
                  QByteArray("<version>") + c.personalities + "</version>");
        touch(QStringLiteral("t%1/libraries/korpa-1.0/version.xml").arg(tree), QByteArray("<version>") + c.korpa + "</version>");
        // The tools folder is named but not created, since the messages just print its path.
        content::KvExplicitLocationPathUtils paths(QDir(libraries), QDir(path(QStringLiteral("tools"))), Default);
        const KvError maximum = checkLibraryVersion(paths);
        const KvError minimum = checkLibraryVersionForServer(paths);
        // An empty expected text has the null character first, which marks a case that must
        // succeed.
        EXPECT_EQ(maximum.isSuccess(), *c.maximum == 0);
        EXPECT_TRUE(maximum.message().startsWith(QString::fromUtf8(*c.maximum ? c.maximum : "Success!")))
            << maximum.message().toStdString();
        EXPECT_EQ(minimum.isSuccess(), *c.minimum == 0);
        EXPECT_TRUE(minimum.message().startsWith(QString::fromUtf8(*c.minimum ? c.minimum : "Success!")))
            << minimum.message().toStdString();
        // The ending with the two paths belongs to the range messages, so a failure without it,
        // such as one for missing content, is not held to it.
        if (maximum.isFailure() && maximum.message().contains(QStringLiteral("Current library"))) {
            EXPECT_TRUE(maximum.message().endsWith(QStringLiteral("Current library:\n%1\n\nCurrent tools:\n%2")
                                                       .arg(libraries, path(QStringLiteral("tools")))));
        }
    }
}
