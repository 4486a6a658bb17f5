/*
 * Reads and writes per-port settings under the Ports group of the application settings: the device
 * behind port number n as Ports/COMn, and its lines and wait as Ports/COMn.DTR, .RTS and .Wait.
 * Only departures from the defaults are stored, so removing an entry restores the default, and
 * every call opens the settings afresh.
 */
#include "serial/PortMap.h"

#include "serial/AppSettings.h"

#include <QSettings>

#include <algorithm>
#include <QString>

namespace pakrun {

namespace {

QString PortKey(int nPort)
{
    return QStringLiteral("Ports/COM%1").arg(nPort);
}

QString LineKey(int nPort, const char* pszLine)
{
    return QStringLiteral("Ports/COM%1.%2").arg(nPort).arg(QLatin1String(pszLine));
}

} // namespace

std::string CPortMap::DefaultDevice(int nPort)
{
#ifdef Q_OS_WIN
    return "COM" + std::to_string(nPort);
#else
    // Port numbers count from 1 and ttyS from 0: port 1 maps to /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(nPort - 1);
#endif
}

std::string CPortMap::DeviceFor(int nPort) const
{
    const QString strDevice = OpenAppSettings().value(PortKey(nPort)).toString();
    return strDevice.isEmpty() ? DefaultDevice(nPort) : strDevice.toStdString();
}

bool CPortMap::HasOverride(int nPort) const
{
    return !OpenAppSettings().value(PortKey(nPort)).toString().isEmpty();
}

void CPortMap::SetDevice(int nPort, const std::string& strDevice)
{
    // Setting the default device removes the entry, so HasOverride then reports false.
    if (strDevice.empty() || strDevice == DefaultDevice(nPort)) {
        ResetDevice(nPort);
        return;
    }
    OpenAppSettings().setValue(PortKey(nPort), QString::fromStdString(strDevice));
}

void CPortMap::ResetDevice(int nPort)
{
    OpenAppSettings().remove(PortKey(nPort));
}

ModemLines CPortMap::LinesFor(int nPort) const
{
    const QSettings settings = OpenAppSettings();
    ModemLines lines;
    lines.bRaiseDtr = settings.value(LineKey(nPort, "DTR"), true).toBool();
    lines.bRaiseRts = settings.value(LineKey(nPort, "RTS"), true).toBool();
    return lines;
}

int CPortMap::WaitSecondsFor(int nPort) const
{
    // A stored value outside 0..kMaxWaitSeconds is clamped on reading; for example, -5 reads as 0.
    return std::clamp(OpenAppSettings().value(LineKey(nPort, "Wait"), 0).toInt(), 0, kMaxWaitSeconds);
}

void CPortMap::SetWaitSeconds(int nPort, int nSeconds)
{
    // Zero or less removes the entry; larger values are capped at kMaxWaitSeconds before they are
    // stored.
    if (nSeconds <= 0)
        OpenAppSettings().remove(LineKey(nPort, "Wait"));
    else
        OpenAppSettings().setValue(LineKey(nPort, "Wait"), std::min(nSeconds, kMaxWaitSeconds));
}

void CPortMap::SetLines(int nPort, ModemLines lines)
{
    // Only a line kept low has an entry; raised is the default.
    QSettings settings = OpenAppSettings();
    const std::pair<const char*, bool> entries[] = {{"DTR", lines.bRaiseDtr}, {"RTS", lines.bRaiseRts}};
    for (const auto& [pszLine, bRaise] : entries) {
        if (bRaise)
            settings.remove(LineKey(nPort, pszLine));
        else
            settings.setValue(LineKey(nPort, pszLine), false);
    }
}

} // namespace pakrun
