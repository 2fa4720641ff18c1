// ztr-sim: simulates the ZTR multiprotocol interface on a pseudo-terminal.
#include "simulatore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <getopt.h>
#include <sstream>

namespace {

// Printed on standard output for --help and on standard error for a wrong command line. It is
// plain text kept apart from longOpts, so a new option has to be entered here, in that table and
// in the switch.
const char *kUsage =
    "usage: ztr-sim [options]\n"
    "Prints the pseudo-terminal device on the first output line, then one line\n"
    "per activity: '< ' bytes received, 'IC' identification answered,\n"
    "'> ' line written, '= ' command accepted, '! ' error.\n"
    "  --link PATH        also make PATH a symbolic link to the device\n"
    "  --banner TEXT      first line of the &IC answer\n"
    "  --config TEXT      configuration line of the &IC answer\n"
    "  --empty-config     empty configuration line\n"
    "  --version TEXT     version line of the &IC answer\n"
    "  --no-version       answer &IC with two lines only\n"
    "  --silent           start switched off: ignore everything received\n"
    "  --delay-ms MS      wait MS before answering &IC\n"
    "  --codes LIST       codes for the random stream (comma separated)\n"
    "  --codes-file FILE  codes for the random stream, from a file\n"
    "  --seed N           seed of the random stream\n"
    "  --script FILE      play FILE at start (may be repeated)\n"
    "  --exit-on-eof      exit when standard input closes\n"
    "Commands on standard input, one a line:\n"
    "  S C CODE [CS [IS]]  event line, e.g. 'R A 12345 X .'\n"
    "  raw TEXT            TEXT with escapes \\r \\n \\t \\\\ \\0 \\xNN\n"
    "  char N...           single bytes, e.g. 'char 128'\n"
    "  silent on|off, noversion on|off, banner TEXT, config TEXT,\n"
    "  version TEXT, delay MS, codes LIST\n"
    "  random [RATE [COUNT]], random off   (default rate: 53.3 lines/s)\n"
    "  script FILE, sleep MS, echo TEXT, quit\n";

} // namespace

// Gathers the options and hands them to the simulator. Returns 2 for a wrong command line, 1 if
// the simulator cannot be opened, and otherwise the result of run().
int main(int argc, char **argv)
{
    sim::Options o;
    // Values from 1 to 14, which getopt_long returns for the matching option. They stay clear of
    // '?', its answer to an unknown option or a missing argument, which falls to the default case.
    enum { Link = 1, Banner, Config, EmptyConfig, Version, NoVersion, Silent, Delay,
           Codes, CodesFile, Seed, Script, ExitOnEof, Help };
    static const option longOpts[] = {
        {"link", required_argument, nullptr, Link},
        {"banner", required_argument, nullptr, Banner},
        {"config", required_argument, nullptr, Config},
        {"empty-config", no_argument, nullptr, EmptyConfig},
        {"version", required_argument, nullptr, Version},
        {"no-version", no_argument, nullptr, NoVersion},
        {"silent", no_argument, nullptr, Silent},
        {"delay-ms", required_argument, nullptr, Delay},
        {"codes", required_argument, nullptr, Codes},
        {"codes-file", required_argument, nullptr, CodesFile},
        {"seed", required_argument, nullptr, Seed},
        {"script", required_argument, nullptr, Script},
        {"exit-on-eof", no_argument, nullptr, ExitOnEof},
        {"help", no_argument, nullptr, Help},
        {nullptr, 0, nullptr, 0},
    };
    // Only noted here and applied after the loop, so --empty-config wins over --config whichever
    // comes first.
    bool emptyConfig = false;
    int c;
    // The empty string means that there are no one-letter options.
    while ((c = getopt_long(argc, argv, "", longOpts, nullptr)) != -1) {
        switch (c) {
        case Link: o.link = optarg; break;
        case Banner: o.banner = optarg; break;
        case Config: o.config = optarg; break;
        case EmptyConfig: emptyConfig = true; break;
        case Version: o.version = optarg; break;
        case NoVersion: o.noVersion = true; break;
        case Silent: o.silent = true; break;
        // Text that is not a number gives 0, that is, no delay.
        case Delay: o.delayMs = std::atoi(optarg); break;
        case Codes:
            if (!sim::parseCodes(optarg, o.codes)) {
                std::fprintf(stderr, "ztr-sim: bad code list: %s\n", optarg);
                return 2;
            }
            break;
        case CodesFile: {
            std::ifstream f(optarg);
            std::stringstream ss;
            ss << f.rdbuf();
            // The test on f catches a file that could not be opened. The contents are read whole
            // and go through the same parser as --codes.
            if (!f || !sim::parseCodes(ss.str(), o.codes)) {
                std::fprintf(stderr, "ztr-sim: bad code file: %s\n", optarg);
                return 2;
            }
            break;
        }
        // Base 0 accepts other notations: 0x10 is 16 and 010 is 8. The separate flag tells an
        // explicit seed of 0 from no seed at all.
        case Seed: o.seed = unsigned(std::strtoul(optarg, nullptr, 0)); o.seeded = true; break;
        // Repeated options are kept in command-line order.
        case Script: o.scripts.emplace_back(optarg); break;
        case ExitOnEof: o.exitOnEof = true; break;
        case Help: std::fputs(kUsage, stdout); return 0;
        default: std::fputs(kUsage, stderr); return 2;
        }
    }
    // Whatever is left after the options is refused, since the tool takes no plain arguments.
    if (optind < argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (emptyConfig) o.config.clear();
    // A negative delay such as -5 counts as none.
    if (o.delayMs < 0) o.delayMs = 0;

    // Installed before the device is opened, so that a signal arriving from then on already finds
    // the handlers in place.
    sim::Simulator::installSignalHandlers();
    // The options are moved into the simulator, so o must not be read after this.
    sim::Simulator s(std::move(o));
    if (!s.open()) return 1;
    return s.run();
}
