/*
 * Implements the log replay port. OpenPort opens the log as a regular file and builds a
 * CRunLogReader that pulls bytes through ReadLog. It then reads the log's settings text and the
 * bytes received before the first send, and refuses the open when those settings differ from the
 * script's. InBufferCount, ReadBytes and WriteBytes first call StartPlaying, which releases the
 * pre-send bytes once. Each WriteBytes reads the next recorded send and compares it byte for byte
 * with what the script sent; on a match, the bytes logged after that send go into m_input, and a
 * posted event wakes a waiting loop.
 */
#include "serial/ReplayPort.h"

#include "lang/Translation.h"
#include "serial/CommText.h"

#include "lang/SystemText.h"
#include "text/InputFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

namespace pakrun {

namespace {

/// Bytes as hex pairs for messages: "02 41 42 03".
QString HexBytes(const std::string& strBytes)
{
    // Each byte becomes two digits, high nibble first, so 0x1F gives 1F; an empty string is shown
    // as a word for none instead of nothing.
    static const char szHex[] = "0123456789ABCDEF";
    QString strOut;
    for (const char ch : strBytes) {
        const auto by = static_cast<unsigned char>(ch);
        if (!strOut.isEmpty())
            strOut += u' ';
        strOut += QLatin1Char(szHex[by >> 4]);
        strOut += QLatin1Char(szHex[by & 0x0F]);
    }
    return strOut.isEmpty() ? CCommText::tr("（なし）") : strOut;
}

/// True when the settings text of a log reads as these settings.
bool SameSettings(const std::string& strLogSettings, const LineSettings& settings)
{
    // Parsed values are compared, not the text; settings text that does not parse never matches.
    SettingsFault fault;
    const std::optional<LineSettings> logSettings = ParseLineSettings(strLogSettings, fault);
    return logSettings && *logSettings == settings;
}

} // namespace

CReplayPort::CReplayPort(std::string strDevice, std::string strFile)
    : m_strDevice(std::move(strDevice)), m_strFile(std::move(strFile))
{
}

void CReplayPort::OpenPort(const LineSettings& settings)
{
    // ClosePort first resets the reader, the file and the held bytes, so a reopen starts the log
    // from its beginning.
    ClosePort();
    OpenLogFile();
    // The reader pulls the log in pieces through ReadLog, so a read error reaches the caller as a
    // CCommError thrown from inside the reader.
    m_pReader = std::make_unique<CRunLogReader>(
        [this](char* pDst, std::size_t nMax) { return ReadLog(pDst, nMax); });
    std::string strLogSettings;
    msg::Message error;
    if (!m_pReader->ReadStart(strLogSettings, m_strReceivedFirst, error)) {
        ClosePort();
        ThrowNotALog(error);
    }
    if (!SameSettings(strLogSettings, settings)) {
        ClosePort();
        throw CCommError(m_strDevice, Utf8(CCommText::tr("スクリプトの設定 %1 がログの設定 %2 と違います")
                                               .arg(FromUtf8(QuoteForMessage(SettingsText(settings))),
                                                    FromUtf8(QuoteForMessage(strLogSettings)))));
    }
    // Playback starts at first use, not here, so the run's DiscardInput right after the open
    // clears an empty queue and keeps the first received bytes.
    m_nNextSend = 0;
    m_bPlaying = false;
    m_bOpen = true;
}

void CReplayPort::OpenLogFile()
{
    // Only a regular file is read, opened without waiting and checked again once open: a
    // pipe would hold the open until a writer came, a device such as /dev/zero never ends.
    const QString strFile = FromUtf8(m_strFile);
    // Existence is checked first, so a missing log gets its own message instead of an open
    // failure.
    if (!QFileInfo(strFile).exists())
        throw CCommError(m_strDevice, Utf8(CCommText::tr("再生するログ %1 がありません").arg(strFile)));
    m_file.setFileName(strFile);
    InputFailure failure;
    if (OpenRegularInputFile(strFile, m_file, failure))
        return;
    QString strCause;
    switch (failure.eKind) {
    case InputFailure::Directory:
        strCause = CCommText::tr("フォルダです");
        break;
    case InputFailure::NotAFile:
        strCause = CCommText::tr("通常のファイルではありません");
        break;
    default:
        strCause = CSystemText::FileCause(failure.strCause);
        break;
    }
    throw CCommError(m_strDevice, Utf8(CCommText::tr("ログ %1 を読めません（%2）").arg(strFile, strCause)));
}

std::size_t CReplayPort::ReadLog(char* pDst, std::size_t nMax)
{
    // QFile::read returns -1 on error and 0 at the end; the 0 goes back to the reader as the end
    // of the log.
    const qint64 nRead = m_file.read(pDst, static_cast<qint64>(nMax));
    if (nRead < 0)
        throw CCommError(m_strDevice, Utf8(CCommText::tr("ログ %1 を読めません（%2）")
                                               .arg(m_file.fileName(), CSystemText::FileCause(m_file.errorString()))));
    return static_cast<std::size_t>(nRead);
}

void CReplayPort::ThrowNotALog(const msg::Message& error) const
{
    throw CCommError(m_strDevice, Utf8(CCommText::tr("%1 は再生できる Pakrun のログではありません: %2")
                                           .arg(FromUtf8(m_strFile), TranslateMessage(error))));
}

void CReplayPort::ClosePort()
{
    m_input.Clear();
    m_pReader.reset();
    m_file.close();
    m_strReceivedFirst.clear();
    m_bOpen = false;
}

int CReplayPort::InBufferCount()
{
    StartPlaying();
    return m_input.Count();
}

int CReplayPort::OutBufferCount()
{
    CheckOpen();
    // Sends are taken whole by WriteBytes, so nothing is ever waiting to go out.
    return 0;
}

int CReplayPort::ReadBytes(unsigned char* pDst, int n)
{
    StartPlaying();
    return m_input.Read(pDst, n);
}

void CReplayPort::WriteBytes(const unsigned char* pData, int nLength)
{
    StartPlaying();
    // A negative length counts as an empty send, which is then checked against the log like any
    // other.
    const std::string strSent(reinterpret_cast<const char*>(pData), nLength > 0 ? static_cast<std::size_t>(nLength) : 0);
    // Steps are numbered from 1 in messages: after 3 sends have played, the next one is step 4.
    const QString strStep = QString::number(m_nNextSend + 1);
    RecordedSend send;
    msg::Message error;
    switch (m_pReader->ReadSend(send, error)) {
    case CRunLogReader::ENext::Error:
        // ThrowNotALog never returns, so control cannot fall through into the End case.
        ThrowNotALog(error);
    case CRunLogReader::ENext::End:
        throw CCommError(m_strDevice, Utf8(CCommText::tr("再生の %1 番目の送信: スクリプトは %2 を送りましたが、"
                                                         "ログにはこれ以上の送信がありません")
                                               .arg(strStep, HexBytes(strSent))));
    case CRunLogReader::ENext::Send:
        break;
    }
    // The comparison is exact: a single different byte or a different length fails the step.
    if (send.strSent != strSent)
        throw CCommError(m_strDevice, Utf8(CCommText::tr("再生の %1 番目の送信: スクリプトは %2 を送りましたが、"
                                                         "ログでは %3 を送っています（%4 行目の >SEND[%5]）")
                                               .arg(strStep, HexBytes(strSent), HexBytes(send.strSent))
                                               .arg(send.nLine)
                                               .arg(send.nPacket)));
    // Counted only after a match, so a failed send leaves the count where it was.
    ++m_nNextSend;
    MakeReadable(send.strReceivedAfter);
}

void CReplayPort::DiscardInput()
{
    CheckOpen();
    m_input.Clear();
}

void CReplayPort::SetModemLine(EModemLine eLine, bool bOn)
{
    (void)bOn;
    RefuseControl(eLine);
}

void CReplayPort::SetBreak(bool bOn)
{
    (void)bOn;
    RefuseControl(std::nullopt);
}

void CReplayPort::RefuseControl(std::optional<EModemLine> line) const
{
    CheckOpen();
    throw CCommError(m_strDevice, Utf8(CCommText::tr("ログの再生は送受信したバイトだけを再現し、%1 を再現できません")
                                           .arg(CCommText::ControlName(line))));
}

void CReplayPort::CheckOpen() const
{
    if (!m_bOpen)
        throw CCommError(m_strDevice, Utf8(CCommText::tr("ポートが開いていません")));
}

void CReplayPort::StartPlaying()
{
    // The run discards input right after the open; what the log shows received before the
    // first send came after that, so it becomes readable at the first use of the line.
    CheckOpen();
    // m_bPlaying is cleared at each open, so the pre-send bytes are released once per open.
    if (m_bPlaying)
        return;
    m_bPlaying = true;
    MakeReadable(m_strReceivedFirst);
    // Swapping with an empty string frees the string's storage as well as its contents.
    std::string().swap(m_strReceivedFirst);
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
