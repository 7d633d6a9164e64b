// What the POSIX display sends to the terminal: bytes and write() calls for
// the whole dialogue (cleared screen, banner, empty line, prompt) and for each
// character typed at the prompt, with the real console and line editor. The
// display writes into a SOCK_SEQPACKET socket, so every write() stays one
// message and can be counted apart. Built and run by bench/display_bench.sh.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "main/sim_main.h"
#include "main/start_run.h"
#include "platform/posix/posix_display.h"

using namespace kestrin;

int main(int argc, char** argv) {
    const int columns = argc > 1 ? std::atoi(argv[1]) : 80;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 25;
    const std::string name = argc > 3 ? argv[3] : "Ace";
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return 1;
    int big = 1 << 20;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);

    sim::SimPc pc;
    pc.files.addDirectory("C:\\BBS");
    pc.files.files["C:\\CONFIG.QDR"].bytes = std::string(204, ' ');
    pc.process.tail = " C:\\BBS\\";
    // Each key arrives only after the program waits for it, as typing does.
    for (char c : name) pc.keyboard.type(std::string(1, c), false);
    pc.keyboard.type("<Enter>", false);
    posix::PosixDisplay display(fds[1], columns, rows, true);
    Platform platform{pc.files, pc.stdio, display, pc.keyboard, pc.process};
    Run run(platform);
    int status = -1;
    try {
        startRun(run, platform.process);
    } catch (const sim::SimExit& e) {
        status = e.status;
    }
    if (status != 0 || !pc.stdio.output.empty() || !pc.files.files.count("C:\\BBS\\DOOR.SYS") ||
        !pc.keyboard.keys.empty()) {
        std::fprintf(stderr, "the run did not end as a typical run does\n");
        return 1;
    }
    ::close(fds[1]);

    std::vector<size_t> writes;
    std::vector<char> buf(1 << 20);
    ssize_t n;
    while ((n = ::recv(fds[0], buf.data(), buf.size(), 0)) > 0) writes.push_back(size_t(n));
    // The first write shows the prompt; then one per key: the typed
    // characters, then Enter; the last puts the cursor back at the end.
    std::printf("terminal %dx%d, display %dx%d, name \"%s\"\n", columns, rows, display.columns(),
                display.rows(), name.c_str());
    std::printf("total: %lu bytes in %lu write() calls\n", display.bytesSent, display.writeCalls);
    if (writes.empty()) return 1;
    std::printf("dialogue up to the prompt: %zu bytes, 1 write()\n", writes[0]);
    size_t typed = 0;
    for (size_t i = 1; i < writes.size() && i <= name.size(); ++i) {
        std::printf("typed character %zu: %zu bytes, 1 write()\n", i, writes[i]);
        typed += writes[i];
    }
    if (!name.empty())
        std::printf("per typed character: %.1f bytes on average\n",
                    double(typed) / double(name.size()));
    for (size_t i = name.size() + 1; i < writes.size(); ++i)
        std::printf("after Enter, write %zu: %zu bytes\n", i - name.size(), writes[i]);
    return 0;
}
