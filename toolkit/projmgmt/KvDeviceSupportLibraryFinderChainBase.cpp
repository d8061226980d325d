/*
 * Tries an ordered list of finder links and turns the first path found into a location with its
 * source and confirmed state. The derived chains differ only in the links their constructors
 * append, so the order of the append calls is the order of precedence. Nothing is searched at
 * construction: locateDeviceSupportLibrary calls find on one link after another, then asks source
 * and confirms of the link that succeeded.
 */
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"

#include "toolkit/projmgmt/KvDeviceSupportLibraryDefaultLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryHintPathLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryOverrideLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySdkLink.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::projmgmt {

void KvDeviceSupportLibraryFinderChainBase::append(std::unique_ptr<IKvDeviceSupportLibraryFinderLink> link)
{
    m_links.push_back(std::move(link));
}

KvResultOrError<KvDeviceSupportLibraryLocation> KvDeviceSupportLibraryFinderChainBase::locateDeviceSupportLibrary()
{
    static const QString entryFile = QStringLiteral("devicesupport.xml");
    for (const auto &link : m_links) {
        const auto found = link->find();
        // The link's own error is dropped, so when no link finds a path the caller gets the shared
        // no-path error from the end.
        if (found.isFailure())
            continue;
        const KvDeviceSupportLibraryLocation location { found.value(), link->source(), link->confirms(found.value()) };
        // An Sdk path is a folder and is exempt. For other sources "lib/DeviceSupport.xml" passes,
        // as case is ignored, while "lib" ends the search with an error: later links are not tried
        // once one has given a path.
        if (location.source != Sdk && !location.path.endsWith(entryFile, Qt::CaseInsensitive)) {
            return KvError(-1, QCoreApplication::translate("KvDeviceSupportLibraryFinderChainBase",
                                                           "Invalid library path provided. The path must include "
                                                           "the file name, %1.\n%2")
                                   .arg(entryFile, location.path));
        }
        return location;
    }
    return noLibraryPathError();
}

KvDeviceSupportLibraryOpenNewFinderChain::KvDeviceSupportLibraryOpenNewFinderChain(const QString &libraryPath,
                                                                                   int librarySource)
{
    // The enum is based on int, so the number passes through the cast unchanged; with 3, Sdk, the
    // path need not name the entry file.
    append(std::make_unique<KvDeviceSupportLibraryOverrideLink>(
        libraryPath, static_cast<KvDeviceSupportLibrarySource>(librarySource)));
}

KvDeviceSupportLibraryCreateNewFinderChain::KvDeviceSupportLibraryCreateNewFinderChain(const QString &overridePath,
                                                                                       const QString &chosenPath,
                                                                                       const QString &startPath)
{
    append(std::make_unique<KvDeviceSupportLibraryOverrideLink>(overridePath, CommandLineOverride));
    // The user's choice is labelled DesignFileHint but still counts as confirmed, because the
    // override link confirms every path. An empty choice fails and leaves the search to the next
    // link.
    append(std::make_unique<KvDeviceSupportLibraryOverrideLink>(chosenPath, DesignFileHint));
    append(std::make_unique<KvDeviceSupportLibraryDefaultLink>(startPath));
}

KvDeviceSupportLibraryOpenExistingFinderChain::KvDeviceSupportLibraryOpenExistingFinderChain(
    const QString &overridePath, const QString &sdkStartFolder, const QString &designFilePath)
{
    append(std::make_unique<KvDeviceSupportLibraryOverrideLink>(overridePath, CommandLineOverride));
    append(std::make_unique<KvDeviceSupportLibraryHintPathLink>(designFilePath));
    append(std::make_unique<KvDeviceSupportLibraryDefaultLink>(designFilePath));
    append(std::make_unique<KvDeviceSupportLibrarySdkLink>(sdkStartFolder, QString()));
}

} // namespace orvia::config_toolkit::projmgmt
