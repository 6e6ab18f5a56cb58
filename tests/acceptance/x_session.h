// Running the built programs as a person would: each test gets its own
// virtual X server, starts a program on it, finds its window, sends real X
// input with xdotool and reads the window's pixels back from a screenshot.
// Every wait is bounded, so a lost key or window cannot hang a run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace acceptance {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// The directory the programs were built into, with physimg.png beside them.
std::string programDir();

// A command's exit status and what it printed on stdout.
struct CommandResult {
    int status = -1;  // -1 when it had to be killed at its deadline
    std::string out;
};
CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env, Millis deadline);

// A private Xvfb, 1024x768x24, on a display number it picks itself.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    Rgb at(int x, int y) const;
    bool save(const std::string& path) const;  // as a binary PPM
};

// A program started on a server; killed when this goes out of scope.
class Program {
public:
    // env is added to (and overrides) the test's own environment; DISPLAY is
    // the server's unless env sets it, SDL_VIDEODRIVER is x11, and a
    // sanitizer build does not check for leaks.
    Program(const XServer* server, const std::string& path, const std::string& workDir,
            const std::map<std::string, std::string>& env = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The id of the program's visible window whose name is `name`; empty if
    // none appears within the deadline.
    std::string findWindow(const std::string& name, Millis deadline = 30s);

    // Its exit status, or nothing if it still runs at the deadline.
    std::optional<int> waitExit(Millis deadline);
    bool running();
    std::string stderrText() const;  // all it has written to stderr so far

    void tap(const std::string& key);  // an xdotool key name: "space", "Escape"
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void hold(const std::string& key, Millis howLong);
    void moveMouse(int x, int y);  // in the window's pixels
    void mouseDown(int button);
    void mouseUp(int button);
    // Asks the window to close, as a window manager's close box does.
    void requestClose();
    Screenshot screenshot();
    // Saves a screenshot (a new one, or the one given) under the test's own
    // name in the build's test-artifacts folder and returns the path, for a
    // failing test's log.
    std::string keepScreenshot(const std::string& label);
    std::string keepScreenshot(const std::string& label, const Screenshot& shot);

private:
    CommandResult x(const std::vector<std::string>& argv, Millis deadline = 5s) const;
    // The program's window as it is now: SDL may make the window again when
    // it starts its renderer, and the one found first is then gone.
    const std::string& window();

    const XServer* server_;
    _XDisplay* display_ = nullptr;  // the server's, for screenshots; opened on the first
    std::map<std::string, std::string> env_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string stderrPath_;
    std::string name_;    // of the window, as findWindow looked for it
    std::string window_;  // its id, as xdotool gives it
};

// Copies a program, and physimg.png unless told not to, into a fresh
// temporary directory; returns the copy's path.
std::string copyProgram(const std::string& name, bool withPicture);

}  // namespace acceptance
