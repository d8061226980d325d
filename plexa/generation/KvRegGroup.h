#pragma once

#include "plexa/generation/KvRegItem.h"

#include <memory>

namespace orvia::plexa {

namespace common {
class KvProperty;
}

class KvConfiguration;
class KvRegister;

// A C structure of the register map: it owns its members in declaration order and lays them out as a C
// compiler does (each member aligned to its size, the structure to its largest member, padded at the end).
// Concrete groups create their members in createItems and call build from their constructors.
class KvRegGroup : public KvRegItem
{
public:
    explicit KvRegGroup(const KvConfiguration *configuration);

    void setBaseOffset(quint64 base) override;
    int alignment() const override;
    quint64 writeBytes(quint8 *image, quint64 position, quint64 length) const override;
    quint64 readBytes(const quint8 *image, quint64 position, quint64 length) override;
    void pushToProperty(bool force) override;
    void pullFromProperty() override;
    void storePropertyProjectValue() override;
    void restorePropertyProjectValue() override;
    void writeInitializer(KvDefineWriter &writer, int indent) const override;
    void writeHtmlRows(KvDefineWriter &writer, const QString &namePrefix) const override;
    bool compareWithImage(bool fullAccess, std::vector<int> &accessMap,
                          const std::vector<quint8> &image) const override;

    // The members' initialisers without the group's own braces.
    void writeMemberInitializers(KvDefineWriter &writer, int indent) const;
    // Appends a member and takes it over.
    void addItem(KvRegItem *item);
    const std::vector<std::unique_ptr<KvRegItem>> &children() const { return m_children; }

    QString pathSuffix = QStringLiteral(".");

protected:
    virtual void createItems() = 0;
    // createItems, then alignment, layout and the pull of the direct registers.
    void build();
    // Creates and appends a register named by a string literal; returns it so that its creator can set its
    // text and access.
    KvRegister *addRegister(common::KvProperty *property, int byteSize, const char *name);

    const KvConfiguration *configuration;

private:
    std::vector<std::unique_ptr<KvRegItem>> m_children;
    int m_groupAlignment = 1;
};

} // namespace orvia::plexa
