#pragma once

#include "base/KvNotice.h"

#include <QObject>
#include <QString>

#include <vector>

namespace orvia::config_toolkit {

// The abstract root of a tool's configuration document: reset, filled, validated and marked as saved by the
// configuration-file manager. It carries the format version that the file frame writes and checks.
class KvConfigurationBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isModified READ isModified WRITE setModified NOTIFY modifiedChanged)

public:
    KvConfigurationBase(int majorVersion, int minorVersion, QObject *parent = nullptr);

    int majorVersion() const { return m_majorVersion; }
    int minorVersion() const { return m_minorVersion; }

    bool isModified() const { return m_modified; }
    // Always emits modifiedChanged, also when the value does not change.
    void setModified(bool modified);

    // Set only by the configuration-file manager while it resets or reads the document.
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    virtual bool isEmpty() const;
    virtual void storeProjectValues();
    virtual void collectNotices(std::vector<KvNotice> &notices);
    virtual void reset();

    bool hasNoErrors();
    // The notices as numbered lines ("1. Message."), joined by line feeds.
    QString errorListText();

signals:
    void modifiedChanged();
    void configLoading();
    void configLoaded();
    void widgetLayoutChanged();

public slots:
    virtual void onConfigLoaded();

private:
    const int m_majorVersion;
    const int m_minorVersion;
    bool m_modified = false;
    bool m_loading = false;
};

} // namespace orvia::config_toolkit
