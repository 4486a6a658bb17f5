/*
 * Turns a system error text into a short translated file cause. An errno of 0 from ErrnoOfText
 * gives the text back unchanged, and an unlisted errno keeps the text with its errno name.
 */
#include "cli/CliText.h"

#include "serial/CommText.h"

#include <cerrno>

namespace pakrun::cli {

QString CCliText::FileCause(const QString& strSystemText)
{
    const int nErrno = CCommText::ErrnoOfText(strSystemText);
    switch (nErrno) {
    case 0: return strSystemText;
    case ENOENT: return tr("ファイルまたはフォルダがありません");
    case EACCES:
    case EPERM: return tr("権限がありません");
    case ENOSPC: return tr("ディスクに空きがありません");
    case EROFS: return tr("読み取り専用のファイルシステムです");
    case EISDIR: return tr("フォルダです");
    case EPIPE: return tr("読み手のいないパイプです");
    default: break;
    }
    return tr("%1（%2）").arg(strSystemText, CCommText::ErrnoName(nErrno));
}

} // namespace pakrun::cli
