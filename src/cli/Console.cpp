#include "cli/Console.h"

#include <QStringEncoder>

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

void CLogPrinter::PrintNew(const std::string& strText)
{
    // The log only grows during a run; should it ever be replaced, start over.
    if (strText.size() < m_nPrinted)
        m_nPrinted = 0;
    if (strText.size() == m_nPrinted)
        return;
    const QByteArrayView part(strText.data() + m_nPrinted, static_cast<qsizetype>(strText.size() - m_nPrinted));
    m_nPrinted = strText.size();
    const QString str = m_decoder.decode(part);
    PrintOut(str);
}

} // namespace pakrun::cli
