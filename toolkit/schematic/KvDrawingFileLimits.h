#pragma once

#include <QString>
#include <QtGlobal>

class QFile;

namespace orvia::config_toolkit::schematic {

// What one drawing file may cost its reader, from the device database's limits: its size, its elements (or
// lines) and how deeply its elements nest. A file beyond one ends the read with a message that names the file
// and the limit, before it can take the program's memory or time.
class KvDrawingFileLimits
{
public:
    explicit KvDrawingFileLimits(QString path);

    // Opens the file for reading when it is a regular file within the size limit. On failure, when given,
    // reason receives what the open message is to name: the path, or the path and the limit it exceeds.
    bool open(QFile &file, QString *reason) const;
    // Count one element start and its end; the start throws KvXmlParseException when the file holds more
    // elements than the budget or nests them deeper than the bound.
    void enterElement();
    void leaveElement();
    // Counts one line of a text file against the element budget; throws as enterElement.
    void countLine();
    // Counts one drawn instance a file describes, bounded as the shapes of a drawing are; throws as enterElement.
    void countInstance();

private:
    // Throws the refusal: what exceeds the limit, and the key of the limit's setting.
    [[noreturn]] void exceeded(const QString &what, const char *settingKey) const;

    QString path;
    qint64 elements = 0;
    qint64 depth = 0;
    qint64 instances = 0;
    qint64 maxElements;
    qint64 maxDepth;
    qint64 maxInstances;
};

} // namespace orvia::config_toolkit::schematic
