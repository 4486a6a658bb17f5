/*
 * Finds the File>New template beside the program or in the installed data directory, trying the
 * English file first when English is chosen. It turns the template's bytes into lines that each
 * end in CR LF.
 */
#include "app/TemplateText.h"

#include "PakrunConfig.h"
#include "text/InputFile.h"

#include <QDir>
#include <QFileInfo>

namespace pakrun {

namespace {

/// strName beside the program, else in the installed data directory; empty when neither is.
QString FindExisting(const QString& strAppDir, const QString& strName)
{
    const QString strBeside = strAppDir + strName;
    if (QFileInfo::exists(strBeside))
        return strBeside;
    const QString strInstalled =
        QDir::cleanPath(strAppDir + QString::fromUtf8(kDataDirFromBinDir) + QLatin1Char('/') + strName);
    return QFileInfo::exists(strInstalled) ? strInstalled : QString();
}

} // namespace

QString FindTemplateFile(const QString& strAppDir, ELanguage eLanguage)
{
    const QString strName = QString::fromUtf8(kTemplateFile);
    // With no known program directory the bare name is returned, and it is then resolved against
    // the working directory when opened.
    if (strAppDir.isEmpty())
        return strName;
    if (eLanguage == ELanguage::English) {
        const QString strEnglish = FindExisting(strAppDir, QString::fromUtf8(kEnglishTemplateFile));
        if (!strEnglish.isEmpty())
            return strEnglish;
    }
    const QString strFound = FindExisting(strAppDir, strName);
    // A missing template still gives a path beside the program, so the caller's read fails there.
    return strFound.isEmpty() ? strAppDir + strName : strFound;
}

std::string ToCrLfLines(const std::string& strBytes)
{
    std::string strText;
    // The reserve allows for roughly one added CR per 16 bytes, plus a final line break.
    strText.reserve(strBytes.size() + strBytes.size() / 16 + 2);
    size_t nStart = 0;
    while (nStart < strBytes.size()) {
        size_t nEnd = strBytes.find('\n', nStart);
        const bool bLast = nEnd == std::string::npos;
        if (bLast)
            nEnd = strBytes.size();
        size_t nLineEnd = nEnd;
        // Only a CR directly before an LF is dropped, so "a\nb\r" becomes "a\r\nb\r\r\n".
        if (!bLast && nLineEnd > nStart && strBytes[nLineEnd - 1] == '\r')
            --nLineEnd;
        strText.append(strBytes, nStart, nLineEnd - nStart);
        strText.append("\r\n");
        // A trailing LF ends the loop without an extra empty line: "a\n" gives "a\r\n", and empty
        // input gives nothing.
        nStart = nEnd + 1;
    }
    return strText;
}

bool ReadTemplateLines(const QString& strPath, std::string& strText)
{
    strText.clear();
    // Read as a document is: a pipe, a device (/dev/zero) or a file over 256 MiB gives no template.
    InputFailure failure;
    const std::optional<std::string> bytes = ReadRegularInputFile(strPath, failure);
    if (!bytes)
        return false;
    strText = ToCrLfLines(*bytes);
    return true;
}

} // namespace pakrun
