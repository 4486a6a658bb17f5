#include "cli/Console.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstdio>

namespace pakrun::cli {

namespace {

void Write(std::FILE* pFile, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), pFile);
    std::fflush(pFile);
}

} // namespace

QString FromCp932(const std::string& strBytes)
{
    QStringDecoder decoder("CP932");
    return decoder.decode(QByteArrayView(strBytes.data(), static_cast<qsizetype>(strBytes.size())));
}

std::string ToCp932(const QString& str)
{
    QStringEncoder encoder("CP932");
    const QByteArray bytes = encoder.encode(str);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ShowControls(const QString& str)
{
    QString strShown;
    strShown.reserve(str.size());
    for (const QChar ch : str) {
        if (ch.category() == QChar::Other_Control && ch != u'\n')
            strShown += QStringLiteral("\\x") + QString::number(ch.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            strShown += ch;
    }
    return strShown;
}

void PrintOut(const QString& str)
{
    Write(stdout, str.toUtf8());
}

void PrintErr(const QString& str)
{
    Write(stderr, str.toUtf8());
}

void PrintError(const QString& strMessage)
{
    PrintErr(QStringLiteral("pakrun-cli: ") + strMessage + u'\n');
}

CLogPrinter::CLogPrinter() : m_lastFlush(std::chrono::steady_clock::now())
{
    // Fully buffered even on a terminal: the flushes below decide when the console gets it.
    std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
}

void CLogPrinter::PrintNew(const std::string& strText, bool bFlush)
{
    // Between flushes nothing is converted or written: a run of many short commands pays
    // for its printing once per interval instead of in every pump.
    const auto now = std::chrono::steady_clock::now();
    if (!bFlush && now - m_lastFlush < kFlushInterval)
        return;
    // The log only grows during a run; should it ever be replaced, start over.
    if (strText.size() < m_nPrinted)
        m_nPrinted = 0;
    if (m_nPrinted == strText.size())
        return;
    // Converted and written in slices, so a dump of megabytes needs no copy of its size.
    constexpr std::size_t kSlice = 256 * 1024;
    while (m_nPrinted < strText.size()) {
        const std::size_t nSize = std::min(kSlice, strText.size() - m_nPrinted);
        m_strUtf8.clear();
        m_converter.Convert(strText.data() + m_nPrinted, nSize, m_strUtf8);
        std::fwrite(m_strUtf8.data(), 1, m_strUtf8.size(), stdout);
        m_nPrinted += nSize;
    }
    std::fflush(stdout);
    m_lastFlush = now;
}

} // namespace pakrun::cli
