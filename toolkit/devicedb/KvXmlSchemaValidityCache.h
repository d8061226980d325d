#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>

#include <deque>

namespace orvia::config_toolkit::xml_utils {

// Remembers which documents a schema accepted, so that a document met again is not validated again: XML Schema
// validation costs far more than reading the document, and a library's files are the same on every start. A
// document is known by a digest of its bytes together with the schema's text and the XML library's version, so an
// edit of the document or of the schema, or another library version, makes it unknown again. Only acceptance is
// kept; a rejected document is validated every time, so its messages are always the validator's own. The digests
// are kept in a file of the user's cache folder, so a later run of the program knows them too; the file is only a
// hint: a missing, unreadable, unwritable or damaged one leaves every document to be validated.
class KvXmlSchemaValidityCache
{
public:
    // The cache of the program, kept in the user's cache folder.
    static KvXmlSchemaValidityCache &instance();

    // A cache kept in the file at path; an empty path keeps it in memory only.
    explicit KvXmlSchemaValidityCache(const QString &path);

    // The digest of the schema's text, which every document key of that schema includes.
    static QByteArray schemaDigest(const QByteArray &schemaText);
    // The key of a document validated against the schema of that digest, or an empty key when the document's
    // validity may depend on more than its bytes (it names other schema files for the validator to load, or uses
    // an encoding in which that cannot be seen from its bytes); such a document is always validated.
    static QByteArray documentKey(const QByteArray &schemaDigest, const QByteArray &document);

    bool isKnownValid(const QByteArray &key);
    // Keeps the key, and writes the file when the key is new.
    void rememberValid(const QByteArray &key);

private:
    void loadOnce();
    void save() const;

    QString m_path;
    QMutex m_lock;
    bool m_loaded = false;
    QSet<QByteArray> m_known;
    // The keys oldest first; the oldest are dropped when there are more than the file keeps.
    std::deque<QByteArray> m_order;
};

} // namespace orvia::config_toolkit::xml_utils
