#pragma once
// The built-in device "loop://": every byte written to it becomes readable at once, so that
// scripts can be tried without hardware. It has no line: the settings are taken as they are.

#include "run/CommPort.h"
#include "serial/ByteQueue.h"

#include <QObject>

namespace pakrun {

class CLoopbackPort : public ICommPort {
public:
    static constexpr const char* kDeviceName = "loop://";

    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override { return m_bOpen; }
    std::string DeviceName() const override { return kDeviceName; }
    int InBufferCount() override;
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;
    /// The loop has no line to set: taken as done.
    void SetModemLine(EModemLine eLine, bool bOn) override { (void)eLine; (void)bOn; CheckOpen(); }
    void SetBreak(bool bOn) override { (void)bOn; CheckOpen(); }

private:
    void CheckOpen() const;
    void WakeEventLoop();

    CByteQueue m_input;
    QObject m_waker;  ///< receives the event that wakes a waiting event loop
    bool m_bOpen = false;
};

} // namespace pakrun
