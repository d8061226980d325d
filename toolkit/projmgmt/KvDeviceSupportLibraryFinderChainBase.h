#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/projmgmt/IKvDeviceSupportLibraryFinderLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <boost/noncopyable.hpp>

#include <memory>
#include <vector>

namespace orvia::config_toolkit::projmgmt {

// Links tried one after the other; the first that finds a path gives the library.
class KvDeviceSupportLibraryFinderChainBase : private boost::noncopyable
{
public:
    virtual ~KvDeviceSupportLibraryFinderChainBase() = default;

    // The first path found with its link's source; a path from any source but Sdk must name the entry file.
    KvResultOrError<KvDeviceSupportLibraryLocation> locateDeviceSupportLibrary();

protected:
    void append(std::unique_ptr<IKvDeviceSupportLibraryFinderLink> link);

private:
    std::vector<std::unique_ptr<IKvDeviceSupportLibraryFinderLink>> m_links;
};

// The library of a new design as the new-design prompt gave it.
class KvDeviceSupportLibraryOpenNewFinderChain : public KvDeviceSupportLibraryFinderChainBase
{
public:
    KvDeviceSupportLibraryOpenNewFinderChain(const QString &libraryPath, int librarySource);
};

// Creating a design: the command-line override, the user's choice, then the project around the start path.
class KvDeviceSupportLibraryCreateNewFinderChain : public KvDeviceSupportLibraryFinderChainBase
{
public:
    KvDeviceSupportLibraryCreateNewFinderChain(const QString &overridePath, const QString &chosenPath,
                                               const QString &startPath);
};

// Opening a design: the command-line override, the design's hint, the project around the design, the suite.
class KvDeviceSupportLibraryOpenExistingFinderChain : public KvDeviceSupportLibraryFinderChainBase
{
public:
    KvDeviceSupportLibraryOpenExistingFinderChain(const QString &overridePath, const QString &sdkStartFolder,
                                                  const QString &designFilePath);
};

} // namespace orvia::config_toolkit::projmgmt
