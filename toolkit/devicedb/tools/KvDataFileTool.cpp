// kv_datafile_tool: writes the protected form of a device data file.
//   kv_datafile_tool <plain input> <protected output>
// The scramble key is the program's data-file key (the setting "KvDeviceDatabase/dataFileKey", else the built-in
// key); it is never printed.
#include "base/KvRunLimits.h"
#include "base/KvSafeFileWriter.h"
#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    KvRunLimits::prepare("kv_datafile_tool");
    QCoreApplication application(argc, argv);
    // The settings store of the configurator, where a site may keep its own data-file key.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel Semiconductor Corporation"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Plexa Configurator"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return fail(QStringLiteral("usage: kv_datafile_tool <plain input> <protected output>"));
    QFile input(arguments.at(1));
    const KvError opened = openRegularFileNamed(input);
    if (opened.isFailure())
        return fail(opened.message());
    const auto content = loadDeviceDataFile(input);
    if (content.isFailure())
        return fail(QStringLiteral("%1: %2").arg(input.fileName(), content.message()));
    const auto protectedBytes = protectDeviceData(content.value(), deviceDataFileKey());
    if (protectedBytes.isFailure())
        return fail(protectedBytes.message());
    const auto written = KvSafeFileWriter::write(arguments.at(2), protectedBytes.value());
    if (!written.isSuccess())
        return fail(QStringLiteral("%1: %2").arg(arguments.at(2), written.reason));
    return 0;
}
