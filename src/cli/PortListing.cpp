#include "cli/PortListing.h"

#include "cli/Console.h"
#include "cli/ExitCodes.h"
#include "serial/PortList.h"

namespace pakrun::cli {

namespace {

QString OrDash(const std::string& str)
{
    return str.empty() ? QStringLiteral("-") : QString::fromStdString(str);
}

} // namespace

int PrintPortList()
{
    QString strOut;
    for (const PortInfo& info : ListPorts()) {
        strOut += QStringLiteral("%1\t%2\t%3\t%4\n")
                      .arg(OrDash(info.strPath), OrDash(info.strDescription), OrDash(FormatUsbId(info)),
                           OrDash(info.strManufacturer));
    }
    PrintOut(strOut);
    return kExitOk;
}

} // namespace pakrun::cli
