#include "services/lifecycle/lifecycle.h"

#include "services/console/console.h"
#include "services/files/file_channels.h"

namespace kestrin {

namespace {

// What a report writes between the failure's text and its location: " in ",
// "module ", the 8-character module name "KESTRIN " with its trailing blank,
// and " at address ".
constexpr std::string_view reportMiddle = " in module KESTRIN  at address ";

constexpr uint8_t lowestVersion = 2;  // below it: the DOS 1 way out, writing nothing
constexpr uint16_t requiredVersion = 2 * 256 + 10;
constexpr uint8_t versionMessage[] = "\r\nRequires DOS 2.10 or later\r\n";
constexpr uint8_t crlf[] = {13, 10};

// What a caller of the program can test: 0 only when the drop file was
// written whole.
constexpr uint8_t statusDone = 0;
constexpr uint8_t statusFailed = 1;

constexpr char hexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

}  // namespace

// The start-up steps before the main routine; startProgram (in the header)
// runs them, then the main routine.
void Lifecycle::startUp() {
    const DosVersion version = process_.dosVersion();
    if (version.major < lowestVersion) process_.exitDos1();

    process_.shrinkMemory();
    setUpArithmetic();

    if (version.major * 256 + version.minor < requiredVersion) {
        currentFailure_ = FailureState::startUp;
        stdio_.writeOutput(versionMessage, sizeof versionMessage - 1);
        process_.exit(statusFailed);
    }

    for (uint8_t i = 0; i < 3; ++i) {
        savedVectors_[i] = process_.getVector(handlerVectors[i]);
        process_.setVector(handlerVectors[i], process_.handlerAddress(static_cast<Handler>(i)));
    }
    handlersInstalled_ = true;

    console_.setUpConsole();
    console_.testRedirection();

    savedBreakChecking_ = process_.ctrlBreakChecking();
    breakCheckingSaved_ = true;
    process_.setCtrlBreakChecking(false);

    // The text storage needs no setting up: every text is a fixed-size value
    // held by its owner, so nothing can run out while the launcher runs.
}

// A string that begins exactly with "NO87=" would keep the coprocessor out of
// use, which nothing in the launcher's results depends on; whatever it holds
// after the blanks that follow is shown as a line.
void Lifecycle::setUpArithmetic() {
    constexpr std::string_view no87 = "NO87=";
    Text entry;
    for (uint16_t i = 0; process_.environmentString(i, entry); ++i) {
        std::size_t start = 0;
        while (start < no87.size() && start < entry.length() &&
               entry[start] == static_cast<uint8_t>(no87[start]))
            ++start;
        if (start < no87.size()) continue;
        while (start < entry.length() && entry[start] == ' ') ++start;
        if (start < entry.length()) {
            stdio_.writeOutput(entry.data() + start, static_cast<uint16_t>(entry.length() - start));
            stdio_.writeOutput(crlf, sizeof crlf);
        }
        return;
    }
}

void Lifecycle::markCall(uint8_t site, const void* returnAddress) {
    if (terminating_) return;
    location_ = process_.callLocation(site, returnAddress);
}

void Lifecycle::raiseFailure(FailureCode code) {
    currentFailure_ = FailureState::numbered;
    currentCode_ = code;
    // Nothing to give up here: a file channel selected for output stays
    // selected only until closeAll, which the termination runs before anything
    // else is written through the console; texts are values, so no temporary
    // storage is held; the arithmetic keeps no state between operations.
    reportFailure(code);
    terminateRun();
}

void Lifecycle::writeDirect(std::string_view text) {
    console_.directOutput(text);
}

void Lifecycle::writeDirectLineEnd() {
    console_.directOutput("\r\n");
}

void Lifecycle::reportFailure(FailureCode code) {
    writeDirectLineEnd();
    writeDirect(failureText(code));
    writeDirect(reportMiddle);
    char address[11];
    for (unsigned i = 0; i < 4; ++i) {
        address[i] = hexDigit(unsigned{location_.segment} >> (12 - 4 * i));
        address[5 + i] = hexDigit(unsigned{location_.offset} >> (12 - 4 * i));
    }
    address[4] = ':';
    address[9] = 13;
    address[10] = 10;
    writeDirect(std::string_view(address, sizeof address));
}

void Lifecycle::endProgram() {
    currentFailure_ = FailureState::none;
    terminateRun();
}

void Lifecycle::breakProgram() {
    stdio_.flushKeyboard();
    currentFailure_ = FailureState::userBreak;
    writeDirect("*Break*");
    terminateRun();
}

// Entered again from raiseFailure when closeAll fails; the file service has
// released the failing channel by then, so each round closes fewer.
void Lifecycle::terminateRun() {
    terminating_ = true;
    files_.closeAll();

    const bool askForKey =
        currentFailure_ == FailureState::numbered || currentFailure_ == FailureState::userBreak;
    if (askForKey && !console_.inputRedirected() && !console_.outputRedirected()) exitKeyPrompt();

    console_.restoreConsole();

    if (breakCheckingSaved_) process_.setCtrlBreakChecking(savedBreakChecking_);
    if (handlersInstalled_)
        for (uint8_t i = 3; i-- > 0;) process_.setVector(handlerVectors[i], savedVectors_[i]);
    process_.exit(currentFailure_ == FailureState::none ? statusDone : statusFailed);
    __builtin_unreachable();  // a virtual call loses its noreturn
}

// Keys typed before the prompt or during the pause are dropped by the flush
// that comes with the read; only a key pressed after the pause ends it.
void Lifecycle::exitKeyPrompt() {
    writeDirectLineEnd();
    writeDirect("Hit any key to return to system");
    video_.present();  // the prompt is on view during the pause
    process_.keyPromptPause();
    stdio_.flushAndReadKey();
    writeDirectLineEnd();
}

}  // namespace kestrin
