#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

// The tuner's common context: configuration id, tuner command and state, callbacks, timestamps and the
// modulator clock dividers.
class KvCommonContext : public KvRegGroup
{
public:
    explicit KvCommonContext(const KvConfiguration *configuration);

    // The configuration id as the initialiser writes it, "0x" and four lower-case hexadecimal digits.
    QString configIdText() const;

protected:
    void createItems() override;

private:
    KvRegister *m_configId = nullptr;
};

} // namespace orvia::plexa
