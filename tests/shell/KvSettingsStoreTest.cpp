// The one reader of numeric settings: a value that cannot be used keeps the default and is named once in a warning.
#include "base/KvSettingsStore.h"

#include "tests/common/KvWarningCapture.h"

#include <QStringList>

#include <gtest/gtest.h>

using orvia::config_toolkit::numericSetting;
using orvia::config_toolkit::openSettingsStore;
using orvia::config_toolkit::positiveSetting;

// The table stores its texts under one key and reads them with default 50 and range 1 to 100, ends
// included: "100" is taken, "101" is not. Surrounding spaces are dropped, so " 12 " gives 12,
// while "2.5" is refused rather than cut to 2.
TEST(KvSettingsStore, NumericSettingsOutsideTheirRangeKeepTheDefaultWithOneWarning)
{
    const QString key = QStringLiteral("KvSettingsStoreTest/limit");
    const struct
    {
        const char *stored; // null: unset
        qint64 expected;
        const char *warning; // null: none
    } cases[] = {
        { nullptr, 50, nullptr },
        { "7", 7, nullptr },
        { " 12 ", 12, nullptr },
        { "100", 100, nullptr },
        { "abc", 50,
          "The setting \"KvSettingsStoreTest/limit\" is \"abc\", not a whole number from 1 to 100; 50 is used "
          "instead." },
        { "0", 50,
          "The setting \"KvSettingsStoreTest/limit\" is \"0\", not a whole number from 1 to 100; 50 is used "
          "instead." },
        { "-4", 50,
          "The setting \"KvSettingsStoreTest/limit\" is \"-4\", not a whole number from 1 to 100; 50 is used "
          "instead." },
        { "101", 50,
          "The setting \"KvSettingsStoreTest/limit\" is \"101\", not a whole number from 1 to 100; 50 is "
          "used instead." },
        { "2.5", 50,
          "The setting \"KvSettingsStoreTest/limit\" is \"2.5\", not a whole number from 1 to 100; 50 is "
          "used instead." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "unset");
        const auto store = openSettingsStore();
        // The unset case removes the key so that a value left in the store cannot stand in for the
        // default.
        if (c.stored)
            store->setValue(key, QString::fromLatin1(c.stored));
        else
            store->remove(key);
        // The capture has to exist before the first read, because the warning can appear there.
        // Bad values follow one another under the same key, so a warning about "abc" must not
        // silence the one about "0".
        const orvia::test::KvWarningCapture warnings;
        // Read as often as a reader of many files would: the warning comes once.
        for (int read = 0; read < 3; ++read)
            EXPECT_EQ(numericSetting(*store, key, 50, 1, 100), c.expected);
        // An unset or usable value must leave the list empty, so a stray warning fails the case
        // too.
        EXPECT_EQ(orvia::test::KvWarningCapture::lines(),
                  c.warning ? QStringList { QString::fromLatin1(c.warning) } : QStringList());
        store->remove(key);
    }
}

TEST(KvSettingsStore, APositiveSettingHasNoUpperBound)
{
    const QString key = QStringLiteral("KvSettingsStoreTest/positive");
    const auto store = openSettingsStore();
    // This number does not fit in 32 bits, so the test fails if the value is narrowed on its way
    // through the store or the reader.
    store->setValue(key, Q_INT64_C(1000000000000));
    EXPECT_EQ(positiveSetting(*store, key, 3), Q_INT64_C(1000000000000));
    const orvia::test::KvWarningCapture warnings;
    store->setValue(key, QStringLiteral("none"));
    EXPECT_EQ(positiveSetting(*store, key, 3), 3);
    store->remove(key);
    EXPECT_EQ(orvia::test::KvWarningCapture::lines(),
              QStringList { QStringLiteral("The setting \"KvSettingsStoreTest/positive\" is \"none\", not a whole "
                                           "number of at least 1; 3 is used instead.") });
}
