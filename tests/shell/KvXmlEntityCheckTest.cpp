/*
 * Runs one table of documents through the overloads of declaresXmlEntities() for bytes, text and
 * devices. The seekable device is a QBuffer, the sequential one a finished process. For devices
 * the tests also require that the answer costs the caller nothing: the content can still be read
 * in full afterwards.
 */
#include "base/KvXmlEntityCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

const struct
{
    const char *name;
    QByteArray content;
    bool declares;
} entityCases[] = {
    { "general entity", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", true },
    { "parameter entity", "<!DOCTYPE a [<!ENTITY % p \"\">]><a/>", true },
    { "after declaration and comment", "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a [<!ENTITY x \"y\">]><a/>", true },
    { "document type without entities", "<!DOCTYPE a><a/>", false },
    { "document type with an element declaration", "<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>", false },
    { "no document type", "<?xml version=\"1.0\"?><a>&amp;</a>", false },
    { "entity text after the root element", "<a><!-- <!ENTITY x \"y\"> --></a>", false },
    { "empty", "", false },
};

} // namespace

TEST(KvXmlEntityCheckTest, APrologDeclaringEntitiesIsRecognisedOnEveryInput)
{
    for (const auto &c : entityCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(declaresXmlEntities(c.content), c.declares);
        EXPECT_EQ(declaresXmlEntities(QString::fromUtf8(c.content)), c.declares);

        // A device is read from where it stands and left there.
        QByteArray framed = "skip" + c.content;
        QBuffer buffer(&framed);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // Four is the length of "skip". Starting past the beginning shows that the check goes back
        // to where it started and not to position 0.
        ASSERT_TRUE(buffer.seek(4));
        EXPECT_EQ(declaresXmlEntities(buffer), c.declares);
        EXPECT_EQ(buffer.pos(), 4);
        EXPECT_EQ(buffer.readAll(), c.content);
    }
}

TEST(KvXmlEntityCheckTest, ADeviceThatCannotSeekIsOnlyPeekedAt)
{
    for (const auto &c : entityCases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.start(QStringLiteral("cat"), QStringList());
        ASSERT_TRUE(process.waitForStarted(5000));
        process.write(c.content);
        // Closing the input lets cat reach its end and exit, so the whole content is already
        // buffered in the process when the check looks at it.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(5000));
        ASSERT_TRUE(process.isSequential());
        EXPECT_EQ(declaresXmlEntities(process), c.declares);
        // Nothing can be put back by seeking here, so a check that consumed bytes would leave this
        // read short.
        EXPECT_EQ(process.readAll(), c.content);
    }
}
