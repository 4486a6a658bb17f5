#include "lang/SystemText.h"

#include <cerrno>
#include <cstring>  // strerrorname_np

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace pakrun {

namespace {

/// System error numbers are small; the texts of those above are looked for in vain.
constexpr int kMaxErrno = 200;

#ifdef Q_OS_WIN
/// Qt for Windows describes a failed file call by the system's text of its Windows error
/// (qt_error_string of GetLastError()), whose numbers are not those of errno: these are
/// looked for first.
struct WinError {
    DWORD dwError;
    int nErrno;
};
constexpr WinError kWinErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},  {ERROR_PATH_NOT_FOUND, ENOENT}, {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_DISK_FULL, ENOSPC},       {ERROR_HANDLE_DISK_FULL, ENOSPC}, {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_BROKEN_PIPE, EPIPE},      {ERROR_NO_DATA, EPIPE},
};
#endif

} // namespace

int CSystemText::ErrnoOfText(const QString& strText)
{
#ifdef Q_OS_WIN
    for (const WinError& error : kWinErrors) {
        if (qt_error_string(static_cast<int>(error.dwError)) == strText)
            return error.nErrno;
    }
#endif
    // Qt's text is translated with Qt's own translation; the C library's is not.
    for (int nErrno = 1; nErrno < kMaxErrno; ++nErrno)
        if (qt_error_string(nErrno) == strText || QString::fromLocal8Bit(std::strerror(nErrno)) == strText)
            return nErrno;
    return 0;
}

QString CSystemText::ErrnoName(int nErrno)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char* pszName = ::strerrorname_np(nErrno))
        return QString::fromLatin1(pszName);
#endif
    return QStringLiteral("errno %1").arg(nErrno);
}

QString CSystemText::NamedSystemText(int nErrno)
{
    return tr("%1（%2）").arg(qt_error_string(nErrno), ErrnoName(nErrno));
}

QString CSystemText::FileCause(const QString& strSystemText)
{
    const int nErrno = ErrnoOfText(strSystemText);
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
    return NamedSystemText(nErrno);
}

} // namespace pakrun
