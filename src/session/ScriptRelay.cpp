/*
 * Passes script-text and alert calls from a run's thread to the thread that made the relay; on
 * that thread they go straight through. From any other thread, CallOnOwner queues the call to
 * m_context and blocks on m_answered until it has run or SetOpen(false) ends the wait. An
 * exception thrown on the owner's thread is thrown again to the caller. GetLine fetches up to
 * kLinesPerFetch lines in one trip and serves later lines from that batch until NoteEdited changes
 * the edit count.
 */
#include "session/ScriptRelay.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>

namespace pakrun {

namespace {
/// Lines fetched in one call from another thread.
constexpr int kLinesPerFetch = 256;
} // namespace

CScriptRelay::CScriptRelay(IScriptText& text, IAlerts& alerts) : m_text(text), m_alerts(alerts)
{
}

bool CScriptRelay::OnOwnerThread() const
{
    // m_context was made with the relay, so its thread is the one text and alerts live on.
    return QThread::currentThread() == m_context.thread();
}

void CScriptRelay::SetOpen(bool bOpen)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = bOpen;
    }
    // Waiters recheck m_bOpen on each wake, so shutting releases every blocked caller at once.
    m_answered.notify_all();
}

bool CScriptRelay::CallOnOwner(const std::function<void()>& fn) const
{
    // The answer lives beyond a wait that was given up, for the queued call to set.
    struct Answer {
        bool bDone = false;
        std::exception_ptr pError;  ///< thrown by fn, thrown again on the waiting thread
    };
    auto pAnswer = std::make_shared<Answer>();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A shut relay queues nothing. A call queued while open but run after shutting skips fn
        // and leaves bDone false.
        if (!m_bOpen)
            return false;
    }
    QMetaObject::invokeMethod(
        const_cast<QObject*>(&m_context),
        [this, pAnswer, fn] {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_bOpen)
                    return;
            }
            std::exception_ptr pError;
            try {
                fn();
            } catch (...) {
                pError = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                pAnswer->bDone = true;
                pAnswer->pError = pError;
            }
            m_answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_mutex);
    // pAnswer is shared, so a queued call that runs after this wait gave up still writes into live
    // memory.
    m_answered.wait(lock, [&] { return pAnswer->bDone || !m_bOpen; });
    if (pAnswer->pError)
        std::rethrow_exception(pAnswer->pError);
    return pAnswer->bDone;
}

int CScriptRelay::GetLineCount() const
{
    if (OnOwnerThread())
        return m_text.GetLineCount();
    // Results live beyond a wait that was given up, as the answer does.
    auto pCount = std::make_shared<int>(0);
    CallOnOwner([this, pCount] { *pCount = m_text.GetLineCount(); });
    // Stays 0 when the relay was shut before the count came back.
    return *pCount;
}

bool CScriptRelay::CachedLine(int nLine, std::string& strLine) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A hit needs a batch fetched at the current edit count, with nLine in [m_nCacheFirst,
    // m_nCacheFirst + size).
    const int nIndex = nLine - m_nCacheFirst;
    if (m_nCacheEdits != m_nEdits.load() || nIndex < 0 || nIndex >= static_cast<int>(m_cache.size()))
        return false;
    strLine = m_cache[static_cast<std::size_t>(nIndex)];
    return true;
}

std::string CScriptRelay::GetLine(int nLine) const
{
    if (OnOwnerThread())
        return m_text.GetLine(nLine);
    std::string strLine;
    if (CachedLine(nLine, strLine))
        return strLine;
    auto pLine = std::make_shared<std::string>();
    CallOnOwner([this, nLine, pLine] {
        // On the owner's thread no edit can come between the count and the lines.
        const unsigned nEdits = m_nEdits.load();
        const int nEnd = std::max(nLine, std::min(nLine + kLinesPerFetch, m_text.GetLineCount()));
        std::vector<std::string> lines;
        lines.reserve(static_cast<std::size_t>(nEnd - nLine + 1));
        lines.push_back(m_text.GetLine(nLine));
        for (int i = nLine + 1; i < nEnd; ++i)
            lines.push_back(m_text.GetLine(i));
        *pLine = lines.front();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cache = std::move(lines);
        m_nCacheFirst = nLine;
        m_nCacheEdits = nEdits;
    });
    // Empty when the relay was shut before the answer came.
    return *pLine;
}

void CScriptRelay::SelectLine(int nLine)
{
    if (OnOwnerThread())
        m_text.SelectLine(nLine);
    else
        CallOnOwner([this, nLine] { m_text.SelectLine(nLine); });
}

void CScriptRelay::ShowAlert(const msg::Message& text, EAlertIcon icon)
{
    if (OnOwnerThread())
        m_alerts.ShowAlert(text, icon);
    else
        CallOnOwner([this, text, icon] { m_alerts.ShowAlert(text, icon); });
}

} // namespace pakrun
