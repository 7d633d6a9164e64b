// keydump: for a developer checking a new terminal. Shows the bytes each key
// sends, the BIOS key word the POSIX decoder makes of them and what the name
// prompt does with it. Ctrl-D twice in a row ends it.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_write.h"
#include "platform/terminal/key_decoder.h"
#include "services/console/key_action_names.h"
#include "services/console/keys.h"

using kestrin::KeyAction;

int main() {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("keydump: /dev/tty");
        return 1;
    }
    termios saved{};
    tcgetattr(fd, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    // Alt with a letter as ESC and the letter, as the program asks for it;
    // the user's own setting saved first and put back at the end.
    static const char altAsEsc[] = "\x1b[?1036s\x1b[?1036h";
    kestrin::posix::writeAll(fd, altAsEsc, sizeof altAsEsc - 1);
    const int escapeTimeoutMs =
        kestrin::posix::PosixKeyboard::escapeTimeout(std::getenv("ESCDELAY"));
    std::printf("Press keys; Ctrl-D twice ends. Esc timeout %d ms.\r\n", escapeTimeoutMs);
    std::fflush(stdout);

    uint8_t buffer[64];
    std::size_t count = 0;
    int ctrlD = 0;
    while (ctrlD < 2) {
        pollfd p{fd, POLLIN, 0};
        const bool more = poll(&p, 1, count > 0 ? escapeTimeoutMs : -1) > 0;
        if (more) {
            const ssize_t n = read(fd, buffer + count, sizeof buffer - count);
            if (n <= 0) break;
            count += static_cast<std::size_t>(n);
        }
        while (count > 0) {
            const auto d = kestrin::terminal::decodeKey(buffer, count, !more);
            if (d.status == kestrin::terminal::DecodeStatus::incomplete) break;
            for (std::size_t i = 0; i < d.consumed; ++i) std::printf("%02x ", buffer[i]);
            if (d.status == kestrin::terminal::DecodeStatus::key) {
                const kestrin::Key k = kestrin::keys::keyboardKey(d.key, false);
                const std::string_view name = kestrin::keyActionName(k.action);
                std::printf("-> %04X %.*s", d.key, static_cast<int>(name.size()), name.data());
                if (k.action == KeyAction::type) std::printf(" %u", k.character);
            } else {
                std::printf("-> no key");
            }
            std::printf("\r\n");
            ctrlD =
                d.status == kestrin::terminal::DecodeStatus::key && d.key == 0x2004 ? ctrlD + 1 : 0;
            for (std::size_t i = d.consumed; i < count; ++i) buffer[i - d.consumed] = buffer[i];
            count -= d.consumed;
        }
        std::fflush(stdout);
    }
    static const char altOff[] = "\x1b[?1036r";
    kestrin::posix::writeAll(fd, altOff, sizeof altOff - 1);
    tcsetattr(fd, TCSANOW, &saved);
    return 0;
}
