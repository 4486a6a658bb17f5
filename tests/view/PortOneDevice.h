#pragma once
// The device behind port 1 for the view tests that run scripts: a pseudo-terminal made anew
// for each test, which port 1 opens until the test ends.

#include "PtyDevice.h"

#include <memory>

namespace pakrun::test {

class CPortOneDevice {
public:
    /// Makes the device and maps port 1 to it (in a test's init).
    void Plug();
    /// Checks that no run holds the program, then removes the device and the mapping (in a
    /// test's cleanup).
    void Unplug();
    /// The device, while plugged.
    CPtyDevice* operator->() const { return m_pDevice.get(); }

private:
    std::unique_ptr<CPtyDevice> m_pDevice;
};

} // namespace pakrun::test
