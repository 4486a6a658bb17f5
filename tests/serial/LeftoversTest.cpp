// The files of served devices noted for removal are gone when a signal ends the program,
// as the desktop program is ended by SIGTERM: a child process notes a file and is signalled.

#include "serial/Leftovers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pakrun {
namespace {

TEST(Leftovers, AreRemovedWhenASignalEndsTheProgram)
{
    QTemporaryDir dir;
    for (const int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        const std::string strPath = dir.filePath(QStringLiteral("link-%1").arg(nSignal)).toStdString();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only async-signal-safe calls from here on, then the signal.
            for (const int n : {SIGINT, SIGTERM, SIGHUP})
                ::signal(n, SIG_DFL);
            ::close(::open(strPath.c_str(), O_CREAT | O_WRONLY, 0600));
            RememberLeftover(strPath);
            RemoveLeftoversOnSignals();
            ::raise(nSignal);
            ::_exit(0);
        }
        int nStatus = 0;
        ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == nSignal) << nStatus;
        EXPECT_NE(::access(strPath.c_str(), F_OK), 0) << strPath;
    }
}

} // namespace
} // namespace pakrun
