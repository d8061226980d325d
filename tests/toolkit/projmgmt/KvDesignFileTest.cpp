/*
 * Drives whole design files through opening, changing, validating and saving, mostly in temporary
 * folders, and compares the resulting text, messages and flags. openDesignFile gives a result
 * holding either the design or a failure message; the sections are then read or changed through
 * the design's accessors, and save or saveAs writes them back. After a failed save the design is
 * expected to stay modified, and the old file to stay whole unless it had already been replaced.
 * Tests that change shared state, such as the current folder or the read limits, put it back at
 * their end.
 */
#include "toolkit/projmgmt/KvDesignFile.h"

#include "tests/common/KvFailingSystemCall.h"
#include "tests/common/KvInfoLogCapture.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/projmgmt/KvDesignFileTestSupport.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvXmlParseException.h"
#include "toolkit/projmgmt/KvConfirmedLibrary.h"
#include "toolkit/projmgmt/KvDesignFileElementConfigurators.h"
#include "toolkit/projmgmt/KvDesignFileElementDevice_v2.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/projmgmt/KvDesignFileElementLibraries.h"
#include "toolkit/projmgmt/KvDesignFileElementToolInfo.h"
#include "toolkit/projmgmt/KvDesignFileHintPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::projmgmt;
using orvia::test::DesignEnvironment;
using orvia::test::dataPath;
using orvia::test::exampleDesign;
using orvia::test::readFile;
using orvia::test::writeFile;

namespace {

QString bad(const char *name)
{
    return dataPath(QStringLiteral("bad/%1").arg(QString::fromUtf8(name)));
}

} // namespace

// Opens, validates and saves each example. One that is already in the current layout must come out
// as the same text; an older one must match a stored result.
TEST(KvDesignFile, ExamplesValidateAndRoundTripInTheCurrentLayout)
{
    const struct
    {
        const char *example;
        const char *golden; // the saved text; the example itself when it is already current
        // Only the version 10 example counts as modified right after loading. The version 11
        // example does not, although its saved text is compared with a separate file too.
        bool modifiedAfterLoad;
        int devices;
    } cases[] = {
        { "touch.orvia", nullptr, false, 1 },
        { "two-devices.orvia", nullptr, false, 2 },
        { "touch-v11.orvia", "saved/touch-v11.orvia", false, 1 },
        { "touch-v10.orvia", "saved/touch-v10.orvia", true, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        DesignEnvironment environment;
        QTemporaryDir dir;
        // The copy sits beside the original so that the relative library hint keeps its meaning.
        const QString source = exampleDesign(QString::fromUtf8(c.example));
        auto opened = openDesignFile(QFileInfo(source), environment.environment);
        ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
        // The reference points to the design that the result holds, so opened has to outlive each
        // use of it.
        auto &design = *opened.value();
        EXPECT_TRUE(design.validate().isSuccess()) << design.validate().message().toStdString();
        EXPECT_EQ(design.isModified(), c.modifiedAfterLoad);
        EXPECT_FALSE(design.isChangedOnDisk());
        EXPECT_EQ(int(design.devices()->deviceList().size()), c.devices);

        const QString copy = dir.filePath(QStringLiteral("design.orvia"));
        // Saving under a new name must clear the modified flag and make the new file the one
        // watched for changes, which the next two checks show.
        ASSERT_TRUE(design.saveAs(QFileInfo(copy)).isSuccess());
        EXPECT_FALSE(design.isModified());
        EXPECT_FALSE(design.isChangedOnDisk());
        const QString golden = c.golden ? dataPath(QString::fromUtf8(c.golden)) : source;
        EXPECT_EQ(QString::fromUtf8(readFile(copy)), QString::fromUtf8(readFile(golden)));
        EXPECT_TRUE(design.validate().isSuccess()) << design.validate().message().toStdString();
    }
}

// Each file has one fault and must fail with the message for that fault. Where the text holds a
// position that is not fixed here, only the parts around it are compared.
TEST(KvDesignFile, BadFilesFailWithTheirOwnMessage)
{
    const struct
    {
        const char *file;
        const char *message; // whole message, or its start when it ends with "..."
    } cases[] = {
        { "root-lowercase.orvia", "Expected 'Design' element" },
        { "version-newer.orvia", "The design file was created with a newer version of the tool. Design file version: "
                                 "'13'. Maximum supported version: '12'." },
        { "version-text.orvia", "Unable to parse 'abc' as a version. Invalid version number: abc" },
        { "version-missing.orvia", "Unable to parse '' as a version. String version is empty" },
        { "duplicate-devices.orvia", "Duplicate design file section 'Devices'" },
        { "malformed.orvia", "Error encountered during parsing at line 1 column ..." },
        { "premature-end.orvia", "Error encountered during parsing at line ..." },
        { "block-location.orvia", "Failed to parse location 'zedo'. symbol '[' is expected but was not found." },
        { "personality-version.orvia", "Error encountered during parsing at line ...Unable to parse version: x.y" },
        { "port-location.orvia", "Failed to parse location 'pin3'. symbol '[' is expected but was not found." },
        { "library-name.orvia", "Error encountered during parsing at line ...Name missing" },
        { "tool-version.orvia", "Error encountered during parsing at line ...Unable to parse 'new' as a tool version. "
                                "Invalid version number: new" },
        { "custom-block-element.orvia", "Error encountered during parsing at line ..." },
        { "entity-in-attribute.orvia", "%1: The file declares XML entities, which this file type does not use." },
        { "entity-in-text.orvia", "%1: The file declares XML entities, which this file type does not use." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        DesignEnvironment environment;
        const auto opened = openDesignFile(QFileInfo(bad(c.file)), environment.environment);
        ASSERT_TRUE(opened.isFailure());
        EXPECT_EQ(opened.code, -1);
        EXPECT_FALSE(opened.hasValue());
        // The place marker in the entity messages stands for the file's own path, which is put in
        // here because it differs between machines.
        const QString expected = QString::fromUtf8(c.message).replace(QStringLiteral("%1"), bad(c.file));
        // For "...at line ...Name missing" the message must start with the text before the dots
        // and end with "Name missing". When the dots come last, the remaining text is empty, and
        // endsWith accepts an empty text.
        const int dots = expected.indexOf(QStringLiteral("..."));
        if (dots < 0) {
            EXPECT_EQ(opened.message(), expected);
        } else {
            EXPECT_TRUE(opened.message().startsWith(expected.left(dots))) << opened.message().toStdString();
            EXPECT_TRUE(opened.message().endsWith(expected.mid(dots + 3))) << opened.message().toStdString();
        }
    }
    // A file that does not exist fails before any parsing, with a message that is not in the table
    // because its path is not that of a stored bad file.
    DesignEnvironment environment;
    const QString missing = bad("missing.orvia");
    EXPECT_EQ(openDesignFile(QFileInfo(missing), environment.environment).message(),
              QStringLiteral("Could not open file: %1").arg(missing));
}

// What is not a regular file is refused at once with the open failure: a FIFO would wait for a writer, a device
// would be read without end. A path holding "%1" stays as written in the message.
TEST(KvDesignFile, OnlyRegularFilesAreRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("a%1b.orvia"));
    // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here
    // instead of failing it. Its name contains the marker literally.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToZero = folder.filePath(QStringLiteral("zero.orvia"));
    // A link shows that the check looks at the target: the link's own name looks like a design
    // file, but it leads to an endless device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), linkToZero));
    for (const QString &path : { fifo, linkToZero, folder.path(), QStringLiteral("/dev/zero") }) {
        SCOPED_TRACE(path.toStdString());
        DesignEnvironment environment;
        const auto opened = openDesignFile(QFileInfo(path), environment.environment);
        ASSERT_TRUE(opened.isFailure());
        // Joined with a plus sign, so the marker inside the FIFO's name stays as it is.
        EXPECT_EQ(opened.message(), QStringLiteral("Could not open file: ") + QFileInfo(path).absoluteFilePath());
        // Reading only the hint goes by the same rule, but it reports such a path as an empty hint
        // and not as an error.
        EXPECT_EQ(readLibraryHintPath(QFileInfo(path)), QString());
    }
}

// A version with a minor part, 12.3, is accepted although 12 is the maximum, and is saved as 12.
// Unknown elements may even occur twice, unlike known sections, and are gone after a save.
TEST(KvDesignFile, VersionsSectionsAndUnknownElements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.orvia"));
    writeFile(path, "<?xml version=\"1.0\"?>\n<Design version=\"12.3\"><Constraint><LockedPersonality id=\"a\"/>"
                    "</Constraint><Extra/><Extra/></Design>");
    DesignEnvironment environment;
    auto opened = openDesignFile(QFileInfo(path), environment.environment);
    ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
    auto &design = *opened.value();
    // Sections that the file lacks are still there as empty objects, so callers can use the
    // accessors without asking first whether a section was read.
    EXPECT_TRUE(design.devices()->deviceList().empty());
    EXPECT_TRUE(design.libraries()->references().empty());
    EXPECT_FALSE(design.toolInfo()->fileToolVersion());
    ASSERT_TRUE(design.save().isSuccess());
    // A save writes the four sections in a fixed order even when they are empty, and adds the
    // namespace that the input did not declare.
    EXPECT_EQ(QString::fromUtf8(readFile(path)),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Design version=\"12\" xmlns=\"%1\">\n"
                             "    <ToolInfo version=\"1.0.0\"/>\n"
                             "    <Devices/>\n"
                             "    <Libraries/>\n"
                             "    <ConfiguratorData/>\n"
                             "</Design>\n")
                  .arg(designFileNamespace()));
    // The expected text above takes the namespace from the same function, so a changed value would
    // go unnoticed there; this line pins it.
    EXPECT_EQ(designFileNamespace(), QStringLiteral("urn:orvia:config-toolkit:schemas:/xsd/kvdesignfile_v3"));
}

// Follows one new design through a save that fails for lack of a folder and then a saveAs that
// works, looking at the log, the file name and the modified flag after each.
TEST(KvDesignFile, NewDesignsAndSaveFailures)
{
    QTemporaryDir dir;
    DesignEnvironment environment;
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/new.orvia"));
    // The same device name may be given twice; both become devices of their own, as the count at
    // the end of the test shows.
    KvDesignFile design(QFileInfo(missingFolder), { QStringLiteral("TVK52A-32QFN"), QStringLiteral("TVK52A-32QFN") },
                        environment.environment);
    EXPECT_FALSE(design.isModified());
    // A new design starts unmodified, so a change is needed before the failed save can show that
    // the flag is kept.
    design.configurators()->setParam(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("1"), QString());
    // The capture starts before the failing save: that save must log nothing, so after the saveAs
    // the log holds exactly one line.
    orvia::test::KvInfoLogCapture log;
    const KvError failed = design.save();
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(failed.message(), QStringLiteral("Error saving file (%1): The file cannot be written to. It may be "
                                               "read-only or locked by another process.")
                                    .arg(QFileInfo(missingFolder).absoluteFilePath()));
    // A failed save must not move the design to another file or clear its flag; both would make
    // the unsaved change easy to lose.
    EXPECT_EQ(design.fileInfo().filePath(), missingFolder);
    EXPECT_TRUE(design.isModified());

    const QString target = dir.filePath(QStringLiteral("new.orvia"));
    ASSERT_TRUE(design.saveAs(QFileInfo(target)).isSuccess());
    EXPECT_EQ(log.lines(), QStringList(QStringLiteral("Successfully saved file %1.").arg(target)));
    EXPECT_FALSE(design.isModified());
    const QString text = QString::fromUtf8(readFile(target));
    // A device without content still gets an empty BlockConfig and an empty Netlist.
    EXPECT_TRUE(text.contains(QStringLiteral("<Device mpn=\"TVK52A-32QFN\">\n"
                                             "            <BlockConfig/>\n"
                                             "            <Netlist/>\n"
                                             "        </Device>")))
        << text.toStdString();
    // The blank after the name keeps the enclosing Devices element out of the count.
    EXPECT_EQ(text.count(QStringLiteral("<Device ")), 2);
}

// A save whose flush to the disk fails is a failed save with the system's reason: a failed flush of the file, or a
// failed link or rename into its place, leaves the old file, a failed flush of its folder says that the new content
// may not be on the disk; the design stays modified either way.
TEST(KvDesignFile, ASaveWhoseFlushFailsFails)
{
    if (!orvia::test::KvFailingSystemCall::available())
        GTEST_SKIP() << "system calls cannot be made to fail here";
    QTemporaryDir dir;
    DesignEnvironment environment;
    const QString path = dir.filePath(QStringLiteral("d.orvia"));
    KvDesignFile design(QFileInfo(path), { QStringLiteral("TVK52A-32QFN"), QStringLiteral("TVK52A-32QFN") },
                        environment.environment);
    // This save runs before any call is made to fail and supplies the reference content for the
    // cases below.
    ASSERT_TRUE(design.save().isSuccess());
    const QByteArray saved = readFile(path);
    // Only the fsync case has changed set, since the folder is flushed after the new file has
    // taken the old one's place. The other three calls fail before that point.
    const struct
    {
        long call;
        const char *ending;
        bool changed;
    } cases[] = {
        { SYS_fdatasync, "; the file was not changed.", false },
        { SYS_fsync, "; the file holds the new content, but it may not be on the disk.", true },
        { SYS_linkat, "; the file was not changed.", false },
        { orvia::test::KvFailingSystemCall::renameCall(), "; the file was not changed.", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ending);
        // Puts the old content back for each case. Without it the new content left by the fsync
        // case would still be there in the linkat case, which expects the file to equal the saved
        // bytes.
        writeFile(path, saved);
        // The run hands back one byte array, so the message and the modified flag are joined into
        // a single text: the flag shows up as " (modified)" at its end.
        const QByteArray answer = orvia::test::KvFailingSystemCall(c.call).run([&] {
            design.configurators()->setParam(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("1"), QString());
            const KvError failed = design.save();
            return (failed.message() + (design.isModified() ? QStringLiteral(" (modified)") : QString())).toUtf8();
        });
        // "Input/output error" is the system's own text for the error code EIO, so the message has
        // to carry the reason of the failed call and not a general one.
        EXPECT_EQ(answer.toStdString(),
                  QStringLiteral("Error saving file (%1): Input/output error%2 (modified)")
                      .arg(QFileInfo(path).absoluteFilePath(), QLatin1String(c.ending))
                      .toStdString());
        EXPECT_EQ(readFile(path) != saved, c.changed);
    }
}

// An absolute library path is stored relative to the design's folder: from designs/d.orvia, the
// library lib/x.xml becomes ../lib/x.xml. Reading the hint from the file turns it into an absolute
// path again.
TEST(KvDesignFile, LibraryHintIsStoredRelativeToTheDesign)
{
    QTemporaryDir dir;
    DesignEnvironment environment;
    // Only the design's folder is created. The library itself never exists in this test, so
    // storing a hint must not depend on the file being there.
    QDir().mkpath(dir.filePath(QStringLiteral("designs")));
    const QString path = dir.filePath(QStringLiteral("designs/d.orvia"));
    KvDesignFile design(QFileInfo(path), {}, environment.environment);
    const QString library = dir.filePath(QStringLiteral("lib/x.xml"));
    // The returned value tells whether the stored hint changed: true on this first call, false
    // when the same path is given again after the save.
    EXPECT_TRUE(design.setDeviceLibraryHintPath(library).value());
    EXPECT_EQ(design.deviceLibraryHintPath(), QStringLiteral("../lib/x.xml"));
    EXPECT_TRUE(design.isModified());
    ASSERT_TRUE(design.save().isSuccess());
    EXPECT_FALSE(design.setDeviceLibraryHintPath(library).value());
    // Setting an equal hint must not mark the design modified.
    EXPECT_FALSE(design.isModified());
    EXPECT_TRUE(QString::fromUtf8(readFile(path)).contains(QStringLiteral("device_library_hint_path=\"../lib/x.xml\"")));
    EXPECT_EQ(readLibraryHintPath(QFileInfo(path)), QFileInfo(library).absoluteFilePath());
}

// The design compares the file on disk with what it was at the last read or write, so its own save
// must not count as a change from outside.
TEST(KvDesignFile, ChangesOnDiskAfterTheLastReadOrWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.orvia"));
    writeFile(path, "<Design version=\"12\"/>");
    DesignEnvironment environment;
    auto opened = openDesignFile(QFileInfo(path), environment.environment);
    ASSERT_TRUE(opened.isSuccess());
    EXPECT_FALSE(opened.value()->isChangedOnDisk());
    // The time is moved an hour back, not forward. A check that looks only for a newer file would
    // miss this, as happens when an older copy is put in its place.
    QFile file(path);
    // QFile can set a file time only on an open file, hence the open without any read or write.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(opened.value()->isChangedOnDisk());
    // Saving goes ahead in spite of the outside change and takes the new state of the file as the
    // one to compare with.
    ASSERT_TRUE(opened.value()->save().isSuccess());
    EXPECT_FALSE(opened.value()->isChangedOnDisk());
}

// Takes away the right to write and checks that the failed save leaves the old bytes as they were.
TEST(KvDesignFile, FailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/d.orvia");
    writeFile(path, "<Design version=\"12\"/>");
    DesignEnvironment environment;
    auto opened = openDesignFile(QFileInfo(path), environment.environment);
    ASSERT_TRUE(opened.isSuccess());
    // Both rights are needed for the test: the folder's stops a new file from being made beside
    // the old one, the file's stops writing into it directly.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // Some users, such as root, are not bound by these permissions, and for them the save would
    // succeed. Creating a trial file finds that out, and the test is then skipped.
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        // The rights are given back before the skip, because it leaves the function at once and
        // the temporary folder could otherwise not be emptied.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "this user can write into read-only folders";
    }
    EXPECT_TRUE(opened.value()->save().isFailure());
    // The test made no change of its own, yet after the failed save the design must count as
    // modified.
    EXPECT_TRUE(opened.value()->isModified());
    EXPECT_EQ(readFile(path), QByteArray("<Design version=\"12\"/>"));
    // The temporary folder is removed when the test ends, which needs write access to this folder
    // again.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A library path holding a character that an XML file cannot hold is refused where it is given, naming the hint: the
// stored hint stays, and the design saves as before. Rewriting a design's hint refuses it the same way.
TEST(KvDesignFile, HintThatXmlCannotHoldIsRefusedAtEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two-devices.orvia"));
    writeFile(path, readFile(exampleDesign(QStringLiteral("two-devices.orvia"))));
    const QByteArray old = readFile(path);
    const QString refusal = QStringLiteral("The device library hint path was not stored: The text holds the character "
                                           "U+0001, which an XML file cannot hold.");
    // The character stands once in a folder name near the design and once in the file name of a
    // path far from it. In both texts the character after 01 is not a hex digit, so the escape
    // ends where it should.
    for (const QString &library : { dir.filePath(QStringLiteral("lib\x01/devicesupport.xml")),
                                    QStringLiteral("/elsewhere/devicesupport\x01.xml") }) {
        SCOPED_TRACE(library.toStdString());
        DesignEnvironment environment;
        auto opened = openDesignFile(QFileInfo(path), environment.environment);
        ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
        KvDesignFile &design = *opened.value();
        const QString hint = design.deviceLibraryHintPath();

        const auto stored = design.setDeviceLibraryHintPath(library);
        ASSERT_TRUE(stored.isFailure());
        EXPECT_EQ(stored.message(), refusal);
        EXPECT_EQ(design.deviceLibraryHintPath(), hint);
        // The refusal comes before anything is stored, so it must not mark the design modified
        // either.
        EXPECT_FALSE(design.isModified());
        EXPECT_TRUE(design.save().isSuccess());
        // The example is already in the current layout, so an unchanged design saves to the same
        // bytes and any difference would come from the refused hint.
        EXPECT_EQ(readFile(path), old);

        // This function works on the file itself without the open design, so it needs the same
        // check, and a refusal must leave the bytes alone.
        EXPECT_EQ(writeLibraryHint(QFileInfo(path), library).message(), refusal);
        EXPECT_EQ(readFile(path), old);
    }
}

// A text that reached the design without the checks where texts enter is still never written: the save fails, the
// old file stays and the design keeps its changes.
TEST(KvDesignFile, TextThatXmlCannotHoldIsNeverWritten)
{
    // The cases cover different ways of writing: a parameter goes into an attribute, where a
    // writer escapes characters, while custom data goes out unescaped. Escaping alone would
    // therefore not catch them all.
    const struct
    {
        const char *name;
        std::function<void(KvDesignFile &, const QString &folder)> change;
    } cases[] = {
        { "control character in a configurator parameter",
          [](KvDesignFile &design, const QString &) {
              design.configurators()->setParam(QStringLiteral("touch-tuner"), QStringLiteral("gain"),
                                               QStringLiteral("8\x0B"), QStringLiteral("int"));
          } },
        { "control character in custom data, which is written as it is",
          [](KvDesignFile &design, const QString &) {
              design.configurators()->setCustomData(QStringLiteral("touch-tuner"), QStringLiteral("tuning"),
                                                    QStringLiteral("raw\x0B"));
          } },
        { "lone surrogate in custom data",
          [](KvDesignFile &design, const QString &) {
              // 0xD800 is the first half of a surrogate pair. With no second half after it, it is
              // no character and has no valid UTF-8 form.
              design.configurators()->setCustomData(QStringLiteral("touch-tuner"), QStringLiteral("notes"),
                                                    QStringLiteral("a") + QChar(0xD800));
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("touch.orvia"));
        writeFile(path, readFile(exampleDesign(QStringLiteral("touch.orvia"))));
        const QByteArray old = readFile(path);
        DesignEnvironment environment;
        auto opened = openDesignFile(QFileInfo(path), environment.environment);
        ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
        KvDesignFile &design = *opened.value();
        c.change(design, dir.path());

        const KvError saved = design.save();
        // The message is the same for all three cases and names the file, not the text at fault.
        EXPECT_EQ(saved.message().toStdString(),
                  QStringLiteral("Error saving file (%1): The design holds a text with a character that an XML file "
                                 "cannot hold; the file was not changed.")
                      .arg(QFileInfo(path).absoluteFilePath())
                      .toStdString());
        EXPECT_EQ(readFile(path), old);
        // The bad text stays in the design with the user's other changes, so a later save fails
        // too until that text is replaced.
        EXPECT_TRUE(design.isModified());
    }
}

// The schema check of a design that reads but breaks the schema names the design's file, also when it was opened by
// a name relative to the current folder, in plain text.
TEST(KvDesignFile, SchemaCheckNamesTheFileInPlainText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("touch.orvia"));
    QByteArray text = readFile(exampleDesign(QStringLiteral("touch.orvia")));
    // Makes sure that the replacement below finds its target; otherwise the file would stay valid
    // and the later failure would be hard to explain.
    ASSERT_TRUE(text.contains("<ToolInfo version=\"1.0.0\"/>"));
    // The extra attribute is ignored when reading but is not in the schema, so the design opens
    // and only validate complains.
    writeFile(path, text.replace("<ToolInfo version=\"1.0.0\"/>", "<ToolInfo version=\"1.0.0\" extra=\"x\"/>"));
    // The current folder belongs to the whole process. It is kept here and set back after the
    // loop, so that later tests do not run in a folder that has been removed.
    const QString previousCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    DesignEnvironment environment;
    // The two names mean the same file, once absolute and once relative, and both must give the
    // message with the full address of the file.
    for (const QString &name : { path, QStringLiteral("touch.orvia") }) {
        SCOPED_TRACE(name.toStdString());
        auto opened = openDesignFile(QFileInfo(name), environment.environment);
        ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
        // Column 41 is the end of the changed element: 4 blanks of indentation and its 37
        // characters.
        EXPECT_EQ(opened.value()->validate().message(),
                  QStringLiteral("schema validation failed: \nIn file %1, line 3, column 41: Element "
                                 "{urn:orvia:config-toolkit:schemas:/xsd/kvdesignfile_v3}ToolInfo contains unknown "
                                 "attribute extra.")
                      .arg(QUrl::fromLocalFile(path).toString()));
    }
    QDir::setCurrent(previousCurrent);
}

// A file over the read limit is refused with the limit and the setting that sets it, by the reader and the schema
// check alike; a path holding place markers of the message is named as it stands.
TEST(KvDesignFile, FileOverTheReadLimitNamesTheSetting)
{
    // The limit on the size of a design file is taken from the limits of the device database,
    // which are shared state; the previous ones are kept here and set again at the end.
    const devicedb::KvDeviceDbLimits saved = devicedb::KvDeviceDbLimits::current();
    devicedb::KvDeviceDbLimits limits = saved;
    // The example is larger than 100 bytes, so it is refused without the test having to write a
    // huge file.
    limits.maxFileSize = 100;
    devicedb::KvDeviceDbLimits::setCurrent(limits);
    QTemporaryDir dir;
    // The second name holds three markers, which would be filled with the wrong values if the path
    // were put into the message before the other arguments.
    for (const QString &name : { QStringLiteral("touch.orvia"), QStringLiteral("board %1 of %2 %3.orvia") }) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        writeFile(path, readFile(exampleDesign(QStringLiteral("touch.orvia"))));
        DesignEnvironment environment;
        const QString expected = QStringLiteral("Could not open file: ") + QFileInfo(path).absoluteFilePath()
            + QStringLiteral(": The file is larger than 100 bytes, the limit set by the setting "
                             "\"KvDeviceDatabase/maxFileSize\".");
        EXPECT_EQ(openDesignFile(QFileInfo(path), environment.environment).message(), expected);
        // Built directly on the existing file without opening it, because openDesignFile gives no
        // design for a file that is too large and validate could not be called otherwise.
        KvDesignFile design(QFileInfo(path), {}, environment.environment);
        EXPECT_EQ(design.validate().message(), expected);
    }
    devicedb::KvDeviceDbLimits::setCurrent(saved);
}

// Rewrites the hint in a design file without opening it as a design, and remembers the chosen
// library as confirmed.
TEST(KvDesignFile, WriteLibraryHintKeepsEverythingElseAndConfirmsTheLibrary)
{
    QTemporaryDir dir;
    const QString design = dir.filePath(QStringLiteral("designs/touch.orvia"));
    writeFile(design, readFile(exampleDesign(QStringLiteral("touch.orvia"))));
    const QString library = dir.filePath(QStringLiteral("lib/devicesupport.xml"));
    // The library has to exist here: canonicalFilePath, used for the comparison below, gives an
    // empty text for a missing file.
    writeFile(library, "<DeviceSupportLibrary/>");
    ASSERT_TRUE(writeLibraryHint(QFileInfo(design), library).isSuccess());
    // The expected text is the original with just the hint replaced, so a change to any other byte
    // of text makes the comparison fail.
    const QString expected = QString::fromUtf8(readFile(exampleDesign(QStringLiteral("touch.orvia"))))
                                 .replace(QStringLiteral("../devicesupport/libraries/devicesupport.xml"),
                                          QStringLiteral("../lib/devicesupport.xml"));
    EXPECT_EQ(QString::fromUtf8(readFile(design)), expected);
    // The confirmed library is kept as its canonical path, with links resolved, and not as the
    // relative form stored in the design.
    EXPECT_EQ(KvConfirmedLibrary::lastConfirmed(), QFileInfo(library).canonicalFilePath());
    // A design that does not exist gives a failure; the call does not create one.
    EXPECT_TRUE(writeLibraryHint(QFileInfo(dir.filePath(QStringLiteral("none.orvia"))), library).isFailure());
}

// The schema check reads the file again from disk: a file replaced by one declaring entities is refused there too,
// and a document type without entities keeps reading.
TEST(KvDesignFile, DeclaredEntitiesAreRefusedByTheSchemaCheck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("design.orvia"));
    const QByteArray original = readFile(exampleDesign(QStringLiteral("touch.orvia")));
    // The document type has to stand between the XML declaration and the root, so the text is cut
    // at the root's start tag.
    const int root = original.indexOf("<Design");
    ASSERT_GE(root, 0);
    const auto withPrologue = [&](const QByteArray &doctype) {
        return original.left(root) + doctype + original.mid(root);
    };
    // A document type on its own is harmless to the reader; what leads to the refusal is the
    // entity declaration inside it.
    writeFile(path, withPrologue("<!DOCTYPE Design>\n"));
    DesignEnvironment environment;
    auto opened = openDesignFile(QFileInfo(path), environment.environment);
    ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();

    // The file is replaced after the design was loaded, so the refusal can only come from validate
    // reading the file again.
    writeFile(path, withPrologue("<!DOCTYPE Design [<!ENTITY x \"xxxxxxxx\">]>\n"));
    EXPECT_EQ(opened.value()->validate().message(),
              QFileInfo(path).absoluteFilePath()
                  + QStringLiteral(": The file declares XML entities, which this file type does not use."));
}

// An empty BlockConfig inside a group of a device's BlockConfig: everything after it (the rest of the device, the
// later device, the libraries and the configurator data) is read, and a save writes it all back.
TEST(KvDesignFile, NestedEmptyBlockConfigLosesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested.orvia"));
    // The inner BlockConfig is empty and lies inside a Group. If its end were taken for the end of
    // the outer one, the Block after it, the Netlist, device B, the library and the parameter
    // would be lost without an error.
    writeFile(path, "<?xml version=\"1.0\"?>\n<Design version=\"12\"><Devices>"
                    "<Device mpn=\"A\"><BlockConfig><Group><BlockConfig/></Group>"
                    "<Block location=\"z[0]\"><Personality template=\"t\" version=\"1.0\"/></Block></BlockConfig>"
                    "<Netlist><Net><Port name=\"z[0].p[0]\"/><Port name=\"y[0].p[0]\"/></Net></Netlist></Device>"
                    "<Device mpn=\"B\"/></Devices>"
                    "<Libraries><Library name=\"korpa\" version=\"1.1.2\"/></Libraries>"
                    "<ConfiguratorData><ConfiguratorSettings name=\"c\"><Params>"
                    "<Param name=\"gain\" value=\"4\" type=\"int\"/></Params></ConfiguratorSettings></ConfiguratorData>"
                    "</Design>\n");
    DesignEnvironment environment;
    auto opened = openDesignFile(QFileInfo(path), environment.environment);
    ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
    KvDesignFile &design = *opened.value();
    // Stops the test if device B is missing, since the next line reads the list at index 1.
    ASSERT_EQ(design.devices()->deviceList().size(), 2u);
    EXPECT_EQ(design.devices()->deviceList()[1]->mpn(), QStringLiteral("B"));
    EXPECT_EQ(design.libraries()->references().size(), 1u);
    EXPECT_EQ(design.configurators()->params(QStringLiteral("c")).size(), 1u);
    ASSERT_TRUE(design.save().isSuccess());
    const QString saved = QString::fromUtf8(readFile(path));
    // These texts come from after the nested element in the input. Device B is looked for with an
    // open start tag because a save writes its empty BlockConfig and Netlist inside it.
    for (const char *kept : { "<Personality template=\"t\" version=\"1.0\"/>", "<Port name=\"y[0].p[0]\"/>",
                              "<Device mpn=\"B\">", "<Library name=\"korpa\"", "<Param name=\"gain\"" }) {
        EXPECT_TRUE(saved.contains(QString::fromUtf8(kept))) << kept << "\n" << saved.toStdString();
    }
}

namespace {

// A section reader that stops inside its section: it leaves the reader on the first end tag it meets, whoever's.
class StopsEarly : public IKvDesignFileElement
{
public:
    QString elementName() const override { return QStringLiteral("Section"); }
    void readXml(QXmlStreamReader &reader, int) override
    {
        // The loop does not compare names. In an empty Section the first end tag is its own, which
        // is right; with an Inner child it stops on the end of Inner and leaves the rest of the
        // section unread.
        while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::EndElement) {
        }
    }
    void writeXml(QXmlStreamWriter &) override {}
};

} // namespace

// Whatever a section reader does, a file that is not read whole up to the root's end tag fails to load; a reader
// that ends on its own end tag reads on.
TEST(KvDesignFile, AFileNotReadWholeFailsToLoad)
{
    // An empty element is reported as a start and an end, so the first two cases are alike. In the
    // fifth the reader stops on the end of an inner Design, which has the root's name: comparing
    // names is not enough to tell that the root has ended.
    const struct
    {
        const char *xml;
        bool whole;
    } cases[] = {
        { "<Design><Section/><Libraries/></Design>", true },
        { "<Design><Section></Section><Libraries/></Design>", true },
        { "<Design><Section><Inner/></Section><Libraries/></Design>", false },
        { "<Design><Section><A><B/></A></Section><Libraries/></Design>", false },
        { "<Design><Section><Design/></Section></Design>", false },
        { "<Design><Section/></Design><!-- a comment after the root -->", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        // Each case gets a new table, so no section from an earlier case counts as already read.
        KvDesignFileElementTable table;
        table.registerElement(QStringLiteral("Section"), std::make_shared<StopsEarly>());
        table.registerElement(QStringLiteral("Libraries"), std::make_shared<KvDesignFileElementLibraries>());
        QXmlStreamReader reader(QString::fromUtf8(c.xml));
        QString hint;
        if (c.whole) {
            // Called directly with a table of the test's own, because openDesignFile gives no way
            // here to put the early-stopping reader in.
            EXPECT_NO_THROW(readDesignElements(reader, hint, table, QStringLiteral("Design"), 12));
            continue;
        }
        try {
            readDesignElements(reader, hint, table, QStringLiteral("Design"), 12);
            // Reached only when nothing was thrown, which would mean that a partly read file
            // passed as complete.
            ADD_FAILURE() << "read as whole";
        } catch (const xml_utils::KvXmlParseException &exception) {
            // Only the end of the text is compared, so whatever the exception puts before it does
            // not matter.
            EXPECT_TRUE(QString::fromUtf8(exception.what())
                            .endsWith(QStringLiteral("The design file could not be read whole: the reading of a "
                                                     "section ended early.")))
                << exception.what();
        }
    }
}

// What follows the root's end tag is not read: the design loads whole, and a save writes it without the rest. A file
// that ends before the root's end tag still fails.
TEST(KvDesignFile, ContentAfterTheRootIsNotRead)
{
    const QByteArray design = readFile(exampleDesign(QStringLiteral("two-devices.orvia")));
    // The last end tag is the root's. The cut goes behind its 9 characters, so whole ends exactly
    // with the root and each case decides what follows.
    const int rootEnd = design.lastIndexOf("</Design>");
    ASSERT_GT(rootEnd, 0);
    const QByteArray whole = design.left(rootEnd + int(qstrlen("</Design>")));
    // The entity case loads although such a declaration before the root is refused, because
    // nothing after the root is looked at. The last two cases end too early: one before a
    // Libraries element, the other with the final two characters of the end tag missing.
    const struct
    {
        const char *name;
        QByteArray text;
        bool loads;
    } cases[] = {
        { "text", whole + "\ntrailing words & < stray markup", true },
        { "NUL padding", whole + QByteArray(4096, '\0'), true },
        { "a second root", whole + "\n<Design version=\"12\"><Devices><Device mpn=\"X\"/></Devices></Design>\n", true },
        { "a second end tag", whole + "</Design>", true },
        { "an unclosed element", whole + "<Devices><Device mpn=\"X\">", true },
        { "a comment and blanks", whole + "\n<!-- saved -->\n  \n", true },
        { "declared entities", whole + "<!DOCTYPE d [<!ENTITY a \"aaaaaaaa\">]><d>&a;&a;&a;&a;</d>", true },
        { "ends inside the root", design.left(design.lastIndexOf("<Libraries/>")), false },
        { "ends inside the end tag", whole.left(whole.size() - 2), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("board.orvia"));
        writeFile(path, c.text);
        DesignEnvironment environment;
        auto opened = openDesignFile(QFileInfo(path), environment.environment);
        if (!c.loads) {
            ASSERT_TRUE(opened.isFailure());
            // Only the start is compared, as the position and the parser's reason differ between
            // the two cut files.
            EXPECT_TRUE(opened.message().startsWith(QStringLiteral("Error encountered during parsing at line")))
                << opened.message().toStdString();
            continue;
        }
        ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
        KvDesignFile &read = *opened.value();
        ASSERT_EQ(read.devices()->deviceList().size(), 2u);
        // The second root in one case holds a device X; finding the original second device here
        // shows that it was not mixed in.
        EXPECT_EQ(read.devices()->deviceList()[1]->mpn(), QStringLiteral("TVK52B-24QFN"));
        // Dropping what follows the root does not count as a change, so the design is not reported
        // as modified.
        EXPECT_FALSE(read.isModified());
        ASSERT_TRUE(read.saveAs(QFileInfo(dir.filePath(QStringLiteral("saved.orvia")))).isSuccess());
        // The saved text must equal the original, except for blanks and line ends at either end,
        // which trimmed takes away from both.
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("saved.orvia"))).trimmed(), design.trimmed());
    }
}
