// What the bench programs share.
//
// Figures are given as min / median / max of interleaved rounds, with the machine's load average
// beside them. The first use of a piece of work (what a user meets after starting the program) is
// timed in a fresh process: the bench program runs itself again with "--first=<what>", the child
// does that one piece of work once and prints "first: <ms>", and the parent collects the figures.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Spread {
    double min = 0, median = 0, max = 0;
};
// Min, median and max of the values (all 0 for none).
Spread SpreadOf(std::vector<double> values);
// "12.3 / 14.0 / 15.2 ms" (min / median / max).
std::string Show(const Spread &s, const char *unit = "ms", int decimals = 1);
// "1.21 / 1.30 / 1.42x": the ratio of each order statistic, min to min, median to median, max to max.
std::string Ratio(const Spread &a, const Spread &b);
// The ratios of paired rounds (a[i] / b[i]: rounds run side by side share the machine's moments).
Spread PairedRatios(const std::vector<double> &a, const std::vector<double> &b);
// "load average 3.41 4.02 4.50" from /proc/loadavg.
std::string Load();
// Idle time of all the machine's cores so far, in seconds (/proc/stat: idle and iowait). Over a
// stretch of time, (idle seconds + this process's CPU seconds) / wall seconds is the number of cores
// that the other processes left free to this one.
double IdleCoreSeconds();

// The "--first=<what>" argument of a child run, taken out of argv; empty in the parent.
std::string TakeFirstArg(int &argc, char **argv);
// What a child prints for its parent: its time as "first", and further figures by name.
void PrintFirst(double ms);
void PrintFigure(const char *name, double value);

// What a child printed, by name ("first" and any further figures).
using Figures = std::map<std::string, double>;
// Runs this program again with "--first=<what>" and `extra` arguments, in the same environment, and
// returns what it printed; exits the parent with a message when the child fails or prints no "first".
Figures RunFresh(const std::string &what, const std::vector<std::string> &extra = {});
// `rounds` fresh runs of each of `whats`, interleaved (a b c a b c ...): the runs of each what.
std::vector<std::vector<Figures>> RunFreshRounds(int rounds, const std::vector<std::string> &whats,
                                                 const std::vector<std::string> &extra = {});
// One figure of every run ("first" by default).
std::vector<double> Column(const std::vector<Figures> &runs, const std::string &name = "first");

// Processor time this process has used so far, all its threads, in ms.
double CpuMs();

// Memory of this process from /proc/self/status, in kB ("VmRSS:", "VmHWM:").
long StatusKb(const char *key);
// Resets the peak (VmHWM) to the current size.
void ResetPeak();

} // namespace benchsupport
