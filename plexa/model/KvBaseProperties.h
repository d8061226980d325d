#pragma once

#include "plexa/model/KvProperties.h"

namespace orvia::plexa {

class KvConfiguration;

// The base of every Plexa parameter set: a property set that adapts what it shows to the configuration.
class KvBaseProperties : public common::KvProperties
{
public:
    KvBaseProperties(const char *id, const QString &title, QObject *parent);
    KvBaseProperties(const QString &id, const QString &title, QObject *parent);

    // Recomputes which properties are visible and editable and what their labels and read-only texts say;
    // never changes a stored value. tunerMode is false for every call this program makes.
    virtual void updateProperties(KvConfiguration &configuration, bool tunerMode) = 0;
};

} // namespace orvia::plexa
