#include "cli/Console.h"

#include "cli/CliText.h"
#include "lang/SystemText.h"
#include "cli/ExitCodes.h"
#include "text/Cp932Codec.h"
#include "text/FileName.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pakrun::cli {

namespace {

/// Why stdout failed (its errno), or 0 while it works.
int g_nStdoutErrno = 0;

/// Writes to stdout unless it failed before; remembers the first failure.
void WriteOut(const char* pData, std::size_t nSize, bool bFlush)
{
    if (g_nStdoutErrno != 0)
        return;
    errno = 0;
    const bool bOk = (nSize == 0 || std::fwrite(pData, 1, nSize, stdout) == nSize) && (!bFlush || std::fflush(stdout) == 0);
    if (!bOk)
        g_nStdoutErrno = errno != 0 ? errno : EIO;
}

/// stdout is the null device (> /dev/null), which discards whatever it is given.
bool IsStdoutNullDevice()
{
#ifdef Q_OS_UNIX
    struct stat out {};
    struct stat null {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(out.st_mode)
           && out.st_rdev == null.st_rdev;
#else
    return false;
#endif
}

void WriteErr(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString FromCp932(const std::string& strBytes)
{
    return pakrun::FromCp932(QByteArray::fromStdString(strBytes));
}

std::string ToCp932(const QString& str)
{
    return pakrun::ToCp932(str).toStdString();
}

std::string TitleOf(const QString& strPath)
{
    const QString strName = QFileInfo(strPath).fileName();
    for (qsizetype i = 0; i < strName.size(); ++i) {
        if (KeptByte(strName, i) >= 0)
            return FileNameBytes(strName).toStdString();
    }
    return ToCp932(strName);
}

char16_t ConsoleSafe(char16_t ch)
{
    const bool bControl = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
    return bControl && ch != u'\t' && ch != u'\r' && ch != u'\n' ? char16_t{0xFFFD} : ch;
}

QString ShowControls(const QString& str)
{
    QString strShown;
    strShown.reserve(str.size());
    for (qsizetype i = 0; i < str.size(); ++i) {
        const QChar ch = str[i];
        // A byte of a file name that is not UTF-8 is shown as the byte it is.
        const int nByte = KeptByte(str, i);
        if (nByte >= 0)
            strShown += QStringLiteral("\\x") + QString::number(nByte, 16).toUpper();
        else if (ch.category() == QChar::Other_Control && ch != u'\n')
            strShown += QStringLiteral("\\x") + QString::number(ch.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            strShown += ch;
    }
    return strShown;
}

void PrintOut(const QString& str)
{
    const QByteArray bytes = str.toUtf8();
    WriteOut(bytes.constData(), static_cast<std::size_t>(bytes.size()), true);
}

void PrintErr(const QString& str)
{
    // A name given on the command line (a script, a device) can hold control characters too.
    WriteErr(ShowControls(str).toUtf8());
}

void IgnoreBrokenPipeSignal()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int FinishStdout(int nExit)
{
    WriteOut(nullptr, 0, true);
    if (g_nStdoutErrno == 0)
        return nExit;
    PrintError(CCliText::tr("標準出力に書けません: %1。表示はそこで止めました")
                   .arg(CSystemText::FileCause(qt_error_string(g_nStdoutErrno))));
    return nExit == kExitOk ? kExitIoFailed : nExit;
}

void PrintError(const QString& strMessage)
{
    PrintErr(QStringLiteral("pakrun-cli: ") + strMessage + u'\n');
}

CLogPrinter::CLogPrinter() : m_converter(ConsoleSafe), m_lastFlush(std::chrono::steady_clock::now()), m_bDiscarded(IsStdoutNullDevice())
{
    // Fully buffered even on a terminal: the flushes below decide when the console gets it.
    std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
}

void CLogPrinter::Print(const char* pData, std::size_t nSize)
{
    // Nothing is converted for a stdout that failed, nor for one that throws it all away
    // (a run in CI that keeps only its --log file).
    if (g_nStdoutErrno != 0 || m_bDiscarded)
        return;
    // Converted in slices, so that the text of a long piece needs no copy of its size.
    constexpr std::size_t kSlice = 256 * 1024;
    for (std::size_t nDone = 0; nDone < nSize;) {
        const std::size_t nPart = std::min(kSlice, nSize - nDone);
        m_strUtf8.clear();
        m_converter.Convert(pData + nDone, nPart, m_strUtf8);
        WriteOut(m_strUtf8.data(), m_strUtf8.size(), false);
        nDone += nPart;
    }
}

void CLogPrinter::Flush(bool bForce)
{
    const auto now = std::chrono::steady_clock::now();
    if (!bForce && now - m_lastFlush < kFlushInterval)
        return;
    WriteOut(nullptr, 0, true);
    m_lastFlush = now;
}

} // namespace pakrun::cli
