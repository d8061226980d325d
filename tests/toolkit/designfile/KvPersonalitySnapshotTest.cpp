/*
 * Checks that a personality survives the trip into drag-and-drop data and back, and that foreign
 * data is refused. The template id travels in the MIME format name and the other values in the
 * payload, a Qt-serialized string map, so a reader needs both. The helpers build payloads with
 * plain QDataStream calls instead of the snapshot's own encoder, which makes Qt the independent
 * reference for the layout. The tests then compare both directions, the empty location, the choice
 * between several formats and a table of malformed payloads.
 */
#include "toolkit/designfile/KvPersonalitySnapshot.h"

#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QDataStream>
#include <QMimeData>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;
namespace rpc = orvia::config::ipc;

namespace {

// The text after "id=" has to equal the template id set in snapshotTestPersonality, because the
// round trip expects exactly this one format.
const QString snapshotTestFormat = QStringLiteral("application/orviakit-personality;id=zedo_touch");

// Bytes written by a stream of the given version, the way another program would write them.
QByteArray snapshotTestBytes(int version, const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version must be set before the callback runs, since it decides how strings and variants
    // are laid out in the bytes.
    out.setVersion(version);
    write(out);
    return bytes;
}

// Qt writes a quint32 entry count followed by the key and value pairs; the hand-written payloads
// below imitate that layout.
QByteArray snapshotTestQtMap(int version, const QMap<QString, QVariant> &values)
{
    return snapshotTestBytes(version, [&](QDataStream &out) { out << values; });
}

std::unique_ptr<QMimeData> snapshotTestData(const QString &format, const QByteArray &payload)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, payload);
    return data;
}

rpc::KvParam snapshotTestParam(const char *id, const char *value, bool editable)
{
    rpc::KvParam param;
    param.id = id;
    param.value = value;
    param.editable = editable;
    return param;
}

// Only one of the three parameters may come back. "internal" is not editable, and "<owning_core>"
// is the key reserved for the core, so its value "overwritten" must neither show up as a parameter
// nor replace "core0".
rpc::KvPersonality snapshotTestPersonality()
{
    rpc::KvPersonality personality;
    personality.templateData.id = "zedo_touch";
    personality.owningCore = "core0";
    personality.lockReason = "Reserved by the board";
    personality.parameters = { snapshotTestParam("SensorCount", "3", true),
                               snapshotTestParam("internal", "7", false),
                               snapshotTestParam("<owning_core>", "overwritten", true) };
    return personality;
}

TEST(KvPersonalitySnapshot, PersonalityRoundTripsWithEditableValuesAndLockReasonOnlyWhenAsked)
{
    const rpc::KvPersonality personality = snapshotTestPersonality();
    for (const bool withLockReason : { false, true }) {
        SCOPED_TRACE(withLockReason);
        const std::unique_ptr<QMimeData> data(KvPersonalitySnapshot::fromPersonality(&personality, withLockReason));
        EXPECT_EQ(data->formats(), QStringList { snapshotTestFormat });
        const KvPersonalityState state = KvPersonalitySnapshot::personalityStateFromMimeData(data.get());
        EXPECT_EQ(state.templateId, "zedo_touch");
        EXPECT_EQ(state.owningCore, "core0");
        // Without the request the reason is left out of the data and reads back as an empty
        // string, not as an error.
        EXPECT_EQ(state.lockReason, withLockReason ? "Reserved by the board" : "");
        const std::map<std::string, std::string> editable { { "SensorCount", "3" } };
        EXPECT_EQ(state.params, editable);
    }
}

TEST(KvPersonalitySnapshot, EmptyLocationIsTheBarePrefixWithAnEmptyMapAndReadsAsTheEmptyState)
{
    // A null personality stands for an empty location. Asking for the lock reason as well must not
    // matter, as there is nothing to take it from.
    const std::unique_ptr<QMimeData> data(KvPersonalitySnapshot::fromPersonality(nullptr, true));
    EXPECT_EQ(data->formats(), QStringList { QStringLiteral("application/orviakit-personality;id=") });
    // A state that is present but empty differs from refused data, for which readState returns no
    // value.
    const auto state = KvPersonalitySnapshot::readState(data.get());
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isEmpty());
    // The payload is a serialized map with zero entries, not zero bytes; a payload of zero bytes
    // is refused further down.
    const auto decoded = KvPersonalitySnapshot::decode(data->data(data->formats().front()));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isEmpty());
}

// Our data keeps the layout of a QMap<QString, QVariant> written by Qt itself, both ways.
TEST(KvPersonalitySnapshot, KeepsQtsOwnMapLayout)
{
    // The values cover the reserved key, brackets and dots, text outside ASCII, and a null string,
    // which Qt writes with the length marker 0xFFFFFFFF instead of 0.
    const QMap<QString, QVariant> values { { QStringLiteral("<owning_core>"), QStringLiteral("core0") },
                                           { QStringLiteral("mux"), QStringLiteral("ioss[0].port[1].pin[0]") },
                                           { QStringLiteral("name"), QStringLiteral("Ünïcode ✓") },
                                           { QStringLiteral("empty"), QString() } };
    const QByteArray ours = KvPersonalitySnapshot::encode(values);
    EXPECT_EQ(ours, snapshotTestQtMap(QDataStream::Qt_5_12, values));

    QMap<QString, QVariant> readBack;
    QDataStream in(ours);
    in.setVersion(QDataStream::Qt_5_12);
    in >> readBack;
    EXPECT_EQ(readBack, values);

    const auto decoded = KvPersonalitySnapshot::decode(snapshotTestQtMap(QDataStream::Qt_5_12, values));
    ASSERT_TRUE(decoded);
    // The size check is needed because value() returns an empty string for a missing key, so a
    // lost "empty" entry would pass the loop unnoticed.
    EXPECT_EQ(decoded->size(), values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(decoded->value(it.key()), it.value().toString()) << it.key().toStdString();
}

// The id comes from the format names alone, so the empty payloads do no harm here. With "first"
// and "second" both present, the later one wins.
TEST(KvPersonalitySnapshot, LastFormatWithThePrefixNamesTheTemplate)
{
    QMimeData data;
    data.setData(QStringLiteral("text/plain"), "x");
    data.setData(QStringLiteral("application/orviakit-personality;id=first"), QByteArray());
    data.setData(QStringLiteral("application/orviakit-personality;id=second"), QByteArray());
    EXPECT_EQ(KvPersonalitySnapshot::templateIdFromMimeData(&data), QStringLiteral("second"));
    QMimeData none;
    // The prefix counts only in a format name. Here it is in the payload, so the result is empty,
    // as it is for null data.
    none.setData(QStringLiteral("text/plain"), "application/orviakit-personality;id=x");
    EXPECT_EQ(KvPersonalitySnapshot::templateIdFromMimeData(&none), QString());
    EXPECT_EQ(KvPersonalitySnapshot::templateIdFromMimeData(nullptr), QString());
}

// Data dropped from another program: anything but a well-formed map of texts in our layout is refused and reads
// as the empty state, without allocating what a forged length announces.
TEST(KvPersonalitySnapshot, HostileDropDataIsRefused)
{
    const QMap<QString, QVariant> good { { QStringLiteral("<owning_core>"), QStringLiteral("core0") },
                                         { QStringLiteral("SensorCount"), QStringLiteral("3") } };
    const QByteArray valid = KvPersonalitySnapshot::encode(good);
    // Each case departs from the valid form in one respect. The huge text length 0x7FFFFFFE is
    // even, so it cannot be refused for being odd, and only eight bytes follow it. The text of
    // maxPayloadBytes / 2 characters takes two bytes per character, so it fills the cap by itself
    // and the count and key push it over.
    const struct
    {
        const char *name;
        QString format;
        QByteArray payload;
    } cases[] = {
        { "older stream version", snapshotTestFormat, snapshotTestQtMap(QDataStream::Qt_4_0, good) },
        { "truncated", snapshotTestFormat, valid.left(valid.size() - 3) },
        { "empty payload", snapshotTestFormat, QByteArray() },
        { "trailing bytes", snapshotTestFormat, valid + QByteArray("\0\0\0\0", 4) },
        { "huge announced count", snapshotTestFormat,
          snapshotTestBytes(QDataStream::Qt_5_12, [](QDataStream &out) { out << quint32(0xFFFFFFF0u) << quint32(0); }) },
        { "count above the cap", snapshotTestFormat,
          snapshotTestBytes(QDataStream::Qt_5_12,
                            [](QDataStream &out) {
                                // The loop runs from 0 to maxEntries inclusive and so writes
                                // exactly the announced maxEntries + 1 entries. Nothing is missing
                                // from the data, which leaves the cap as the reason to refuse it.
                                out << quint32(KvPersonalitySnapshot::maxEntries + 1);
                                for (quint32 i = 0; i <= KvPersonalitySnapshot::maxEntries; ++i)
                                    out << QString::number(i) << QVariant(QString());
                            }) },
        { "huge announced text", snapshotTestFormat,
          snapshotTestBytes(QDataStream::Qt_5_12,
                            [](QDataStream &out) { out << quint32(1) << quint32(0x7FFFFFFEu) << quint32(0) << quint32(0); }) },
        { "odd text length", snapshotTestFormat,
          snapshotTestBytes(QDataStream::Qt_5_12,
                            [](QDataStream &out) {
                                // String lengths count bytes of UTF-16, two per unit, so a length
                                // of 3 cannot be a whole string.
                                out << quint32(1) << quint32(3);
                                out.writeRawData("abc", 3);
                                out << QVariant(QStringLiteral("v"));
                            }) },
        { "number value", snapshotTestFormat,
          snapshotTestQtMap(QDataStream::Qt_5_12, { { QStringLiteral("SensorCount"), QVariant(3) } }) },
        { "list value", snapshotTestFormat,
          snapshotTestQtMap(QDataStream::Qt_5_12,
                            { { QStringLiteral("SensorCount"), QVariant(QStringList { QStringLiteral("3") }) } }) },
        { "duplicate key", snapshotTestFormat,
          snapshotTestBytes(QDataStream::Qt_5_12,
                            [](QDataStream &out) {
                                // A QMap cannot hold the same key twice, so the two "k" entries
                                // are streamed by hand after a count of 2.
                                out << quint32(2) << QStringLiteral("k") << QVariant(QStringLiteral("1"))
                                    << QStringLiteral("k") << QVariant(QStringLiteral("2"));
                            }) },
        { "payload above the cap", snapshotTestFormat,
          KvPersonalitySnapshot::encode({ { QStringLiteral("big"),
                                            QString(KvPersonalitySnapshot::maxPayloadBytes / 2, QLatin1Char('x')) } }) },
        { "wrong MIME type", QStringLiteral("text/plain"), valid },
        { "similar MIME type", QStringLiteral("application/orviakit-personality-id=zedo_touch"), valid },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = snapshotTestData(c.format, c.payload);
        // Both readers are checked: one reports the refusal, the other hides it behind an empty
        // state.
        EXPECT_FALSE(KvPersonalitySnapshot::readState(data.get()));
        EXPECT_TRUE(KvPersonalitySnapshot::personalityStateFromMimeData(data.get()).isEmpty());
    }
    // The same well-formed payload under the right format is read.
    const auto accepted = KvPersonalitySnapshot::readState(snapshotTestData(snapshotTestFormat, valid).get());
    // This is the control for the table: had the valid payload been refused too, the cases above
    // would prove nothing.
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->templateId, "zedo_touch");
    EXPECT_EQ(accepted->owningCore, "core0");
    EXPECT_EQ(accepted->params.at("SensorCount"), "3");
}

} // namespace
