#pragma once

#include "plexa/ui/KvTabWrapper.h"

#include <initializer_list>

namespace orvia::plexa {

class KvConfiguration;

namespace common {
class KvProperties;
class KvProperty;
class KvPropertyInt;
} // namespace common

namespace tool {

// The base of every tab of the tool window: a bindable form over the configuration it edits.
class KvTabBase : public common::KvTabWrapper
{
    Q_OBJECT

public:
    // Keeps the configuration without owning it.
    KvTabBase(KvConfiguration *configuration, QWidget *parent = nullptr);

protected:
    // The property of the set with exactly that id; throws a runtime error naming the id when the set lacks it,
    // since a form bound to a missing property could never work.
    static common::KvProperty *property(const common::KvProperties *set, const char *id);
    static common::KvPropertyInt *intProperty(const common::KvProperties *set, const char *id);
    // Names a form object the way generated form code does; returns it for chaining.
    template<typename T> static T *named(T *object, const char *name)
    {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    }
    // Keyboard focus moves through the widgets in the order given.
    static void setTabOrder(std::initializer_list<QWidget *> widgets);
    // Kalibra full auto-tune: Zedo widgets exist and the Zedo tuning mode is HWTH.
    bool isKalibraFullActive() const;

    KvConfiguration *const configuration;
};

} // namespace tool
} // namespace orvia::plexa
