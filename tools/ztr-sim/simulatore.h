#pragma once
#include <chrono>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string link;
    std::string banner = "VELMOR ELETTRONICA - INTERFACCIA MULTIPROTOCOLLO -";
    std::string config = "WIEGAND 26 BIT SITO +CH CH:ABCD ENABLE J1";
    // The program reads the version at characters 9 to 11 of this line: "1.3".
    std::string version = "VERSION 1.3 ZTR710";
    bool silent = false;
    bool noVersion = false;
    int delayMs = 0;
    std::vector<unsigned long> codes;
    std::vector<std::string> scripts;
    bool exitOnEof = false;
    unsigned seed = 0;
    bool seeded = false;
};

// Appends the numbers of a comma- or blank-separated list; false on a bad one.
bool parseCodes(std::string_view text, std::vector<unsigned long> &codes);

// Single-threaded poll loop over the pty master, stdin, stdout and a signal
// pipe. Nothing here ever blocks: output to the pty and to stdout is queued.
class Simulator {
public:
    explicit Simulator(Options o);
    ~Simulator();

    bool open();           // pty, raw slave, symlink; prints the device path
    int run();             // until quit, a signal or (optionally) stdin EOF
    static void installSignalHandlers();

private:
    struct Line { std::string text; int depth; };
    struct Source {
        std::deque<Line> lines;
        Clock::time_point wake{};
        bool isStdin = false;
    };
    struct Pending { std::string bytes; size_t sent = 0; };

    void report(const std::string &text);
    void flushStdout(bool block);
    void queue(std::string bytes);
    void writePty();
    void readPty();
    void readStdin();
    void runSources(Clock::time_point now);
    void execute(Source &src, const Line &line);
    bool include(Source &src, const std::string &file, int depth, bool front);
    void answerIdentification();
    void runRandom(Clock::time_point now);
    std::string randomLine();
    void removeLink();

    Options opt_;
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    bool linked_ = false;

    std::deque<Pending> out_;
    std::string stdoutBuf_;
    bool stdoutNonblocking_ = false;
    bool stdoutDead_ = false;

    std::string stdinPartial_;
    bool stdinOpen_ = true;
    std::vector<Source> sources_;

    std::string window_;  // last bytes received, for spotting "&IC"
    std::deque<Clock::time_point> answers_;

    bool randomOn_ = false;
    double randomRate_ = 0;
    long randomLeft_ = -1;
    long randomSent_ = 0;
    Clock::time_point randomStart_{};
    std::mt19937 rng_;

    Clock::time_point nextUnlock_{};
    bool quit_ = false;
};

} // namespace sim
