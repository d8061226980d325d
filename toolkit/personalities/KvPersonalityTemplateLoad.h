#pragma once

#include <QFileInfo>

#include <memory>
#include <vector>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::content {

class IKvLocalPathUtils;
class KvPersonalityTemplateManager;

// The reading of every ".kvpersonality" file of the libraries' "personalities" folders, started when made and added
// to a catalogue by finish(), so that the caller can do other work while the files are read. Several threads may
// read the files, but the catalogue, the warnings and the messages given while reading come at finish(), in the
// files' order, as if read one after another there (which templates the byte bound refuses included); the objects
// made while reading belong to the thread that made the load. The environment's schema registry must stay as it is until the load is finished or dropped.
class KvPersonalityTemplateLoad
{
public:
    KvPersonalityTemplateLoad(IKvLocalPathUtils &paths, const KvBackendEnvironment &environment);
    // A load dropped before its finish waits for the reads under way and adds nothing.
    ~KvPersonalityTemplateLoad();
    KvPersonalityTemplateLoad(const KvPersonalityTemplateLoad &) = delete;
    KvPersonalityTemplateLoad &operator=(const KvPersonalityTemplateLoad &) = delete;

    // Adds the templates read to the catalogue; a file that cannot be read gives a warning and is skipped. Once, on
    // the thread that made the load.
    void finish(KvPersonalityTemplateManager &manager);

private:
    class Reads;

    const KvBackendEnvironment &m_environment;
    std::vector<QFileInfo> m_files;
    std::unique_ptr<Reads> m_reads;
};

} // namespace orvia::config_toolkit::content
