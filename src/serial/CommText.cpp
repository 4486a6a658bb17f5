/*
 * Turns system error numbers, and Qt error texts that carry one, into translated messages about a
 * device, and builds the no-answer and no-data messages with their bounds in whole seconds.
 */
#include "serial/CommText.h"

#include "lang/SystemText.h"

#include <cerrno>

namespace pakrun {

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
    // Numbers without a device-specific wording get the system's own named text.
    return CSystemText::NamedSystemText(nErrno);
}

QString CCommText::CauseOfQtText(const QString& strText)
{
    const int nErrno = CSystemText::ErrnoOfText(strText);
    // The device wording replaces the Qt text only when ErrnoOfText returns a nonzero number;
    // otherwise the text is kept as it is.
    return nErrno != 0 ? SystemCause(nErrno) : strText;
}

namespace {

QString Seconds(std::chrono::milliseconds bound)
{
    // Integer division truncates: 1500 ms shows as 1 and 999 ms as 0.
    return CCommText::tr("%1 秒").arg(bound.count() / 1000);
}

} // namespace

QString CCommText::NoAnswerWithin(const QString& strHostPort, std::chrono::milliseconds bound, bool bConnecting)
{
    // Each case is a separate whole sentence, so each can be translated as a whole.
    return bConnecting ? tr("%1 から %2以内に応答がありません（接続中）").arg(strHostPort, Seconds(bound))
                       : tr("%1 から %2以内に応答がありません").arg(strHostPort, Seconds(bound));
}

QString CCommText::TookNoDataFor(const QString& strHostPort, std::chrono::milliseconds bound)
{
    return tr("回線が切れました。%1 が %2の間データを受け取りませんでした").arg(strHostPort, Seconds(bound));
}

QString CCommText::ControlName(std::optional<EModemLine> line)
{
    // No modem line stands for the break condition.
    if (!line)
        return tr("ブレーク");
    return *line == EModemLine::Dtr ? QStringLiteral("DTR") : QStringLiteral("RTS");
}

} // namespace pakrun
