#include "toolkit/devicedb/KvXmlSchemaValidityCache.h"

#include "KvDeviceDbTestSupport.h"
#include "tests/common/KvFullDisk.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::xml_utils;

// Only documents whose verdict follows from their bytes get a key, and the key follows every byte of the document
// and of the schema.
TEST(KvXmlSchemaValidityCache, DocumentKeys)
{
    const QByteArray schema = KvXmlSchemaValidityCache::schemaDigest("<xs:schema/>");
    const struct
    {
        const char *name;
        QByteArray document;
        bool keyed;
    } cases[] = {
        { "no declaration", "<Root code=\"1\"/>", true },
        { "UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root code=\"1\"/>", true },
        { "utf-8 in single quotes", "<?xml version='1.0' encoding = 'utf-8'?><Root code=\"1\"/>", true },
        { "UTF-8 mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><Root code=\"\xC3\xA9\"/>", true },
        { "other encoding", "<?xml version=\"1.0\" encoding=\"IBM037\"?><Root code=\"1\"/>", false },
        { "cut-off declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"", false },
        { "UTF-16", QByteArray("<\0R\0/\0>\0", 8), false },
        { "schema location",
          "<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:a a.xsd\"/>", false },
        { "no-namespace schema location",
          "<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"a.xsd\"/>",
          false },
        { "document type", "<!DOCTYPE Root SYSTEM \"root.dtd\"><Root/>", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!KvXmlSchemaValidityCache::documentKey(schema, c.document).isEmpty(), c.keyed);
    }

    const QByteArray key = KvXmlSchemaValidityCache::documentKey(schema, "<Root code=\"1\"/>");
    EXPECT_NE(key, KvXmlSchemaValidityCache::documentKey(schema, "<Root code=\"2\"/>"));
    EXPECT_NE(key,
              KvXmlSchemaValidityCache::documentKey(KvXmlSchemaValidityCache::schemaDigest("<xs:schema />"),
                                                    "<Root code=\"1\"/>"));
    EXPECT_EQ(key, KvXmlSchemaValidityCache::documentKey(schema, "<Root code=\"1\"/>"));
    EXPECT_TRUE(KvXmlSchemaValidityCache::documentKey(QByteArray(), "<Root code=\"1\"/>").isEmpty());
}

// The keys outlive the cache object in its file; a damaged file is passed over, and a file that cannot be written
// leaves the keys in memory.
TEST(KvXmlSchemaValidityCache, KeepsKeysInItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache/validity"));
    const QByteArray schema = KvXmlSchemaValidityCache::schemaDigest("<xs:schema/>");
    const QByteArray first = KvXmlSchemaValidityCache::documentKey(schema, "<Root code=\"1\"/>");
    const QByteArray second = KvXmlSchemaValidityCache::documentKey(schema, "<Root code=\"2\"/>");
    {
        KvXmlSchemaValidityCache cache(path);
        EXPECT_FALSE(cache.isKnownValid(first));
        cache.rememberValid(first);
        EXPECT_TRUE(cache.isKnownValid(first));
        EXPECT_FALSE(cache.isKnownValid(second));
        EXPECT_FALSE(cache.isKnownValid(QByteArray()));
    }
    EXPECT_TRUE(KvXmlSchemaValidityCache(path).isKnownValid(first));

    for (const QByteArray &damage : { QByteArray("garbage"), QByteArray("KvXmlSchemaValidity 1\nshort") }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damage);
        file.close();
        KvXmlSchemaValidityCache cache(path);
        EXPECT_FALSE(cache.isKnownValid(first));
        cache.rememberValid(second);
        EXPECT_TRUE(KvXmlSchemaValidityCache(path).isKnownValid(second));
    }

    // A file where the cache folder should be: nothing can be written, the object still knows its keys.
    const QString blocked = orvia::test::writeText(dir, QStringLiteral("blocked"), QStringLiteral("x"));
    KvXmlSchemaValidityCache unwritable(blocked + QStringLiteral("/validity"));
    unwritable.rememberValid(first);
    EXPECT_TRUE(unwritable.isKnownValid(first));
    EXPECT_FALSE(KvXmlSchemaValidityCache(blocked + QStringLiteral("/validity")).isKnownValid(first));
}

// Something else than a regular file at the cache's path (a FIFO would wait for a writer) is no cache: nothing is
// known, nothing is waited on, and a key remembered afterwards replaces it with a file.
TEST(KvXmlSchemaValidityCache, APathThatIsNoRegularFileIsNoCache)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("validity"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray key = KvXmlSchemaValidityCache::documentKey(
        KvXmlSchemaValidityCache::schemaDigest("<xs:schema/>"), "<Root code=\"1\"/>");
    KvXmlSchemaValidityCache cache(path);
    EXPECT_FALSE(cache.isKnownValid(key));
    cache.rememberValid(key);
    EXPECT_TRUE(KvXmlSchemaValidityCache(path).isKnownValid(key));
}

// A write that fails, at a chosen byte or on a full file system, leaves the earlier file as it was.
TEST(KvXmlSchemaValidityCache, AFailedWriteKeepsTheEarlierFile)
{
    const QByteArray schema = KvXmlSchemaValidityCache::schemaDigest("<xs:schema/>");
    const QByteArray first = KvXmlSchemaValidityCache::documentKey(schema, "<Root code=\"1\"/>");
    const QByteArray second = KvXmlSchemaValidityCache::documentKey(schema, "<Root code=\"2\"/>");
    const auto check = [&](const QString &path, const std::function<void()> &failWrites) {
        KvXmlSchemaValidityCache cache(path);
        cache.rememberValid(first);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray before = written.readAll();
        written.close();
        failWrites();
        cache.rememberValid(second);
        EXPECT_TRUE(cache.isKnownValid(second));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), before);
        KvXmlSchemaValidityCache next(path);
        EXPECT_TRUE(next.isKnownValid(first));
        EXPECT_FALSE(next.isKnownValid(second));
    };
    {
        QTemporaryDir dir;
        std::unique_ptr<orvia::test::KvFileSizeLimit> limit;
        check(dir.filePath(QStringLiteral("validity")),
              [&] { limit = std::make_unique<orvia::test::KvFileSizeLimit>(40); });
    }
    orvia::test::KvSmallTmpfs disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    check(disk.filePath(QStringLiteral("validity")), [&] { disk.fill(); });
}
