/* The plain C reference of a simulated device: opens a new pseudo-terminal, links LINK to the
 * other end, and sends back every byte it reads until it is ended by a signal.
 *   c_pty_echo LINK */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

static volatile sig_atomic_t g_bStop = 0;

static void OnSignal(int nSignal)
{
    (void)nSignal;
    g_bStop = 1;
}

int main(int argc, char* argv[])
{
    if (argc != 2) {
        fprintf(stderr, "usage: c_pty_echo LINK\n");
        return 64;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return 2;
    const char* pszSlave = ptsname(master);
    const int slave = open(pszSlave, O_RDWR | O_NOCTTY); /* held, so a client's close is no hang-up */
    struct termios tio;
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    if (symlink(pszSlave, argv[1]) != 0) {
        perror(argv[1]);
        return 2;
    }
    struct sigaction action = {0};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, NULL);
    fprintf(stderr, "pty: %s\n", pszSlave);
    unsigned char buf[4096];
    while (!g_bStop) {
        struct pollfd pfd = {master, POLLIN, 0};
        if (poll(&pfd, 1, -1) <= 0)
            continue;
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0 && write(master, buf, (size_t)n) != n)
            break;
    }
    unlink(argv[1]);
    close(slave);
    close(master);
    return 0;
}
