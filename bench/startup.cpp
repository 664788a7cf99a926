// The start-up of `mus dump` of a note file beside that of /bin/true, run in
// turn, each to standard output thrown away: the median wall time and the
// median CPU time (user + system) of each, and mus's ratios.
//   build/startup build/mus FILE.MUS [runs, default 200]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
    double wallMs, cpuMs;
};

double ms(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

// One run of the program; exits on a failure, which would make the figures meaningless.
Run once(const std::vector<const char*>& argv)
{
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup: %s failed\n", argv[0]);
        std::exit(1);
    }
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {wall, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: startup MUS FILE.MUS [runs]\n");
        return 2;
    }
    int runs = argc == 4 ? std::atoi(argv[3]) : 200;
    if (runs < 1)
        return 2;
    std::vector<const char*> mus = {argv[1], "dump", argv[2], nullptr}, peer = {"/bin/true", nullptr};
    std::vector<double> musWall, musCpu, peerWall, peerCpu;
    for (int i = 0; i < runs; ++i) {
        Run m = once(mus), p = once(peer);
        musWall.push_back(m.wallMs), musCpu.push_back(m.cpuMs);
        peerWall.push_back(p.wallMs), peerCpu.push_back(p.cpuMs);
    }
    double mw = median(musWall), mc = median(musCpu), pw = median(peerWall), pc = median(peerCpu);
    std::printf("runs each:     %d, in turn\n", runs);
    std::printf("mus dump:      %.2f ms wall, %.2f ms CPU (medians)\n", mw, mc);
    std::printf("/bin/true:     %.2f ms wall, %.2f ms CPU (medians)\n", pw, pc);
    std::printf("ratio:         %.2fx wall, %.2fx CPU\n", mw / pw, pc > 0 ? mc / pc : 0.0);
    return 0;
}
