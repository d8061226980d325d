#pragma once

#include <thread>
#include <vector>

namespace orvia::config_toolkit::personalities {
class KvPersonalityTemplateInfo;
}

namespace orvia::config_toolkit::config_hw::codegen {

// Parses, on a second thread, every expression of the given templates' firmware descriptions into the shared
// evaluator's cache, so that a code generation that follows finds them parsed. Nothing is evaluated, and only the
// templates' own texts are read: they must outlive the warm-up. The destructor waits for the thread.
class KvFirmwareExpressionWarmUp
{
public:
    explicit KvFirmwareExpressionWarmUp(std::vector<const personalities::KvPersonalityTemplateInfo *> templates);
    ~KvFirmwareExpressionWarmUp();
    KvFirmwareExpressionWarmUp(const KvFirmwareExpressionWarmUp &) = delete;
    KvFirmwareExpressionWarmUp &operator=(const KvFirmwareExpressionWarmUp &) = delete;

private:
    std::thread m_thread;
};

} // namespace orvia::config_toolkit::config_hw::codegen
