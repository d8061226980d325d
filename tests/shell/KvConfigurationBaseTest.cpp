/*
 * Checks a configuration document's base class through its public interface: its state after
 * construction, the signals it sends and the text it makes from its notices. Where notices are
 * needed, a small subclass passes a list set by the test to collectNotices, so hasNoErrors and
 * errorListText work on known input. The signal counters are lambdas connected without a receiver
 * object; they run during the call that sends the signal, so a count can be checked on the next
 * line.
 */
#include "base/KvConfigurationBase.h"

#include "base/KvApplicationLocation.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

// A document whose validation reports a fixed list of notices.
class KvNoticeListConfiguration : public KvConfigurationBase
{
public:
    KvNoticeListConfiguration()
        : KvConfigurationBase(2, 0)
    {
    }
    void collectNotices(std::vector<KvNotice> &notices) override
    {
        // Appends, so notices already in the caller's vector are kept.
        notices.insert(notices.end(), fixedNotices.begin(), fixedNotices.end());
    }
    std::vector<KvNotice> fixedNotices;
};

KvNotice noticeOf(const KvNoticeType &type, const char *message)
{
    return KvNotice(type, std::make_shared<KvApplicationLocation>(), QString::fromUtf8(message));
}

} // namespace

TEST(KvConfigurationBase, FreshDocumentIsCleanAndSetModifiedAlwaysNotifies)
{
    KvConfigurationBase configuration(2, 0);
    EXPECT_EQ(configuration.majorVersion(), 2);
    EXPECT_EQ(configuration.minorVersion(), 0);
    EXPECT_FALSE(configuration.isModified());
    EXPECT_FALSE(configuration.isLoading());
    EXPECT_FALSE(configuration.isEmpty());
    EXPECT_TRUE(configuration.hasNoErrors());
    EXPECT_EQ(configuration.errorListText(), QString());

    int changed = 0;
    QObject::connect(&configuration, &KvConfigurationBase::modifiedChanged, [&] { ++changed; });
    // The flag is already false, so the count of 1 shows that the signal does not depend on a
    // change.
    configuration.setModified(false);
    EXPECT_EQ(changed, 1);
    // setProperty returns true only for a writable property declared with Q_PROPERTY, so this also
    // pins the property's name.
    EXPECT_TRUE(configuration.setProperty("isModified", true));
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(configuration.property("isModified").toBool());
}

TEST(KvConfigurationBase, OnConfigLoadedAnnouncesTheLoad)
{
    KvConfigurationBase configuration(2, 0);
    int loaded = 0;
    QObject::connect(&configuration, &KvConfigurationBase::configLoaded, [&] { ++loaded; });
    configuration.onConfigLoaded();
    EXPECT_EQ(loaded, 1);
}

TEST(KvConfigurationBase, ErrorsAreNumberedAndOnlyErrorNoticesCount)
{
    KvNoticeListConfiguration configuration;
    // A warning appears in the text although hasNoErrors stays true.
    configuration.fixedNotices = { noticeOf(warningNoticeStyle(), "Only a warning") };
    EXPECT_TRUE(configuration.hasNoErrors());
    EXPECT_EQ(configuration.errorListText(), QStringLiteral("1. Only a warning."));

    // "A" gains a full stop while "B." keeps its single one.
    configuration.fixedNotices = { noticeOf(errorNoticeType(), "A"), noticeOf(errorNoticeType(), "B.") };
    EXPECT_FALSE(configuration.hasNoErrors());
    EXPECT_EQ(configuration.errorListText(), QStringLiteral("1. A.\n2. B."));
}
