/*
 * Times the same picture job in separate child processes and prints the results beside their
 * goals. Functions that build command lines feed runChild, and the closures around it go to
 * sideBySide, which interleaves the contestants and keeps the fastest run of each. Figures that
 * fhost reports about itself come back through text files in the scratch folder, which the next
 * run overwrites, so they are read right after the run they belong to. A failed run travels
 * through all of this as infinite seconds, which the printing code turns into the word "failed".
 */
#include "bench/whole_process.h"

#include "bench/machine.h"
#include "bench/measure.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

extern char **environ;

namespace bench {

namespace {

// Runs argv to its exit with its standard output into outPath and its standard error beside it
// (the anchor job's "none " image is flat, which fhost says every time); the error is shown
// when the run fails. A run that cannot start or that fails takes forever, so that it is
// never the best one and shows as failed.
Run runChild(const std::vector<std::string> &argv, const std::string &outPath)
{
    // posix_spawn takes an array of char pointers ended by a null. These pointers borrow the
    // strings of argv, which must stay unchanged until the spawn.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errPath = outPath + ".err";
    // O_TRUNC empties the file at each start, so it holds the output of the latest run alone.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The clock starts after the preparations but before the spawn, so creating the process is
    // part of the time.
    const auto t0 = Clock::now();
    pid_t pid;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A signal can interrupt waitpid while the child still runs. Without the retry, status would
    // still be 0 and the run would pass for a finished, successful one.
    if (spawned == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    // Taken before the error file is read, so that reporting a failure adds nothing to the time.
    Run run{since(t0), 0};
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream err(errPath);
        const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "anchor_bench: %s failed%s%s", argv[0].c_str(), said.empty() ? "\n" : ": ", said.c_str());
        // sideBySide replaces a best run only by a smaller time, so any success beats this value,
        // and it remains only when all rounds failed.
        run.seconds = INFINITY;
    }
    return run;
}

// The orbit and loading seconds of a `fhost render --stats` line, where it has them.
struct Breakdown {
    // Set only when all three numbers were read; until then the two times below mean nothing.
    bool known = false;
    double orbits = 0.0, loading = 0.0;
};

// The iteration count is parsed only to get past it. From "iterations 500, 1.20 s (+0.10 s
// loading)" the result is orbits 1.20 and loading 0.10.
Breakdown readStats(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const size_t at = s.find("iterations ");
    Breakdown b;
    unsigned long long iterations;
    if (at != std::string::npos)
        b.known = std::sscanf(s.c_str() + at, "iterations %llu, %lf s (+%lf s loading)", &iterations, &b.orbits, &b.loading) == 3;
    return b;
}

// The colour mapping and PNG seconds of a `fhost render --stats` run.
bool readImageStats(const std::string &path, double &colour, double &encode)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const size_t at = s.find("colour mapping ");
    // The position is tested first, since npos must not be added to the pointer. On false, the two
    // outputs may be untouched or only partly set.
    return at != std::string::npos && std::sscanf(s.c_str() + at, "colour mapping %lf s, PNG encoding %lf s", &colour, &encode) == 2;
}

// fhost's run at its best, split where --stats tells the parts.
struct FhostRun {
    // Starts at infinity so that the first successful run replaces it and a failed one never does.
    Run best{INFINITY, 0};
    Breakdown parts;
};

// The anchor job as a fhost command line, with extra options at the end.
std::vector<std::string> fhostCommand(const Programs &p, int threads, const std::vector<std::string> &extra = {})
{
    // Each option is a string of its own and no shell is involved, so paths with spaces need no
    // quotes.
    std::vector<std::string> argv = {p.fhost, "--plugins", p.pluginDir, "render", "--formula", "newtonforms:0", "--coloring",
                                     "stalkset:0", "--size", "1024x768", "--center", "-0.5,0", "--view-width", "3", "--maxiter",
                                     "1000", "--bailout", "4", "--no-preset", "--threads", std::to_string(threads), "--quiet", "--stats", "-o",
                                     p.scratch + "/fhost.png"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

// The closure keeps references to p and record, so both must outlive the sideBySide call that runs
// it.
std::function<Run()> fhostContestant(const Programs &p, int threads, FhostRun &record)
{
    return [&p, threads, &record] {
        const std::string stats = p.scratch + "/fhost.txt";
        const Run run = runChild(fhostCommand(p, threads), stats);
        // The same strict comparison as in sideBySide, so the parts kept here belong to the very
        // run whose time is reported as the best.
        if (run.seconds < record.best.seconds)
            record = {run, readStats(stats)};
        return run;
    };
}

std::function<Run()> inlineContestant(const Programs &p, int threads)
{
    return [&p, threads] {
        return runChild({p.inlineKernel, std::to_string(threads), p.scratch + "/inline.png"}, p.scratch + "/inline.txt");
    };
}

// The same Mandelbrot job for fractalnow: span 3 x 2.25, escape radius 2 (|z|^2 > 4), maxiter
// 1000, discrete iteration count.
std::string writeFractalnowConfig(const std::string &scratch)
{
    const std::string path = scratch + "/anchor.config";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed on.
    std::ofstream(path) << "C075\nMANDELBROT\n-0.5 0 3 2.25\n2 1000\n1\n0x0\nITERATIONCOUNT\nDISCRETE\nIDENTITY\n"
                           "0.01 0\n0 0xFFFFFF 0.5 0x0 1 0xFFFFFF\n";
    return path;
}

// Building the command also writes the config file, so it is done once, ahead of the timed runs.
std::vector<std::string> fractalnowCommand(const Programs &p, int threads)
{
    return {p.fractalnow, "-q", "-j", std::to_string(threads), "-i", "1", "-a", "none", "-l", "double",
            "-c", writeFractalnowConfig(p.scratch), "-x", "1024", "-y", "768", "-o", p.scratch + "/fractalnow.ppm"};
}

// Prints no newline, because callers put several of these on one line.
void printSeconds(const char *name, double seconds)
{
    if (std::isfinite(seconds))
        std::printf("%s %.3f s", name, seconds);
    else
        std::printf("%s failed", name);
}

// The ratio is the kernel's time over fhost's, so above 1 fhost is the faster. With 0.449 s
// against 0.500 s it is 0.898, shown as 0.89 beside a goal of 0.90.
void printRatio(const char *label, const Run &kernel, const FhostRun &fhost, double goal)
{
    std::printf("  %-12s", label);
    printSeconds("inline kernel", kernel.seconds);
    printSeconds(", fhost render", fhost.best.seconds);
    if (!std::isfinite(kernel.seconds) || !std::isfinite(fhost.best.seconds)) {
        std::printf(": no figure   (goal >= %.2f)\n", goal);
        return;
    }
    const double ratio = kernel.seconds / fhost.best.seconds;
    std::printf(": speed ratio %.2f   (goal >= %.2f)\n", roundedDown(ratio, 100), goal);
    // The split appears only when the goal is missed. A best run of 0.50 s with 0.40 s of orbits
    // and 0.03 s of loading leaves 0.07 s as the rest.
    if (ratio < goal && fhost.parts.known)
        std::printf("      fhost: orbits %.3f s, loading %.3f s, the rest %.3f s (start-up, scene, colour mapping, PNG, file)\n",
                    fhost.parts.orbits, fhost.parts.loading, fhost.best.seconds - fhost.parts.orbits - fhost.parts.loading);
}

}  // namespace

void pictureCosts(const Programs &p, int threads)
{
    std::printf("\nwhat pictures cost, \"none \" on %d threads: the whole process, and colour mapping and PNG from --stats\n", threads);
    const struct {
        const char *label;
        std::vector<std::string> options;
    } rows[] = {{"--aa 1", {}}, {"--aa 2", {"--aa", "2"}}, {"--aa 3", {"--aa", "3"}}, {"--depth 16", {"--depth", "16"}},
                {"--map histogram", {"--map", "histogram"}}};
    double plain = 0.0;
    for (const auto &row : rows) {
        // Works by address, which requires row to be a reference to the array element and not a
        // copy.
        const bool first = &row == rows;  // the plain render, which the goal is about
        // The colour and PNG seconds of the fastest run, not of the last one.
        const std::string stats = p.scratch + "/picture.txt";
        double colour = 0.0, encode = 0.0, fastest = INFINITY;
        bool read = false;
        // A single contestant still gets all the rounds, and [0] picks its best run.
        const Run best = sideBySide({[&] {
            const Run run = runChild(fhostCommand(p, threads, row.options), stats);
            if (run.seconds < fastest)
                fastest = run.seconds, read = readImageStats(stats, colour, encode);
            return run;
        }})[0];
        if (!std::isfinite(best.seconds) || !read) {
            std::printf("  %-16s failed\n", row.label);
            continue;
        }
        if (plain == 0.0)
            plain = best.seconds;
        // With 0.0199 s of colour mapping and 0.0300 s of PNG in a run of 0.5 s, the share is 9.98
        // %, shown as 9.9 and so still below 10.
        std::printf("  %-16s %.3f s (%.1fx the plain render): colour mapping %.4f s, PNG %.4f s, together %.1f %%%s\n", row.label,
                    best.seconds, best.seconds / plain, colour, encode, roundedDown(100.0 * (colour + encode) / best.seconds, 10),
                    first ? "   (goal < 10 %)" : "");
    }
}

void wholeProcess(const Programs &p, int threads)
{
    std::printf("\nwhole process, \"none \", fhost at its default lanes: wall clock from start to exit of each child\n");
    // Filled through references while the contestants run, and read only after sideBySide has
    // returned.
    FhostRun one, all;
    std::vector<Run> single;
    {
        // Children inherit the CPU this thread is held on. The block ends the hold before the runs
        // below, whose many threads would otherwise all share one CPU.
        const OnOneCpu pinned(quietestCpu());
        single = sideBySide({inlineContestant(p, 1), fhostContestant(p, 1, one)});
    }
    // The order fixes the indices used below: 0 is the inline kernel, 1 fhost and 2, when present,
    // fractalnow.
    std::vector<std::function<Run()>> many = {inlineContestant(p, threads), fhostContestant(p, threads, all)};
    if (!p.fractalnow.empty()) {
        const std::vector<std::string> command = fractalnowCommand(p, threads);
        // The command is captured by copy, since the local one is gone when sideBySide calls this
        // closure.
        many.push_back([&p, command] { return runChild(command, p.scratch + "/fractalnow.txt"); });
    }
    const std::vector<Run> parallel = sideBySide(many);
    printRatio("1 thread:", single[0], one, 0.9);
    const std::string label = std::to_string(threads) + " threads:";
    printRatio(label.c_str(), parallel[0], all, 0.5);
    if (p.fractalnow.empty()) {
        std::printf("  fractalnow: not installed (make deps installs it), no figure   (goal: fhost >= 4x faster)\n");
        return;
    }
    std::printf("  fractalnow -j %d, brute force, PPM:", threads);
    printSeconds("", parallel[2].seconds);
    printSeconds(", fhost render", all.best.seconds);
    // Here fhost's time is the divisor: 2.0 s against 0.45 s prints as 4.44x.
    if (std::isfinite(parallel[2].seconds) && std::isfinite(all.best.seconds))
        std::printf(": fhost %.2fx faster   (goal >= 4x)\n", roundedDown(parallel[2].seconds / all.best.seconds, 100));
    else
        std::printf(": no figure   (goal: fhost >= 4x faster)\n");
}

}  // namespace bench
