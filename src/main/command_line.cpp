#include "main/command_line.h"

#include <array>
#include <cstring>

namespace kestrin::cli {

namespace {

constexpr char usage[] =
    "Usage: kestrin [--] [prefix...]\n"
    "Asks the player's name and writes the drop file DOOR.SYS at the prefix,\n"
    "with the sysop's name from config.qdr in the current directory.\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "  --             end of options: what follows is the prefix\n"
    "Full documentation: man kestrin\n";
constexpr char version[] =
    "kestrin " KESTRIN_VERSION
    "\n"
    "Copyright (C) 2026 The KESTRIN developers\n"
    "License MIT: the MIT License, in the copyright file of its documentation.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

struct LongOption {
    std::string_view name;
    Action action;
};
constexpr std::array<LongOption, 2> longOptions{
    {{"help", Action::showHelp}, {"version", Action::showVersion}}};

// Shown in an error line: control bytes become '?', so the line stays one line.
std::string printable(const char* argument) {
    std::string shown;
    for (const char* p = argument; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        shown += c < 32 || c == 127 ? '?' : *p;
    }
    return shown;
}

std::string usageError(std::string_view what, const char* argument) {
    return "kestrin: " + std::string(what) + printable(argument) + " (see kestrin --help)\n";
}

// One argument that begins with '-' (but is not "--"): the option it names,
// or UsageError with the line that says why not.
CommandLine option(const char* argument) {
    if (std::strcmp(argument, "-h") == 0) return {Action::showHelp, {}};
    if (std::strcmp(argument, "-V") == 0) return {Action::showVersion, {}};
    const std::string_view text(argument);
    CommandLine result{Action::usageError, {}};
    if (!text.starts_with("--") || text.size() == 2) {
        result.error = usageError("unknown option ", argument);
        return result;
    }
    const std::string_view word = text.substr(2);
    const std::string_view name = word.substr(0, word.find('='));
    const LongOption* found = nullptr;
    int matches = 0;
    for (const LongOption& o : longOptions) {
        if (o.name == name) {  // an exact name wins over any longer one it begins
            found = &o;
            matches = 1;
            break;
        }
        if (!name.empty() && o.name.starts_with(name)) {
            found = &o;
            ++matches;
        }
    }
    if (matches == 0) {
        result.error = usageError("unknown option ", argument);
    } else if (matches > 1) {
        result.error = usageError("ambiguous option ", argument);
    } else if (name.size() != word.size()) {
        result.error = "kestrin: option --" + std::string(found->name) + " takes no value, not " +
                       printable(argument) + " (see kestrin --help)\n";
    } else {
        result.action = found->action;
    }
    return result;
}

}  // namespace

CommandLine parseCommandLine(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) {
            for (int j = i; j + 1 <= argc; ++j) argv[j] = argv[j + 1];
            --argc;
            return {};
        }
        if (a[0] != '-') continue;
        CommandLine result = option(a);
        if (result.action != Action::usageError && argc != 2) {
            result.action = Action::usageError;
            result.error =
                "kestrin: " + printable(a) + " takes no other arguments (see kestrin --help)\n";
        }
        return result;
    }
    return {};
}

std::string_view answerText(Action action) {
    return action == Action::showVersion ? version : usage;
}

}  // namespace kestrin::cli
