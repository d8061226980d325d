#pragma once

#include "base/KvError.h"
#include "toolkit/codegen/KvFirmwareRecord.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/personalities/KvConditionalFirmware.h"
#include "toolkit/personalities/KvPersonalityFwDefine.h"
#include "toolkit/personalities/KvPersonalityFwFunction.h"
#include "toolkit/personalities/KvPersonalityFwInclude.h"
#include "toolkit/personalities/KvPersonalityFwInstruction.h"
#include "toolkit/personalities/KvPersonalityFwTool.h"
#include "toolkit/personalities/KvPersonalityFwVariable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

// The section writers turn the firmware items of one placed personality into C text. Every text of an item may
// hold embedded expressions, evaluated in the instance's context; an item takes part only when its include
// condition holds. The first failed evaluation ends the walk; what earlier items appended stays.
namespace orvia::config_toolkit::config_hw::codegen::personality_utils {

template<typename T> using KvFirmwareItems = std::vector<personalities::KvConditionalFirmware<T>>;

// Include lines go to the header only, each line once.
KvError writeIncludes(const KvFirmwareItems<personalities::KvPersonalityFwInclude> &items,
                      expressions::IKvExprContext &context, QString &header, QString &source, const QStringList &aliases);
// A define goes to the header when public, else to the source.
KvError writeDefines(const KvFirmwareItems<personalities::KvPersonalityFwDefine> &items,
                     expressions::IKvExprContext &context, QString &header, QString &source, const QStringList &aliases);
// A public variable is declared extern in the header; the definition goes to the source.
KvError writeVariables(const KvFirmwareItems<personalities::KvPersonalityFwVariable> &items,
                       expressions::IKvExprContext &context, QString &header, QString &source,
                       const QStringList &aliases);
// A public function is declared in the header; the definition goes to the source.
KvError writeFunctions(const KvFirmwareItems<personalities::KvPersonalityFwFunction> &items,
                       expressions::IKvExprContext &context, QString &header, QString &source,
                       const QStringList &aliases);
// Statements of the init function body go to the source only, tab-indented.
KvError writeInstructions(const KvFirmwareItems<personalities::KvPersonalityFwInstruction> &items,
                          expressions::IKvExprContext &context, QString &header, QString &source,
                          const QStringList &aliases);

// Appends the evaluated program and arguments of every included tool item.
KvError collectToolInvocations(const KvFirmwareItems<personalities::KvPersonalityFwTool> &items,
                               expressions::IKvExprContext &context, std::vector<KvToolInvocation> &invocations);

// Expands the pattern once per alias (other than the instance's own name) with INST_NAME answering the alias,
// made a C identifier; each expansion not yet in written is added to it and emitted.
KvError replicateForAliases(const QString &pattern, const std::function<void(const QString &)> &emitText,
                            expressions::IKvExprContext &context, const QStringList &aliases,
                            std::set<QString> &written);

// "init_" followed by the name.
QString initFunctionName(const QString &name);

} // namespace orvia::config_toolkit::config_hw::codegen::personality_utils
