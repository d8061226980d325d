#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace orvia::test {

// The targets of a build and what each links, as the build writes them when it is generated
// (cmake/KvLinkLists.cmake): every target of the tree and the imported ones such as Qt5::Widgets, each with its
// type, its file and the libraries its link lists name, for itself or for its users.
class KvLinkGraph
{
public:
    // Reads the lists as the build writes them. On failure the graph is empty and error says why.
    static KvLinkGraph fromLinkLists(const QByteArray &json, QString *error);

    // A target of the given CMake type (such as "STATIC_LIBRARY" or "EXECUTABLE") and the file it makes, if any.
    void addTarget(const QString &target, const QString &type, const QString &file = QString());
    // A library the target's link lists name: another target, a library's file or a linker flag. A Qt module named
    // by its file ("/usr/lib/…/libQt5Widgets.so.5", "-lQt5Widgets") is the link to the module's imported target.
    void addLink(const QString &target, const QString &library);

    bool contains(const QString &target) const { return m_types.contains(target); }
    bool isStaticLibrary(const QString &target) const;
    // The file the target makes (a library's archive or shared object); empty when the lists name none.
    QString fileOf(const QString &target) const { return m_files.value(target); }
    // What the target names in its link lists, each once, in CMake's order.
    QStringList linksOf(const QString &target) const { return m_links.value(target); }
    // Whether the target reaches the other through links, the links of the libraries it links and so on. A program
    // (such as Qt's moc) is something the build runs, never a link.
    bool reaches(const QString &from, const QString &to) const;

private:
    bool isProgram(const QString &target) const;

    QHash<QString, QString> m_types;
    QHash<QString, QString> m_files;
    QHash<QString, QStringList> m_links;
};

} // namespace orvia::test
