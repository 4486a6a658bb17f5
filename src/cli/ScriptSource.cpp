/*
 * Reads a script file into bytes and turns each input failure into one message that names the
 * file; it also prints the script's error boxes to standard error. CCliScriptText holds the lines
 * and remembers the line the engine last selected. CConsoleAlerts takes that selection at each
 * box, so a selected line followed by a box prints as FILE:LINE, and the next box without a new
 * selection prints without a line.
 */
#include "cli/ScriptSource.h"

#include "cli/CliText.h"
#include "lang/SystemText.h"
#include "cli/Console.h"
#include "text/InputFile.h"
#include "lang/Translation.h"

namespace pakrun::cli {

std::optional<std::string> ReadScriptFile(const QString& strPath, QString& strError, const FnCancelled& fnCancelled)
{
    InputFailure failure;
    std::optional<std::string> bytes = ReadInputFile(strPath, failure, fnCancelled);
    if (bytes)
        return bytes;
    QString strCause;
    switch (failure.eKind) {
    case InputFailure::Cancelled:
        // A cancel is not a failure to report, and the empty error tells the caller not to print
        // one.
        strError.clear();
        return std::nullopt;
    case InputFailure::Open:
    case InputFailure::Read:
        strCause = CSystemText::FileCause(failure.strCause);
        break;
    case InputFailure::Directory:
        strCause = CCliText::tr("フォルダです");
        break;
    case InputFailure::NotAFile:
        strCause = CCliText::tr("ファイルでもパイプでもありません");
        break;
    case InputFailure::TooLarge:
        // A negative size prints the limit instead of the size.
        strCause = failure.nSize < 0 ? CCliText::tr("%1 を超えています").arg(DescribeSize(kMaxInputBytes))
                                     : CCliText::tr("大きさが %1 あります").arg(DescribeSize(failure.nSize));
        strCause = CCliText::tr("%1。スクリプトは 256 MiB までです").arg(strCause);
        break;
    }
    strError = CCliText::tr("'%1' を読めません: %2").arg(strPath, strCause);
    return std::nullopt;
}

int CCliScriptText::TakeSelection()
{
    const int nSelected = m_nSelected;
    // The selection is forgotten here, so a later box with no new selection prints without a line.
    m_nSelected = -1;
    return nSelected;
}

void CConsoleAlerts::ShowAlert(const msg::Message& text, EAlertIcon /*icon*/)
{
    const int nSelected = m_text.TakeSelection();
    // -1 for no selection becomes 0, the "none" of LastLine.
    m_nLastLine = nSelected + 1;
    m_strLastMessage = MessageLine(text);
    if (m_fnBefore)
        m_fnBefore();
    PrintErr(FormatAlert(m_strFile, nSelected, text) + u'\n');
}

void CConsoleAlerts::ShowScriptError(const ScriptError& error)
{
    m_text.SelectLine(error.nLine);
    ShowAlert(error.text, EAlertIcon::Warning);
}

QString CConsoleAlerts::MessageLine(const msg::Message& text)
{
    QString strMessage = TranslateMessage(text);
    strMessage.remove(u'\r');
    // Japanese lines join as they are; a line break between Latin words becomes a blank.
    for (qsizetype n = strMessage.indexOf(u'\n'); n >= 0; n = strMessage.indexOf(u'\n', n)) {
        const bool bLatin = n > 0 && n + 1 < strMessage.size() && strMessage[n - 1].unicode() < 0x100
            && strMessage[n + 1].unicode() < 0x100;
        strMessage.replace(n, 1, bLatin ? QStringLiteral(" ") : QString());
    }
    return ShowControls(strMessage);
}

QString CConsoleAlerts::FormatAlert(const QString& strFile, int nSelected, const msg::Message& text)
{
    const QString strMessage = MessageLine(text);
    if (nSelected < 0)
        return QStringLiteral("%1: %2").arg(strFile, strMessage);
    return QStringLiteral("%1:%2: %3").arg(strFile, QString::number(nSelected + 1), strMessage);
}

} // namespace pakrun::cli
