// File access on real files in temporary folders: DOS names resolved against
// real entries, the working directory's DOS form, the read-only bit, and the
// errno conditions that a test can bring about (a full or read-only tmpfs is
// mounted when the test runs as root).

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../support/failing_call.h"
#include "../support/file_bench.h"
#include "../support/host_files.h"
#include "launcher/launcher.h"
#include "main/sim_main.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_tail.h"
#include "platform/posix/posix_write.h"
#include "services/files/file_channels.h"
#include "services/files/qualify.h"
#include "services/run.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

using test::Output;
using test::readWholeFile;
using test::Record;
using test::writeWholeFile;

// A temporary folder that is the working directory while the bench lives;
// the real files behind the program's file service, the simulated PC for the rest.
struct PosixBench {
    PosixBench() {
        char pattern[] = "/tmp/kestrin-files.XXXXXX";
        root = fs::path(::mkdtemp(pattern));
        old = fs::current_path();
        fs::current_path(root);
        pc.stdio.outputRedirected = true;
        run->console.testRedirection();  // so that a failure asks for no key
    }
    ~PosixBench() {
        fs::current_path(old);
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    PosixBench(const PosixBench&) = delete;

    template <class F>
    FailureCode attempt(F&& f) {
        return test::attemptFileOperation(*run, f);
    }
    FailureCode open(const std::string& name, uint16_t mode, int16_t length = -1) {
        return attempt([&](FileChannels& f) { f.openFile(test::text(name), 1, length, mode); });
    }
    FailureCode line(const std::string& text) {
        return attempt([&](FileChannels& f) { f.writeLine(1, test::text(text)); });
    }
    FailureCode closeAll() {
        return attempt([](FileChannels& f) { f.closeAll(); });
    }
    FailureCode readConfig(std::string& into) {
        uint8_t area[204] = {};
        const FailureCode c = attempt([&](FileChannels& f) {
            f.openFile(Text("config.qdr"), 1, 204, Record);
            f.readRecord(1, 1, area, 204);
            f.closeAll();
        });
        into.assign(reinterpret_cast<const char*>(area), 204);
        return c;
    }
    // Writes "x" through a drop file opened under this prefix.
    FailureCode writeDrop(const std::string& prefix, const std::string& text = "x") {
        FailureCode c = open(prefix + "Door.Sys", Output);
        if (!c) c = line(text);
        if (!c) c = closeAll();
        return c;
    }
    // A run's working directory is held from its start: a test that moves
    // holds the new one.
    void cd(const fs::path& to) {
        fs::current_path(to);
        names.holdWorkingDirectory();
    }
    std::string workingForm() {
        char path[64];
        EXPECT_TRUE(files.currentDirectory(0, path).ok());
        return path;
    }

    fs::path root, old;
    posix::PosixNames names;
    posix::PosixFiles files{names};
    sim::SimPc pc;
    Platform platform{files, pc.stdio, pc.display, pc.keyboard, pc.process};
    std::unique_ptr<Run> run = std::make_unique<Run>(platform);
};

// ---- resolution -------------------------------------------------------------

TEST(PosixFiles, FoldersAreFoundByTheirDosForm) {
    struct Case {
        std::vector<std::string> folders;
        std::string prefix;
        std::string written;  // where DOOR.SYS lands
    } cases[] = {
        {{"Downloads"}, "downloads\\", "Downloads/DOOR.SYS"},
        {{"Downloads"}, "DOWNLOAD.S\\", "Downloads/DOOR.SYS"},
        {{"MixedCase"}, "mixedCASE\\", "MixedCase/DOOR.SYS"},
        {{"bbs"}, "BBS\\", "bbs/DOOR.SYS"},
        // Both give TMP.ABC: the first in byte order, unless one is TMP.ABC itself.
        {{"tmp.AbCxYz", "tmp.AbCdEf"}, "tmp.abc\\", "tmp.AbCdEf/DOOR.SYS"},
        {{"tmp.AbCxYz", "tmp.AbCdEf", "Tmp.Abc"}, "tmp.abcdef\\", "Tmp.Abc/DOOR.SYS"},
        // Equal ignoring case wins over a name the rules shorten to it, though
        // that one comes first in byte order.
        {{"TMP.ABCdef", "Tmp.Abc"}, "tmp.abc\\", "Tmp.Abc/DOOR.SYS"},
        {{"Game Files"}, "game files\\", "Game Files/DOOR.SYS"},
        {{"a/Deep Folder/More"}, "A\\DEEP FOL.DER\\more\\", "a/Deep Folder/More/DOOR.SYS"},
    };
    for (const auto& c : cases) {
        PosixBench b;
        for (const auto& f : c.folders) fs::create_directories(b.root / f);
        EXPECT_EQ(b.writeDrop(c.prefix), 0) << c.prefix;
        EXPECT_EQ(readWholeFile(b.root / c.written), "x\r\n") << c.prefix;
    }
}

TEST(PosixFiles, OnlyAFolderCountsAndAMissingOneIsPathNotFound) {
    PosixBench b;
    writeWholeFile(b.root / "BBS", "a file, not a folder");
    EXPECT_EQ(b.writeDrop("bbs\\"), failure::pathNotFound);
    EXPECT_EQ(b.writeDrop("nosuch\\"), failure::pathNotFound);
    EXPECT_EQ(b.writeDrop("C:\\NOSUCH-KESTRIN\\"), failure::pathNotFound);
    EXPECT_EQ(b.writeDrop("D:"), failure::deviceUnavailable);  // no drive D:
    EXPECT_EQ(b.writeDrop("D:\\"), failure::pathNotFound);
    EXPECT_EQ(readWholeFile(b.root / "BBS"), "a file, not a folder");
}

TEST(PosixFiles, TheDropFileIsNeverOneThatOnlyShortensToIt) {
    PosixBench b;
    fs::create_directory(b.root / "BBS");
    writeWholeFile(b.root / "BBS" / "door.sys~", "backup");
    writeWholeFile(b.root / "BBS" / "Door.System", "other");
    ASSERT_EQ(b.writeDrop("BBS\\", "new"), 0);
    EXPECT_EQ(readWholeFile(b.root / "BBS" / "DOOR.SYS"), "new\r\n");
    EXPECT_EQ(readWholeFile(b.root / "BBS" / "door.sys~"), "backup");
    EXPECT_EQ(readWholeFile(b.root / "BBS" / "Door.System"), "other");

    // An existing drop file in another case is replaced where it is.
    fs::remove(b.root / "BBS" / "DOOR.SYS");
    writeWholeFile(b.root / "BBS" / "door.sys", std::string(2000, 'o'));
    ASSERT_EQ(b.writeDrop("BBS\\", "new"), 0);
    EXPECT_EQ(readWholeFile(b.root / "BBS" / "door.sys"), "new\r\n");
    EXPECT_FALSE(fs::exists(b.root / "BBS" / "DOOR.SYS"));

    // Two that are both DOOR.SYS ignoring case: the first in byte order.
    writeWholeFile(b.root / "BBS" / "DOOR.SYS", "upper");
    ASSERT_EQ(b.writeDrop("BBS\\", "again"), 0);
    EXPECT_EQ(readWholeFile(b.root / "BBS" / "DOOR.SYS"), "again\r\n");
    EXPECT_EQ(readWholeFile(b.root / "BBS" / "door.sys"), "new\r\n");
}

TEST(PosixFiles, TheConfigFileIsNotTakenFromALongerName) {
    PosixBench b;
    writeWholeFile(b.root / "config.qdrbackup",
                   std::string(204, 'B'));  // its rule form is CONFIG.QDR
    std::string rec;
    ASSERT_EQ(b.readConfig(rec), 0);
    EXPECT_EQ(rec, std::string(204, '\0'));
    EXPECT_EQ(fs::file_size(b.root / "CONFIG.QDR"), 0u);
    EXPECT_EQ(readWholeFile(b.root / "config.qdrbackup"), std::string(204, 'B'));
}

// ---- the working directory ----------------------------------------------------

TEST(PosixFiles, AnyWorkingDirectoryReadsAndCreatesItsConfigFile) {
    const std::string fifty(50, 'L');
    const std::vector<std::string> odd = {
        ".config",
        "v1.2.3",
        "c++",
        "a;b",
        "x=y,z",
        "[x]",
        "Caf\xc3\xa9 Files",
        "with space",
        "tmp.AbCxYz",
        fifty + "1/" + fifty + "2/" + fifty + "3/" + fifty,  // a path of over 200 characters
        "d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d",  // deeper than
                                                                                    // 63 allows
        ".config/v1.2.3/c++/a;b/" + fifty,
    };
    for (const auto& dir : odd) {
        PosixBench b;
        fs::create_directories(b.root / "tmp.AbCdEf");  // a sibling that shares TMP.ABC
        fs::create_directories(b.root / dir);
        b.cd(b.root / dir);
        const std::string form = b.workingForm();
        EXPECT_LE(form.size(), 63u) << dir;
        QualifiedName q;
        EXPECT_EQ(applyNameRules(test::text("C:\\" + form + "\\CONFIG.QDR"), b.files, q),
                  QualifyOutcome::ok)
            << dir << " -> " << form;

        std::string rec;
        ASSERT_EQ(b.readConfig(rec), 0) << dir;
        EXPECT_TRUE(fs::exists(b.root / dir / "CONFIG.QDR")) << dir << " -> " << form;
        writeWholeFile(b.root / dir / "CONFIG.QDR", std::string(10, 'S'));
        ASSERT_EQ(b.readConfig(rec), 0) << dir;
        EXPECT_EQ(rec, std::string(10, 'S') + std::string(194, '\0')) << dir;
        EXPECT_EQ(fs::directory_iterator(b.root / "tmp.AbCdEf"), fs::directory_iterator()) << dir;

        // The drop file beside it, and one folder up.
        ASSERT_EQ(b.writeDrop(""), 0) << dir;
        EXPECT_EQ(readWholeFile(b.root / dir / "DOOR.SYS"), "x\r\n") << dir;
        ASSERT_EQ(b.writeDrop("..\\"), 0) << dir;
        EXPECT_EQ(readWholeFile((b.root / dir).parent_path() / "DOOR.SYS"), "x\r\n") << dir;
    }
}

TEST(PosixFiles, TheRootIsTheDriveRoot) {
    PosixBench b;
    b.cd("/");
    EXPECT_EQ(b.workingForm(), "");
    b.cd(b.root);
    // The temporary folder's own name may not be a clean 8.3 form; reach it
    // through the working directory and check the full form leads there too.
    const std::string form = b.workingForm();
    ASSERT_EQ(b.writeDrop("C:\\" + form + "\\"), 0);
    EXPECT_EQ(readWholeFile(b.root / "DOOR.SYS"), "x\r\n");
}

// ---- the command line ---------------------------------------------------------

// Every DOOR.SYS under the folder, by path relative to it.
std::vector<std::string> dropFilesUnder(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().find("DOOR.SYS") != std::string::npos)
            found.push_back(fs::relative(e.path(), root).string());
    return found;
}

// The name rules on the drop file's path, as the program wires them.
bool refusedDropPath(const Text& dropDirectory, FileSystem& files) {
    Text path = dropDirectory;
    path.append(dropFileName);
    QualifiedName q;
    return applyNameRules(path, files, q) == QualifyOutcome::badFileName;
}

// The arguments become the tail, and the launcher's tail rule the prefix.
std::string prefixOf(posix::PosixNames& names, std::vector<std::string> args, bool& fits) {
    std::vector<char*> argv;
    std::string program = "kestrin";
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const posix::CommandTail tail(static_cast<int>(argv.size() - 1), argv.data(), names,
                                  refusedDropPath);
    fits = tail.fits;
    const Text prefix = commandTail(tail.bytes);
    return std::string(reinterpret_cast<const char*>(prefix.data()), prefix.length());
}

TEST(PosixFiles, TheCommandLineNamesExactlyTheFolderItTypes) {
    const std::string l1 = "long-one-" + std::string(43, 'a'),
                      l2 = "long-two-" + std::string(43, 'b');
    const std::string deep =
        l1 + "/" + l2 + "/long-three-xyzw/ab";  // 126 bytes as an argument list
    struct Case {
        std::string cwd;  // below the bench's folder
        std::vector<std::string> args;
        std::string lands;  // where DOOR.SYS is written, "" for nowhere
    } cases[] = {
        // Long names with the same first eight characters: the same 8.3 form.
        {".", {"quandor-save-copy/"}, "quandor-save-copy/DOOR.SYS"},
        {".", {"quandor-save/"}, "quandor-save/DOOR.SYS"},
        {"quandor-save", {"../quandor-save-copy/"}, "quandor-save-copy/DOOR.SYS"},
        {"quandor-save-copy", {"./"}, "quandor-save-copy/DOOR.SYS"},
        // Case variants: the name as typed wins.
        {".", {"cc/game/"}, "cc/game/DOOR.SYS"},
        {".", {"cc/Game/"}, "cc/Game/DOOR.SYS"},
        {"cc/Game", {"../game/"}, "cc/game/DOOR.SYS"},
        // A symbolic link leads where it points, and ".." after it climbs from there.
        {".", {"to-copy/"}, "quandor-save-copy/DOOR.SYS"},
        {".", {"to-game/../game/"}, "cc/game/DOOR.SYS"},
        // The start of the file's name after the last slash stays as typed.
        {".", {"quandor-save-copy/n1_"}, "quandor-save-copy/N1_DOOR.SYS"},
        {".", {"quandor-save-copy/x"}, "quandor-save-copy/XDOOR.SYS"},
        // Arguments after one blank each, as one path.
        {".", {"Game", "Files/"}, "Game Files/DOOR.SYS"},
        // A path of 126 bytes fits once it is in DOS form.
        {".", {deep + "/"}, deep + "/DOOR.SYS"},
        // A folder that does not exist stays as typed, and is not found.
        {".", {"no-such-folder/"}, ""},
        {".", {"quandor-save-copy/no/"}, ""},
    };
    for (const auto& c : cases) {
        PosixBench b;
        for (const char* d :
             {"quandor-save", "quandor-save-copy", "cc/Game", "cc/game", "Game Files"})
            fs::create_directories(b.root / d);
        fs::create_directories(b.root / deep);
        fs::create_directory_symlink("quandor-save-copy", b.root / "to-copy");
        fs::create_directory_symlink("cc/Game", b.root / "to-game");
        b.cd(b.root / c.cwd);
        std::string where = c.args[0];
        bool fits = false;
        const std::string prefix = prefixOf(b.names, c.args, fits);
        ASSERT_TRUE(fits) << where;
        const FailureCode got = b.writeDrop(prefix);
        if (c.lands.empty()) {
            EXPECT_EQ(got, failure::pathNotFound) << where << " as " << prefix;
            EXPECT_EQ(dropFilesUnder(b.root), std::vector<std::string>{}) << where;
            continue;
        }
        ASSERT_EQ(got, 0) << where << " as " << prefix;
        EXPECT_EQ(dropFilesUnder(b.root), std::vector<std::string>{c.lands})
            << where << " as " << prefix;
    }
}

// The folder held at start is the one the tail rule gives (every blank before
// it dropped), and one that cannot be held fails as the open would on DOS:
// the name rules first, then the folder.
TEST(PosixFiles, TheFolderHeldIsTheOneTheTailRuleGives) {
    struct Case {
        std::vector<std::string> args;
        std::string lands;     // where DOOR.SYS is written, "" for nowhere
        FailureCode expected;  // when nowhere
    } cases[] = {
        {{" bbs/"}, "bbs/DOOR.SYS", 0},
        {{"", "bbs/"}, "bbs/DOOR.SYS", 0},
        {{"  ", " ", "bbs/ "}, "bbs/DOOR.SYS", 0},
        {{std::string(124, ' ') + "bbs/"}, "bbs/DOOR.SYS", 0},  // fits once in DOS form
        {{"a+b/"}, "a+b/DOOR.SYS", 0},  // a folder that is there, whatever its name
        {{"x.y.z/"}, "", failure::badFileName},
        {{"a+b/c/"}, "", failure::badFileName},
        {{"a;b/"}, "", failure::badFileName},
        {{"a=b/"}, "", failure::badFileName},
        {{".x/"}, "", failure::badFileName},
        {{"a|b/"}, "", failure::badFileName},
        {{"a\"b/"}, "", failure::badFileName},
        {{"a[b/"}, "", failure::badFileName},
        {{"\tbbs/"}, "", failure::badFileName},  // a tab is not skipped
        {{"b\x01b/"}, "", failure::badFileName},
        {{"bbs/x.y.z/"}, "", failure::badFileName},
        {{"no-such/"}, "", failure::pathNotFound},
        {{" no-such/"}, "", failure::pathNotFound},
        {{"bbs/no-such/"}, "", failure::pathNotFound},
    };
    for (const auto& c : cases) {
        PosixBench b;
        fs::create_directory(b.root / "bbs");
        fs::create_directory(b.root / "a+b");
        std::string where = c.args.back();
        bool fits = false;
        const std::string prefix = prefixOf(b.names, c.args, fits);
        if (!fits) {
            ADD_FAILURE() << "refused: [" << where << "]";
            continue;
        }
        const FailureCode got = b.writeDrop(prefix);
        EXPECT_EQ(got, c.lands.empty() ? c.expected : 0) << "[" << where << "] as " << prefix;
        const std::vector<std::string> none;
        EXPECT_EQ(dropFilesUnder(b.root), c.lands.empty() ? none : std::vector{c.lands})
            << "[" << where << "]";
    }
}

// A folder of the command line is found as typed or in another case, never
// as a sibling that shares its 8.3 form: a name the rules cut stands only for
// itself. A clean 8.3 name may still stand for the folder whose form it is.
TEST(PosixFiles, AMissingFolderIsNeverASiblingThatSharesItsShortForm) {
    struct Case {
        std::string arg;
        bool lands;  // in quandor-save, else nowhere: path not found
    } cases[] = {
        {"quandor-save-copy/", false},  {"QUANDOR-SAVE-COPY/", false},
        {"quandor-save-copy\\", false}, {"./quandor-savex/", false},
        {"Quandor-Save/", true},        {"QUANDOR-SAVE\\", true},
        {"quandor-.sav\\", true},  // its own 8.3 form, typed as such
        {"C:quandor-save/", true},
    };
    for (const auto& c : cases) {
        PosixBench b;
        fs::create_directory(b.root / "quandor-save");
        writeWholeFile(b.root / "quandor-save" / "DOOR.SYS", "SIB");
        bool fits = false;
        const std::string prefix = prefixOf(b.names, {c.arg}, fits);
        ASSERT_TRUE(fits) << c.arg;
        EXPECT_EQ(b.writeDrop(prefix), c.lands ? 0 : failure::pathNotFound) << c.arg;
        EXPECT_EQ(readWholeFile(b.root / "quandor-save" / "DOOR.SYS"), c.lands ? "x\r\n" : "SIB")
            << c.arg;
        EXPECT_EQ(dropFilesUnder(b.root), std::vector<std::string>{"quandor-save/DOOR.SYS"})
            << c.arg;
    }
}

TEST(PosixFiles, TheFormsHandedOutNeverHideANameAsGiven) {
    // The working directory cc/game may not take the form GAME while cc/GAME
    // exists: a DOS name typed as ..\GAME\ names cc/GAME.
    PosixBench b;
    for (const char* d : {"cc/game", "cc/GAME", "cc/Mixed", "cc/mixed"})
        fs::create_directories(b.root / d);
    for (const char* cwd : {"cc/game", "cc/Mixed"}) {
        b.cd(b.root / cwd);
        EXPECT_EQ(b.writeDrop(""), 0) << cwd;  // the working directory through its own form
        EXPECT_EQ(readWholeFile(b.root / cwd / "DOOR.SYS"), "x\r\n") << cwd;
    }
    b.cd(b.root / "cc/game");
    ASSERT_EQ(b.writeDrop("..\\GAME\\", "upper"), 0);
    EXPECT_EQ(readWholeFile(b.root / "cc/GAME/DOOR.SYS"), "upper\r\n");
    ASSERT_EQ(b.writeDrop("..\\MIXED\\", "lower"), 0);
    EXPECT_EQ(readWholeFile(b.root / "cc/mixed/DOOR.SYS"), "lower\r\n");
    EXPECT_EQ(readWholeFile(b.root / "cc/game/DOOR.SYS"), "x\r\n");
    EXPECT_EQ(readWholeFile(b.root / "cc/Mixed/DOOR.SYS"), "x\r\n");
}

TEST(PosixFiles, ACommandLineThatDoesNotFitIsRefusedNeverCut) {
    PosixBench b;
    fs::create_directories(b.root / "bbs");
    bool fits = true;
    prefixOf(b.names, {"bbs/" + std::string(122, 'n')},
             fits);  // the name's start alone is too long
    EXPECT_FALSE(fits);
    prefixOf(b.names, {"no-such/" + std::string(118, 'n')}, fits);
    EXPECT_FALSE(fits);
    prefixOf(b.names, {std::string(100, 'a'), std::string(25, 'b')}, fits);  // 127 bytes
    EXPECT_FALSE(fits);
    // A folder however deep takes at most one alias and the components that fit.
    std::string deepest = "d";
    for (int i = 0; i < 40; ++i) deepest += "/folder-" + std::to_string(i);
    fs::create_directories(b.root / deepest);
    const std::string prefix = prefixOf(b.names, {deepest + "/"}, fits);
    ASSERT_TRUE(fits);
    EXPECT_LE(prefix.size(), 121u);
    ASSERT_EQ(b.writeDrop(prefix), 0) << prefix;
    EXPECT_EQ(readWholeFile(b.root / deepest / "DOOR.SYS"), "x\r\n");
}

// ---- read-only files ----------------------------------------------------------

TEST(PosixFiles, ReadOnlyIsTheOwnerWriteBitAlsoForRoot) {
    PosixBench b;
    writeWholeFile(b.root / "config.qdr", "sysop");
    fs::permissions(b.root / "config.qdr", fs::perms::owner_read | fs::perms::group_read);
    std::string rec;
    ASSERT_EQ(b.readConfig(rec), 0);
    EXPECT_EQ(rec.substr(0, 5), "sysop");

    writeWholeFile(b.root / "DOOR.SYS", "old drop file");
    fs::permissions(b.root / "DOOR.SYS",
                    fs::perms::owner_read | fs::perms::group_write | fs::perms::others_write);
    EXPECT_EQ(b.writeDrop(""), failure::pathFileAccessError);
    EXPECT_EQ(readWholeFile(b.root / "DOOR.SYS"), "old drop file");
}

// ---- as an ordinary user --------------------------------------------------------

constexpr uid_t nobody = 65534;

// Runs body in a child as an ordinary user: switched to nobody when the suite
// runs as root (which passes every permission check), else as the user who
// runs it. The body's failures come back as lines of text; a child that
// could not switch says so in `skipped`.
std::string asOrdinaryUser(const std::function<std::string()>& body, std::string& skipped) {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string said;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            said = std::string("\x01") + "cannot switch to user nobody: " + std::strerror(errno);
        else if (::chdir("/tmp") != 0)
            said = "chdir /tmp failed";
        else
            said = body();
        posix::writeAll(out[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not end normally";
    if (!said.empty() && said[0] == '\x01') {
        skipped = said.substr(1);
        return "";
    }
    return said;
}

std::string octal(mode_t m) {
    char s[8];
    std::snprintf(s, sizeof s, "%04o", static_cast<unsigned>(m));
    return s;
}

mode_t permissionsOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// New files may be read by a game run under another account, as far as the
// umask lets them: 0666 less the umask. A drop folder (or working directory)
// that may be written and searched but not read is used as a place.
TEST(PosixFiles, AsAnOrdinaryUserNewFilesAndAFolderThatCannotBeRead) {
    std::string skipped;
    const std::string failures = asOrdinaryUser(
        [] {
            std::string failed;
            auto check = [&](bool ok, const std::string& what) {
                if (!ok) failed += what + "\n";
            };
            for (const mode_t mask : {022, 002, 077}) {
                ::umask(mask);
                PosixBench b;
                std::string rec;
                check(b.readConfig(rec) == 0 && b.writeDrop("") == 0, "a run in a plain folder");
                for (const char* made : {"CONFIG.QDR", "DOOR.SYS"})
                    check(permissionsOf(b.root / made) == (0666 & ~mask),
                          std::string(made) + " with umask " + octal(mask) + ": mode " +
                              octal(permissionsOf(b.root / made)));
            }
            ::umask(022);
            PosixBench b;
            fs::create_directory(b.root / "drop");
            ::chmod((b.root / "drop").c_str(), 0333);
            bool fits = false;
            const std::string prefix = prefixOf(b.names, {"drop/"}, fits);
            check(fits && b.writeDrop(prefix, "new") == 0, "a new drop file in a 0333 folder");
            check(b.writeDrop(prefix, "again") == 0, "the drop file again in a 0333 folder");
            check(b.writeDrop("drop\\", "by DOS name") == 0, "the 0333 folder by its DOS name");
            check(readWholeFile(b.root / "drop" / "DOOR.SYS") == "by DOS name\r\n",
                  "what the 0333 folder holds");
            b.cd(b.root / "drop");
            std::string rec;
            check(b.readConfig(rec) == 0 && fs::exists(b.root / "drop" / "CONFIG.QDR"),
                  "config.qdr in a 0333 working directory");
            b.cd(b.root);
            ::chmod((b.root / "drop").c_str(), 0755);
            return failed;
        },
        skipped);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    EXPECT_EQ(failures, "");
}

// Another user keeps turning DOOR.SYS into a link to a file of ours and back
// (or the folder on the way of our own link into a link), while runs write:
// the look-up may see a file, the open a link, and the open must not follow
// it. The victim never changes. Needs a second user, so root.
TEST(PosixFiles, ALinkSwappedInBetweenIsNeverFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's links need root";
    enum class Swap { DropFile, FolderOnTheWay };
    for (const Swap swap : {Swap::DropFile, Swap::FolderOnTheWay}) {
        PosixBench b;
        fs::create_directory(b.root / "victim");
        writeWholeFile(b.root / "victim" / "file", "VICTIM");
        // The racer's own folder, neither sticky nor open to all, so that the
        // kernel's own link rules do not stand in for the program's.
        const fs::path out = b.root / "out";
        fs::create_directories(out / "game");
        writeWholeFile(out / "game" / "file", "");
        if (swap == Swap::FolderOnTheWay) fs::create_symlink("game/file", out / "DOOR.SYS");
        for (const fs::path& p : {out, out / "game", out / "game" / "file"})
            ASSERT_EQ(::lchown(p.c_str(), nobody, nobody), 0);
        ::chmod(b.root.c_str(), 0711);  // the racer passes through
        ::chmod((out / "game" / "file").c_str(), 0666);
        std::atomic<bool>* stop = static_cast<std::atomic<bool>*>(
            ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        new (stop) std::atomic<bool>(false);
        const pid_t racer = ::fork();
        if (racer == 0) {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(1);
            const std::string dir = out.string();
            const std::string place = swap == Swap::DropFile ? dir + "/DOOR.SYS" : dir + "/game";
            const std::string asLink = dir + "/.link", asFile = dir + "/.file";
            const std::string to = swap == Swap::DropFile ? (b.root / "victim" / "file").string()
                                                          : (b.root / "victim").string();
            const std::string away = dir + "/.away";  // the folder, while the link stands in
            while (!stop->load()) {
                ::symlink(to.c_str(), asLink.c_str());
                if (swap == Swap::DropFile) {
                    ::rename(asLink.c_str(), place.c_str());
                    const int fd = ::open(asFile.c_str(), O_CREAT | O_WRONLY, 0666);
                    if (fd >= 0) ::close(fd);
                    ::rename(asFile.c_str(), place.c_str());
                } else {
                    ::rename(place.c_str(), away.c_str());
                    ::rename(asLink.c_str(), place.c_str());
                    ::unlink(place.c_str());
                    ::rename(away.c_str(), place.c_str());
                }
            }
            ::_exit(0);
        }
        int written = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        for (int i = 0; i < 3000 && std::chrono::steady_clock::now() < until; ++i) {
            if (b.writeDrop("out\\", "new") == 0) ++written;
            if (readWholeFile(b.root / "victim" / "file") != "VICTIM") break;
        }
        stop->store(true);
        int status = 0;
        ::waitpid(racer, &status, 0);
        ::munmap(stop, sizeof(std::atomic<bool>));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the racer could not switch";
        EXPECT_EQ(readWholeFile(b.root / "victim" / "file"), "VICTIM")
            << (swap == Swap::DropFile ? "DOOR.SYS swapped" : "the folder swapped");
        EXPECT_GT(written, 0) << "no run ever wrote: the race proved nothing";
    }
}

// ---- errno conditions ---------------------------------------------------------

TEST(PosixFiles, TheHandleLimit) {
    PosixBench b;
    writeWholeFile(b.root / "config.qdr", "x");
    b.workingForm();  // held from the start, as in a run
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = ::dup(0);  // the lowest free descriptor
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::string rec;
    const FailureCode record = b.readConfig(rec);
    const FailureCode output = b.writeDrop("");
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(record, failure::pathFileAccessError);
    EXPECT_EQ(output, failure::tooManyFiles);
    EXPECT_FALSE(fs::exists(b.root / "DOOR.SYS"));
}

TEST(PosixFiles, ADirectoryOrAFifoInPlaceOfTheDropFile) {
    PosixBench b;
    fs::create_directory(b.root / "A");
    fs::create_directory(b.root / "A" / "DOOR.SYS");
    EXPECT_EQ(b.writeDrop("a\\"), failure::pathFileAccessError);
    fs::create_directory(b.root / "B");
    ASSERT_EQ(::mkfifo((b.root / "B" / "DOOR.SYS").c_str(), 0666), 0);
    EXPECT_EQ(b.writeDrop("b\\"), failure::deviceUnavailable);  // no reader: ENXIO, an unknown unit
}

TEST(PosixFiles, ARunningProgramIsASharingViolation) {
    PosixBench b;
    fs::copy_file("/bin/sleep", b.root / "DOOR.SYS");
    fs::permissions(b.root / "DOOR.SYS", fs::perms::owner_all);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string path = (b.root / "DOOR.SYS").string();
        ::execl(path.c_str(), "sleep", "5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::usleep(200000);
    const int probe = ::open((b.root / "DOOR.SYS").c_str(), O_WRONLY);
    const bool busy = probe < 0 && errno == ETXTBSY;
    if (probe >= 0) ::close(probe);
    FailureCode got = 0;
    if (busy) got = b.writeDrop("");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (!busy)
        GTEST_SKIP()
            << "this kernel lets a running program's file be opened for writing (no ETXTBSY)";
    EXPECT_EQ(got, failure::permissionDenied);
}

using test::withFailingCall;

TEST(PosixFiles, AFolderThatCannotBeReadIsADeviceErrorNeverAMissingFile) {
    PosixBench b;
    const std::string config = std::string(172, '\0') + std::string(32, 'S');
    writeWholeFile(b.root / "Config.Qdr", config);  // found only by listing the folder
    fs::create_directory(b.root / "Downloads");
    writeWholeFile(b.root / "Downloads" / "Door.Sys", "old");
    const int record = withFailingCall(SYS_getdents64, EIO, [&] {
        std::string rec;
        return static_cast<int>(b.readConfig(rec));
    });
    EXPECT_EQ(record, failure::deviceIoError);
    const int output = withFailingCall(
        SYS_getdents64, EIO, [&] { return static_cast<int>(b.writeDrop("download.s\\")); });
    EXPECT_EQ(output, failure::deviceIoError);
    EXPECT_EQ(readWholeFile(b.root / "Config.Qdr"), config);
    EXPECT_FALSE(fs::exists(b.root / "CONFIG.QDR"));
    EXPECT_EQ(readWholeFile(b.root / "Downloads" / "Door.Sys"), "old");
    EXPECT_FALSE(fs::exists(b.root / "Downloads" / "DOOR.SYS"));
    // Readable, the same names are found.
    std::string rec;
    ASSERT_EQ(b.readConfig(rec), 0);
    EXPECT_EQ(rec, config);
}

// A call that resolving the command line's folder may make fails: the run
// fails with what that failure means, or goes on in the folder named, and
// never takes the name as typed (whose 8.3 form is the sibling's).
TEST(PosixFiles, AFailedResolutionOfTheCommandLineIsNeverTheNameAsTyped) {
    struct Case {
        long call;
        int error;
        bool there;  // quandor-save-copy exists
        FailureCode expected;
    } cases[] = {
        {SYS_getcwd, EIO, true, 0},
        {SYS_getcwd, ENOENT, false, failure::pathNotFound},
        {SYS_readlink, EIO, true, 0},
        {SYS_readlink, EACCES, false, failure::pathNotFound},
#ifdef SYS_faccessat2
        {SYS_faccessat2, EIO, true, 0},
        {SYS_faccessat2, ENOENT, false, failure::pathNotFound},
#endif
        {SYS_newfstatat, EIO, false, failure::pathNotFound},
        {SYS_getdents64, EIO, true, failure::deviceIoError},  // the drop file in another case?
        {SYS_getdents64, EIO, false, failure::deviceIoError},
        {SYS_openat, EIO, true, failure::deviceIoError},
        {SYS_openat, EACCES, true, failure::pathFileAccessError},
        {SYS_openat, ENOENT, true, failure::pathNotFound},
    };
    for (const auto& c : cases) {
        PosixBench b;
        fs::create_directory(b.root / "quandor-save");
        writeWholeFile(b.root / "quandor-save" / "DOOR.SYS", "SIB");
        if (c.there) fs::create_directory(b.root / "quandor-save-copy");
        const int got = withFailingCall(c.call, c.error, [&] {
            bool fits = false;
            const std::string prefix = prefixOf(b.names, {"quandor-save-copy/"}, fits);
            return fits ? static_cast<int>(b.writeDrop(prefix)) : 254;
        });
        EXPECT_EQ(got, c.expected) << c.call << " " << c.error << " " << c.there;
        EXPECT_EQ(readWholeFile(b.root / "quandor-save" / "DOOR.SYS"), "SIB") << c.call;
        std::vector<std::string> want{"quandor-save/DOOR.SYS"};
        if (got == 0) want.insert(want.begin(), "quandor-save-copy/DOOR.SYS");
        EXPECT_EQ(dropFilesUnder(b.root), want) << c.call << " " << c.error;
    }
}

// Gives a file or a link to a user other than the one who runs the tests
// (nobody); only root may.
bool toAnotherUser(const fs::path& p, bool link) {
    if (::geteuid() == nobody) return false;
    return (link ? ::lchown(p.c_str(), nobody, nobody) : ::chown(p.c_str(), nobody, nobody)) == 0;
}

// A link at the drop file's place, in any case, is followed only when the
// user who runs the program owns it (each link of a chain); another's link
// fails the open as access denied and its target stays as it was.
TEST(PosixFiles, ALinkAtTheDropFileIsFollowedOnlyWhenItIsOurOwn) {
    struct Case {
        std::string name;
        bool ours;
        bool foreignHop;  // through a second link, another user's
    } cases[] = {
        {"DOOR.SYS", true, false},  {"door.sys", true, false},  {"DOOR.SYS", false, false},
        {"door.sys", false, false}, {"Door.Sys", false, false}, {"DOOR.SYS", true, true},
    };
    for (const auto& c : cases) {
        PosixBench b;
        fs::create_directory(b.root / "out");
        writeWholeFile(b.root / "victim", "VICTIM");
        const fs::path link = b.root / "out" / c.name;
        const fs::path hop = b.root / "hop";
        fs::create_symlink(c.foreignHop ? "../hop" : "../victim", link);
        if (c.foreignHop) fs::create_symlink("victim", hop);
        const fs::path& foreign = c.foreignHop ? hop : link;
        if ((!c.ours || c.foreignHop) && !toAnotherUser(foreign, true))
            GTEST_SKIP() << "giving a link to another user needs root";
        const FailureCode got = b.writeDrop("out\\", "new");
        const bool followed = c.ours && !c.foreignHop;
        EXPECT_EQ(got, followed ? 0 : failure::pathFileAccessError) << c.name;
        EXPECT_EQ(readWholeFile(b.root / "victim"), followed ? "new\r\n" : "VICTIM") << c.name;
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(b.root / "out"), fs::directory_iterator()),
                  1)
            << c.name;  // no DOOR.SYS made beside it
    }
}

// Every link on the way to the drop file is checked, not only the one in its
// place: a folder link of another user anywhere in a target (relative or
// absolute), a link in a chain; at most 40 links. A file with two names that
// belongs to another user is not written either.
TEST(PosixFiles, EveryLinkOnTheWayIsOurOwnOrRoots) {
    struct Link {
        std::string at;  // below the bench's folder
        std::string to;  // "@" stands for the bench's folder (an absolute target)
        bool foreign;
    };
    struct Case {
        const char* what;
        std::vector<Link> links;
        FailureCode expected;  // 0: written through to victim/file
    } cases[] = {
        {"own links", {{"out/DOOR.SYS", "../game/file", false}, {"game", "victim", false}}, 0},
        {"a folder link of another user",
         {{"out/DOOR.SYS", "../game/file", false}, {"game", "victim", true}},
         failure::pathFileAccessError},
        {"an absolute target through it",
         {{"out/DOOR.SYS", "@/game/file", false}, {"game", "victim", true}},
         failure::pathFileAccessError},
        {"deeper in the target",
         {{"out/DOOR.SYS", "../a/game/file", false}, {"a/game", "../victim", true}},
         failure::pathFileAccessError},
        {"a folder link in a link's own target",
         {{"out/DOOR.SYS", "../hop", false}, {"hop", "game/file", false}, {"game", "victim", true}},
         failure::pathFileAccessError},
        {"a chain of own links",
         {{"out/DOOR.SYS", "../hop", false},
          {"hop", "game/./file", false},
          {"game", "a/../victim", false}},
         0},
        {"another's link in a chain",
         {{"out/DOOR.SYS", "../hop", false}, {"hop", "victim/file", true}},
         failure::pathFileAccessError},
    };
    int skipped = 0;  // cases that need another user (root)
    for (const auto& c : cases) {
        PosixBench b;
        for (const char* d : {"out", "victim", "a"}) fs::create_directory(b.root / d);
        writeWholeFile(b.root / "victim" / "file", "VICTIM");
        bool skip = false;
        for (const auto& l : c.links) {
            std::string to = l.to;
            if (to[0] == '@') to = b.root.string() + to.substr(1);
            fs::create_symlink(to, b.root / l.at);
            if (l.foreign && !toAnotherUser(b.root / l.at, true)) skip = true;
        }
        if (skip) {
            ++skipped;
            continue;
        }
        EXPECT_EQ(b.writeDrop("out\\", "new"), c.expected) << c.what;
        EXPECT_EQ(readWholeFile(b.root / "victim" / "file"), c.expected ? "VICTIM" : "new\r\n")
            << c.what;
    }

    // At most 40 links in all, the one in the drop file's place included.
    for (const int count : {40, 41}) {
        PosixBench b;
        fs::create_directory(b.root / "out");
        writeWholeFile(b.root / "victim", "VICTIM");
        fs::create_symlink("../l1", b.root / "out" / "DOOR.SYS");
        for (int i = 1; i < count; ++i)
            fs::create_symlink(i + 1 < count ? "l" + std::to_string(i + 1) : "victim",
                               b.root / ("l" + std::to_string(i)));
        EXPECT_EQ(b.writeDrop("out\\", "new"), count <= 40 ? 0 : failure::pathNotFound) << count;
        EXPECT_EQ(readWholeFile(b.root / "victim"), count <= 40 ? "new\r\n" : "VICTIM") << count;
    }

    // A second name of another user's file; one of our own is written.
    for (const bool foreign : {false, true}) {
        PosixBench b;
        fs::create_directory(b.root / "out");
        writeWholeFile(b.root / "victim", "VICTIM");
        fs::create_hard_link(b.root / "victim", b.root / "out" / "DOOR.SYS");
        if (foreign && !toAnotherUser(b.root / "victim", false)) {
            ++skipped;
            continue;
        }
        EXPECT_EQ(b.writeDrop("out\\", "new"), foreign ? failure::pathFileAccessError : 0)
            << "hard link, foreign " << foreign;
        EXPECT_EQ(readWholeFile(b.root / "victim"), foreign ? "VICTIM" : "new\r\n")
            << "hard link, foreign " << foreign;
    }
    if (skipped) GTEST_SKIP() << skipped << " cases skipped: another user's files need root";
}

TEST(PosixFiles, ACreateNeverEmptiesAFileThatIsThereByThen) {
    // The open found no file, and the game wrote its config meanwhile: the
    // create opens it as it is.
    PosixBench b;
    const std::string config(204, 'C');
    writeWholeFile(b.root / "config.qdr", config);
    const std::string name = "C:\\" + b.workingForm() + "\\CONFIG.QDR";
    const DosResult made = b.files.createFile(name.c_str(), 0);
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(b.files.closeHandle(made.value).ok());
    EXPECT_EQ(readWholeFile(b.root / "config.qdr"), config);
    EXPECT_FALSE(fs::exists(b.root / "CONFIG.QDR"));
}

// The open that follows a create is the file the create made: a name put in
// its place between the two (a link, another file) takes nothing.
TEST(PosixFiles, TheOpenAfterACreateIsTheFileItMade) {
    PosixBench b;
    writeWholeFile(b.root / "victim", "VICTIM");
    const std::string name = "C:\\" + b.workingForm() + "\\DOOR.SYS";
    const DosResult made = b.files.createFile(name.c_str(), 0);
    ASSERT_TRUE(made.ok());
    ASSERT_TRUE(b.files.closeHandle(made.value).ok());
    fs::rename(b.root / "DOOR.SYS", b.root / "made");
    fs::create_symlink("victim", b.root / "DOOR.SYS");
    const DosResult opened = b.files.openHandle(name.c_str(), 1);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(b.files.writeHandle(opened.value, nullptr, 0).ok());
    EXPECT_TRUE(b.files.writeHandle(opened.value, "new", 3).ok());
    EXPECT_TRUE(b.files.closeHandle(opened.value).ok());
    EXPECT_EQ(readWholeFile(b.root / "made"), "new");
    EXPECT_EQ(readWholeFile(b.root / "victim"), "VICTIM");
}

TEST(PosixFiles, ACutThatFailsOnARegularFileIsAFailure) {
    // Keeping the old end would leave old bytes after the new ones. A move of
    // the position that fails may fail the run, or not be needed at all.
    struct Case {
        long call;
        int error;
        bool mustFail;
    } cases[] = {
        {SYS_ftruncate, EPERM, true}, {SYS_ftruncate, EIO, true}, {SYS_lseek, ESPIPE, false}};
    for (const auto& c : cases) {
        PosixBench b;
        const std::string old(2000, 'o');
        writeWholeFile(b.root / "DOOR.SYS", old);
        const int got = withFailingCall(c.call, c.error,
                                        [&] { return static_cast<int>(b.writeDrop("", "new")); });
        EXPECT_NE(got, 255) << "no seccomp filter";
        if (c.mustFail) {
            EXPECT_NE(got, 0) << c.call << " " << c.error;
        }
        EXPECT_EQ(readWholeFile(b.root / "DOOR.SYS"), got ? old : "new\r\n")
            << c.call << " " << c.error;
    }
    // On a device there is no end to set, and that is no failure.
    PosixBench b;
    EXPECT_EQ(withFailingCall(SYS_ftruncate, EINVAL,
                              [&] {
                                  return static_cast<int>(b.attempt([](FileChannels& f) {
                                      f.openFile(Text("C:\\DEV\\NULL"), 1, -1, Output);
                                      f.writeLine(1, Text("x"));
                                      f.closeAll();
                                  }));
                              }),
              0);
}

// A tmpfs mounted for the test; only root may.
struct Mounted {
    explicit Mounted(const fs::path& at, const std::string& options) : where(at) {
        fs::create_directory(at);
        ok = ::mount("tmpfs", at.c_str(), "tmpfs", options.find("ro") == 0 ? MS_RDONLY : 0,
                     options.c_str()) == 0;
        if (!ok) why = std::strerror(errno);
    }
    ~Mounted() {
        if (ok) ::umount2(where.c_str(), MNT_DETACH);
    }
    fs::path where;
    bool ok = false;
    std::string why;
};

TEST(PosixFiles, DiskFullKeepsWhatWasWritten) {
    PosixBench b;
    Mounted disk(b.root / "FLOPPY", "size=8k,nr_inodes=16");
    if (!disk.ok) GTEST_SKIP() << "mounting a tmpfs needs root (mount: " << disk.why << ")";
    ASSERT_EQ(b.open("floppy\\Door.Sys", Output), 0);
    std::string sent;
    FailureCode got = 0;
    for (int i = 0; i < 60 && !got; ++i) {
        const std::string text(255, static_cast<char>('A' + i % 26));
        got = b.line(text);
        if (!got) sent += text + "\r\n";
    }
    EXPECT_EQ(got, failure::diskFull);
    const std::string kept = readWholeFile(b.root / "FLOPPY" / "DOOR.SYS");
    EXPECT_GT(kept.size(), 4000u);
    EXPECT_EQ(kept, sent.substr(
                        0, kept.size()));  // exactly what reached the disk, the short part included
    EXPECT_EQ(b.run->files.channel(1), nullptr);
}

TEST(PosixFiles, NoRoomForADirectoryEntryAndAReadOnlyDisk) {
    PosixBench b;
    {
        Mounted disk(b.root / "FULL", "size=64k,nr_inodes=2");
        if (!disk.ok) GTEST_SKIP() << "mounting a tmpfs needs root (mount: " << disk.why << ")";
        writeWholeFile(b.root / "FULL" / "ONE", "");  // the root and this one use both inodes
        b.cd(b.root / "FULL");
        std::string rec;
        EXPECT_EQ(b.readConfig(rec), failure::tooManyFiles);  // ENOSPC on create: extended error 82
        EXPECT_EQ(b.writeDrop(""), failure::tooManyFiles);
        b.cd(b.root);
    }
    {
        // A read-only medium is a write-protected disk: the config file there
        // is read; the drop file is neither created nor written, with one
        // message whether it is new or old.
        Mounted disk(b.root / "LOCKED", "size=64k");
        ASSERT_TRUE(disk.ok);
        writeWholeFile(b.root / "LOCKED" / "config.qdr", "on a read-only disk");
        fs::create_directory(b.root / "LOCKED" / "OLD");
        writeWholeFile(b.root / "LOCKED" / "OLD" / "DOOR.SYS", "old");
        ASSERT_EQ(::mount("tmpfs", (b.root / "LOCKED").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                          "size=64k"),
                  0);
        b.cd(b.root / "LOCKED");
        std::string rec;
        EXPECT_EQ(b.readConfig(rec), 0);
        EXPECT_EQ(rec.substr(0, 19), "on a read-only disk");
        EXPECT_EQ(b.writeDrop(""), failure::permissionDenied);       // EROFS on create
        EXPECT_EQ(b.writeDrop("old\\"), failure::permissionDenied);  // EROFS on open for writing
        EXPECT_EQ(readWholeFile(b.root / "LOCKED" / "OLD" / "DOOR.SYS"), "old");
        b.cd(b.root / "LOCKED" / "OLD");  // no config.qdr here, and none can be made
        EXPECT_EQ(b.readConfig(rec), failure::permissionDenied);
        b.cd(b.root);
    }
}

}  // namespace
}  // namespace kestrin
