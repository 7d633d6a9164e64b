// The native program's command line: which arguments are options, what each
// answers, what is left as the prefix, and the texts of the answers.

#include "main/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrin::cli {

// GoogleTest's name for an action in a failure message.
void PrintTo(Action action, std::ostream* out) {
    constexpr const char* names[] = {"run", "showHelp", "showVersion", "usageError"};
    *out << names[static_cast<int>(action)];
}

namespace {

struct Parsed {
    Action action;
    std::vector<std::string> prefix;  // argv[1..argc) after parsing
    std::string error;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "kestrin");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    const CommandLine line = parseCommandLine(argc, argv.data());
    Parsed p{line.action, {}, line.error};
    for (int i = 1; i < argc; ++i) p.prefix.emplace_back(argv[static_cast<std::size_t>(i)]);
    EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr) << "argv stays ended by a null";
    return p;
}

TEST(CommandLine, Options) {
    using enum Action;
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::vector<std::string> prefix;  // for run
        std::string named;                // for usageError: in the error line
    } cases[] = {
        {{}, run, {}, ""},
        {{"bbs/"}, run, {"bbs/"}, ""},
        {{"a", "b c"}, run, {"a", "b c"}, ""},
        {{"-h"}, showHelp, {}, ""},
        {{"-V"}, showVersion, {}, ""},
        {{"--help"}, showHelp, {}, ""},
        {{"--version"}, showVersion, {}, ""},
        // Abbreviated long options, as getopt_long takes them.
        {{"--h"}, showHelp, {}, ""},
        {{"--he"}, showHelp, {}, ""},
        {{"--hel"}, showHelp, {}, ""},
        {{"--v"}, showVersion, {}, ""},
        {{"--vers"}, showVersion, {}, ""},
        {{"--helpx"}, usageError, {}, "unknown option --helpx"},
        {{"--versions"}, usageError, {}, "--versions"},
        {{"--x"}, usageError, {}, "unknown option --x"},
        {{"--help=1"}, usageError, {}, "--help takes no value"},
        {{"--he="}, usageError, {}, "--help takes no value, not --he="},
        {{"--=x"}, usageError, {}, "--=x"},
        {{"-H"}, usageError, {}, "unknown option -H"},
        {{"-hV"}, usageError, {}, "-hV"},
        {{"-"}, usageError, {}, "unknown option -"},
        {{"---help"}, usageError, {}, "---help"},
        // Answered only alone.
        {{"--help", "x"}, usageError, {}, "--help takes no other arguments"},
        {{"x/", "--vers"}, usageError, {}, "--vers takes no other arguments"},
        {{"-h", "-V"}, usageError, {}, "-h"},
        {{"bbs/", "-q"}, usageError, {}, "-q"},
        // Control bytes are shown as '?', so the error stays one line.
        {{"-\n\x1b[2J"}, usageError, {}, "-??[2J"},
        // The first "--" ends the options and leaves argv.
        {{"--"}, run, {}, ""},
        {{"--", "-h"}, run, {"-h"}, ""},
        {{"--", "--"}, run, {"--"}, ""},
        {{"a/", "--", "-x", "b"}, run, {"a/", "-x", "b"}, ""},
        {{"--", "--help"}, run, {"--help"}, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.action, c.action) << shown << ": " << p.error;
        if (c.action == run) {
            EXPECT_EQ(p.prefix, c.prefix) << shown;
        }
        if (c.action == usageError) {
            EXPECT_TRUE(p.error.starts_with("kestrin: ")) << shown << ": " << p.error;
            EXPECT_NE(p.error.find(c.named), std::string::npos) << shown << ": " << p.error;
            EXPECT_TRUE(p.error.ends_with("\n") && p.error.find('\n') == p.error.size() - 1)
                << shown << ": one line: " << p.error;
        } else {
            EXPECT_EQ(p.error, "") << shown;
        }
    }
}

TEST(CommandLine, Texts) {
    const std::string help(answerText(Action::showHelp));
    EXPECT_TRUE(help.starts_with("Usage: kestrin [--] [prefix...]\n")) << help;
    // As GNU tools end theirs: where the whole documentation is.
    EXPECT_TRUE(help.ends_with("\nFull documentation: man kestrin\n")) << help;
    // The file's name as it is on disk.
    EXPECT_NE(help.find("DOOR.SYS"), std::string::npos) << help;
    EXPECT_EQ(help.find("Door.Sys"), std::string::npos) << help;
    for (const char* option : {"-h, --help", "-V, --version", "  --  "})
        EXPECT_NE(help.find(option), std::string::npos) << option;

    const std::string version(answerText(Action::showVersion));
    EXPECT_TRUE(version.starts_with("kestrin " KESTRIN_VERSION "\nCopyright (C) ")) << version;
    EXPECT_TRUE(version.ends_with("\nThere is NO WARRANTY, to the extent permitted by law.\n"))
        << version;
}

}  // namespace
}  // namespace kestrin::cli
