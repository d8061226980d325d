#pragma once

#include "plexa/generation/KvTemplateProcessor.h"

#include <QStringList>

#include <memory>

namespace orvia::plexa {

class KvCodeGenData;
class KvConfiguration;
class KvTunerContext;

// Fills the values of the generated "kvcfg_plexa" header and source from one configuration: one text per
// section marker of the two templates. It only reads the configuration; the register map and the
// code-generation data are built at construction.
class KvCodeGenerator : public common::KvTemplateProcessor
{
public:
    // The configuration is not changed, except that validation writes its messages into the properties.
    explicit KvCodeGenerator(KvConfiguration &configuration);
    ~KvCodeGenerator();

    void fillValues(const QString &baseName) override;

    // Drops the register map and the code-generation data, which only the filling reads: a caller that has
    // filled the values and only expands templates from here on gives their memory to the expanded texts.
    // Neither may be asked for afterwards, nor the values filled again.
    void releaseFillingData();

    // The messages of the "#error" lines that the filled values hold outside any condition, and of the pin checks
    // of the rows a design gives no pin, in the order they were written: each one stops every compile of the
    // generated files.
    const QStringList &compileErrors() const { return m_compileErrors; }

    const KvTunerContext &tunerContext() const { return *m_tunerContext; }
    const KvCodeGenData &codeGenData() const { return *m_data; }

    QString pinConfig() const;
    QString shieldPinConfig() const;
    QString electrodeConfig() const;
    QString designMacros() const;
    QString widgetConfig() const;
    QString commonConfig() const;
    QString context() const;
    QString tunerStruct() const;
    QString tunerContextText() const;
    QString touchFilterHistoryConfig() const;
    QString miboTouchConfig() const;
    QString diplexTable() const;
    QString hMacros() const;
    QString cMacros() const;
    QString memoryOptimizationMacros() const;

private:
    KvConfiguration &m_configuration;
    std::unique_ptr<KvTunerContext> m_tunerContext;
    std::unique_ptr<KvCodeGenData> m_data;
    // Filled while the values are built by the const section writers.
    mutable QStringList m_compileErrors;
};

} // namespace orvia::plexa
