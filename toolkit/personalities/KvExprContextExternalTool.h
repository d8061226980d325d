#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <optional>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::config_hw::eval {

// The functions through which a personality template reaches outside: the paths of the design, the libraries,
// the tools and the generated code, and runTool, which runs a program of the library's tools and turns its
// "param:name=value" output lines into identifiers of this context.
//
// runTool starts only a program that lies (links resolved) inside the libraries or tools folder, only when the
// environment allows tool programs, without a shell, and waits at most the "KvExternalTool/timeoutMs" setting
// (30000 ms by default). Calling it again with the same arguments does not start the program again.
class KvExprContextExternalTool : public expressions::IKvExprContext
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextExternalTool)

public:
    KvExprContextExternalTool(const QFileInfo &designFile, const QDir &templateFolder,
                              KvBackendEnvironment *environment);

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override;
    // kv_libs_file with an argument throws KvExprException.
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;
    std::optional<expressions::KvExprValue> lookupValue(const expressions::KvExprTypeMgr &types,
                                                        const expressions::KvExprName &name) override;
    // Names it does not answer are told without making the arguments' items.
    std::optional<expressions::KvExprValue> callFunctionValue(const expressions::KvExprTypeMgr &types,
                                                              const expressions::KvExprName &name,
                                                              const expressions::KvExprArguments &arguments) override;

    static int timeoutMs();

private:
    expressions::KvExprItem runTool(const expressions::KvExprTypeMgr &types, const QString &name,
                                    const std::vector<expressions::KvExprItem> &arguments);
    expressions::KvExprItem runProgram(const expressions::KvExprTypeMgr &types, const QString &name,
                                       const QString &program, const QStringList &texts);
    // The program's canonical path when it may be started, else the reason why not.
    std::optional<QString> programRefusal(const QString &name, const QString &program, QString &resolved) const;
    void readParameterLines(const expressions::KvExprTypeMgr &types, const QByteArray &output);
    expressions::KvExprItem javaHome(const expressions::KvExprTypeMgr &types, const QString &name);
    expressions::KvExprItem toolsPath(const expressions::KvExprTypeMgr &types, const QString &name,
                                      const std::vector<expressions::KvExprItem> &arguments);
    expressions::KvExprItem libsPath(const expressions::KvExprTypeMgr &types, const QString &name,
                                     const std::vector<expressions::KvExprItem> &arguments);
    expressions::KvExprItem fileExists(const expressions::KvExprTypeMgr &types, const QString &name,
                                       const std::vector<expressions::KvExprItem> &arguments);

    QFileInfo m_designFile;
    QDir m_templateFolder;
    QStringList m_lastArguments;
    int m_lastExitCode = 0;
    // The error of the last run, repeated for a call with the same arguments.
    std::optional<QString> m_lastError;
    QHash<QString, expressions::KvExprItem> m_identifiers;
    KvBackendEnvironment *m_environment;
};

} // namespace orvia::config_toolkit::config_hw::eval
