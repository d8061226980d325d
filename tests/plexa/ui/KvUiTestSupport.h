#pragma once

// Shared by the editor tests: configurations with widgets of given types, and short hands for properties.
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvProperty.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <QCoreApplication>

#include <initializer_list>
#include <memory>

namespace orvia::test {

using WidgetType = plexa::KvEnum::WidgetType;

// A configuration as the program makes one, with the given widgets under their default names.
inline std::unique_ptr<plexa::KvConfiguration> makeConfiguration(std::initializer_list<WidgetType> types = {})
{
    auto configuration = std::make_unique<plexa::KvConfiguration>(2, 0);
    for (const WidgetType type : types)
        configuration->widgetSet()->addWidget(type, QString());
    configuration->updateLayout();
    return configuration;
}

inline plexa::common::KvProperty *generalProperty(plexa::KvConfiguration &configuration, const char *id)
{
    return configuration.generalProperties()->findProperty(QString::fromLatin1(id));
}

inline plexa::common::KvProperty *zedoProperty(plexa::KvConfiguration &configuration, const char *id)
{
    return configuration.zedoProperties()->findProperty(QString::fromLatin1(id));
}

inline plexa::common::KvProperty *miboProperty(plexa::KvConfiguration &configuration, const char *id)
{
    return configuration.miboProperties()->findProperty(QString::fromLatin1(id));
}

// What a load does for the forms: every global property reports its value, then the layout is announced.
inline void announceLoad(plexa::KvConfiguration &configuration)
{
    configuration.onConfigLoaded();
}

// Runs the zero-delay timers that views and models schedule.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace orvia::test
