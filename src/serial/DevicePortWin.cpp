// The serial device on Windows: a COM port through the Win32 comm calls (WinComm.h), its
// failures worded in the program's language.
#include "serial/DevicePort.h"

#include "serial/CommText.h"

#include <QMetaObject>

#include <cerrno>
#include <climits>

#ifndef NOMINMAX
#define NOMINMAX  // the Windows SDK would make min and max macros
#endif
#include <windows.h>

namespace pakrun {

namespace {

int ClampCount(std::size_t n)
{
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

/// The system's text of a Win32 error.
QString WindowsText(unsigned long dwError)
{
    return qt_error_string(static_cast<int>(dwError));
}

QString RefusedSetting(ELineSetting eSetting, const LineSettings& settings)
{
    switch (eSetting) {
    case ELineSetting::Baud: return CCommText::tr("デバイスがボーレート %1 を受け付けません").arg(settings.nBaud);
    case ELineSetting::Parity: return CCommText::tr("デバイスがパリティの設定を受け付けません");
    case ELineSetting::DataBits:
        return CCommText::tr("デバイスがデータビット %1 を受け付けません").arg(settings.nDataBits);
    case ELineSetting::StopBits: return CCommText::tr("デバイスがストップビットの設定を受け付けません");
    case ELineSetting::Handshake: break;
    }
    return CCommText::tr("デバイスがフロー制御の解除を受け付けません");
}

} // namespace

CDevicePort::CDevicePort(std::string strDevice, ModemLines lines)
    : m_strDevice(std::move(strDevice)), m_lines(lines)
{
    m_comm.SetOnChange([this] { WakeUser(); });
}

CDevicePort::~CDevicePort()
{
    ClosePort();
}

bool CDevicePort::IsOpen() const
{
    // A lost line counts as closed at once, as it does on the other systems.
    return m_comm.IsOpen() && !m_comm.IsLost() && m_comm.WriteError() == 0;
}

void CDevicePort::OpenPort(const LineSettings& settings)
{
    ClosePort();
    // Opened exclusively: CreateFile on \\.\COMn (the form COM10 and above need) shares the
    // port with no one.
    if (const unsigned long dwError = m_comm.Open(m_strDevice))
        throw CCommError(m_strDevice, DescribeOpenFailure(dwError));
    ApplySettings(settings);
    RaiseModemLines();
    m_comm.StartIo();
}

void CDevicePort::ClosePort()
{
    m_comm.Close();
}

int CDevicePort::InBufferCount()
{
    if (const std::size_t nWaiting = m_comm.Available())
        return ClampCount(nWaiting);
    CheckUsable();
    return 0;
}

int CDevicePort::OutBufferCount()
{
    CheckUsable();
    return ClampCount(m_comm.OutQueue());
}

int CDevicePort::ReadBytes(unsigned char* pDst, int n)
{
    // The bytes that came before a lost line are handed over first.
    if (n > 0 && m_comm.Available() > 0)
        return ClampCount(m_comm.Read(pDst, static_cast<std::size_t>(n)));
    CheckUsable();
    return 0;
}

void CDevicePort::WriteBytes(const unsigned char* pData, int nLength)
{
    CheckUsable();
    if (nLength <= 0)
        return;
    m_comm.Write(pData, static_cast<std::size_t>(nLength));
}

void CDevicePort::DiscardInput()
{
    CheckUsable();
    m_comm.DiscardInput();
}

void CDevicePort::SetModemLine(EModemLine eLine, bool bOn)
{
    CheckUsable();
    const unsigned long dwError = m_comm.SetModemLine(eLine, bOn);
    if (dwError != 0 && dwError != ERROR_NOT_SUPPORTED)
        FailControl(eLine, dwError);
}

void CDevicePort::SetBreak(bool bOn)
{
    CheckUsable();
    const unsigned long dwError = m_comm.SetBreak(bOn);
    if (dwError != 0 && dwError != ERROR_NOT_SUPPORTED)
        FailControl(std::nullopt, dwError);
}

void CDevicePort::FailControl(std::optional<EModemLine> line, unsigned long dwError)
{
    throw CCommError(m_strDevice, Utf8(CCommText::tr("デバイスが %1 の設定を受け付けません（%2）")
                                           .arg(CCommText::ControlName(line), WindowsText(dwError))));
}

void CDevicePort::ApplySettings(const LineSettings& settings)
{
    ELineSetting eRefused = ELineSetting::Handshake;
    if (const unsigned long dwError = m_comm.SetLine(settings, eRefused))
        FailOpen(RefusedSetting(eRefused, settings), dwError);
}

void CDevicePort::RaiseModemLines()
{
    // EscapeCommFunction: a line not to be raised is lowered, as the system may have raised
    // it on opening. A device without modem lines refuses; that is no failure.
    m_comm.SetModemLines(m_lines.bRaiseDtr, m_lines.bRaiseRts);
}

void CDevicePort::WakeUser()
{
    // The user's wait ends at any event of its thread; one queued call is enough until it
    // has run, however many reads end meanwhile.
    if (m_bWakePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(&m_user, [this] { m_bWakePosted = false; }, Qt::QueuedConnection);
}

void CDevicePort::FailOpen(const QString& strCause, unsigned long dwError)
{
    m_comm.Close();
    throw CCommError(m_strDevice, Utf8(CCommText::tr("%1（%2）").arg(strCause, WindowsText(dwError))));
}

std::string CDevicePort::DescribeOpenFailure(unsigned long dwError) const
{
    switch (dwError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return Utf8(CCommText::SystemCause(ENOENT));
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // Opened without sharing: a refused COM port is one another handle holds; a port
        // has no file permissions to look at.
        return Utf8(CCommText::SystemCause(EBUSY));
    default:
        break;
    }
    return Utf8(CCommText::tr("デバイスを開けません（%1）").arg(WindowsText(dwError)));
}

void CDevicePort::CheckUsable() const
{
    if (const unsigned long dwError = m_comm.WriteError())
        throw CCommError(m_strDevice,
                         Utf8(CCommText::tr("回線が切れました。書き込みに失敗しました（%1）").arg(WindowsText(dwError))),
                         ECommFailure::LineLost);
    if (m_comm.IsLost())
        throw CCommError(m_strDevice, Utf8(CCommText::tr("回線が切れました。デバイスが切断されたか、取り外されました")),
                         ECommFailure::LineLost);
    if (!m_comm.IsOpen())
        throw CCommError(m_strDevice, Utf8(CCommText::tr("ポートが開いていません")));
}

} // namespace pakrun
