#pragma once

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvEnum.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvia::plexa::test {

// A configuration of the current format, without widgets.
std::unique_ptr<KvConfiguration> newConfiguration();
// Appends a widget with the name (the default name when empty) and lets the model follow the new layout.
KvWidget *addWidget(KvConfiguration &configuration, KvEnum::WidgetType type, const QString &name = QString());
// The configuration read from a configuration body; fails the current test when it does not load.
std::unique_ptr<KvConfiguration> configurationFromXml(const QString &body);

// Both generated texts of one generator, with the copyright year made "YYYY" so that they compare over years.
struct GeneratedSources
{
    QString header;
    QString source;
};
GeneratedSources generateSources(KvConfiguration &configuration);

// The lines of a text, without their line ends.
QStringList linesOf(const QString &text);

// One named configuration of the table that the compile and golden tests share.
struct ConfigurationCase
{
    const char *name;
    std::function<void(KvConfiguration &)> build;
};
const std::vector<ConfigurationCase> &configurationCases();

} // namespace orvia::plexa::test
