// The locale is the encoding of the native program's text streams: a name
// typed at a terminal and the same name piped in give the same DOOR.SYS in
// the C, the POSIX and a UTF-8 locale; standard input that is a regular file
// is read in blocks and left at the offset a byte-by-byte reading leaves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../support/host_files.h"
#include "../support/pty_run.h"

namespace kestrin {
namespace {

struct Folder {
    Folder() {
        char name[] = "/tmp/kestrin-locale-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// Line n from 1 of a drop file.
std::string line(const std::string& file, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) {
        at = file.find("\r\n", at);
        if (at == std::string::npos) return "<none>";
        at += 2;
    }
    return file.substr(at, file.find("\r\n", at) - at);
}

struct PipedRun {
    std::string dropFile, output;
    int status = -1;
    std::string leftInPipe;  // what the program did not read
    off_t fileOffset = -1;   // where it left a regular file
};

// The program with no terminal at all, standard output a file, standard
// input a pipe fed with the pieces one after another (a pause between them),
// or the file input when that is given.
PipedRun runPiped(const std::string& locale, const std::vector<std::string>& pieces,
                  const std::string& inputFile = "") {
    Folder dir;
    PipedRun r;
    int ends[2] = {-1, -1};
    int input = -1;
    if (inputFile.empty()) {
        EXPECT_EQ(::pipe(ends), 0);
        input = ends[0];
    } else {
        input = ::open(inputFile.c_str(), O_RDONLY);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal
        ::dup2(input, 0);
        const int out = ::open((dir.path + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_CTYPE");
        ::setenv("LANG", locale.c_str(), 1);
        ::execl(KESTRIN_PROGRAM, KESTRIN_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (inputFile.empty()) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(::write(ends[1], pieces[i].data(), pieces[i].size()),
                      ssize_t(pieces[i].size()));
        }
        ::close(ends[1]);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (inputFile.empty()) {
        char buf[256];
        ssize_t n;
        while ((n = ::read(ends[0], buf, sizeof buf)) > 0) r.leftInPipe.append(buf, size_t(n));
    } else {
        r.fileOffset = ::lseek(input, 0, SEEK_CUR);
    }
    ::close(input);
    r.dropFile = test::readWholeFile(dir.path + "/DOOR.SYS");
    r.output = test::readWholeFile(dir.path + "/out");
    return r;
}

// The name typed at a pseudo-terminal in the locale, Enter after it.
std::string typedName(const std::string& locale, const std::string& keys) {
    Folder dir;
    test::PtyRun run({}, dir.path);
    run.env = {"LANG=" + locale, "LC_ALL=", "LC_CTYPE=", "TERM=xterm"};
    run.keys = {{"game? ", keys + "\r"}};
    run.start();
    EXPECT_EQ(run.status, 0) << locale;
    return line(test::readWholeFile(dir.path + "/DOOR.SYS"), 10);
}

TEST(PosixLocale, TypedOrPipedTheSameName) {
    const struct {
        const char* what;
        std::string locale;
        std::vector<std::string> piped;  // pieces, a pause between them
        std::string typed;
        std::string name;  // in DOOR.SYS, CP437
    } cases[] = {
        {"UTF-8", "C.UTF-8", {"Ren\xc3\xa9\n"}, "Ren\xc3\xa9", "Ren\x82"},
        {"C: bytes are CP437", "C", {"Ren\x82\n"}, "Ren\x82", "Ren\x82"},
        {"POSIX: bytes are CP437", "POSIX", {"Ren\x82\n"}, "Ren\x82", "Ren\x82"},
        {"UTF-8, a character cut across two reads",
         "C.UTF-8",
         {"Ren\xc3", "\xa9\n"},
         "Ren\xc3\xa9",
         "Ren\x82"},
        {"UTF-8, a character CP437 has not",
         "C.UTF-8",
         {"Ren\xe2\x82\xac!\n"},
         "Ren\xe2\x82\xac!",
         "Ren!"},
        {"UTF-8, a control glyph is no control byte",
         "C.UTF-8",
         {"A\xe2\x99\xa5"
          "B\n"},
         "A\xe2\x99\xa5"
         "B",
         "AB"},
        {"C: a byte 128 to 255 typed", "C", {"\xe9t\xe9\n"}, "\xe9t\xe9", "\xe9t\xe9"},
    };
    for (const auto& c : cases) {
        const PipedRun piped = runPiped(c.locale, c.piped);
        EXPECT_EQ(piped.status, 0) << c.what;
        EXPECT_EQ(line(piped.dropFile, 10), c.name) << c.what;
        EXPECT_EQ(line(piped.dropFile, 36), c.name) << c.what;
        EXPECT_EQ(typedName(c.locale, c.typed), c.name) << c.what;
    }
}

// In a UTF-8 locale a byte that is no part of valid UTF-8 is the CP437 byte
// it is: a file written in code page 437 still reads as it did, also where
// such a byte stands right before the line end or the end of input.
TEST(PosixLocale, Cp437BytesStillReadInAUtf8Locale) {
    const struct {
        std::string input, name;
    } cases[] = {
        {"Ren\x82\n", "Ren\x82"},
        {"Ren\xc3\r\n", "Ren\xc3"},            // a lead byte, then the line end
        {"\xe0\x82\xa9x\n", "\xe0\x82\xa9x"},  // overlong: each byte itself
        {"\xc3\xa9\x82\n", "\x82\x82"},
    };
    for (const auto& c : cases) {
        const PipedRun r = runPiped("C.UTF-8", {c.input});
        EXPECT_EQ(line(r.dropFile, 10), c.name) << c.input;
    }
    const PipedRun atEnd = runPiped("C.UTF-8", {"Ren\xc3"});  // the end of input in a character
    EXPECT_EQ(atEnd.status, 1);
    EXPECT_NE(atEnd.output.find("Input past end of file"), std::string::npos) << atEnd.output;
}

// A redirected standard output is text in the locale's encoding: the name
// read (here from a file in code page 437) is echoed there in UTF-8 in a
// UTF-8 locale, as its bytes in C.
TEST(PosixLocale, RedirectedOutputInTheLocalesEncoding) {
    const PipedRun utf8 = runPiped("C.UTF-8", {"Ren\x82\n"});
    EXPECT_NE(utf8.output.find("game? Ren\xc3\xa9\r\n"), std::string::npos) << utf8.output;
    const PipedRun c = runPiped("C", {"Ren\x82\n"});
    EXPECT_NE(c.output.find("game? Ren\x82\r\n"), std::string::npos) << c.output;
}

// Nothing past the line is read: from a pipe byte by byte; from a regular
// file in a block, with the offset put back after the line's end (a line
// feed after a carriage return is left to whoever reads next).
TEST(PosixLocale, NothingPastTheLineIsTaken) {
    for (const char* locale : {"C", "C.UTF-8"}) {
        const PipedRun pipe = runPiped(locale, {"Ace\r\nrest\n"});
        EXPECT_EQ(line(pipe.dropFile, 10), "Ace") << locale;
        EXPECT_EQ(pipe.leftInPipe, "\nrest\n") << locale;
        const PipedRun lf = runPiped(locale, {"Ace\nrest\n"});
        EXPECT_EQ(lf.leftInPipe, "rest\n") << locale;
    }
    Folder files;
    const struct {
        std::string input, name;
        off_t offset;
    } cases[] = {
        {"Ace\r\nrest\n", "Ace", 4},
        {"Ace\nrest\n", "Ace", 4},
        {"a,b\r\n\"a,b\"\r\nrest", "a,b", 11},  // refused, then asked again
        {"Ren\xc3\xa9\nrest", "Ren\x82", 6},
        // Longer than a block: 15 groups of 16 placed, then only the last, of 8.
        {std::string(600, 'x') + "\nrest", std::string(248, 'x'), 601},
        {"Ace", "<none>", 3},  // no line end at all
    };
    for (const auto& c : cases) {
        const std::string path = files.path + "/in";
        test::writeWholeFile(path, c.input);
        const PipedRun r = runPiped("C.UTF-8", {}, path);
        EXPECT_EQ(line(r.dropFile, 10), c.name) << c.input;
        EXPECT_EQ(r.fileOffset, c.offset) << c.input;
    }
}

}  // namespace
}  // namespace kestrin
