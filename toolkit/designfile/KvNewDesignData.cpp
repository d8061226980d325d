/*
 * Fills in the data of a new design; result and fileName are inherited, so the body assigns them
 * rather than the initialiser list.
 */
#include "toolkit/designfile/KvNewDesignData.h"

namespace orvia::config_toolkit {

KvNewDesignData::KvNewDesignData(int result, const QString &fileName, const QStringList &deviceMpns,
                                 const QString &libraryPath, int librarySource)
    : deviceMpns(deviceMpns)
    , libraryPath(libraryPath)
    , librarySource(librarySource)
{
    this->result = result;
    this->fileName = fileName;
}

} // namespace orvia::config_toolkit
