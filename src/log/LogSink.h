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

} // namespace pakrun
