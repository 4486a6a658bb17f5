#include "serial/CommText.h"

#include <cerrno>
#include <cstring>  // strerrorname_np

namespace pakrun {

namespace {

/// System error numbers are small; the texts of those above are looked for in vain.
constexpr int kMaxErrno = 200;

} // namespace

QString CCommText::SystemCause(int nErrno)
{
    switch (nErrno) {
    case ENOENT: return tr("デバイスがありません");
    case EACCES:
    case EPERM: return tr("デバイスを使う権限がありません");
    case EBUSY: return tr("デバイスは他のプログラムが使用中です");
    case ENXIO:
    case ENODEV: return tr("デバイスが応答しません（接続されていないか、取り外されています）");
    case EIO: return tr("デバイスとの入出力でエラーが起きました");
    case ENOTTY: return tr("シリアルデバイスではありません");
    case EINVAL: return tr("デバイスがこの操作または設定を受け付けません");
    case ETIMEDOUT: return tr("時間内に応答がありませんでした");
    case ECONNREFUSED: return tr("接続を拒否されました");
    case EHOSTUNREACH:
    case ENETUNREACH: return tr("相手のホストに届きません");
    default: break;
    }
    return tr("%1（%2）").arg(qt_error_string(nErrno), ErrnoName(nErrno));
}

int CCommText::ErrnoOfText(const QString& strText)
{
    for (int nErrno = 1; nErrno < kMaxErrno; ++nErrno)
        if (qt_error_string(nErrno) == strText)
            return nErrno;
    return 0;
}

QString CCommText::CauseOfQtText(const QString& strText)
{
    const int nErrno = ErrnoOfText(strText);
    return nErrno != 0 ? SystemCause(nErrno) : strText;
}

QString CCommText::ErrnoName(int nErrno)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char* pszName = ::strerrorname_np(nErrno))
        return QString::fromLatin1(pszName);
#endif
    return QStringLiteral("errno %1").arg(nErrno);
}

} // namespace pakrun
