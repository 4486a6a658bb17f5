#pragma once
// --capture FILE: every byte that the runs of a call send and receive, with its time and
// direction, as one pcapng file for Wireshark and tshark (see log/Pcapng.h). Like the log,
// the file appears whole when the call ends, or not at all.

#include "cli/AtomicFile.h"
#include "run/CommPort.h"

#include <QString>

#include <functional>
#include <memory>

namespace pakrun::cli {

class CCaptureFile {
public:
    explicit CCaptureFile(const QString& strPath);

    /// Creates the file and writes the capture's header; false with strError set (empty
    /// when fnCancelled gave up).
    bool Open(QString& strError, const std::function<bool()>& fnCancelled);
    /// A port that passes every call on to pLine and captures its bytes into this file,
    /// which must outlive it. One port at a time: its calls may come from another thread
    /// than the file's other calls, but never at the same time.
    std::unique_ptr<ICommPort> Wrap(std::unique_ptr<ICommPort> pLine);
    /// Puts the file in place; false with strError set.
    bool Commit(QString& strError) { return m_file.Commit(strError); }

private:
    CAtomicFile m_file;
};

} // namespace pakrun::cli
