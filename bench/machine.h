// What the machine itself gives, apart from fhost: the clock of a CPU, and what a busy machine
// leaves of a thread's speed to code that fills a core and to one dependent chain.
#ifndef BENCH_MACHINE_H
#define BENCH_MACHINE_H

namespace bench {

// The clock of the CPU this thread runs on, in Hz: a chain of dependent additions, one a cycle.
// On a machine shared with others it moves with their load, and every figure with it.
double clockHz();

// With the given number of threads at once, each thread's speed against one thread alone:
// fourteen independent chains of multiply-adds, which fill a core's arithmetic the way several
// lanes fill it with their calls and steps (the mean and the slowest thread), and one dependent
// chain, which waits on each product as the inline loop does. Where a core is shared with other
// work, the first loses and the second hardly does.
struct BusyShare {
    double filling = 0.0, fillingSlowest = 0.0, chain = 0.0;
};
BusyShare busyShare(int threads);

// Of the CPUs this process may use, the one on which the fourteen multiply-adds run fastest
// now: one-thread runs held there are not timed on a core that another tenant keeps busy.
int quietestCpu();

}  // namespace bench

#endif
