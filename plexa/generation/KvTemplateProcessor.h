#pragma once

#include <QMap>
#include <QString>

namespace orvia::plexa::common {

// Expands text templates: every backquoted marker such as `$FILE_BASE` is replaced by its value. Subclasses
// fill the values in fillValues; all values are computed there once, so texts expanded together agree.
class KvTemplateProcessor
{
public:
    KvTemplateProcessor() = default;

    // Fills the values every generated file uses (generator, dates, user, base name) for the base name.
    virtual void fillValues(const QString &baseName);

    void setValue(const char *name, const QString &value);
    // Replaces the markers of the line; throws a runtime error for a marker without a value.
    void processLine(QString &line) const;
    // The expanded template, one "\n" after each line; empty when the template cannot be opened.
    QString processFile(const QString &path) const;
    // The description comment of a configuration file.
    QString configurationDescription() const;
    // The USER value: the environment's "USER", else "USERNAME".
    static QString userName();

protected:
    ~KvTemplateProcessor() = default;

private:
    // The value of the marker name; throws the runtime error of a marker without a value.
    const QString &valueOf(const QString &name) const;

    QMap<QString, QString> m_values;
};

} // namespace orvia::plexa::common
