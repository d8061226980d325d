#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvXmlParseException.h"

#include <QMetaEnum>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

// The frame that every device-database file reader shares: schema check on request, opening, the device data-file
// loader, the root element, and the "%1: %2" and "%1(%2,%3): %4" failures. Readers give only their root routine.
namespace orvia::config_toolkit::devicedb::layout {

struct ReadOptions
{
    const char *rootName = "";
    // The content goes through the device data-file loader (plain or protected form).
    bool throughLoader = true;
    // Another root element is skipped and the empty record succeeds, instead of "Unrecognized element %1".
    bool acceptForeignRoot = false;
};

QString tr(const char *text);

// "%1: %2" with the path and a text.
KvError pathFailure(const QString &path, const QString &text);
// "%1: %2" with the path and the error's message, under the error's code.
KvError pathFailure(const QString &path, const KvError &error);
// "%1(%2,%3): %4" with the path and the reader's position and error text.
KvError positionFailure(const QString &path, const QXmlStreamReader &reader);
// Validates against a schema of the device database's resources; success when validate is false.
KvError checkSchema(bool validate, const QString &path, const QString &schemaPath);
// The content of a file, through the data-file loader when asked; a loader failure reads "%1: %2". When the
// file cannot be opened, openError receives the reason. The limits of KvDeviceDbLimits apply: only a regular
// file within the size limit is read, and content that declares XML entities or has more elements than a file
// may hold fails (code kLimitExceededCode). An element budget, when given, is shared with other files: the content's elements are
// taken from it and content with more than it has left fails.
KvResultOrError<QByteArray> readContent(const QString &path, bool throughLoader, QString *openError,
                                        qint64 *elementBudget = nullptr);

// Checks the root's "xml_version": raises "Unsupported version %1" unless it is an integer of at most 1.
bool checkXmlVersion(QXmlStreamReader &reader);

// Calls the handler for each child element; the handler reads the child to its end and returns true, or returns
// false to have the child skipped whole.
void forEachChild(QXmlStreamReader &reader, const std::function<bool(const QStringRef &name)> &handler);

QString textAttribute(const QXmlStreamReader &reader, const char *name);
// Base-10 integer without a success check: 0 when missing or not a number.
int intAttribute(const QXmlStreamReader &reader, const char *name);
// Base-10 integer, or the fallback when missing or not a number.
int intAttributeOr(const QXmlStreamReader &reader, const char *name, int fallback);

// The enumeration value whose key equals the attribute text, or -1 after raising the message with the text.
int enumAttribute(QXmlStreamReader &reader, const QMetaEnum &metaEnum, const char *name, const char *message);

// The result variant: the record is made empty, filled by the root routine and handed out only on success.
template<typename T, typename Root>
KvResultOrError<std::shared_ptr<T>> readLayoutFile(const QString &path, bool validate, const QString &schemaPath,
                                                   const ReadOptions &options, Root root)
{
    const KvError schemaCheck = checkSchema(validate, path, schemaPath);
    if (schemaCheck.isFailure())
        return schemaCheck;
    QString openError;
    const auto content = readContent(path, options.throughLoader, &openError);
    if (!openError.isNull())
        return pathFailure(path, openError);
    if (content.isFailure())
        return content.error();
    auto record = std::make_shared<T>();
    QXmlStreamReader reader(content.value());
    if (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String(options.rootName))
            root(reader, *record);
        else if (options.acceptForeignRoot)
            reader.skipCurrentElement();
        else
            reader.raiseError(tr("Unrecognized element %1").arg(reader.name()));
    }
    if (reader.hasError())
        return positionFailure(path, reader);
    return KvResultOrError<std::shared_ptr<T>>(std::move(record));
}

// The exception variant: the root routine collects the data, may throw KvXmlParseException, and makes the record.
template<typename T, typename Root>
KvResultOrError<std::shared_ptr<T>> readLayoutFileThrowing(const QString &path, bool validate,
                                                           const QString &schemaPath, const char *rootName,
                                                           const std::function<QString(const QString &)> &openFailure,
                                                           Root root, qint64 *elementBudget = nullptr)
{
    try {
        const KvError schemaCheck = checkSchema(validate, path, schemaPath);
        if (schemaCheck.isFailure())
            throw xml_utils::KvXmlParseException(schemaCheck.message());
        QString openError;
        const auto content = readContent(path, true, &openError, elementBudget);
        if (!openError.isNull())
            throw xml_utils::KvXmlParseException(openFailure(openError));
        if (content.isFailure())
            return content.error();
        QXmlStreamReader reader(content.value());
        if (!reader.readNextStartElement())
            return positionFailure(path, reader);
        if (reader.name() != QLatin1String(rootName))
            throw xml_utils::KvXmlParseException(tr("Unrecognized element %1").arg(reader.name()));
        std::shared_ptr<T> record = root(reader);
        if (reader.hasError())
            return positionFailure(path, reader);
        return KvResultOrError<std::shared_ptr<T>>(std::move(record));
    } catch (const xml_utils::KvXmlParseException &exception) {
        return KvError::fromException(exception);
    }
}

} // namespace orvia::config_toolkit::devicedb::layout
