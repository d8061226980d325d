/*
 * Describes the common register group as a list of sized registers, some tied to tuner, zedo or
 * mibo properties and others given no property, with fixed initial text where one is set.
 */
#include "plexa/generation/KvCommonContext.h"

#include "plexa/generation/KvRegister.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvTunerProperties.h"
#include "plexa/model/KvZedoProperties.h"

namespace orvia::plexa {

KvCommonContext::KvCommonContext(const KvConfiguration *configuration)
    : KvRegGroup(configuration)
{
    name = QStringLiteral("commonContext");
    build();
}

// Dereferences the pointer that createItems() stores, so it must not be called before that has
// run.
QString KvCommonContext::configIdText() const
{
    return m_configId->valueText();
}

void KvCommonContext::createItems()
{
    const KvTunerProperties &tuner = *configuration->tunerProperties();
    m_configId = addRegister(tuner.configId(), 2, "configId");
    // Pads to four lowercase hex digits, matching the 2-byte size: an id of 419 becomes 0x01a3.
    // The width is a minimum, so a larger id would not be cut.
    m_configId->explicitText = QStringLiteral("0x%1").arg(configuration->configId(), 4, 16, QLatin1Char('0'));
    addRegister(tuner.tunerCmd(), 2, "tunerCmd");
    addRegister(tuner.scanCounter(), 2, "scanCounter");
    addRegister(tuner.tunerSt(), 1, "tunerSt");
    // A null property marks a register with no configuration property behind it.
    addRegister(nullptr, 1, "initDone");
    for (const char *callback :
         { "ptrSSCallback", "ptrEOSCallback", "ptrTunerSendCallback", "ptrTunerReceiveCallback" })
        addRegister(nullptr, 4, callback)->explicitText = QStringLiteral("NULL");
    addRegister(tuner.status(), 4, "status");
    addRegister(nullptr, 4, "timestampInterval")->explicitText = QStringLiteral("1u");
    addRegister(nullptr, 4, "timestamp");
    addRegister(configuration->zedoProperties()->modClkDivider(), 1, "modZedoClk");
    addRegister(configuration->miboProperties()->modClkDivider(), 1, "modMiboClk");
    addRegister(tuner.tunerCnt(), 1, "tunerCnt");
}

} // namespace orvia::plexa
