#include "serial/ReplayPort.h"

#include "serial/SerialSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <climits>

namespace pakrun {

namespace {

/// Bytes as hex pairs for messages: "02 41 42 03".
std::string HexBytes(const std::string& strBytes)
{
    static const char szHex[] = "0123456789ABCDEF";
    std::string strOut;
    for (const char ch : strBytes) {
        const auto by = static_cast<unsigned char>(ch);
        if (!strOut.empty())
            strOut += ' ';
        strOut += szHex[by >> 4];
        strOut += szHex[by & 0x0F];
    }
    return strOut.empty() ? "(nothing)" : strOut;
}

bool SameSettings(const std::string& strA, const std::string& strB)
{
    std::string strError;
    const auto a = CSerialSettings::Parse(strA, strError);
    const auto b = CSerialSettings::Parse(strB, strError);
    return a && b && a->m_nBaud == b->m_nBaud && a->m_parity == b->m_parity &&
           a->m_nDataBits == b->m_nDataBits && a->m_stopBits == b->m_stopBits;
}

} // namespace

CReplayPort::CReplayPort(std::string strDevice, std::string strFile)
    : m_strDevice(std::move(strDevice)), m_strFile(std::move(strFile))
{
}

void CReplayPort::OpenPort(int nPort, const std::string& strSettings)
{
    (void)nPort;
    ClosePort();
    CSerialSettings::ParseForOpen(m_strDevice, strSettings);
    QFile file(QString::fromStdString(m_strFile));
    if (!file.open(QIODevice::ReadOnly))
        throw CCommError(m_strDevice, "cannot read the log " + m_strFile + " (" + file.errorString().toStdString() + ")");
    const QByteArray baText = file.readAll();
    std::string strError;
    auto run = ReadRunLog(std::string(baText.constData(), static_cast<std::size_t>(baText.size())), strError);
    if (!run)
        throw CCommError(m_strDevice, m_strFile + " is not a Pakrun log that can be replayed: " + strError);
    if (!SameSettings(run->strSettings, strSettings))
        throw CCommError(m_strDevice, "the script's settings " + QuoteForMessage(strSettings) +
                                          " differ from the log's " + QuoteForMessage(run->strSettings));
    m_run = std::move(*run);
    m_nNextSend = 0;
    m_bPlaying = false;
    m_bOpen = true;
}

void CReplayPort::ClosePort()
{
    m_input.Clear();
    m_bOpen = false;
}

int CReplayPort::InBufferCount()
{
    StartPlaying();
    return m_input.Size() > INT_MAX ? INT_MAX : static_cast<int>(m_input.Size());
}

int CReplayPort::OutBufferCount()
{
    CheckOpen();
    return 0;
}

int CReplayPort::ReadBytes(unsigned char* pDst, int n)
{
    StartPlaying();
    return n > 0 ? static_cast<int>(m_input.Take(pDst, static_cast<std::size_t>(n))) : 0;
}

void CReplayPort::WriteBytes(const unsigned char* pData, int nLength)
{
    StartPlaying();
    const std::string strSent(reinterpret_cast<const char*>(pData), nLength > 0 ? static_cast<std::size_t>(nLength) : 0);
    const std::string strStep = "replay step " + std::to_string(m_nNextSend + 1) + ": the script sent " + HexBytes(strSent);
    if (m_nNextSend >= m_run.sends.size())
        throw CCommError(m_strDevice, strStep + ", but the log has no more sends");
    const RecordedSend& send = m_run.sends[m_nNextSend];
    if (send.strSent != strSent)
        throw CCommError(m_strDevice, strStep + ", but the log sent " + HexBytes(send.strSent) + " (>SEND[" +
                                          std::to_string(send.nPacket) + "] on line " + std::to_string(send.nLine) + ")");
    ++m_nNextSend;
    MakeReadable(send.strReceivedAfter);
}

void CReplayPort::DiscardInput()
{
    CheckOpen();
    m_input.Clear();
}

void CReplayPort::CheckOpen() const
{
    if (!m_bOpen)
        throw CCommError(m_strDevice, "the port is not open");
}

void CReplayPort::StartPlaying()
{
    // The run discards input right after the open; what the log shows received before the
    // first send came after that, so it becomes readable at the first use of the line.
    CheckOpen();
    if (m_bPlaying)
        return;
    m_bPlaying = true;
    MakeReadable(m_run.strReceivedFirst);
}

void CReplayPort::MakeReadable(const std::string& strBytes)
{
    if (strBytes.empty())
        return;
    m_input.Append(strBytes.data(), strBytes.size());
    // A posted event ends a wait for more events at once, as arriving bytes would.
    if (QCoreApplication::instance())
        QCoreApplication::postEvent(&m_waker, new QEvent(QEvent::User));
}

} // namespace pakrun
