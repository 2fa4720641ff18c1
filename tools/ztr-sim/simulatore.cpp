/*
 * Presents a pseudo-terminal as a serial device, feeding it scripted and random event lines and
 * replying to the request "&IC". After open() has prepared the pty, run() repeats one cycle:
 * execute the due commands, queue due answers and random lines, write what the pty accepts, then
 * poll until the next deadline or descriptor event. Commands come from stdin and from script
 * files, each a separate source with its own sleep time. Bytes for the pty wait in out_ and report
 * lines in stdoutBuf_, so a slow reader on the pty delays its own output and not the commands.
 */
#include "simulatore.h"
#include "testo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Stays at -1 until installSignalHandlers() runs; poll() ignores negative descriptors, so run()
// also works without the pipe.
int signalPipe[2] = {-1, -1};

// Turns a signal into a readable byte, which run() picks up in its poll set. It is limited to
// async-signal-safe work, and errno is restored because the interrupted code may be about to test
// it.
void onSignal(int sig)
{
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(sig);
    // The write end is non-blocking, so a full pipe drops the byte. That loses nothing, since the
    // pipe is then already readable and wakes run().
    [[maybe_unused]] auto r = ::write(signalPipe[1], &b, 1);
    errno = saved;
}

// Status flags belong to the open file description, so a change is also seen by other processes
// sharing it. The destructor therefore clears O_NONBLOCK on stdout again.
void setFlags(int fd, int add)
{
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl | add);
}

void setCloexec(int fd)
{
    int fl = fcntl(fd, F_GETFD);
    if (fl >= 0) fcntl(fd, F_SETFD, fl | FD_CLOEXEC);
}

// One line per character at 9600 baud, 8N1: 960 characters/s, 18 per line.
constexpr double kLineRate = 9600.0 / 10.0 / 18.0;
constexpr double kMaxRate = 100000.0;
constexpr int kMaxDepth = 16;
// Also caps the poll timeout in run(), because the next unlock time is the starting value of the
// deadline.
constexpr auto kUnlockPeriod = std::chrono::milliseconds(500);

bool onOff(const std::string &w, bool &value)
{
    if (w == "on") { value = true; return true; }
    if (w == "off") { value = false; return true; }
    return false;
}

// Base 0 accepts C notation: "0x1F" is 31 and "010" is 8. The whole word must be a number within
// lo..hi, and v keeps its old value on failure, so callers can preset a default.
bool parseLong(const std::string &s, long lo, long hi, long &v)
{
    if (s.empty()) return false;
    char *end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old error would reject
    // a good number.
    errno = 0;
    long r = std::strtol(s.c_str(), &end, 0);
    if (errno || *end || r < lo || r > hi) return false;
    v = r;
    return true;
}

// The text after the first word, separated from it by one blank.
std::string restOf(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Drops a single blank, so "banner  X" yields " X" with one blank kept; a lone word yields an
    // empty string.
    if (i < line.size()) ++i;
    return std::string(line.substr(i));
}

} // namespace

// Numbers ahead of a bad word have already been appended when this returns false, so a caller that
// must keep its list intact passes a temporary one. The upper limit matches the nine-digit code
// field of an event line.
bool parseCodes(std::string_view text, std::vector<unsigned long> &codes)
{
    std::string s(text);
    // words() splits at blanks and tabs alone, so the other separators are turned into blanks
    // first.
    std::replace(s.begin(), s.end(), ',', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\r', ' ');
    for (const auto &w : words(s)) {
        long v;
        if (!parseLong(w, 0, 999999999, v)) return false;
        codes.push_back(static_cast<unsigned long>(v));
    }
    return true;
}

Simulator::Simulator(Options o) : opt_(std::move(o))
{
    // With a fixed seed the same commands draw the same random lines on each run with the same
    // library.
    if (opt_.seeded)
        rng_.seed(opt_.seed);
    else
        rng_.seed(std::random_device{}());
}

Simulator::~Simulator()
{
    // Does nothing if run() has already removed the link; it matters when open() fails late or
    // poll() fails.
    removeLink();
    if (stdoutNonblocking_) {
        int fl = fcntl(1, F_GETFL);
        if (fl >= 0) fcntl(1, F_SETFL, fl & ~O_NONBLOCK);
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

// The pipe is created before the handlers are set, so an early signal finds a descriptor to write
// to.
void Simulator::installSignalHandlers()
{
    if (::pipe(signalPipe) == 0) {
        setFlags(signalPipe[0], O_NONBLOCK);
        setFlags(signalPipe[1], O_NONBLOCK);
        setCloexec(signalPipe[0]);
        setCloexec(signalPipe[1]);
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);
    // Writing to a closed stdout pipe then returns EPIPE instead of killing the process, and
    // flushStdout() can mark stdout as dead.
    std::signal(SIGPIPE, SIG_IGN);
}

// Scripts are loaded before the pty exists, so an unreadable one fails without creating a device.
// On any failure the descriptors and flags already changed are left to the destructor.
bool Simulator::open()
{
    // A terminal keeps its flags, since its open file description is commonly shared with stdin
    // and the shell.
    if (!isatty(1)) {
        setFlags(1, O_NONBLOCK);
        stdoutNonblocking_ = true;
    }

    // The stdin source must stay first: readStdin() and the end-of-input test in run() reach it
    // through sources_.front().
    Source in;
    in.isStdin = true;
    sources_.push_back(std::move(in));
    for (const auto &file : opt_.scripts) {
        sources_.emplace_back();
        if (!include(sources_.back(), file, 1, false)) {
            std::fprintf(stderr, "ztr-sim: cannot read script %s\n", file.c_str());
            return false;
        }
    }

    // The slave can be opened only after grantpt() and unlockpt(). O_NOCTTY keeps the pty from
    // becoming the controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        std::perror("ztr-sim: pseudo-terminal");
        return false;
    }
    char name[PATH_MAX];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        std::perror("ztr-sim: ptsname");
        return false;
    }
    device_ = name;
    setFlags(master_, O_NONBLOCK);
    setCloexec(master_);

    // Held for the whole run: the program may close and reopen the port
    // without the master ever seeing a hang-up.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        std::perror("ztr-sim: slave");
        return false;
    }
    // Raw mode passes bytes unchanged. With the default echo, the lines written to the master
    // would come back to it and be read as input from the program.
    termios t {};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(slave_, TCSANOW, &t);

    if (!opt_.link.empty()) {
        struct stat st {};
        // lstat() examines the link itself, so a stale link whose target is gone is still found
        // and replaced, while a regular file or directory is refused.
        if (lstat(opt_.link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "ztr-sim: %s exists and is not a symbolic link\n",
                             opt_.link.c_str());
                return false;
            }
            ::unlink(opt_.link.c_str());
        }
        if (::symlink(name, opt_.link.c_str()) != 0) {
            std::perror("ztr-sim: symlink");
            return false;
        }
        // Set after symlink() has succeeded, so removeLink() leaves alone a path that was not
        // linked here.
        linked_ = true;
    }

    // Printed last, so whoever waits for this line finds the device in raw mode and the link in
    // place.
    report(device_);
    return true;
}

// Removes the link only if it still points to this device, as another instance may have replaced
// it meanwhile. Clearing linked_ first makes repeated calls harmless.
void Simulator::removeLink()
{
    if (!linked_) return;
    linked_ = false;
    char target[PATH_MAX];
    // readlink() adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink(opt_.link.c_str(), target, sizeof target - 1);
    if (n >= 0 && std::string(target, size_t(n)) == device_)
        ::unlink(opt_.link.c_str());
}

void Simulator::report(const std::string &text)
{
    if (stdoutDead_) return;
    stdoutBuf_ += text;
    stdoutBuf_ += '\n';
    flushStdout(false);
}

// Without block, stops as soon as stdout is full and keeps the rest for the next call. With block,
// waits up to two seconds at each stall and then gives up. Any other error discards the buffer and
// silences later reports, so a vanished reader does not stop the simulation.
void Simulator::flushStdout(bool block)
{
    while (!stdoutDead_ && !stdoutBuf_.empty()) {
        ssize_t n = ::write(1, stdoutBuf_.data(), stdoutBuf_.size());
        if (n > 0) {
            stdoutBuf_.erase(0, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!block) return;
            pollfd p {1, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
        } else {
            stdoutDead_ = true;
            stdoutBuf_.clear();
        }
    }
}

// Only appends; writePty() sends the entries in the order they were queued.
void Simulator::queue(std::string bytes)
{
    out_.push_back({std::move(bytes), 0});
}

// The sent offset lets a partly accepted entry continue on the next call. An entry is reported
// once, when its last byte has been accepted, so a "> " line stands for a complete send.
void Simulator::writePty()
{
    while (!out_.empty()) {
        Pending &p = out_.front();
        ssize_t n = ::write(master_, p.bytes.data() + p.sent, p.bytes.size() - p.sent);
        if (n > 0) {
            p.sent += size_t(n);
            if (p.sent == p.bytes.size()) {
                report("> " + escape(p.bytes));
                out_.pop_front();
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else if (n == 0 && p.bytes.empty()) {
            // A bare "raw" command queues an empty string, for which write() returns 0; it is
            // dropped here rather than treated as a failure.
            out_.pop_front();
        } else {
            report(std::string("! pty write failed: ") + std::strerror(errno));
            return;
        }
    }
}

void Simulator::readPty()
{
    char buf[4096];
    // At most 64 reads of 4096 bytes, 262144 in all, so a program that writes without pause cannot
    // keep run() from its other work.
    for (int round = 0; round < 64; ++round) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return;
        std::string_view chunk(buf, size_t(n));
        report("< " + escape(chunk));
        for (char c : chunk) {
            // Input is still reported while silent, but a request begun now cannot be completed
            // after silence ends.
            if (opt_.silent) {
                window_.clear();
                continue;
            }
            window_ += c;
            // Keeps the last three bytes, across reads too. For "&&IC" the window goes "&", "&&",
            // "&&I" and then "&IC", so the request is found despite the extra "&".
            if (window_.size() > 3) window_.erase(0, 1);
            if (window_ == "&IC") {
                window_.clear();
                if (opt_.delayMs > 0)
                    answers_.push_back(Clock::now() + std::chrono::milliseconds(opt_.delayMs));
                else
                    answerIdentification();
            }
        }
    }
}

// The texts are read when the answer is due, so a banner, config or version command given during
// the delay still affects it.
void Simulator::answerIdentification()
{
    if (opt_.silent) return;
    report("IC");
    queue(opt_.banner + "\r\n");
    queue(opt_.config + "\r\n");
    if (!opt_.noVersion) queue(opt_.version + "\r\n");
}

// Makes one read per poll() wake-up, so it does not wait for more input. An incomplete line is
// kept until its newline arrives; at end of input or on a read error it counts as a full command.
void Simulator::readStdin()
{
    char buf[4096];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    Source &in = sources_.front();
    if (n <= 0) {
        stdinOpen_ = false;
        if (!stdinPartial_.empty()) in.lines.push_back({std::move(stdinPartial_), 0});
        stdinPartial_.clear();
        return;
    }
    stdinPartial_.append(buf, size_t(n));
    size_t nl;
    while ((nl = stdinPartial_.find('\n')) != std::string::npos) {
        in.lines.push_back({stdinPartial_.substr(0, nl), 0});
        stdinPartial_.erase(0, nl + 1);
    }
}

// Reads the whole file before inserting, which keeps its order even at the front: lines x, y put
// before b, c give x, y, b, c. An included script thus finishes before its caller continues.
bool Simulator::include(Source &src, const std::string &file, int depth, bool front)
{
    std::ifstream f(file);
    if (!f) return false;
    std::vector<Line> lines;
    std::string l;
    while (std::getline(f, l)) lines.push_back({l, depth});
    if (front)
        src.lines.insert(src.lines.begin(), lines.begin(), lines.end());
    else
        src.lines.insert(src.lines.end(), lines.begin(), lines.end());
    return true;
}

// A sleeping source holds back its own lines only; the others go on. A quit from any of them stops
// all.
void Simulator::runSources(Clock::time_point now)
{
    for (auto &src : sources_) {
        while (!quit_ && !src.lines.empty() && src.wake <= now) {
            // Moved out before execution, because a script command inserts into this same deque
            // and would invalidate a reference to its front.
            Line line = std::move(src.lines.front());
            src.lines.pop_front();
            execute(src, line);
        }
    }
}

// Each command reports one "= " line when accepted or one "! " line when refused. Arguments are
// checked before state changes, so a refused command leaves the settings as they were.
void Simulator::execute(Source &src, const Line &line)
{
    std::string_view text = trim(line.text);
    if (text.empty() || text.front() == '#') return;
    std::vector<std::string> w = words(text);
    const std::string &cmd = w[0];
    const std::string rest = restOf(text);
    auto ok = [&] { report("= " + std::string(text)); };
    auto fail = [&](const std::string &why) { report("! " + why + ": " + std::string(text)); };

    // A one-character first word is the source field of an event, so command names need at least
    // two characters.
    if (cmd.size() == 1) {
        if (auto ev = eventLine(w)) {
            ok();
            queue(*ev);
        } else {
            fail("bad event (SOURCE CHANNEL CODE [CHSTATE [IFSTATE]])");
        }
    } else if (cmd == "raw") {
        // Starts from the untrimmed line, because trailing blanks are part of the data: "raw AB  "
        // sends both blanks. Only the CR of a CRLF ending is removed.
        std::string_view raw = line.text;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
        ok();
        queue(unescape(restOf(raw)));
    } else if (cmd == "char") {
        std::string bytes;
        for (size_t i = 1; i < w.size(); ++i) {
            long v;
            if (!parseLong(w[i], 0, 255, v)) return fail("bad byte");
            bytes += char(v);
        }
        if (bytes.empty()) return fail("missing byte");
        ok();
        queue(bytes);
    } else if (cmd == "silent" || cmd == "noversion") {
        bool v;
        if (w.size() != 2 || !onOff(w[1], v)) return fail("expected on or off");
        (cmd == "silent" ? opt_.silent : opt_.noVersion) = v;
        // Answers already scheduled are dropped too, so none arrives after silence was switched
        // on.
        if (opt_.silent) answers_.clear();
        ok();
    } else if (cmd == "banner") {
        opt_.banner = rest;
        ok();
    } else if (cmd == "config") {
        opt_.config = rest;
        ok();
    } else if (cmd == "version") {
        opt_.version = rest;
        ok();
    } else if (cmd == "delay") {
        long v;
        if (w.size() != 2 || !parseLong(w[1], 0, 600000, v)) return fail("bad delay");
        opt_.delayMs = int(v);
        ok();
    } else if (cmd == "codes") {
        // Parsed into a temporary so a bad list leaves the current one in use. A bare "codes"
        // empties the list, and randomLine() then draws from its default range.
        std::vector<unsigned long> codes;
        if (!parseCodes(rest, codes)) return fail("bad code list");
        opt_.codes = std::move(codes);
        ok();
    } else if (cmd == "random") {
        if (w.size() == 2 && w[1] == "off") {
            randomOn_ = false;
            ok();
            return;
        }
        double rate = kLineRate;
        // -1 means no limit; it stays so unless a count is given.
        long count = -1;
        if (w.size() > 3) return fail("expected random [RATE [COUNT]] or random off");
        if (w.size() >= 2) {
            char *end = nullptr;
            rate = std::strtod(w[1].c_str(), &end);
            // Written as !(rate > 0) so that NaN is refused as well.
            if (*end || !(rate > 0) || rate > kMaxRate) return fail("bad rate");
        }
        if (w.size() == 3 && !parseLong(w[2], 1, LONG_MAX, count)) return fail("bad count");
        randomOn_ = true;
        randomRate_ = rate;
        randomLeft_ = count;
        randomSent_ = 0;
        // A new random command restarts the count and the clock together, since runRandom()
        // derives the number of lines due from both.
        randomStart_ = Clock::now();
        ok();
    } else if (cmd == "script") {
        if (rest.empty()) return fail("missing file");
        // Stdin lines have depth 0 and startup scripts depth 1, so a script that includes itself
        // ends here instead of growing the queue forever.
        if (line.depth >= kMaxDepth) return fail("scripts nested too deeply");
        if (!include(src, rest, line.depth + 1, true)) return fail("cannot read script");
        ok();
    } else if (cmd == "sleep") {
        long v;
        if (w.size() != 2 || !parseLong(w[1], 0, 86400000, v)) return fail("bad sleep");
        ok();
        src.wake = Clock::now() + std::chrono::milliseconds(v);
    } else if (cmd == "echo") {
        ok();
    } else if (cmd == "quit") {
        ok();
        quit_ = true;
    } else {
        fail("unknown command");
    }
}

// The draws are made in a fixed order, code, source, channel; changing it changes the sequence a
// given seed produces. A code listed twice is picked twice as often.
std::string Simulator::randomLine()
{
    unsigned long code;
    if (!opt_.codes.empty())
        code = opt_.codes[std::uniform_int_distribution<size_t>(0, opt_.codes.size() - 1)(rng_)];
    else
        code = std::uniform_int_distribution<unsigned long>(1, 99999)(rng_);
    char source = std::uniform_int_distribution<int>(0, 1)(rng_) ? 'R' : 'K';
    char channel = char('A' + std::uniform_int_distribution<int>(0, 3)(rng_));
    return eventLine(source, channel, code, 'X', '.');
}

// Counts the lines due since the start rather than timing each gap, so late wake-ups do not lower
// the average rate. At 10 lines/s, 0.57 s after the start 5 lines are due; if 3 were sent, 2 are
// queued now.
void Simulator::runRandom(Clock::time_point now)
{
    if (!randomOn_) return;
    double elapsed = std::chrono::duration<double>(now - randomStart_).count();
    long due = long(elapsed * randomRate_);
    // The cap lets the other work run between bursts; the remaining backlog is picked up on the
    // next pass.
    for (int burst = 0; randomSent_ < due && burst < 1000; ++burst) {
        queue(randomLine());
        ++randomSent_;
        // An unlimited run holds -1 here and skips the countdown.
        if (randomLeft_ > 0 && --randomLeft_ == 0) {
            randomOn_ = false;
            report("random done");
            return;
        }
    }
}

// Returns 0 after quit, a signal or end of input, and 1 if poll() fails. Commands run before
// answers and random lines, so a changed setting applies within the same pass.
int Simulator::run()
{
    while (!quit_) {
        auto now = Clock::now();
        runSources(now);
        if (quit_) break;
        while (!answers_.empty() && answers_.front() <= now) {
            answers_.pop_front();
            answerIdentification();
        }
        runRandom(now);
        if (now >= nextUnlock_) {
            // An opener that set exclusive mode and died must not lock the
            // port against the next open.
            ::ioctl(slave_, TIOCNXCL);
            nextUnlock_ = now + kUnlockPeriod;
        }
        writePty();
        flushStdout(false);

        const Source &in = sources_.front();
        // Waits for the remaining stdin commands, sleeps included, but not for scripts in the
        // other sources.
        if (opt_.exitOnEof && !stdinOpen_ && in.lines.empty()) break;

        Clock::time_point deadline = nextUnlock_;
        for (const auto &s : sources_)
            if (!s.lines.empty()) deadline = std::min(deadline, s.wake);
        if (!answers_.empty()) deadline = std::min(deadline, answers_.front());
        if (randomOn_) {
            // Line n is due n / rate seconds after the start: with 5 sent at 10 lines/s, the sixth
            // is due at 0.6 s. During a backlog this time is past and the timeout becomes 0.
            auto next = randomStart_ + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>((randomSent_ + 1) / randomRate_));
            deadline = std::min(deadline, next);
        }
        now = Clock::now();
        int timeout = 0;
        // Rounded up, because 0.4 ms cut down to 0 would make the loop spin until the deadline.
        if (deadline > now)
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());

        pollfd fds[4];
        int nfds = 0;
        // POLLOUT is requested only with output waiting; a writable pty would otherwise end each
        // poll at once.
        fds[nfds++] = {master_, short(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
        fds[nfds++] = {signalPipe[0], POLLIN, 0};
        int stdinIdx = -1, stdoutIdx = -1;
        if (stdinOpen_) { stdinIdx = nfds; fds[nfds++] = {0, POLLIN, 0}; }
        if (stdoutNonblocking_ && !stdoutBuf_.empty()) { stdoutIdx = nfds; fds[nfds++] = {1, POLLOUT, 0}; }

        int r = ::poll(fds, nfds, timeout);
        if (r < 0) {
            // The handler has already put its byte in the pipe, so the next poll() returns at once
            // and the loop ends there.
            if (errno == EINTR) continue;
            std::perror("ztr-sim: poll");
            return 1;
        }
        if (fds[1].revents & POLLIN) {
            unsigned char sig = 0;
            [[maybe_unused]] auto n = ::read(signalPipe[0], &sig, 1);
            break;
        }
        if (fds[0].revents & POLLIN) readPty();
        if (fds[0].revents & POLLOUT) writePty();
        // A closed pipe may report POLLHUP alone. Reading then fetches what is left and finally
        // sees the end of input, which takes stdin out of the poll set.
        if (stdinIdx >= 0 && (fds[stdinIdx].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            if (fds[stdinIdx].revents & POLLNVAL)
                stdinOpen_ = false;
            else
                readStdin();
        }
        if (stdoutIdx >= 0 && fds[stdoutIdx].revents) {
            if (fds[stdoutIdx].revents & (POLLERR | POLLNVAL)) {
                stdoutDead_ = true;
                stdoutBuf_.clear();
            } else {
                flushStdout(false);
            }
        }
    }
    // The last reports get a chance to drain, but a stalled reader cannot hold up the exit
    // indefinitely.
    flushStdout(true);
    removeLink();
    return 0;
}

} // namespace sim
