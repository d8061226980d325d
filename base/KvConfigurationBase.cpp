/*
 * Gives a configuration document its default behaviour: the storing, notice and reset hooks do
 * nothing until a subclass overrides them. Both error queries call the virtual collectNotices
 * afresh, so nothing is cached between them.
 */
#include "base/KvConfigurationBase.h"

#include <QStringList>

#include <algorithm>

namespace orvia::config_toolkit {

KvConfigurationBase::KvConfigurationBase(int majorVersion, int minorVersion, QObject *parent)
    : QObject(parent)
    , m_majorVersion(majorVersion)
    , m_minorVersion(minorVersion)
{
}

void KvConfigurationBase::setModified(bool modified)
{
    m_modified = modified;
    // Emitted after the store, so a directly connected slot already reads the new value.
    emit modifiedChanged();
}

bool KvConfigurationBase::isEmpty() const
{
    return false;
}

void KvConfigurationBase::storeProjectValues() { }

void KvConfigurationBase::collectNotices(std::vector<KvNotice> &) { }

void KvConfigurationBase::reset() { }

void KvConfigurationBase::onConfigLoaded()
{
    emit configLoaded();
}

bool KvConfigurationBase::hasNoErrors()
{
    std::vector<KvNotice> notices;
    collectNotices(notices);
    // An empty list counts as free of errors.
    return std::none_of(notices.begin(), notices.end(),
                        [](const KvNotice &notice) { return notice.type == errorNoticeType(); });
}

QString KvConfigurationBase::errorListText()
{
    std::vector<KvNotice> notices;
    collectNotices(notices);
    QStringList lines;
    // Notices of every type are listed, so the text can be non-empty while hasNoErrors is true.
    for (const KvNotice &notice : notices) {
        QString message = notice.message;
        if (!message.endsWith(QLatin1Char('.')))
            message += QLatin1Char('.');
        // Two-argument arg substitutes in one pass, so a "%1" inside the message survives; a first
        // "Bad pin" gives "1. Bad pin."
        lines << tr("%1. %2").arg(QString::number(lines.size() + 1), message);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace orvia::config_toolkit

#include "moc_KvConfigurationBase.cpp"
