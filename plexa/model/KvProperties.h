#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <vector>

namespace orvia::plexa::common {

class KvProperty;
class KvPropertyGroup;
class KvPropertyString;

// A named set of properties: it owns them, finds them by id, sorts them into display groups and forwards
// every change of a property as one signal of the set.
class KvProperties : public QObject
{
    Q_OBJECT

public:
    KvProperties(const QString &id, const QString &title, QObject *parent);

    // Lists the property and forwards its changes; returns the set so that calls chain.
    virtual KvProperties *addProperty(KvProperty *property);

    // The first property with exactly this id, or null.
    KvProperty *findProperty(QStringView id) const;

    const std::vector<KvProperty *> &properties() const { return m_properties; }
    // The display groups, in the order they were added; groups added through addGroup are built here, on first use.
    const std::vector<KvPropertyGroup *> &groups() const;
    // Read-only, empty text property whose id is the set's id and whose name is the set's title. Made on first
    // use: only an editor shows it, and a large configuration holds tens of thousands of sets.
    KvPropertyString *titleProperty() const;
    // The set's id, which names the set's element in the configuration file.
    const QString &id() const;

    // Makes every current value the reference value, then announces it.
    void storeProjectValues();

protected:
    // Lists the properties in the set and a display group of them with that title. The group itself is only
    // built when the groups are first asked for: only an editor shows them, and a large configuration holds
    // tens of thousands of sets.
    void addGroup(const QString &title, std::initializer_list<KvProperty *> properties);

    // Copies the state of the other set's listed properties into this set's, paired by position; both sets
    // must have been built by the same constructor. Emits nothing.
    void assignProperties(const KvProperties &other);

signals:
    void propertyValueChanged();
    void proValuesStored();

public slots:
    // Re-announces every property, so that what is bound to them refreshes after a load made with
    // signals blocked.
    void onConfigLoaded();

private:
    friend class KvPropertyGroup;
    friend class KvProperty;

    // A display group not built yet.
    struct PlannedGroup
    {
        QString title;
        std::vector<KvProperty *> properties;
    };

    void buildPlannedGroups();

    // True when the property is owned, directly or further down, by the object whose destruction ends this set,
    // so that the property never announces a change to a set that is gone.
    bool outlives(const KvProperty *property) const;

    // The set itself, or for a display group the set that holds it until its own end.
    const QObject *m_lifetimeOwner = this;

    QString m_id;
    QString m_title;
    mutable KvPropertyString *m_titleProperty = nullptr;
    std::vector<KvProperty *> m_properties;
    std::vector<KvPropertyGroup *> m_groups;
    std::vector<PlannedGroup> m_plannedGroups;
};

} // namespace orvia::plexa::common
