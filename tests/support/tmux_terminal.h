#pragma once
// A real terminal for end-to-end tests: a detached tmux session of a given
// size on a private server, read back with capture-pane.
//
//   kestrin::test::TmuxTerminal term(80, 24);
//   term.start(KESTRIN_PROGRAM, dir);            // run by sh -c in dir
//   ASSERT_TRUE(term.waitForText("What name"));
//   term.type("Ace");                            // literal keys
//   term.key("Enter");                           // a tmux key name: Left, BSpace, C-c, ...
//   ASSERT_TRUE(term.waitExit());
//   int status = term.exitStatus();
//   std::vector<std::string> rows = term.screen();  // UTF-8, trailing blanks dropped
//   auto [row, column] = term.cursor();             // from 1
//   term.resize(60, 20);                            // SIGWINCH for the program
//
// start() also records `stty -g` before and after the command, so a test can
// check that the terminal's modes are as they were (modesBefore/modesAfter).
//
// For job control, the pane can hold an interactive shell instead, as a user
// has one, in which the program is a job of its own (suspend, fg, &, kill %1):
//   term.startShell(dir);
//   term.command(KESTRIN_PROGRAM + std::string(" &"));
//   ASSERT_TRUE(term.waitExit());   // the shell's next prompt
// There exitStatus() is the status the shell reports ($?) and modesAfter()
// the modes at that prompt.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_files.h"

namespace kestrin::test {

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

#ifdef KESTRIN_PROGRAM
// The native program under test, as a command for sh -c.
inline std::string program() {
    return shellQuote(KESTRIN_PROGRAM);
}
#endif

inline std::string runCapture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class TmuxTerminal {
public:
    TmuxTerminal(int columns, int rows) : columns_(columns), rows_(rows) {
        char tmpl[] = "/tmp/kestrin-tty-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        dir_ = d ? d : "/tmp";
        // Should the test process end without its destructor (an interrupted
        // run, a timeout's SIGKILL), a watcher in a session of its own ends
        // the terminal, and the program in it, soon after.
        if (d) {
            const std::string watch = "while kill -0 " + std::to_string(::getpid()) +
                                      " 2>/dev/null; do sleep 1; done; tmux -S " +
                                      shellQuote(dir_ + "/socket") + " kill-server; rm -rf " +
                                      shellQuote(dir_);
            std::system(
                ("setsid sh -c " + shellQuote(watch) + " </dev/null >/dev/null 2>&1 &").c_str());
        }
    }
    ~TmuxTerminal() {
        tmux("kill-server");
        std::system(("rm -rf " + shellQuote(dir_)).c_str());
    }
    TmuxTerminal(const TmuxTerminal&) = delete;
    TmuxTerminal& operator=(const TmuxTerminal&) = delete;

    // A scratch directory that lives as long as the terminal.
    const std::string& scratch() const { return dir_; }

    // Runs command by sh -c in directory cwd, with LANG set to lang ("" for C).
    void start(const std::string& command, const std::string& cwd,
               const std::string& lang = "C.UTF-8") {
        const std::string status = dir_ + "/status";
        const std::string script =
            "cd " + shellQuote(cwd) + " || exit; stty -g > " + shellQuote(dir_ + "/before") + "; " +
            command + "; echo $? > " + shellQuote(status + ".tmp") + "; stty -g > " +
            shellQuote(dir_ + "/after") + "; mv " + shellQuote(status + ".tmp") + " " +
            shellQuote(status) + "; exec sleep 600";
        std::string env = "env -u LC_ALL -u LC_CTYPE -u TMUX TERM=xterm-256color";
        env += lang.empty() ? " LANG=C" : " LANG=" + lang;
        tmux("new-session -d -x " + std::to_string(columns_) + " -y " + std::to_string(rows_) +
             " " + shellQuote(env + " sh -c " + shellQuote(script)));
    }

    // An interactive shell with job control and no line editing in directory
    // cwd; returns once its first prompt ("$ ") is up.
    void startShell(const std::string& cwd, const std::string& lang = "C.UTF-8") {
        const std::string status = dir_ + "/status";
        const std::string atPrompt = "s=$?; stty -g > " + shellQuote(dir_ + "/after") +
                                     "; echo $s > " + shellQuote(status + ".tmp") + "; mv " +
                                     shellQuote(status + ".tmp") + " " + shellQuote(status);
        std::string env =
            "env -u LC_ALL -u LC_CTYPE -u TMUX -u ENV -u BASH_ENV TERM=xterm-256color "
            "HISTFILE=/dev/null";
        env += lang.empty() ? " LANG=C" : " LANG=" + lang;
        env += " PS1='$ ' PROMPT_COMMAND=" + shellQuote(atPrompt);
        const std::string script = "cd " + shellQuote(cwd) + " || exit; exec " + env +
                                   " bash --norc --noprofile --noediting -i";
        tmux("new-session -d -x " + std::to_string(columns_) + " -y " + std::to_string(rows_) +
             " " + shellQuote(script));
        waitExit();
        ::rename((dir_ + "/after").c_str(), (dir_ + "/before").c_str());
        ::unlink(status.c_str());
    }

    // Types a command line at the shell of startShell.
    void command(const std::string& line) {
        ::unlink((dir_ + "/status").c_str());
        type(line);
        key("Enter");
    }

    // Resizes the terminal (the program gets SIGWINCH).
    void resize(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

    void type(const std::string& literal) { tmux("send-keys -l " + shellQuote(literal)); }
    void key(const std::string& name) { tmux("send-keys " + name); }

    std::vector<std::string> screen() {
        std::string text = tmux("capture-pane -p");
        std::vector<std::string> rows;
        std::string line;
        for (char c : text) {
            if (c == '\n') {
                rows.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) rows.push_back(line);
        for (auto& r : rows)
            while (!r.empty() && r.back() == ' ') r.pop_back();
        rows.resize(size_t(rows_));
        return rows;
    }

    // Cursor row and column from 1.
    std::pair<int, int> cursor() {
        int x = 0, y = 0;
        std::sscanf(tmux("display -p '#{cursor_x} #{cursor_y}'").c_str(), "%d %d", &x, &y);
        return {y + 1, x + 1};
    }
    bool cursorVisible() { return tmux("display -p '#{cursor_flag}'").rfind("1", 0) == 0; }

    template <class Predicate>
    bool waitFor(Predicate ready, int milliseconds = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ready();
    }
    bool waitForText(const std::string& s, int milliseconds = 10000) {
        return waitFor(
            [&] {
                for (const auto& r : screen())
                    if (r.find(s) != std::string::npos) return true;
                return false;
            },
            milliseconds);
    }
    bool waitExit(int milliseconds = 10000) {
        return waitFor([&] { return ::access((dir_ + "/status").c_str(), F_OK) == 0; },
                       milliseconds);
    }
    int exitStatus() { return std::atoi(readWholeFile(dir_ + "/status").c_str()); }
    std::string modesBefore() { return readWholeFile(dir_ + "/before"); }
    std::string modesAfter() { return readWholeFile(dir_ + "/after"); }

    std::string tmux(const std::string& args) {
        return runCapture("tmux -S " + shellQuote(dir_ + "/socket") + " -f /dev/null " + args +
                          " 2>/dev/null");
    }

private:
    int columns_, rows_;
    std::string dir_;
};

}  // namespace kestrin::test
