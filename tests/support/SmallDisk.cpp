/*
 * Creates a temporary folder and mounts a size-limited tmpfs on it. Failures are recorded in
 * m_strFailure instead of thrown, leaving IsMounted false so a test can skip, and the destructor
 * undoes only the steps that succeeded.
 */
#include "SmallDisk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pakrun::test {

CSmallDisk::CSmallDisk(unsigned long nBytes)
{
    std::string strTemplate = "/tmp/pakrun-small-disk-XXXXXX";
    if (::mkdtemp(strTemplate.data()) == nullptr) {
        m_strFailure = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    m_strPath = strTemplate;
    const std::string strOptions = "size=" + std::to_string(nBytes) + ",mode=0755";
    // MS_NOSUID and MS_NODEV make set-user-ID bits and device nodes on this mount have no effect.
    if (::mount("tmpfs", m_strPath.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, strOptions.c_str()) != 0) {
        m_strFailure = std::string("mount -t tmpfs: ") + std::strerror(errno);
        return;
    }
    m_bMounted = true;
}

CSmallDisk::~CSmallDisk()
{
    // MNT_DETACH detaches at once even while a file on it is still open, so the rmdir that follows
    // finds a plain empty folder.
    if (m_bMounted)
        ::umount2(m_strPath.c_str(), MNT_DETACH);
    if (!m_strPath.empty())
        ::rmdir(m_strPath.c_str());
}

} // namespace pakrun::test
