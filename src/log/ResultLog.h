#pragma once
// The entries of a run's result log, written into the pending text that the shell shows
// when the run is over. CP932 bytes, lines ended by CR LF.

#include <string>

namespace pakrun {

class CResultLog {
public:
    explicit CResultLog(std::string& strPendingText) : m_strText(strPendingText) {}

    /// Replaces the log with the header of a run.
    void LogStart(const std::string& strTitle, const std::string& strSettings, const std::string& strTimeStamp);
    void LogSend(int n, const unsigned char* pData, int nLength);
    void LogReceivePacket(int n);  ///< ">RECEIVE[n]"
    void LogReceiveCount(int n);   ///< ">RECEIVE n"
    void LogReceiveBare();         ///< ">RECEIVE"
    /// The result of a waiting receive: count, status OK or CANCELED, and the dump.
    void LogReceiveResult(const unsigned char* pData, int nCount, bool bOk);
    void LogWait(unsigned int ms);
    /// The result of a drain: the count waiting and, when they could be read, the bytes.
    /// After a failed read (pData null or nRead short) only the bytes read are dumped.
    void LogDrainResult(int nWaiting, const unsigned char* pData, int nRead);
    void LogEnd(const std::string& strTimeStamp);

    const std::string& Text() const { return m_strText; }

private:
    /// Received bytes framed by tab dash lines; nothing when there are none.
    void AppendReceivedBytes(const unsigned char* pData, int nCount);

    std::string& m_strText;
};

} // namespace pakrun
