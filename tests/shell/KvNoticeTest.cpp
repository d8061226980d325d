/*
 * Checks the value types behind the notice table: the notice type, the notice and the location
 * that stands for the application. Types are compared by level and name, and the built-in ones are
 * shared objects handed out by reference. A notice is copied by value, but its owner and fixes are
 * shared between the copies. The tests therefore compare addresses where sharing matters and
 * values elsewhere.
 */
#include "base/KvNotice.h"

#include "base/KvApplicationLocation.h"
#include "base/KvNoticeType.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::config_toolkit;

namespace {

// Reports completion at once and counts its applications, so a test can tell whether two notices
// reach the same object.
class CountingFixup : public KvNoticeFixup
{
public:
    void apply(std::function<void()> whenApplied) override
    {
        ++applied;
        whenApplied();
    }
    QString description() const override { return QStringLiteral("Fix it"); }

    int applied = 0;
};

} // namespace

TEST(KvNoticeType, BuiltInTypesRankBySeverity)
{
    const struct
    {
        // Held by reference, so the checks look at the shared objects themselves. A lower level
        // means a more severe type.
        const KvNoticeType &type;
        int level;
        const char *name;
        const char *pluralName;
    } cases[] = {
        { errorNoticeType(), 10, "Error", "Errors" },
        { warningNoticeStyle(), 20, "Warning", "Warnings" },
        { taskNoticeStyle(), 30, "Task", "Tasks" },
        { infoNoticeStyle(), 40, "Info", "Infos" },
        { sideEffectNoticeStyle(), 50, "Side Effect", "Side Effects" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type.level, c.level);
        EXPECT_EQ(c.type.name, QString::fromUtf8(c.name));
        EXPECT_EQ(c.type.pluralName, QString::fromUtf8(c.pluralName));
        EXPECT_FALSE(c.type.icon.isNull());
    }
}

TEST(KvNoticeType, FromSeverityGivesTheSharedTypes)
{
    // Compares addresses, because equal copies would also pass a comparison by value. Severity 2
    // maps to info, not to the task type that comes third by level.
    EXPECT_EQ(&KvNoticeType::fromSeverity(0), &errorNoticeType());
    EXPECT_EQ(&KvNoticeType::fromSeverity(1), &warningNoticeStyle());
    EXPECT_EQ(&KvNoticeType::fromSeverity(2), &infoNoticeStyle());
    for (int severity : { 3, -1 }) {
        SCOPED_TRACE(severity);
        // EXPECT_THROW would check only the type of the exception; catching it by hand allows its
        // text to be checked too.
        try {
            KvNoticeType::fromSeverity(severity);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), "Unsupported orvia::config::ipc::KvNoticeSeverity type");
        }
    }
}

TEST(KvNoticeType, SameTypeMeansSameLevelAndName)
{
    const KvNoticeType warning(20, QStringLiteral("Warning"), QStringLiteral("Warnings"), QIcon());
    // The first two cases differ from the warning only in plural name or icon and still count as
    // equal. Changing just the level or just the name is enough to make them differ.
    const struct
    {
        KvNoticeType other;
        bool equal;
    } cases[] = {
        { KvNoticeType(20, QStringLiteral("Warning"), QStringLiteral("Other plural"), QIcon()), true },
        { KvNoticeType(20, QStringLiteral("Warning"), QStringLiteral("Warnings"), errorNoticeType().icon), true },
        { KvNoticeType(10, QStringLiteral("Warning"), QStringLiteral("Warnings"), QIcon()), false },
        { KvNoticeType(20, QStringLiteral("Caution"), QStringLiteral("Warnings"), QIcon()), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.other.level);
        EXPECT_EQ(warning == c.other, c.equal);
        // Checked separately so that the two operators cannot drift apart.
        EXPECT_EQ(warning != c.other, !c.equal);
    }
}

TEST(KvNoticeType, TravelsInAVariant)
{
    const QVariant variant = taskNoticeStyle().toVariant();
    EXPECT_EQ(variant.userType(), KvNoticeType::metaTypeId());
    EXPECT_STREQ(QMetaType::typeName(KvNoticeType::metaTypeId()), "orvia::config_toolkit::KvNoticeType");
    const KvNoticeType back = KvNoticeType::fromVariant(variant);
    EXPECT_EQ(back, taskNoticeStyle());
    EXPECT_EQ(back.pluralName, QStringLiteral("Tasks"));
    EXPECT_FALSE(back.icon.isNull());

    // A variant of another type, or an empty one, must give the placeholder type with level -1
    // instead of failing. Even the text "Error" is not converted into the error type.
    for (const QVariant &other : { QVariant(42), QVariant(QStringLiteral("Error")), QVariant() }) {
        // An invalid variant may have no type name, and a null pointer must not reach the trace.
        SCOPED_TRACE(other.typeName() ? other.typeName() : "invalid");
        const KvNoticeType none = KvNoticeType::fromVariant(other);
        EXPECT_EQ(none.level, -1);
        EXPECT_TRUE(none.name.isEmpty());
        EXPECT_TRUE(none.pluralName.isEmpty());
        EXPECT_TRUE(none.icon.isNull());
    }
}

TEST(KvNoticeType, SideEffectIconIsTheWarningAtHalfOpacity)
{
    const QIcon &icon = sideEffectNoticeStyle().icon;
    // The icon has its one 16 by 16 image under the disabled, on state, so the pixmap has to be
    // requested with exactly that mode and state.
    EXPECT_EQ(icon.availableSizes(QIcon::Disabled, QIcon::On), QList<QSize>({ QSize(16, 16) }));

    const QImage faded = icon.pixmap(16, QIcon::Disabled, QIcon::On).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage warning = warningNoticeStyle()
                               .icon.pixmap(16, QIcon::Normal, QIcon::Off)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(faded.size(), QSize(16, 16));
    ASSERT_EQ(warning.size(), QSize(16, 16));
    // Counts fully opaque source pixels. Without any, two completely transparent images would pass
    // the comparison, since half of 0 is 0.
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int original = qAlpha(warning.pixel(x, y));
            // An opaque pixel has alpha 255, and 255 / 2 is 127, so 126 to 128 is accepted. The
            // tolerance of one absorbs rounding while painting.
            EXPECT_LE(std::abs(qAlpha(faded.pixel(x, y)) - original / 2), 1) << x << "," << y;
            opaque += original == 255;
        }
    }
    EXPECT_GT(opaque, 0) << "the warning image should have opaque pixels to compare";
}

TEST(KvNotice, CopiesShareOwnerAndFixups)
{
    auto fixup = std::make_shared<CountingFixup>();
    const KvNotice original(errorNoticeType(), std::make_shared<KvApplicationLocation>(), QStringLiteral("Broken"),
                            { fixup });
    KvNotice copy = original;
    EXPECT_EQ(copy.owner.get(), original.owner.get());
    ASSERT_EQ(copy.fixups.size(), 1u);
    EXPECT_EQ(copy.fixups.front().get(), original.fixups.front().get());
    EXPECT_EQ(copy.message, QStringLiteral("Broken"));
    EXPECT_EQ(copy.type, errorNoticeType());

    int announced = 0;
    // Applied once through each copy; the shared counter reaches 2 only if both hold the same fix.
    copy.fixups.front()->apply([&announced] { ++announced; });
    original.fixups.front()->apply([&announced] { ++announced; });
    EXPECT_EQ(fixup->applied, 2);
    EXPECT_EQ(announced, 2);

    copy.message = QStringLiteral("Changed");
    // The message is a plain value, so changing the copy must leave the original alone.
    EXPECT_EQ(original.message, QStringLiteral("Broken"));

    const KvNotice moved = std::move(copy);
    EXPECT_EQ(moved.owner.get(), original.owner.get());
    // The owners left are the original and the moved notice. A move that copied the pointer would
    // leave a third reference in the source and give 3.
    EXPECT_EQ(original.owner.use_count(), 2);
}

TEST(KvApplicationLocation, NamesTheApplication)
{
    const KvApplicationLocation location;
    EXPECT_EQ(location.displayText(), QGuiApplication::applicationDisplayName());
    // Passes only if the test program sets this application display name before the tests run.
    EXPECT_EQ(location.displayText(), QStringLiteral("Plexa Configurator"));
    EXPECT_TRUE(location.path().isEmpty());
    // The clone comes back as a raw pointer owned by the caller, so it is wrapped at once to be
    // deleted at the end of the test.
    const std::unique_ptr<KvLocation> clone(location.clone());
    // The cast confirms that cloning through the base class keeps the concrete type.
    ASSERT_NE(dynamic_cast<KvApplicationLocation *>(clone.get()), nullptr);
    EXPECT_EQ(clone->displayText(), location.displayText());
}
