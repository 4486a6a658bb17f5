#pragma once
// The script text and the boxes of a window, reachable from the thread that carries a run
// out. On the window's own thread every call goes straight through. From another thread a
// call is queued to the window's thread and waited for, so that a line edited during a run
// runs as edited; lines come in batches, kept until the text is next edited. A relay that is
// shut (a cancel, the run's end) answers such calls at once: an empty line, no box. So the
// window's thread never waits on the run while the run waits on it.

#include "script/ScriptText.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pakrun {

class CScriptRelay : public IScriptText, public IAlerts {
public:
    /// Made on the thread of text and alerts, which must outlive the relay.
    CScriptRelay(IScriptText& text, IAlerts& alerts);

    int GetLineCount() const override;
    std::string GetLine(int nLine) const override;
    void SelectLine(int nLine) override;
    void ShowAlert(const msg::Message& text, EAlertIcon icon) override;

    /// The text changed: lines fetched before are fetched again. Any thread.
    void NoteEdited() { ++m_nEdits; }
    /// Lets calls from other threads through (true) or answers them at once (false). Any thread.
    void SetOpen(bool bOpen);

private:
    bool OnOwnerThread() const;
    /// Runs fn on the owner's thread and waits for it; false when the relay was shut first.
    bool CallOnOwner(const std::function<void()>& fn) const;
    /// The cached line nLine; false when it is not cached for the text as it stands.
    bool CachedLine(int nLine, std::string& strLine) const;

    IScriptText& m_text;
    IAlerts& m_alerts;
    QObject m_context;  ///< lives on the owner's thread; queued calls run there
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_answered;
    bool m_bOpen = false;
    std::atomic<unsigned> m_nEdits{0};
    // The batch of lines last fetched from another thread, guarded by m_mutex.
    mutable std::vector<std::string> m_cache;
    mutable int m_nCacheFirst = 0;
    mutable unsigned m_nCacheEdits = 0;
};

} // namespace pakrun
