#include "cli/CheckCommand.h"

#include "cli/CliText.h"
#include "cli/Console.h"
#include "cli/ExitCodes.h"
#include "cli/ScriptSource.h"
#include "log/HexDump.h"
#include "script/Script.h"

#include <algorithm>
#include <vector>

namespace pakrun::cli {

namespace {

/// Writes "??" over the hex cells of the packet's any-bytes in its dump (lines of
/// "OFFSET ; CELLS : CHARACTERS", sixteen cells of three characters a line).
void MarkAnyBytes(const PacketDef& packet, std::string& strDump)
{
    std::size_t nLineStart = 0;
    for (int nFirst = 0; nFirst < packet.nLength; nFirst += 16) {
        const std::size_t nCells = strDump.find(" ; ", nLineStart) + 3;
        for (int i = nFirst; i < packet.nLength && i < nFirst + 16; ++i) {
            if (packet.IsAnyByte(i))
                strDump.replace(nCells + 3 * static_cast<std::size_t>(i - nFirst), 2, "??");
        }
        nLineStart = strDump.find('\n', nLineStart) + 1;
    }
}

/// A CP932 dump as console text with LF line ends; the hex cell of a byte of any value
/// ("??", or a checksum checked on receipt) shows "??".
QString DumpText(const PacketDef& packet)
{
    std::string strDump;
    HexDump(packet.pData.get(), packet.nLength, strDump, nullptr);
    if (packet.HasAnyByte())
        MarkAnyBytes(packet, strDump);
    QString str = FromCp932(strDump);
    str.remove(u'\r');
    return str;
}

/// The byte positions marked in marks as runs: "3-6", "0, 3-6, 9".
QString PositionText(const std::vector<bool>& marks)
{
    QStringList runs;
    const int nCount = static_cast<int>(marks.size());
    for (int i = 0; i < nCount; ++i) {
        if (!marks[static_cast<std::size_t>(i)])
            continue;
        const int nFirst = i;
        while (i + 1 < nCount && marks[static_cast<std::size_t>(i + 1)])
            ++i;
        runs += nFirst == i ? QString::number(i) : QStringLiteral("%1-%2").arg(nFirst).arg(i);
    }
    return runs.join(QStringLiteral(", "));
}

/// What the "??" cells of a packet's dump are, a line each: the bytes of its "??" fields,
/// then each checksum that a receive checks over the bytes that arrived, with its range.
QString AnyByteNotes(const PacketDef& packet)
{
    const std::size_t nLength = static_cast<std::size_t>(packet.nLength);
    std::vector<bool> anyFields(packet.anyBytes);
    QString strNotes;
    for (const CheckedSum& sum : packet.checkedSums) {
        std::vector<bool> sumBytes(nLength, false);
        for (int i = sum.nPos; i < sum.nPos + sum.nWidth; ++i) {
            sumBytes[static_cast<std::size_t>(i)] = true;
            anyFields[static_cast<std::size_t>(i)] = false;
        }
        const QString strField = QStringLiteral("%1(%2:%3)")
                                     .arg(QString::fromLatin1(ChecksumName(sum.eKind)))
                                     .arg(sum.a)
                                     .arg(sum.b);
        strNotes += CCliText::tr("  バイト %1: %2（受信したバイトで照合）").arg(PositionText(sumBytes), strField) + u'\n';
    }
    if (std::find(anyFields.begin(), anyFields.end(), true) == anyFields.end())
        return strNotes;
    return CCliText::tr("  バイト %1: ??（任意の値）").arg(PositionText(anyFields)) + u'\n' + strNotes;
}

void PrintCompiled(const CScript& script)
{
    QString strOut = QStringLiteral("$Setting \"%1\"\n").arg(FromCp932(script.m_strSettings));
    for (int n = 0; n <= script.m_nLastPacket && n < kMaxPackets; ++n) {
        const PacketDef& packet = script.m_packets[static_cast<std::size_t>(n)];
        strOut += QStringLiteral("$[%1] %2 byte(s)\n").arg(QString::number(n), QString::number(packet.nLength));
        strOut += DumpText(packet);
        if (packet.HasAnyByte())
            strOut += AnyByteNotes(packet);
    }
    PrintOut(ShowControls(strOut));
}

} // namespace

int RunCheck(const QString& strPath, bool bStrict)
{
    QString strError;
    std::optional<std::string> bytes = ReadScriptFile(strPath, strError);
    if (!bytes) {
        PrintError(strError);
        return kExitIoFailed;
    }
    CCliScriptText text(std::move(*bytes));
    CConsoleAlerts alerts(strPath, text);
    CScript script(text);
    script.m_bStrict = bStrict;
    if (const std::optional<ScriptError> error = script.CheckBeforeRun()) {
        alerts.ShowScriptError(*error);
        return kExitScriptError;
    }
    PrintCompiled(script);
    return kExitOk;
}

int RunChecks(const CliOptions& opts)
{
    int nExit = kExitOk;
    for (const QString& strPath : opts.scripts) {
        if (opts.scripts.size() > 1)
            PrintOut(strPath + QStringLiteral(":\n"));
        const int nScriptExit = RunCheck(strPath, opts.bStrict);
        if (nExit == kExitOk)
            nExit = nScriptExit;
        if (opts.bFailFast && nScriptExit != kExitOk)
            break;
    }
    return nExit;
}

} // namespace pakrun::cli
