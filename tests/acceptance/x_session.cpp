#include "tests/acceptance/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None, Bool) would otherwise take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace acceptance {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : env) {
        if (value.empty()) {
            all.erase(key);  // an empty value removes the variable
        } else {
            all[key] = value;
        }
    }
    std::vector<std::string> list;
    for (const auto& [key, value] : all) list.push_back(key + "=" + value);
    return list;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Starts argv with the given environment and working directory; its stdout
// and stderr go to the given files (or /dev/null).
pid_t spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
            const std::string& workDir, const std::string& outPath, const std::string& errPath) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);  // its own group, so a kill reaches its children too
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.empty() ? "/dev/null" : errPath.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        auto envStrings = environmentWith(env);
        auto envp = pointers(envStrings);
        auto args = pointers(argv);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The child's exit status, or nothing if it runs past the deadline.
std::optional<int> waitFor(pid_t pid, Millis deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return 128 + WTERMSIG(status);
        }
        if (done < 0) return -1;
        if (Clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

void killGroup(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string tempPath(const std::string& stem) {
    std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    return pattern;
}

}  // namespace

std::string programDir() { return JOINTSIM_BIN_DIR; }

CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env, Millis deadline) {
    const std::string outPath = tempPath("cmd-out");
    const pid_t pid = spawn(argv, env, "", outPath, "");
    CommandResult result;
    if (const auto status = waitFor(pid, deadline)) {
        result.status = *status;
    } else {
        killGroup(pid);
    }
    result.out = readFile(outPath);
    fs::remove(outPath);
    return result;
}

XServer::XServer() {
    // Xvfb writes the number of the display it found free to this pipe.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    pid_ = pid;
    // Read the display number, but give up after a deadline.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string number;
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n') break;
            number += c;
        } else if (n == 0) {
            break;
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    close(fds[0]);
    if (number.empty()) {
        killGroup(pid_);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!waitFor(pid_, 3s)) killGroup(pid_);
    }
}

Rgb Screenshot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const std::size_t i = (std::size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool Screenshot::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(out);
}

Program::Program(const XServer* server, const std::string& path, const std::string& workDir,
                 const std::map<std::string, std::string>& env)
    : server_(server), stderrPath_(tempPath("program-stderr")) {
    env_["SDL_VIDEODRIVER"] = "x11";
    // In a sanitizer build: the desktop's libraries (D-Bus, Mesa) keep some
    // allocations to the end and are built without the frame pointers that
    // would let a leak be traced to them, so leaks are not checked here.
    // Every other report still ends the program.
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
    if (server_ != nullptr) env_["DISPLAY"] = server_->display();
    for (const auto& [key, value] : env) env_[key] = value;
    pid_ = spawn({path}, env_, workDir, "", stderrPath_);
}

Program::~Program() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (!status_) killGroup(pid_);
    fs::remove(stderrPath_);
}

CommandResult Program::x(const std::vector<std::string>& argv, Millis deadline) const {
    std::map<std::string, std::string> env;
    if (server_ != nullptr) env["DISPLAY"] = server_->display();
    return runCommand(argv, env, deadline);
}

std::string Program::findWindow(const std::string& name, Millis deadline) {
    name_ = name;
    window_.clear();
    // Asked again and again rather than once with --sync: xdotool gives up
    // at the first X error, which a window made or unmade while it looks
    // (SDL makes some at start-up) can cause.
    const auto end = Clock::now() + deadline;
    do {
        const auto found = x({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_), "--name",
                              "^" + name + "$"});
        std::istringstream lines(found.out);
        std::string id;
        std::getline(lines, id);
        if (!id.empty()) {
            window_ = id;
            return id;
        }
        if (!running()) return {};
        std::this_thread::sleep_for(100ms);
    } while (Clock::now() < end);
    return {};
}

std::optional<int> Program::waitExit(Millis deadline) {
    if (!status_) status_ = waitFor(pid_, deadline);
    return status_;
}

bool Program::running() { return !waitExit(0ms).has_value(); }

std::string Program::stderrText() const { return readFile(stderrPath_); }

void Program::tap(const std::string& key) { x({"xdotool", "key", key}); }
void Program::keyDown(const std::string& key) { x({"xdotool", "keydown", key}); }
// After the program has ended, releasing a key is an X error: not the test's.
void Program::keyUp(const std::string& key) { x({"xdotool", "keyup", key}); }

void Program::hold(const std::string& key, Millis howLong) {
    keyDown(key);
    std::this_thread::sleep_for(howLong);
    keyUp(key);
}

void Program::moveMouse(int px, int py) {
    x({"xdotool", "mousemove", "--window", window(), std::to_string(px), std::to_string(py)});
}

void Program::mouseDown(int button) { x({"xdotool", "mousedown", std::to_string(button)}); }
void Program::mouseUp(int button) { x({"xdotool", "mouseup", std::to_string(button)}); }

void Program::requestClose() { x({SEND_CLOSE_REQUEST, window()}); }

namespace {

// A window that has gone is no reason to end the test program, which is
// what Xlib's own handler does: the read that failed comes back empty.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The colour channel of a pixel under one of the visual's masks.
int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long max = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

const std::string& Program::window() {
    if (display_ == nullptr && server_ != nullptr) {
        XSetErrorHandler(IgnoreXError);
        display_ = XOpenDisplay(server_->display().c_str());
    }
    XWindowAttributes attributes{};
    const bool gone = display_ != nullptr && !window_.empty() &&
                      XGetWindowAttributes(display_, std::strtoul(window_.c_str(), nullptr, 0), &attributes) == 0;
    if (gone) findWindow(name_, 10s);
    return window_;
}

// Read straight from the server: a few milliseconds, where a screenshot
// tool takes a tenth of a second or more on a busy machine, long enough to
// miss a box falling past.
Screenshot Program::screenshot() {
    const std::string& id = window();
    if (display_ == nullptr || id.empty()) return {};
    const Window window = std::strtoul(id.c_str(), nullptr, 0);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return {};
    XImage* image =
        XGetImage(display_, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Screenshot shot;
    shot.width = image->width;
    shot.height = image->height;
    shot.rgb.resize(std::size_t(shot.width) * shot.height * 3);
    std::size_t i = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.rgb[i++] = std::uint8_t(Channel(pixel, image->red_mask));
            shot.rgb[i++] = std::uint8_t(Channel(pixel, image->green_mask));
            shot.rgb[i++] = std::uint8_t(Channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return shot;
}

std::string Program::keepScreenshot(const std::string& label) { return keepScreenshot(label, screenshot()); }

std::string Program::keepScreenshot(const std::string& label, const Screenshot& shot) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(TEST_ARTIFACT_DIR);
    fs::create_directories(dir);
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + label +
                       ".ppm";
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string path = (dir / name).string();
    shot.save(path);
    return path;
}

std::string copyProgram(const std::string& name, bool withPicture) {
    std::string dir = (fs::temp_directory_path() / "jointsim-copy-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    fs::copy_file(fs::path(programDir()) / name, fs::path(dir) / name);
    if (withPicture) {
        fs::copy_file(fs::path(programDir()) / "physimg.png", fs::path(dir) / "physimg.png");
    }
    return (fs::path(dir) / name).string();
}

}  // namespace acceptance
