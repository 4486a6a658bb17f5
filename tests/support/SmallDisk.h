#pragma once
// A file system that runs out of room: a tmpfs of a few pages mounted on a temporary folder,
// for tests of what a full disk does to the files a program writes. Mounting needs root (or
// CAP_SYS_ADMIN); where it is refused the disk is not there and the test skips.

#include <string>

namespace pakrun::test {

class CSmallDisk {
public:
    /// Mounts a tmpfs of nBytes (rounded up to pages).
    explicit CSmallDisk(unsigned long nBytes);
    ~CSmallDisk();
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;

    bool IsMounted() const { return m_bMounted; }
    /// Why it could not be mounted.
    const std::string& Failure() const { return m_strFailure; }
    /// The folder it is mounted on.
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
    std::string m_strFailure;
    bool m_bMounted = false;
};

} // namespace pakrun::test
