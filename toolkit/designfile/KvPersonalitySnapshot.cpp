/*
 * Turns a personality into clipboard data and back. fromPersonality gathers the values in a map
 * and encode streams it, while the template id travels in the format name, not in the payload. On
 * the way back, readState finds that id, lets decode check and unpack the payload, and separates
 * the two reserved keys from the parameters. encode uses Qt's own map streaming but decode reads
 * the same layout by hand, so a change to the layout or stream version must be made for both.
 */
#include "toolkit/designfile/KvPersonalitySnapshot.h"

#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QtEndian>

namespace orvia::config_toolkit {

namespace {

// Both sides use one stream version, whatever the library's default becomes; the reader never takes a version
// from the data.
constexpr int snapshotStreamVersion = QDataStream::Qt_5_12;
// The stream marks a null text with this length.
constexpr quint32 snapshotNullTextLength = 0xFFFFFFFFu;
// The smallest entry: two empty texts and a variant header.
constexpr qint64 snapshotMinEntryBytes = 4 + 4 + 1 + 4;

// Reads one text in the stream's layout (byte length, then UTF-16 in the stream's byte order), refusing a length
// that the rest of the buffer cannot hold before allocating anything.
bool readSnapshotText(QDataStream &in, QString &text)
{
    // The text "AB" is stored as the length 4 followed by the bytes 00 41 00 42.
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok)
        return false;
    if (bytes == snapshotNullTextLength) {
        text = QString();
        return true;
    }
    if (bytes % 2 != 0 || qint64(bytes) > in.device()->bytesAvailable())
        return false;
    QByteArray raw(int(bytes), Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(bytes)) != int(bytes))
        return false;
    text.resize(int(bytes / 2));
    // readRawData does no byte-order conversion, so each UTF-16 unit is converted here.
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromBigEndian<quint16>(raw.constData() + 2 * i));
    return true;
}

// Reads one variant holding a text; any other type is refused.
bool readSnapshotTextVariant(QDataStream &in, QString &text)
{
    // A variant starts with a four-byte type and a one-byte null flag; the flag is read only to
    // reach the text behind it.
    quint32 type = 0;
    qint8 isNull = 0;
    in >> type >> isNull;
    return in.status() == QDataStream::Ok && type == QMetaType::QString && readSnapshotText(in, text);
}

} // namespace

QString KvPersonalitySnapshot::mimeTypePrefix()
{
    return QStringLiteral("application/orviakit-personality;id=");
}

QString KvPersonalitySnapshot::ownerCoreKey()
{
    return QStringLiteral("<owning_core>");
}

QString KvPersonalitySnapshot::lockReasonKey()
{
    return QStringLiteral("<lock_reason>");
}

QMimeData *KvPersonalitySnapshot::fromPersonality(const ::orvia::config::ipc::KvPersonality *personality,
                                                  bool withLockReason)
{
    auto data = new QMimeData;
    QMap<QString, QVariant> values;
    if (!personality) {
        // readState reads this back as an empty state, not as unreadable data.
        data->setData(mimeTypePrefix(), encode(values));
        return data;
    }
    for (const auto &param : personality->parameters) {
        if (param.editable)
            values.insert(QString::fromStdString(param.id), QString::fromStdString(param.value));
    }
    // Inserted after the parameters, so the owning core wins if a parameter id equals its key.
    values.insert(ownerCoreKey(), QString::fromStdString(personality->owningCore));
    if (withLockReason)
        values.insert(lockReasonKey(), QString::fromStdString(personality->lockReason));
    data->setData(mimeTypePrefix() + QString::fromStdString(personality->templateData.id), encode(values));
    return data;
}

QByteArray KvPersonalitySnapshot::encode(const QMap<QString, QVariant> &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(snapshotStreamVersion);
    out << values;
    return bytes;
}

std::optional<QMap<QString, QString>> KvPersonalitySnapshot::decode(const QByteArray &payload)
{
    if (payload.size() > maxPayloadBytes)
        return std::nullopt;
    QDataStream in(payload);
    in.setVersion(snapshotStreamVersion);
    quint32 count = 0;
    in >> count;
    // An entry takes at least 13 bytes, so a count of 100 needs 1300 more bytes; a false count is
    // refused before the loop starts.
    if (in.status() != QDataStream::Ok || count > maxEntries
        || qint64(count) * snapshotMinEntryBytes > in.device()->bytesAvailable())
        return std::nullopt;

    QMap<QString, QString> values;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QString value;
        // fromPersonality writes each key once, so a repeated key marks a malformed payload.
        if (!readSnapshotText(in, key) || !readSnapshotTextVariant(in, value) || values.contains(key))
            return std::nullopt;
        values.insert(key, value);
    }
    // Bytes left after the last entry also make the payload malformed.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return values;
}

QString KvPersonalitySnapshot::templateIdFromMimeData(const QMimeData *data)
{
    QString id;
    if (!data)
        return id;
    const QString prefix = mimeTypePrefix();
    for (const QString &format : data->formats()) {
        if (format.startsWith(prefix))
            id = format.mid(prefix.size());
    }
    return id;
}

std::optional<KvPersonalityState> KvPersonalitySnapshot::readState(const QMimeData *data)
{
    if (!data)
        return std::nullopt;
    const QString id = templateIdFromMimeData(data);
    const QString format = mimeTypePrefix() + id;
    // Without a matching format the id is empty and the bare prefix is not found here; data made
    // without a personality does carry the bare prefix and passes.
    if (!data->formats().contains(format))
        return std::nullopt;
    auto values = decode(data->data(format));
    if (!values)
        return std::nullopt;

    KvPersonalityState state;
    state.templateId = id.toStdString();
    // take removes the reserved keys, so the loop below sees only parameters. A missing key, such
    // as the lock reason in drag data, gives an empty text.
    state.owningCore = values->take(ownerCoreKey()).toStdString();
    state.lockReason = values->take(lockReasonKey()).toStdString();
    for (auto it = values->cbegin(); it != values->cend(); ++it)
        state.params[it.key().toStdString()] = it.value().toStdString();
    return state;
}

KvPersonalityState KvPersonalitySnapshot::personalityStateFromMimeData(const QMimeData *data)
{
    return readState(data).value_or(KvPersonalityState());
}

} // namespace orvia::config_toolkit
