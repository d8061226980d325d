#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "base/KvVersion.h"
#include "toolkit/projmgmt/KvDesignFileElementTable.h"
#include "toolkit/projmgmt/KvDesignFileHintPath.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <boost/noncopyable.hpp>

#include <memory>
#include <vector>

class QFile;
class QXmlStreamReader;

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityTemplateMgr;
}

namespace orvia::config_toolkit::projmgmt {

class KvDesignFileElementConfigurators;
class KvDesignFileElementDevices;
class KvDesignFileElementLibraries;
class KvDesignFileElementToolInfo;

// The design file ".orvia": the devices of a board with what is configured at their locations and their
// netlists, the referenced libraries, configurator data and the version of the tool that wrote it. Files of
// versions 10 and below, 11 and 12 are read; every save writes version 12.
class KvDesignFile : private boost::noncopyable
{
public:
    static constexpr int currentVersion = 12;

    KvDesignFile(const QFileInfo &file, const std::vector<QString> &deviceMpns, KvBackendEnvironment &environment);
    ~KvDesignFile();

    KvError load();
    // The old file stays as it was unless the whole new text is written.
    KvError save();
    KvError saveAs(const QFileInfo &file);
    // Checks the file on disk against the schema of its own version.
    KvError validate();

    bool isModified() const;
    // The file's time differs from the one of the last read or write.
    bool isChangedOnDisk() const;
    const QFileInfo &fileInfo() const { return m_fileInfo; }

    IKvDesignFileElement *element(const QString &name) const;
    KvDesignFileElementDevices *devices() const;
    KvDesignFileElementConfigurators *configurators() const;
    KvDesignFileElementLibraries *libraries() const;
    KvDesignFileElementToolInfo *toolInfo() const;
    std::pair<KvDesignFileElementTable::Elements::iterator, bool>
    registerElement(const QString &name, std::shared_ptr<IKvDesignFileElement> element);

    QString deviceLibraryHintPath() const { return m_deviceLibraryHintPath; }
    // Stores the path relative to the design's folder; true when the stored text changed. A path holding a character
    // that an XML file cannot hold is refused, and the stored hint stays as it was.
    KvResultOrError<bool> setDeviceLibraryHintPath(const QString &path);
    // Why a library path cannot be the design's hint (a character that an XML file cannot hold); success when it can.
    static KvError checkLibraryHintPath(const QString &path);

private:
    void read();
    void readLegacy(QXmlStreamReader &reader, int version);
    // The file's whole text; fails for a text that XML cannot hold, or that would be larger or hold more elements
    // than a design file may to be read again.
    KvResultOrError<QByteArray> text();
    KvError writeFile(const QByteArray &bytes);
    // Whether the file at the design's path holds exactly these bytes.
    bool fileHolds(const QByteArray &bytes) const;
    QDateTime fileTime() const;

    KvDesignFileElementTable m_table;
    QFileInfo m_fileInfo;
    QDateTime m_savedTime;
    bool m_loadFailed = false;
    personalities::IKvPersonalityTemplateMgr *m_templateManager;
    QString m_deviceLibraryHintPath;
    bool m_modified = false;
};

KvResultOrError<std::unique_ptr<KvDesignFile>> openDesignFile(const QFileInfo &file, KvBackendEnvironment &environment);

// The major number of the root's version; the reader starts again at the file's beginning afterwards. Throws
// KvXmlParseException for a root that is not "Design" or a version that does not parse.
int readDesignFileVersion(QFile &file, QXmlStreamReader &reader);
// The schema of a file version, a compiled-in resource.
QFileInfo designFileSchemaFor(int fileVersion);
// The namespace a saved file declares.
QString designFileNamespace();
// Reads the root and hands each registered child to its element; an unknown child is skipped, a known one
// given twice is an error. Throws KvXmlParseException.
void readDesignElements(QXmlStreamReader &reader, QString &hintPath, KvDesignFileElementTable &table,
                        const QString &rootName, int fileVersion);
// Rewrites the design with the library, chosen by the user, as its hint; every personality is kept as stored.
// The library becomes the last confirmed one.
KvError writeLibraryHint(const QFileInfo &designFile, const QString &libraryPath);

} // namespace orvia::config_toolkit::projmgmt
