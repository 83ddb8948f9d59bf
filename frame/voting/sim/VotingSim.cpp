// kp-voting-sim: plays the classroom voting receiver on a pseudo-terminal.
// It prints the terminal's path (to name in the voting settings), sends each
// line typed on its input to the application ("LAYOUT 0", "KEY 17",
// "ANSWER 3,B", ...; see docs/voting-receiver.md) and prints each command
// line the application sends back. With --answers N it answers every START
// itself: handsets 1..N, cycling through A, B, C.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
bool writeAll(int fd, const std::string& text) {
    size_t off = 0;
    while (off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    int answers = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--answers") == 0 && i + 1 < argc) answers = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--answers N]\n", argv[0]);
            return 2;
        }
    }
    if (answers < 0 || answers > 9999) answers = 0;
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    std::printf("%s\n", name);
    std::fflush(stdout);
    writeAll(master, "HELLO kp-voting-sim\n");
    std::string fromApp, fromUser;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        char buf[512];
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break; // end of input: the receiver is unplugged
            fromUser.append(buf, size_t(n));
            for (size_t end; (end = fromUser.find('\n')) != std::string::npos; fromUser.erase(0, end + 1))
                writeAll(master, fromUser.substr(0, end) + "\n");
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) continue;
            fromApp.append(buf, size_t(n));
            for (size_t end; (end = fromApp.find('\n')) != std::string::npos; fromApp.erase(0, end + 1)) {
                const std::string line = fromApp.substr(0, end);
                std::printf("< %s\n", line.c_str());
                std::fflush(stdout);
                if (answers > 0 && line.rfind("START ", 0) == 0)
                    for (int h = 1; h <= answers; ++h)
                        writeAll(master, "ANSWER " + std::to_string(h) + "," + char('A' + (h - 1) % 3) + "\n");
            }
        }
    }
    ::close(master);
    ::close(slave);
    return 0;
}
