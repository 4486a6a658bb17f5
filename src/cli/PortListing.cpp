#include "cli/PortListing.h"

#include "cli/Console.h"
#include "cli/ExitCodes.h"
#include "serial/PortList.h"

namespace pakrun::cli {

namespace {

/// A field as printed: "-" when empty; the texts come from the devices themselves (a USB
/// description), so their control characters are written out, a tab or line feed included.
QString OrDash(const std::string& str)
{
    if (str.empty())
        return QStringLiteral("-");
    return ShowControls(QString::fromStdString(str)).replace(u'\n', QStringLiteral("\\x0A"));
}

} // namespace

int PrintPortList()
{
    QString strOut;
    for (const PortInfo& info : ListPorts()) {
        strOut += QStringLiteral("%1\t%2\t%3\t%4\n")
                      .arg(OrDash(info.strPath), OrDash(info.strDescription), OrDash(FormatUsbIdentity(info)),
                           OrDash(info.strManufacturer));
    }
    PrintOut(strOut);
    return kExitOk;
}

} // namespace pakrun::cli
