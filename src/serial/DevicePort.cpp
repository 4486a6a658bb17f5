#include "serial/DevicePort.h"

#include "lang/SystemText.h"
#include "serial/ByteQueue.h"
#include "serial/CommText.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif

namespace pakrun {

namespace {

#ifdef Q_OS_LINUX
/// A pseudo-terminal has no line: what it holds waits for the program on its other side,
/// not for the wire. Linux gives its slaves the device majors 136 to 143 (and 3 to the old
/// BSD-style ones).
bool IsPseudoTerminal(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned int nMajor = major(info.st_rdev);
    return (nMajor >= 136 && nMajor <= 143) || nMajor == 3;
}
#endif

QSerialPort::Parity ToQtParity(EParity parity)
{
    switch (parity) {
    case EParity::Even: return QSerialPort::EvenParity;
    case EParity::Odd: return QSerialPort::OddParity;
    case EParity::Mark: return QSerialPort::MarkParity;
    case EParity::Space: return QSerialPort::SpaceParity;
    case EParity::None: break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits ToQtStopBits(EStopBits stopBits)
{
    switch (stopBits) {
    case EStopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case EStopBits::Two: return QSerialPort::TwoStop;
    case EStopBits::One: break;
    }
    return QSerialPort::OneStop;
}

int ClampCount(qint64 n)
{
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

/// The file behind a device name; QSerialPort looks a bare name up under /dev.
QString DeviceFilePath(const std::string& strDevice)
{
    const QString strName = QString::fromStdString(strDevice);
    return strName.startsWith(QLatin1Char('/')) ? strName : QStringLiteral("/dev/") + strName;
}

/// A refused open of a device the user may read and write is one that is held (TIOCEXCL or
/// the lock file); else the permissions refused it, and the remedy fits them.
QString DescribePermissionFailure(const std::string& strDevice)
{
    const QFileInfo info(DeviceFilePath(strDevice));
    if (info.isReadable() && info.isWritable())
        return CCommText::tr("デバイスは他のプログラムか他のポートが使用中です");
    const QString strDenied = CCommText::tr("デバイスを開く権限がありません");
    const QFileDevice::Permissions groupRw = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    const QString strGroup = info.group();
    if ((info.permissions() & groupRw) == groupRw && !strGroup.isEmpty() && strGroup != u"root")
        return CCommText::tr("%1。デバイスを持つグループ \"%2\" にユーザーを加え"
                             "（sudo usermod -aG %2 $USER）、ログインし直して下さい")
            .arg(strDenied, strGroup);
    return CCommText::tr("%1。所有者だけが使えるデバイスです。\"dialout\" などのグループに渡し"
                         "（udev ルールなど）、ユーザーをそのグループに加えて下さい")
        .arg(strDenied);
}

} // namespace

CDevicePort::CDevicePort(std::string strDevice, ModemLines lines)
    : m_strDevice(std::move(strDevice)), m_lines(lines)
{
    // Received bytes wait in QSerialPort's own buffer, bounded so that a device flooding a
    // run that does not read (during a long send) cannot take all memory.
    m_port.setReadBufferSize(static_cast<qint64>(kMaxInputHeld));
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError error) { OnErrorOccurred(error); });
}

CDevicePort::~CDevicePort()
{
    ClosePort();
}

void CDevicePort::OpenPort(const LineSettings& settings)
{
    ClosePort();
    // Opened exclusively: QSerialPort takes TIOCEXCL and a lock file.
    m_port.setPortName(QString::fromStdString(m_strDevice));
    if (!m_port.open(QIODevice::ReadWrite))
        throw CCommError(m_strDevice, DescribeOpenFailure());
#ifdef Q_OS_LINUX
    m_bHasLine = !IsPseudoTerminal(m_port.handle());
#endif
    ApplySettings(settings);
    RaiseModemLines();
}

bool CDevicePort::IsOpen() const
{
    return m_port.isOpen();
}

void CDevicePort::ClosePort()
{
    if (m_port.isOpen())
        m_port.close();
    m_strFailure.clear();
    m_lastBytes.clear();
}

int CDevicePort::InBufferCount()
{
    if (!m_lastBytes.isEmpty())
        return ClampCount(m_lastBytes.size());
    CheckUsable();
    return ClampCount(m_port.bytesAvailable());
}

int CDevicePort::OutBufferCount()
{
    CheckUsable();
    return ClampCount(m_port.bytesToWrite() + DriverQueue());
}

qint64 CDevicePort::DriverQueue()
{
    if (!m_bHasLine)
        return 0;
#if defined(Q_OS_UNIX) && defined(TIOCOUTQ)
    int nQueued = 0;
    if (::ioctl(m_port.handle(), TIOCOUTQ, &nQueued) == 0 && nQueued > 0)
        return nQueued;
#endif
    return 0;
}

int CDevicePort::ReadBytes(unsigned char* pDst, int n)
{
    if (!m_lastBytes.isEmpty() && n > 0) {
        const int nTaken = std::min(n, ClampCount(m_lastBytes.size()));
        std::memcpy(pDst, m_lastBytes.constData(), static_cast<std::size_t>(nTaken));
        m_lastBytes.remove(0, nTaken);
        return nTaken;
    }
    CheckUsable();
    if (n <= 0)
        return 0;
    const bool bWasFull = m_port.bytesAvailable() >= m_port.readBufferSize();
    const qint64 nRead = m_port.read(reinterpret_cast<char*>(pDst), n);
    if (bWasFull && nRead > 0)
        TopUp();
    return nRead > 0 ? static_cast<int>(nRead) : 0;
}

void CDevicePort::TopUp()
{
    // A read that empties the buffer lets QSerialPort read the driver again by itself; one
    // that leaves bytes in it does not, so what the driver holds is taken now. Nothing there
    // is no failure (QSerialPort reports it as a time-out, which OnErrorOccurred ignores).
    if (m_port.bytesAvailable() > 0 && m_port.bytesAvailable() < m_port.readBufferSize())
        m_port.waitForReadyRead(0);
    m_port.clearError();
}

void CDevicePort::WriteBytes(const unsigned char* pData, int nLength)
{
    CheckUsable();
    if (nLength <= 0)
        return;
    int nSent = 0;
    const bool bQueueOnly = WriteDirect(pData, nLength, nSent);
    if (nSent == nLength)
        return;
    const int nRest = nLength - nSent;
    if (m_port.write(reinterpret_cast<const char*>(pData + nSent), nRest) != nRest)
        throw CCommError(m_strDevice, Utf8(CCommText::tr("書き込みに失敗しました（%1）")
                                               .arg(CCommText::CauseOfQtText(m_port.errorString()))));
    // Hand the bytes to the driver now rather than at the next pass of the event loop, unless
    // it has just refused more: QSerialPort then sends them once it takes more.
    if (!bQueueOnly)
        m_port.flush();
    CheckUsable();
}

bool CDevicePort::WriteDirect(const unsigned char* pData, int nLength, int& nSent)
{
    nSent = 0;
    // Bytes already queued wait for the driver to take more; these go behind them.
    if (m_port.bytesToWrite() > 0)
        return true;
#ifndef CMSPAR
    // Without CMSPAR, QSerialPort emulates mark and space parity byte by byte.
    if (m_port.parity() == QSerialPort::MarkParity || m_port.parity() == QSerialPort::SpaceParity)
        return false;
#endif
    const ssize_t nWritten = ::write(m_port.handle(), pData, static_cast<std::size_t>(nLength));
    if (nWritten > 0) {
        nSent = static_cast<int>(nWritten);
        return true;
    }
    return nWritten < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void CDevicePort::DiscardInput()
{
    CheckUsable();
    m_port.clear(QSerialPort::Input);
    // QSerialPort stops reading the driver while its buffer is full and resumes at a read
    // that finds it empty, which clear() does not make: this read does.
    char c = 0;
    m_port.read(&c, 1);
}

void CDevicePort::SetModemLine(EModemLine eLine, bool bOn)
{
    CheckUsable();
    if (!m_bHasLine)
        return;
    const bool bDone = eLine == EModemLine::Dtr ? m_port.setDataTerminalReady(bOn) : m_port.setRequestToSend(bOn);
    if (!bDone)
        FailControl(eLine);
}

void CDevicePort::SetBreak(bool bOn)
{
    CheckUsable();
    if (!m_bHasLine)
        return;
    if (!m_port.setBreakEnabled(bOn))
        FailControl(std::nullopt);
}

void CDevicePort::FailControl(std::optional<EModemLine> line)
{
    const QString strCause = CCommText::CauseOfQtText(m_port.errorString());
    m_port.clearError();
    throw CCommError(m_strDevice, Utf8(CCommText::tr("デバイスが %1 の設定を受け付けません（%2）")
                                           .arg(CCommText::ControlName(line), strCause)));
}

void CDevicePort::ApplySettings(const LineSettings& settings)
{
    // QSerialPort accepts 1.5 stop bits here but sets 1; refuse rather than run otherwise.
    if (settings.stopBits == EStopBits::OneAndHalf)
        FailOpen(CCommText::tr("このシステムではストップビットを 1.5 にできません（1 か 2 のみ）"));
    if (!m_port.setBaudRate(settings.nBaud))
        FailOpen(CCommText::tr("デバイスがボーレート %1 を受け付けません").arg(settings.nBaud));
    if (!m_port.setParity(ToQtParity(settings.parity)))
        FailOpen(CCommText::tr("デバイスがパリティの設定を受け付けません"));
    if (!m_port.setDataBits(static_cast<QSerialPort::DataBits>(settings.nDataBits)))
        FailOpen(CCommText::tr("デバイスがデータビット %1 を受け付けません").arg(settings.nDataBits));
    if (!m_port.setStopBits(ToQtStopBits(settings.stopBits)))
        FailOpen(CCommText::tr("デバイスがストップビットの設定を受け付けません"));
    if (!m_port.setFlowControl(QSerialPort::NoFlowControl))
        FailOpen(CCommText::tr("デバイスがフロー制御の解除を受け付けません"));
}

void CDevicePort::RaiseModemLines()
{
    // TIOCMBIS/TIOCMBIC: a device without modem lines (a pseudo-terminal) refuses these; that
    // is no failure.
    // A line not to be raised is lowered, as the system may have raised it on opening.
    m_port.setDataTerminalReady(m_lines.bRaiseDtr);
    m_port.setRequestToSend(m_lines.bRaiseRts);
    m_port.clearError();
}

void CDevicePort::FailOpen(const QString& strCause)
{
    QString strFull = strCause;
    if (m_port.error() != QSerialPort::NoError)
        strFull = CCommText::tr("%1（%2）").arg(strCause, CCommText::CauseOfQtText(m_port.errorString()));
    m_port.close();
    throw CCommError(m_strDevice, Utf8(strFull));
}

std::string CDevicePort::DescribeOpenFailure() const
{
    const QString strQtError = m_port.errorString();
    const int nErrno = CSystemText::ErrnoOfText(strQtError);
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return Utf8(CCommText::SystemCause(nErrno != 0 ? nErrno : ENOENT));
    case QSerialPort::PermissionError:
        return Utf8(DescribePermissionFailure(m_strDevice));
    default:
        break;
    }
    if (nErrno != 0)
        return Utf8(CCommText::SystemCause(nErrno));
    return Utf8(CCommText::tr("デバイスを開けません（%1）").arg(strQtError));
}

void CDevicePort::OnErrorOccurred(QSerialPort::SerialPortError error)
{
    // A lost line reports its error again on every pass of the event loop while the port
    // stays open, so close it on the first report and keep the cause for the next call.
    if (!m_port.isOpen())
        return;
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        m_strFailure = Utf8(CCommText::tr("回線が切れました。デバイスが切断されたか、取り外されました"));
        break;
    case QSerialPort::WriteError:
        m_strFailure = Utf8(CCommText::tr("回線が切れました。書き込みに失敗しました（%1）")
                                .arg(CCommText::CauseOfQtText(m_port.errorString())));
        break;
    default:
        return;
    }
    // What came before the loss is still handed over; only then do reads report it.
    m_lastBytes = m_port.readAll();
    m_port.close();
}

void CDevicePort::CheckUsable() const
{
    if (!m_strFailure.empty())
        throw CCommError(m_strDevice, m_strFailure, ECommFailure::LineLost);
    if (!m_port.isOpen())
        throw CCommError(m_strDevice, Utf8(CCommText::tr("ポートが開いていません")));
}

} // namespace pakrun
