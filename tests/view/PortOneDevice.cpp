/*
 * Plug makes a fresh pseudo-terminal and maps port 1 to its slave path; Unplug, called only when
 * no run is active, removes both.
 */
#include "PortOneDevice.h"

#include "serial/PortMap.h"
#include "shell/RunLock.h"

#include <QTest>

namespace pakrun::test {

void CPortOneDevice::Plug()
{
    m_pDevice = std::make_unique<CPtyDevice>();
    CPortMap().SetDevice(1, m_pDevice->SlavePath());
}

void CPortOneDevice::Unplug()
{
    QVERIFY(!CRunLock::IsRunning());
    m_pDevice.reset();
    CPortMap().ResetDevice(1);
}

} // namespace pakrun::test
