// The native program against its reference, the simulated PC, on generated
// cases: a command line (blanks at both ends and inside, empty arguments,
// drive letters, both separators, refused characters anywhere, deep and
// missing folders, 8.3 look-alikes) in a folder layout (case variants, long
// names, one's own links, old drop files and their look-alikes) with each
// standard handle a file, closed, or a terminal (a pseudo-terminal of the
// case's own). Each case runs the native program in a real temporary folder
// and the sim on a drive C: that holds the same folders and files under
// their DOS names; the exit status, the report (the whole standard output
// where both write it to a file) and every file, with where it is, must
// agree.
//
// What the sim cannot hold is mapped, not skipped:
// - a typed folder reaches the host folder the POSIX rule gives (as typed,
//   in another case, and for a clean 8.3 name also a long name that the
//   name rules shape into it); a look-alike that the typed name does not
//   reach is left off the sim's drive, so that both must say "Path not
//   found";
// - ".." is taken by the disk on POSIX and by the name on DOS: it is put
//   only after a folder that is there and is no link, where the two agree;
// - a link of one's own is, on the sim, the folder or file it leads to under
//   the link's name; files are compared where they really are;
// - a closed standard handle is, on the sim, the terminal where the case has
//   one, else a redirected handle: an empty input, an output nobody reads
//   (only the status and the files are compared then);
// - a terminal's screen is rendered from the bytes the program sent and
//   compared with the sim's display where the program has a display;
// - the tail is the arguments each after one blank, as DOS builds it; one
//   that DOS could not hold (over 126 bytes) is not generated.
// The named cases (the faults that once passed every other test) run every
// time, before the generated ones.
//
// KESTRIN_DIFFERENTIAL_SEED (default 1) and KESTRIN_DIFFERENTIAL_CASES
// (default 300) choose the generated cases; KESTRIN_DIFFERENTIAL_CASE=n runs
// generated case n alone, shows both runs and keeps its folder.
// Usage: kestrin_differential [PROGRAM]

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/door_sys.h"
#include "../support/ecma48_terminal.h"
#include "../support/sim_paths.h"
#include "main/sim_main.h"

namespace fs = std::filesystem;

namespace {

using namespace kestrin;

// ---- the DOS name rules, as the tests read them ---------------------------

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
std::string upper(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}
std::string lower(std::string s) {
    for (char& c : s) c = lower(c);
    return s;
}

bool refused(unsigned char c) {
    return c < 32 || std::strchr("\"+,:;<=>[]|", c) != nullptr;
}

// One component as the qualification shapes it: upper case, a dot put in
// before a ninth character, the extension cut to three; nullopt where the
// rules refuse it. "." and ".." are not names of entries.
std::optional<std::string> shape(const std::string& name) {
    if (name.empty() || name[0] == '.') return std::nullopt;
    std::string out;
    std::size_t base = 0, ext = 0;
    bool dot = false;
    for (char c : name) {
        if (refused(static_cast<unsigned char>(c))) return std::nullopt;
        if (c == '.') {
            if (dot) return std::nullopt;
            dot = true;
            out += '.';
            continue;
        }
        if (!dot && base == 8) {
            dot = true;
            out += '.';
        }
        if (!dot) {
            ++base;
            out += upper(c);
        } else if (ext < 3) {
            ++ext;
            out += upper(c);
        }
    }
    return out;
}

// A name the rules take as it is (only upper-cased).
bool clean83(const std::string& name) {
    const auto s = shape(name);
    return s && *s == upper(name);
}

// ---- a case -----------------------------------------------------------------

enum class Handle { File, Closed, Terminal };
const char* handleName(Handle h) {
    return h == Handle::File ? "file" : h == Handle::Closed ? "closed" : "terminal";
}

struct Case {
    std::string label;              // "case 17" (generated) or "named case 3"
    std::vector<std::string> dirs;  // relative to the case's folder
    std::vector<std::pair<std::string, std::string>> links;  // link, its target (relative)
    std::vector<std::pair<std::string, std::string>> files;  // path, bytes
    std::vector<std::string> args;
    bool terminal = false;  // run on a pseudo-terminal, its controlling terminal
    Handle in = Handle::File, out = Handle::File;
    std::string name = "Ace";
};

std::string escaped(const std::string& s) {
    std::string q = "'";
    for (unsigned char c : s) {
        if (c < 32 || c >= 127 || c == '\'' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            q += buf;
        } else {
            q += static_cast<char>(c);
        }
    }
    return q + "'";
}

std::string describe(const Case& c) {
    std::ostringstream o;
    o << "kestrin";
    for (const auto& a : c.args) o << ' ' << escaped(a);
    o << "  (stdin " << handleName(c.in) << ", stdout " << handleName(c.out)
      << (c.terminal ? ", a terminal" : ", no terminal") << "; folders:";
    for (const auto& d : c.dirs) o << ' ' << escaped(d);
    for (const auto& [l, t] : c.links) o << ' ' << escaped(l) << "->" << escaped(t);
    o << "; files:";
    for (const auto& [p, b] : c.files) o << ' ' << escaped(p);
    o << ")";
    return o.str();
}

// The faults that once passed every other test, always run: blanks the tail
// rule drops, names the rules refuse (in a folder where nothing is there,
// so that only the order of the checks decides), closed standard handles.
std::vector<Case> namedCases() {
    std::vector<Case> cases;
    const auto add = [&](std::vector<std::string> dirs, std::vector<std::string> args,
                         Handle in = Handle::File, Handle out = Handle::File,
                         bool terminal = false) {
        Case c;
        c.label = "named case " + std::to_string(cases.size());
        c.dirs = std::move(dirs);
        c.args = std::move(args);
        c.in = in;
        c.out = out;
        c.terminal = terminal;
        cases.push_back(c);
    };
    add({"bbs"}, {"bbs/"});
    add({"bbs"}, {" bbs/"});
    add({"bbs"}, {"", "bbs/"});
    add({"bbs"}, {"bbs/ "});
    add({"b"}, {std::string(123, ' ') + "b/"});  // the longest tail DOS holds: 126 bytes
    for (const char* refused :
         {"x.y.z/", "a+b/", "a;b/", "a=b/", ".x/", "a|b/", "a\"b/", "a[b/", "\tbbs/",
          "b\x01"
          "b/"})
        add({}, {refused});
    add({"bbs"}, {"bbs/"}, Handle::Closed, Handle::File);
    add({"bbs"}, {"bbs/"}, Handle::File, Handle::Closed);
    add({"bbs"}, {"bbs/"}, Handle::Closed, Handle::Terminal, true);
    add({"bbs"}, {"bbs/"}, Handle::Terminal, Handle::Closed, true);
    add({"bbs"}, {"bbs/"}, Handle::Closed, Handle::File, true);
    return cases;
}

class Generator {
public:
    Generator(uint64_t seed, unsigned index) : rng_(seed * 1000003u + index) {}

    Case make(unsigned index, const std::string& root) {
        Case c;
        c.label = "case " + std::to_string(index);
        // The folders: a few of a pool of look-alikes, case variants and long names.
        static const std::vector<std::string> pool = {
            "bbs",        "BBS",       "Bbs",          "Drop Files",
            "drop files", "Downloads", "quandor-save", "quandor-save-copy",
            "cc/game",    "cc/Game",   "a/b/c/d",      "x.y",
            "doors",      "v1.2",      "game.dir",     "deep/er/still/deeper/and/more"};
        const unsigned count = pick(5);
        for (unsigned i = 0; i < count; ++i) c.dirs.push_back(pool[pick(pool.size())]);
        std::sort(c.dirs.begin(), c.dirs.end());
        c.dirs.erase(std::unique(c.dirs.begin(), c.dirs.end()), c.dirs.end());
        if (!c.dirs.empty() && chance(15)) c.links.push_back({"lnk", c.dirs[pick(c.dirs.size())]});

        // The files: the worked config.qdr or none; old drop files and
        // their look-alikes in some folder; a DOOR.SYS that is one's own link.
        if (chance(60)) c.files.push_back({"config.qdr", test::workedRecord()});
        std::vector<std::string> places = {""};
        for (const auto& d : c.dirs) places.push_back(d + "/");
        const std::string place = places[pick(places.size())];
        if (chance(30))
            c.files.push_back(
                {place + (chance(50) ? "DOOR.SYS" : "door.sys"), std::string(300, 'o') + "\r\n"});
        if (chance(20)) c.files.push_back({place + "door.sys~", "backup"});
        if (chance(15)) c.files.push_back({place + "Door.System", "other"});
        if (chance(8) && !c.files.empty() && c.files.back().first.find("door.sys") == 0)
            c.links.push_back({place + "DOOR.SYS", "mine.txt"});

        c.args = commandLine(c, root);

        // Standard handles: mostly files, some closed; in some cases a
        // terminal of the case's own, which a handle may be, or not.
        c.terminal = chance(15);
        const auto handle = [&] {
            const unsigned h = pick(100);
            if (c.terminal)
                return h < 40 ? Handle::Terminal : h < 70 ? Handle::Closed : Handle::File;
            return h < 8 ? Handle::Closed : Handle::File;
        };
        c.in = handle();
        c.out = handle();
        if (chance(10)) c.name = chance(50) ? "" : std::string(40 + pick(200), 'N');
        return c;
    }

private:
    unsigned pick(std::size_t n) { return static_cast<unsigned>(rng_() % n); }
    bool chance(unsigned percent) { return pick(100) < percent; }

    std::string caseVariant(std::string s) {
        switch (pick(4)) {
            case 0: return upper(s);
            case 1: return lower(s);
            case 2:
                for (char& ch : s)
                    if (chance(50)) ch = upper(ch);
                return s;
            default: return s;
        }
    }

    std::vector<std::string> commandLine(const Case& c, const std::string& root) {
        // The directory part: a folder of the layout or a near miss of one.
        std::string dir;
        const unsigned kind = pick(12);
        std::vector<std::string> names = c.dirs;
        for (const auto& [l, t] : c.links)
            if (l.find('/') == std::string::npos) names.push_back(l);
        const std::string some = names.empty() ? "bbs" : names[pick(names.size())];
        switch (kind) {
            case 0: dir = ""; break;
            case 1: dir = "nosuch/"; break;
            case 2: dir = "a/b/c/d/e/f/"; break;
            case 3: {  // the DOS form of a long name: its shaped 8.3 name
                const auto s = shape(some.substr(0, some.find('/')));
                dir = (s ? lower(*s) : some) + "/";
                break;
            }
            case 4: dir = some + "-copy/"; break;
            default: dir = caseVariant(some) + "/"; break;
        }
        if (chance(10)) dir += "./";
        // ".." after a folder that is there and no link: POSIX takes ".." by
        // what is on the disk and DOS by the name alone, so after a missing
        // folder or a link the two differ by design.
        const bool link = std::any_of(c.links.begin(), c.links.end(),
                                      [&](const auto& l) { return l.first == some; });
        const bool real = kind >= 5 && !c.dirs.empty() && !link;
        const bool climbs = real && chance(10);
        if (climbs) dir += "../" + c.dirs[0] + "/";
        // Either separator; the last one may be missing (the name then runs
        // into "Door.Sys").
        if (chance(40))
            for (char& ch : dir)
                if (ch == '/') ch = '\\';
        if (!dir.empty() && chance(8)) dir.pop_back();
        // A refused character, a wildcard or a control byte anywhere.
        if (chance(15)) {
            // (With a "..", only what the name rules refuse: a name they take
            // might make a folder before it missing.)
            static const std::string bad = "\"+,:;<=>[]|\t\x01*?\x7f.";
            const char b = bad[pick(climbs ? 13 : bad.size())];
            const std::size_t at = pick(dir.size() + 1);
            dir.insert(dir.begin() + at, b);
            if (!climbs && dir.find("..") != std::string::npos) dir.erase(at, 1);  // no ".." made
        }
        // A drive letter, or the case's folder by its absolute path.
        const unsigned prefix = pick(20);
        if (prefix == 0)
            dir = "c:" + dir;
        else if (prefix == 1)
            dir = "D:" + dir;
        else if (prefix == 2)
            dir = root + "/" + dir;
        else if (prefix == 3)
            dir = "C:" + root + "\\" + dir;

        // Blanks at both ends, empty arguments, an argument split at a blank.
        std::vector<std::string> args;
        if (chance(10)) args.push_back("");
        if (chance(8)) args.push_back(std::string(1 + pick(3), ' '));
        std::string arg = dir;
        if (chance(15)) arg = std::string(1 + pick(chance(10) ? 100 : 4), ' ') + arg;
        if (chance(10)) arg += std::string(1 + pick(3), ' ');
        const std::size_t blank = arg.find(' ', 1);
        if (blank != std::string::npos && blank + 1 < arg.size() && chance(30)) {
            args.push_back(arg.substr(0, blank));
            args.push_back(arg.substr(blank + 1));
        } else if (!arg.empty() || chance(20)) {
            args.push_back(arg);
        }
        // A tail DOS could not hold is refused by the native program alone.
        std::size_t tail = 0;
        for (const auto& a : args) tail += 1 + a.size();
        if (tail > 126) args = {dir};
        // A leading "-" would be an option.
        if (!args.empty() && !args[0].empty() && args[0][0] == '-') args.insert(args.begin(), "--");
        return args;
    }

    std::mt19937_64 rng_;
};

// ---- the host side ----------------------------------------------------------

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct NativeResult {
    int status = -1;
    std::string out;       // standard output, where it was a file
    std::string terminal;  // what the program sent to the terminal
    bool timedOut = false;
};

// True once the run is over: it ended (its status taken), or it is past the
// deadline and has been killed.
bool runOver(pid_t child, std::chrono::steady_clock::time_point deadline, NativeResult& r) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    if (std::chrono::steady_clock::now() <= deadline) return false;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    r.timedOut = true;
    return true;
}

// Writes what the terminal asks for: the name at the prompt, a key at the
// key prompt, and an answer to the device-attributes query so that the
// program need not wait for one.
void driveTerminal(int master, pid_t child, const Case& c, const fs::path& out, NativeResult& r) {
    std::string seen;
    bool named = false;
    auto nextKey = std::chrono::steady_clock::now();
    const auto quiet = nextKey + std::chrono::milliseconds(1500);
    auto lastOutput = nextKey;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t answered = 0;
    while (!runOver(child, deadline, r)) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                seen.append(buf, static_cast<std::size_t>(n));
                r.terminal.append(buf, static_cast<std::size_t>(n));
                lastOutput = std::chrono::steady_clock::now();
            }
        }
        for (std::size_t at; (at = seen.find("\x1b[c", answered)) != std::string::npos;) {
            static constexpr char attributes[] = "\x1b[?62;22c";
            if (write(master, attributes, sizeof attributes - 1) < 0) break;
            answered = at + 3;
        }
        // The prompt shows on the terminal, or in the file of standard
        // output; with that closed, the name goes in once all is quiet. The
        // keys go only to a terminal in raw mode (the program reads them
        // then), or after a while to whatever it is: typed into the cooked
        // mode they would be echoed onto the screen.
        const auto now = std::chrono::steady_clock::now();
        termios modes{};
        const bool raw = tcgetattr(master, &modes) == 0 && !(modes.c_lflag & ICANON);
        const bool prompted =
            seen.find("game? ") != std::string::npos ||
            (c.out == Handle::File && readAll(out).find("game? ") != std::string::npos) ||
            (c.out == Handle::Closed && now - lastOutput > std::chrono::milliseconds(300));
        if (!named && c.in != Handle::File && prompted && (raw || now > quiet)) {
            const std::string typed = c.name + "\r";
            if (write(master, typed.data(), typed.size()) < 0) return;
            named = true;
        }
        // The key prompt, wherever it went (a closed standard output shows
        // none): a key now and then once the name is in.
        if ((named || c.in == Handle::File) && now > nextKey &&
            (seen.find("Hit any key") != std::string::npos || now > quiet)) {
            if (write(master, " ", 1) < 0) return;
            nextKey = now + std::chrono::milliseconds(300);
        }
    }
}

NativeResult runNative(const std::string& program, const Case& c, const fs::path& dir,
                       bool terminal) {
    NativeResult r;
    const fs::path in = dir.parent_path() / (dir.filename().string() + ".in");
    const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
    writeAll(in, c.name + "\r");
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int master = -1;
    winsize size{25, 80, 0, 0};
    const pid_t child = terminal ? forkpty(&master, nullptr, nullptr, &size) : fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        if (!terminal) setsid();  // no controlling terminal: /dev/tty fails as in CI
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int err = open("/dev/null", O_WRONLY);
        if (c.in == Handle::File) {
            const int fd = open(in.c_str(), O_RDONLY);
            dup2(fd, 0);
            close(fd);
        } else if (c.in == Handle::Closed) {
            close(0);
        }
        if (c.out == Handle::File) {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            close(fd);
        } else if (c.out == Handle::Closed) {
            close(1);
        }
        dup2(err, 2);
        if (err > 2) close(err);
        const char* env[] = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                             terminal ? "TERM=xterm" : "TERM=dumb", nullptr};
        execve(program.c_str(), cargv.data(), const_cast<char* const*>(env));
        _exit(127);
    }
    if (terminal) {
        driveTerminal(master, child, c, out, r);
        // What was still on its way when the program ended.
        for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 50) > 0;) {
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            r.terminal.append(buf, static_cast<std::size_t>(n));
        }
        close(master);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!runOver(child, deadline, r)) usleep(500);
    }
    if (c.out == Handle::File) r.out = readAll(out);
    fs::remove(in);
    fs::remove(out);
    return r;
}

void makeLayout(const Case& c, const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& d : c.dirs) fs::create_directories(dir / d);
    for (const auto& [p, bytes] : c.files) writeAll(dir / p, bytes);
    for (const auto& [l, t] : c.links) {
        // A link to a file points at a file of the same folder.
        if (l.size() >= 8 && l.compare(l.size() - 8, 8, "DOOR.SYS") == 0) {
            const fs::path folder = (dir / l).parent_path();
            fs::remove(dir / l);
            writeAll(folder / t, "mine");
            fs::create_symlink(t, dir / l);
        } else {
            fs::create_directory_symlink(fs::path(t), dir / l);
        }
    }
}

// Every regular file under dir, by its path relative to dir (links not
// followed), and every link with its target.
std::map<std::string, std::string> hostState(const fs::path& dir) {
    std::map<std::string, std::string> state;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string rel = it->path().lexically_relative(dir).string();
        if (it->is_symlink())
            state[rel] = "(link to " + fs::read_symlink(it->path()).string() + ")";
        else if (it->is_regular_file())
            state[rel] = readAll(it->path());
    }
    return state;
}

// ---- the sim side -----------------------------------------------------------

// Which host entry of a folder a typed component reaches, by the POSIX rule:
// as typed, else in another case (the first in byte order); a clean 8.3 name
// also reaches a long name that the rules shape into it (the first in byte
// order).
std::optional<std::string> reach(const std::string& typed,
                                 const std::vector<std::string>& entries) {
    for (const auto& e : entries)
        if (e == typed) return e;
    for (const auto& e : entries)
        if (upper(e) == upper(typed)) return e;
    if (clean83(typed))
        for (const auto& e : entries)
            if (shape(e) && *shape(e) == upper(typed)) return e;
    return std::nullopt;
}

struct SimLayout {
    std::map<std::string, std::string> dosOf;   // host folder (relative, "" the case's) -> DOS path
    std::map<std::string, std::string> hostOf;  // DOS path -> host folder
};

// The folders the command line types, folder by folder: for each host
// folder, the components typed in it.
std::map<std::string, std::set<std::string>> typedComponents(const Case& c, const std::string& root,
                                                             const fs::path& dir) {
    std::string tail;
    for (const auto& a : c.args) tail += " " + a;
    if (!c.args.empty() && c.args[0] == "--") tail = tail.substr(3);
    const std::size_t first = tail.find_first_not_of(' ');
    tail = first == std::string::npos ? "" : tail.substr(first);
    const std::size_t slash = tail.find_last_of("/\\");
    std::map<std::string, std::set<std::string>> typed;
    if (slash == std::string::npos) return typed;
    std::string path = tail.substr(0, slash);
    if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    std::string rootPath = root;
    if (upper(path.substr(0, rootPath.size())) == upper(rootPath))
        path = path.substr(rootPath.size());
    std::vector<std::string> at;  // the host folders so far, relative to the case's folder
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!at.empty()) at.pop_back();
            continue;
        }
        std::string parent;
        for (const auto& p : at) parent += (parent.empty() ? "" : "/") + p;
        typed[parent].insert(part);
        std::vector<std::string> entries;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / parent, ec))
            if (e.is_directory()) entries.push_back(e.path().filename().string());
        std::sort(entries.begin(), entries.end());
        const auto host = reach(part, entries);
        at.push_back(host ? *host : part);
    }
    return typed;
}

SimLayout mapLayout(const Case& c, const std::string& root, const std::string& rootDos,
                    const fs::path& dir) {
    SimLayout m;
    const auto typed = typedComponents(c, root, dir);
    std::vector<std::string> todo = {""};
    m.dosOf[""] = rootDos;
    m.hostOf[rootDos] = "";
    while (!todo.empty()) {
        const std::string folder = todo.back();
        todo.pop_back();
        std::vector<std::string> entries;
        for (const auto& e : fs::directory_iterator(dir / folder))
            if (e.is_directory()) entries.push_back(e.path().filename().string());
        std::sort(entries.begin(), entries.end());
        std::map<std::string, std::string> dosName;  // entry -> its DOS name here
        std::set<std::string> taken;
        const auto t = typed.find(folder);
        if (t != typed.end())
            for (const auto& name : t->second) {
                const auto s = shape(name);
                if (!s) continue;
                const auto host = reach(name, entries);
                if (host && !dosName.count(*host) && !taken.count(*s)) dosName[*host] = *s;
                taken.insert(*s);  // reached or not: no other entry answers to it
            }
        for (const auto& e : entries) {
            const auto s = shape(e);
            if (dosName.count(e) || !s || taken.count(*s)) continue;
            dosName[e] = *s;
            taken.insert(*s);
        }
        for (const auto& [e, name] : dosName) {
            const std::string host = folder.empty() ? e : folder + "/" + e;
            const std::string dos = m.dosOf[folder] + "\\" + name;
            m.dosOf[host] = dos;
            m.hostOf[dos] = host;
            if (!fs::is_symlink(dir / host)) todo.push_back(host);
        }
    }
    return m;
}

struct SimResult {
    int status = -1;
    std::string out;
    std::map<std::string, std::string> files;    // DOS path -> bytes
    std::map<std::string, std::string> initial;  // the same before the run
    std::vector<std::string> screen;             // the display's rows
    std::string error;
};

SimResult runSim(const Case& c, const SimLayout& layout, const std::string& rootDos,
                 const fs::path& dir) {
    SimResult r;
    sim::SimPc pc;
    std::string tail;
    for (const auto& a : c.args) tail += " " + a;
    if (!c.args.empty() && c.args[0] == "--") tail = tail.substr(3);  // no options on DOS
    pc.process.tail = tail;
    pc.files.setCurrentDirectory('C', rootDos.substr(3));
    for (const auto& [host, dos] : layout.dosOf) {
        pc.files.addDirectory(dos);
        // The files of the folder (a link's under the link's name), by their
        // DOS names; a look-alike that no DOS name reaches is left off.
        const fs::path folder = dir / host;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.is_directory()) continue;
            const std::string name = e.path().filename().string();
            const auto s = shape(name);
            if (!s || upper(name) != *s) continue;
            pc.files.files[dos + "\\" + *s] = sim::SimFile{readAll(e.path())};
        }
    }
    const bool terminal = c.terminal;
    pc.stdio.inputRedirected = c.in == Handle::File || (c.in == Handle::Closed && !terminal);
    pc.stdio.outputRedirected = c.out == Handle::File || (c.out == Handle::Closed && !terminal);
    if (c.in == Handle::File) pc.stdio.input = c.name + "\r";
    pc.keyboard.type(c.name + "<Enter> ", false);
    for (const auto& [name, f] : pc.files.files) r.initial[name] = f.bytes;
    try {
        r.status = pc.run();
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    r.out = pc.stdio.output;
    for (int row = 1; row <= 25; ++row) r.screen.push_back(pc.display.rowText(row));
    for (const auto& [name, f] : pc.files.files) r.files[name] = f.bytes;
    return r;
}

// The host state the sim's files stand for: each file at its host folder
// (through links, where the file really is), under the host name of the
// entry it was, or its DOS name when it is new.
std::map<std::string, std::string> expectedHostState(
    const SimResult& s, const SimLayout& layout, const fs::path& dir,
    const std::map<std::string, std::string>& before) {
    std::map<std::string, std::string> state = before;
    const fs::path canonicalDir = fs::canonical(dir);
    // A folder and a link to it are two folders on the sim: the copy the run
    // changed is the one that stands for the host file.
    std::vector<std::pair<std::string, std::string>> files(s.files.begin(), s.files.end());
    std::stable_partition(files.begin(), files.end(), [&](const auto& f) {
        const auto was = s.initial.find(f.first);
        return was != s.initial.end() && was->second == f.second;
    });
    for (const auto& [dos, bytes] : files) {
        const std::size_t cut = dos.rfind('\\');
        const auto folder = layout.hostOf.find(dos.substr(0, cut));
        if (folder == layout.hostOf.end()) {
            state["(outside the layout) " + dos] = bytes;
            continue;
        }
        const std::string leaf = dos.substr(cut + 1);
        std::string name = leaf;
        for (const auto& e : fs::directory_iterator(dir / folder->second))
            if (upper(e.path().filename().string()) == leaf) name = e.path().filename().string();
        fs::path p = dir / folder->second / name;
        std::error_code ec;
        const fs::path real =
            fs::exists(p) ? fs::canonical(p, ec) : fs::canonical(p.parent_path(), ec) / name;
        state[real.lexically_relative(canonicalDir).string()] = bytes;
    }
    return state;
}

// The report line's failure and location, or "" for none.
std::string reportOf(const std::string& out) {
    static const std::regex line(
        "\r\n([^\r\n]*) in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    std::smatch m;
    return std::regex_search(out, m, line) ? m.str(0).substr(2) : "";
}

std::string shown(const std::string& bytes) {
    if (bytes.size() > 120)
        return escaped(bytes.substr(0, 60)) + "..." + std::to_string(bytes.size()) + " bytes";
    return escaped(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : KESTRIN_PROGRAM;
    const char* seedText = std::getenv("KESTRIN_DIFFERENTIAL_SEED");
    const char* countText = std::getenv("KESTRIN_DIFFERENTIAL_CASES");
    const char* onlyText = std::getenv("KESTRIN_DIFFERENTIAL_CASE");
    const uint64_t seed = seedText ? std::strtoull(seedText, nullptr, 10) : 1;
    const unsigned count =
        countText ? static_cast<unsigned>(std::strtoul(countText, nullptr, 10)) : 300;
    const bool only = onlyText != nullptr;
    const unsigned first = only ? static_cast<unsigned>(std::strtoul(onlyText, nullptr, 10)) : 0;

    // The cases live in a folder of /tmp with an 8-character name of letters
    // and digits, which is its own DOS name: C:\TMP\KD... on the sim.
    char rootTemplate[] = "/tmp/kdXXXXXX";
    if (!mkdtemp(rootTemplate)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string root = rootTemplate;
    const std::string rootDos = "C:\\TMP\\" + upper(root.substr(5));
    if (fs::canonical("/tmp") != "/tmp") {
        std::fprintf(stderr, "differential: /tmp is a link; the sim's drive cannot mirror it\n");
        fs::remove_all(root);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    unsigned failures = 0, ran = 0, terminals = 0;
    std::string slowestCase;
    double slowest = 0;
    std::vector<Case> named = only ? std::vector<Case>{} : namedCases();
    for (unsigned i = 0; i < named.size() + (only ? 1 : count - first); ++i) {
        const bool isNamed = i < named.size();
        const unsigned index = first + (i - static_cast<unsigned>(named.size()));
        const std::string name = isNamed ? "n" + std::to_string(i) : "w" + std::to_string(index);
        const fs::path dir = fs::path(root) / name;
        Case c = isNamed ? named[i] : Generator(seed, index).make(index, dir.string());
        makeLayout(c, dir);
        const auto before = hostState(dir);
        const SimLayout layout = mapLayout(c, dir.string(), rootDos + "\\" + upper(name), dir);
        const bool terminal = c.terminal;
        terminals += terminal;
        const SimResult s = runSim(c, layout, rootDos + "\\" + upper(name), dir);
        const auto expected = expectedHostState(s, layout, dir, before);
        const auto nativeStart = std::chrono::steady_clock::now();
        const NativeResult n = runNative(program, c, dir, terminal);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - nativeStart).count();
        if (took > slowest) {
            slowest = took;
            slowestCase = c.label;
        }
        const auto after = hostState(dir);
        ++ran;

        std::vector<std::string> differences;
        if (!s.error.empty()) differences.push_back("the sim run did not end: " + s.error);
        if (n.timedOut) differences.push_back("the native run did not end in 10 s");
        if (n.status != s.status)
            differences.push_back("status: native " + std::to_string(n.status) + ", sim " +
                                  std::to_string(s.status));
        if (c.out == Handle::File) {
            if (reportOf(n.out) != reportOf(s.out))
                differences.push_back("report: native " + escaped(reportOf(n.out)) + ", sim " +
                                      escaped(reportOf(s.out)));
            else if (n.out != s.out)
                differences.push_back("standard output: native " + shown(n.out) + ", sim " +
                                      shown(s.out));
        }
        // The screen, where the program has a display: what the terminal
        // shows against the sim's display, row by row.
        if (c.terminal && c.in != Handle::File && c.out != Handle::File && !n.timedOut) {
            test::Ecma48Terminal screen(80, 25, true);
            screen.feed(n.terminal);
            for (int row = 0; row < 25; ++row) {
                std::string text;
                for (int col = 0; col < 80; ++col) text += screen.cell(row, col).glyph;
                text.erase(text.find_last_not_of(' ') + 1);
                if (text != s.screen[std::size_t(row)]) {
                    differences.push_back("screen row " + std::to_string(row + 1) + ": native " +
                                          escaped(text) + ", sim " +
                                          escaped(s.screen[std::size_t(row)]));
                    break;
                }
            }
        }
        for (const auto& [path, bytes] : expected) {
            const auto it = after.find(path);
            if (it == after.end())
                differences.push_back("file " + escaped(path) + ": written by the sim only");
            else if (it->second != bytes)
                differences.push_back("file " + escaped(path) + ": native " + shown(it->second) +
                                      ", sim " + shown(bytes));
        }
        for (const auto& [path, bytes] : after)
            if (!expected.count(path))
                differences.push_back("file " + escaped(path) +
                                      ": written by the native program only");

        if (!differences.empty() || only) {
            std::printf("%s seed %llu %s: %s\n", differences.empty() ? "same" : "DIFFERENT",
                        static_cast<unsigned long long>(seed), c.label.c_str(),
                        describe(c).c_str());
            for (const auto& d : differences) std::printf("    %s\n", d.c_str());
            if (only) {
                std::printf("    native status %d, output %s\n", n.status, shown(n.out).c_str());
                std::printf("    sim status %d, output %s\n", s.status, shown(s.out).c_str());
            }
        }
        failures += !differences.empty();
        if (!only) fs::remove_all(dir);
    }
    if (only)
        std::printf("    the case's folder is kept: %s\n",
                    (fs::path(root) / ("w" + std::to_string(first))).c_str());
    else
        fs::remove_all(root);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "differential: seed %llu, %u cases (%u with a terminal), %u different, %.1f s (the slowest "
        "native run %.2f s, %s)\n",
        static_cast<unsigned long long>(seed), ran, terminals, failures, seconds, slowest,
        slowestCase.c_str());
    if (failures)
        std::printf("rerun one: KESTRIN_DIFFERENTIAL_SEED=%llu KESTRIN_DIFFERENTIAL_CASE=n %s\n",
                    static_cast<unsigned long long>(seed), argv[0]);
    return failures ? 1 : 0;
}
