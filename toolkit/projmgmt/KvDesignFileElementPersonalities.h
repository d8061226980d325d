#pragma once

#include "base/KvError.h"
#include "base/KvVersion.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"
#include "toolkit/projmgmt/IKvDesignFileElement.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityTemplateMgr;
class KvPersonality;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::projmgmt {

// What is configured at a device's locations: the personalities, keyed by their id ("location:template"), and
// the user's aliases of locations. Every held personality's modified signal marks the element modified.
class KvDesignFileElementPersonalities : public QObject, public IKvDesignFileElement
{
    Q_OBJECT

public:
    explicit KvDesignFileElementPersonalities(personalities::IKvPersonalityTemplateMgr *templateManager);
    ~KvDesignFileElementPersonalities() override;

    QString elementName() const override { return QStringLiteral("BlockConfig"); }
    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    void writeXml(QXmlStreamWriter &writer) override;

    KvError addPersonality(std::shared_ptr<personalities::KvPersonality> personality);
    // The removed personality, or null when none has the id.
    std::shared_ptr<personalities::KvPersonality> removePersonality(const QString &id);
    // The personality stored at the location text, or null.
    std::shared_ptr<personalities::KvPersonality> personalityAt(const QString &location) const;
    // Visits in id order until the function returns false.
    void forEachPersonality(const std::function<bool(personalities::KvPersonality *)> &visit);
    // The personalities, in id order, whose location falls under the profile of the device's architecture view.
    std::vector<personalities::KvPersonality *> personalitiesAt(const devicedb::KvDcDevice &device,
                                                               const devicedb::KvHwBlockProfile &profile);

    const QStringList &aliases(const QString &location) const;
    // Stores the aliases made C identifiers; modified only when the stored list changes.
    void setAliases(const QString &location, const QStringList &aliases);
    // Location text to alias list, in location text order.
    const std::map<QString, QStringList> &aliasMap() const { return m_aliases; }
    // Replaces every alias at once (an empty map drops them all); modified only when the map changes.
    void setAliasMap(const std::map<QString, QStringList> &aliases);

public slots:
    void setModified();

private:
    using Params = std::vector<std::pair<QString, QString>>;

    void readBlock(QXmlStreamReader &reader, int fileVersion);
    void readNestedBlock(QXmlStreamReader &reader, const fitter::fitlib::KvFitChipLocation &location);
    KvVersion readVersion(QXmlStreamReader &reader);
    Params readParams(QXmlStreamReader &reader);
    void createPersonality(const QString &templateId, const KvVersion &version, const Params &params,
                           const fitter::fitlib::KvFitChipLocation &location, const QString &lockReason);
    void writePersonality(QXmlStreamWriter &writer, const personalities::KvPersonality &personality);

    personalities::IKvPersonalityTemplateMgr *m_templateManager;
    std::map<QString, std::shared_ptr<personalities::KvPersonality>> m_personalities;
    std::map<QString, QStringList> m_aliases;
};

} // namespace orvia::config_toolkit::projmgmt
