#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateRange.h"

namespace orvia::config_toolkit::parameters {

// A number within [minimum, maximum], stored rounded to the resolution. Values may be written in decimal,
// hexadecimal ("0x" or "#") or octal (leading "0").
class KvParamRange : public KvParam
{
    Q_OBJECT

public:
    explicit KvParamRange(const personalities::KvParamTemplateRange &paramTemplate, QObject *parent = nullptr);

    int kind() const override { return KvParamKind::Range; }
    const personalities::KvParamTemplateRange *paramTemplate() const override { return m_template; }
    std::vector<KvParamIssue> validate() const override;
    // Rounds a number to the resolution; a text that is not a number is stored as it stands.
    void storeValue(const QString &value) override;

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double resolution() const { return m_resolution; }
    // The number of decimals the resolution implies.
    int decimals() const;
    // Whether the text is a number within the range, within a tolerance of a tenth of the last decimal.
    KvError checkRange(const QString &text) const;

    // The number a text stands for; "#" at the start reads as "0x".
    static KvResultOrError<double> parseNumber(const QString &text);

private:
    const personalities::KvParamTemplateRange *m_template;
    double m_minimum = 0;
    double m_maximum = 0;
    double m_resolution = 0;
};

} // namespace orvia::config_toolkit::parameters
