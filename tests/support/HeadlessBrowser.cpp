/*
 * Starts Chromium with the DevTools protocol on a pair of pipes, then drives a page by sending
 * JSON commands and matching their answers by id. Send and Receive frame messages with NUL; Call
 * numbers each command and records every event that arrives before its answer, which fills the
 * script errors, the request list and the load flag. Start must succeed before any other call, and
 * Open sets the page session that the page calls use. Each failure stores its reason in error_
 * through Fail.
 */
#include "tests/support/HeadlessBrowser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace testsupport {
namespace {

// Bounds each Receive as a whole, not each poll within it.
constexpr std::chrono::seconds kAnswerDeadline{30};

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

constexpr const char* kInstalledBy = "; the test set-up installs it: scripts/install-deps.sh --tests";

// Splits PATH at ':' and looks for an executable `program` in each folder, skipping empty entries.
// "/bin::/usr/bin" tries /bin and /usr/bin.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    // `start <= size` lets the last entry after the final colon be checked too.
    for (size_t start = 0, end; start <= folders.size(); start = end + 1) {
        end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool Has(const std::string& message, const std::string& text) {
    return message.find(text) != std::string::npos;
}

}  // namespace

std::string JsonStringField(const std::string& message, const std::string& key) {
    const std::string head = "\"" + key + "\":\"";
    size_t at = message.find(head);
    if (at == std::string::npos) return "";
    std::string value;
    // Stops at the first unescaped quote; a backslash as the last byte is kept as a literal.
    for (at += head.size(); at < message.size() && message[at] != '"'; ++at) {
        if (message[at] != '\\' || at + 1 >= message.size()) {
            value += message[at];
            continue;
        }
        const char escaped = message[++at];
        if (escaped == 'u' && at + 4 < message.size()) {
            const long code = std::strtol(message.substr(at + 1, 4).c_str(), nullptr, 16);
            value += code < 0x80 ? static_cast<char>(code) : '?';
            at += 4;
            continue;
        }
        value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    return value;
}

// Closing the pipes first lets a live browser see end of input before it is killed and reaped.
HeadlessBrowser::~HeadlessBrowser() {
    if (toBrowser_ >= 0) close(toBrowser_);
    if (fromBrowser_ >= 0) close(fromBrowser_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!profile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
}

bool HeadlessBrowser::Fail(const std::string& why) {
    error_ = why;
    return false;
}

bool HeadlessBrowser::Start(int width, int height) {
    if (!OnPath("chromium")) return Fail(std::string("there is no chromium on PATH") + kInstalledBy);
    // mkdtemp fills in the X's, so every browser gets its own empty profile.
    char profile[] = "/tmp/headless-profile-XXXXXX";
    if (mkdtemp(profile) == nullptr) return Fail("cannot make a browser profile folder");
    profile_ = profile;
    std::signal(SIGPIPE, SIG_IGN);  // a browser that dies fails the write, not the test program
    int commands[2], answers[2];
    // O_CLOEXEC keeps these pipe ends out of the browser except where they are copied to 3 and 4.
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) return Fail("cannot make pipes");
    const std::string size = "--window-size=" + std::to_string(width) + "," + std::to_string(height);
    const std::string user = "--user-data-dir=" + profile_;
    pid_ = fork();
    if (pid_ == 0) {
        // fd 3 and 4 as the protocol wants them (through copies above them,
        // since dup2 onto the same number would keep close-on-exec); the
        // rest close on exec.
        const int in = fcntl(commands[0], F_DUPFD_CLOEXEC, 10);
        const int out = fcntl(answers[1], F_DUPFD_CLOEXEC, 10);
        dup2(in, 3);
        dup2(out, 4);
        // Stdout and stderr go to /dev/null, so browser logs stay out of the test output.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execlp("chromium", "chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
               "--no-first-run", "--disable-background-networking", "--disable-component-update",
               "--disable-dev-shm-usage", "--disable-sync", "--remote-debugging-pipe", user.c_str(),
               size.c_str(), "about:blank", static_cast<char*>(nullptr));
        // Exec failed. The child's exit closes its pipe ends, so the version call below sees the
        // browser gone.
        _exit(127);
    }
    // The parent drops the child's ends so a read sees end of file when the browser dies. This
    // happens before the fork check, so the destructor can close the kept ends on every path.
    close(commands[0]);
    close(answers[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = answers[0];
    if (pid_ < 0) return Fail("cannot fork");
    std::string answer;
    // The first round trip proves the browser speaks the protocol over the pipes.
    if (Call("Browser.getVersion", "{}", false, answer)) return true;
    return Fail("chromium does not answer over --remote-debugging-pipe (" + error_ + ")" + kInstalledBy);
    return true;
}

bool HeadlessBrowser::Send(const std::string& message) {
    // The protocol ends each message with a NUL byte.
    const std::string framed = message + '\0';
    // Write may take only part of the buffer, so the loop resumes at `sent`. With SIGPIPE ignored,
    // a dead reader gives -1 here.
    for (size_t sent = 0; sent < framed.size();) {
        const ssize_t n = write(toBrowser_, framed.data() + sent, framed.size() - sent);
        if (n <= 0) return Fail("the browser closed its pipe");
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool HeadlessBrowser::Receive(std::string& message) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    for (;;) {
        // pending_ may already hold a whole message from an earlier read, so that is served before
        // reading again.
        const size_t end = pending_.find('\0');
        if (end != std::string::npos) {
            message = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Fail("no answer from the browser in " + std::to_string(kAnswerDeadline.count()) + " s");
        pollfd ready{fromBrowser_, POLLIN, 0};
        // A poll timeout loops back to the deadline check, which then fails the call.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char block[65536];
        const ssize_t got = read(fromBrowser_, block, sizeof block);
        if (got <= 0) return Fail("the browser exited");
        pending_.append(block, static_cast<size_t>(got));
    }
}

void HeadlessBrowser::Record(const std::string& event) {
    const std::string method = JsonStringField(event, "method");
    if (method == "Runtime.exceptionThrown") scriptErrors_.push_back(event);
    if (method == "Runtime.consoleAPICalled" && Has(event, "\"type\":\"error\""))
        scriptErrors_.push_back(event);
    if (method == "Log.entryAdded" && Has(event, "\"level\":\"error\"")) scriptErrors_.push_back(event);
    // The URL is taken from after "request":, so the first "url" found belongs to the request
    // object.
    if (method == "Network.requestWillBeSent")
        requests_.push_back(JsonStringField(event.substr(event.find("\"request\":")), "url"));
    if (method == "Page.loadEventFired") loaded_ = true;
}

bool HeadlessBrowser::Call(const std::string& method, const std::string& params, bool toPage,
                           std::string& answer) {
    // Ids increase with each command, so each answer can be matched with its command.
    const int id = nextId_++;
    std::string message =
        "{\"id\":" + std::to_string(id) + ",\"method\":" + Quoted(method) + ",\"params\":" + params;
    if (toPage) message += ",\"sessionId\":" + Quoted(session_);
    if (!Send(message + "}")) return false;
    const std::string head = "{\"id\":" + std::to_string(id) + ",";
    for (;;) {
        if (!Receive(answer)) return false;
        // A prefix test: any message that does not begin with this command's id is treated as an
        // event.
        if (answer.rfind(head, 0) != 0) {
            Record(answer);
            continue;
        }
        // The matching answer still fails the call when the protocol reports an error object in
        // it.
        if (Has(answer, "\"error\":{")) return Fail(method + " failed: " + answer);
        return true;
    }
}

bool HeadlessBrowser::Open(const std::string& url) {
    std::string answer;
    // The new page starts blank; navigation comes only after the session and its event domains are
    // enabled, so no event from the load is missed.
    if (!Call("Target.createTarget", "{\"url\":\"about:blank\"}", false, answer)) return false;
    const std::string target = JsonStringField(answer, "targetId");
    if (!Call("Target.attachToTarget", "{\"targetId\":" + Quoted(target) + ",\"flatten\":true}", false,
              answer))
        return false;
    // Every later call with toPage set is routed through this session.
    session_ = JsonStringField(answer, "sessionId");
    for (const char* domain : {"Runtime.enable", "Log.enable", "Network.enable", "Page.enable"})
        if (!Call(domain, "{}", true, answer)) return false;
    // The flag is cleared before navigating. The load event may arrive while Call waits for the
    // navigate answer, so the loop below may not run at all.
    loaded_ = false;
    if (!Call("Page.navigate", "{\"url\":" + Quoted(url) + "}", true, answer)) return false;
    if (Has(answer, "\"errorText\"")) return Fail("cannot open " + url + ": " + answer);
    while (!loaded_) {
        if (!Receive(answer)) return false;
        Record(answer);
    }
    return true;
}

std::string HeadlessBrowser::Evaluate(const std::string& expression) {
    std::string answer;
    // Wrapping in String() makes the result a JSON string, which JsonStringField can read. For
    // example, 1+1 yields "2".
    if (!Call("Runtime.evaluate",
              "{\"expression\":" + Quoted("String(" + expression + ")") + ",\"returnByValue\":true}", true,
              answer))
        return "";
    if (Has(answer, "\"exceptionDetails\"")) {
        Fail("the expression threw: " + answer);
        return "";
    }
    return JsonStringField(answer, "value");
}

bool HeadlessBrowser::MoveMouse(double x, double y) {
    std::string answer;
    return Call("Input.dispatchMouseEvent",
                "{\"type\":\"mouseMoved\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}",
                true, answer);
}

bool HeadlessBrowser::Click(double x, double y) {
    std::string answer;
    const std::string at = ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                           ",\"button\":\"left\",\"clickCount\":1}";
    // Press and release repeat the move's coordinates; the sequence stops at the first failed
    // step.
    return MoveMouse(x, y) &&
           Call("Input.dispatchMouseEvent", "{\"type\":\"mousePressed\"" + at, true, answer) &&
           Call("Input.dispatchMouseEvent", "{\"type\":\"mouseReleased\"" + at, true, answer);
}

}  // namespace testsupport
