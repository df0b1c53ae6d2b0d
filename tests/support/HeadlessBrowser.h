// HeadlessBrowser: a page opened in headless Chromium, driven over the
// DevTools protocol on a pipe (--remote-debugging-pipe: commands on the
// child's fd 3, answers and events on its fd 4, each message ended by NUL).
// The browser runs with a fresh profile, no sandbox (tests run as root),
// and nothing that talks to the network by itself; it is killed (by its
// process id) and its profile removed when the object goes.
//
// Every wait has a deadline: a browser that does not answer fails the call
// with a message instead of hanging the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class HeadlessBrowser {
public:
    HeadlessBrowser() = default;
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;
    ~HeadlessBrowser();

    // Starts `chromium` from PATH. False with Error() set when it is missing
    // or does not answer.
    bool Start(int width, int height);
    // Opens `url` in a new page and waits for its load event.
    bool Open(const std::string& url);
    // The value of a JavaScript expression in the page, converted with
    // String(); "" with Error() set when it threw or the browser failed.
    std::string Evaluate(const std::string& expression);
    // A mouse move, or a click of the left button, at viewport coordinates.
    bool MoveMouse(double x, double y);
    bool Click(double x, double y);
    // Script errors: uncaught exceptions, console.error and error log entries.
    const std::vector<std::string>& ScriptErrors() const { return scriptErrors_; }
    // Every URL the page requested.
    const std::vector<std::string>& Requests() const { return requests_; }
    const std::string& Error() const { return error_; }

private:
    // Sends a command (to the page's session when `toPage`) and returns its
    // answer; events that come before it are recorded.
    bool Call(const std::string& method, const std::string& params, bool toPage, std::string& answer);
    bool Send(const std::string& message);
    // The next message, or false at the deadline or when the browser is gone.
    bool Receive(std::string& message);
    void Record(const std::string& event);
    bool Fail(const std::string& why);

    pid_t pid_ = -1;
    int toBrowser_ = -1, fromBrowser_ = -1;
    std::string profile_;
    std::string pending_;  // bytes read past the last message
    std::string session_;
    int nextId_ = 1;
    bool loaded_ = false;
    std::vector<std::string> scriptErrors_, requests_;
    std::string error_;
};

// A string value of a JSON message (`"key":"..."`, the first one), unescaped
// for the escapes the browser writes; "" when absent.
std::string JsonStringField(const std::string& message, const std::string& key);

}  // namespace testsupport
