#pragma once
// Where the result log goes as its entries are written: the GUI collects the text for its
// log window, the headless runner streams it to the console and a file.

#include <cstddef>
#include <string>

namespace pakrun {

class ILogSink {
public:
    virtual ~ILogSink() = default;
    /// A run's header starts a new log: whatever the sink held before is dropped.
    virtual void Restart() = 0;
    /// Appends nSize bytes of log text (CP932, lines ended by CR LF).
    virtual void Append(const char* pData, std::size_t nSize) = 0;
};

/// Collects the log in a string owned by someone else (the main frame's pending text).
class CStringLogSink : public ILogSink {
public:
    explicit CStringLogSink(std::string& strText) : m_strText(strText) {}

    /// Starts from a fresh string with room for a run of some thousands of commands.
    void Restart() override;
    void Append(const char* pData, std::size_t nSize) override { m_strText.append(pData, nSize); }
    const std::string& Text() const { return m_strText; }

private:
    std::string& m_strText;
};

/// Collects the log like CStringLogSink and lets a watcher follow it as it is written:
/// each call hands out only the whole lines that came since the last one.
class CFollowedLogSink : public CStringLogSink {
public:
    using CStringLogSink::CStringLogSink;

    void Restart() override;
    /// The whole lines (each ended by its LF) written since the last call, at most the
    /// nMaxLines newest of them; empty when no line has been completed since.
    std::string TakeNewLines(std::size_t nMaxLines);

private:
    std::size_t m_nFollowed = 0;  ///< bytes of the text handed out or passed over
};

} // namespace pakrun
