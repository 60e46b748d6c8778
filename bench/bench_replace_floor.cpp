// The system calls alone that replacing many small files by rename costs on a
// file system, without formatting anything: what --inplace cannot go below.
//
//     bench_replace_floor FOLDER [FILES] [CLOSING_THREADS]
//
// Makes FILES files of 171 bytes in FOLDER (an empty or new folder), syncs,
// then times, for all of them, one phase after the other: open and read each;
// an anonymous file beside it (O_TMPFILE) with the new bytes; one syncfs;
// linkat to a hidden name and rename over the file; closing the old files on
// CLOSING_THREADS threads (freeing the old contents). Prints the milliseconds
// of each phase.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

int Fail(const char* what, const std::string& name) {
    std::perror((std::string(what) + " " + name).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [FILES] [CLOSING_THREADS]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 4;
    ::mkdir(folder.c_str(), 0755);
    const std::string old(171, 'o');
    const std::string fresh(180, 'n');
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(folder + "/f" + std::to_string(i) + ".ini");
        const int fd = ::open(names.back().c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd < 0 || ::write(fd, old.data(), old.size()) != ssize_t(old.size()))
            return Fail("write", names.back());
        ::close(fd);
    }
    ::sync();

    std::vector<int> held(count);
    std::vector<int> temps(count);
    char buffer[4096];
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        held[i] = ::open(names[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (held[i] < 0 || ::read(held[i], buffer, sizeof buffer) < 0)
            return Fail("read", names[i]);
    }
    const double read = MsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        temps[i] = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (temps[i] < 0 || ::write(temps[i], fresh.data(), fresh.size()) != ssize_t(fresh.size()))
            return Fail("O_TMPFILE", folder);
    }
    const double write = MsSince(start);
    start = std::chrono::steady_clock::now();
    ::syncfs(temps[0]);
    const double sync = MsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string proc = "/proc/self/fd/" + std::to_string(temps[i]);
        const std::string hidden = folder + "/.f" + std::to_string(i) + ".tmp";
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0 ||
            ::rename(hidden.c_str(), names[i].c_str()) != 0)
            return Fail("rename", names[i]);
        ::close(temps[i]);
    }
    const double rename = MsSince(start);
    start = std::chrono::steady_clock::now();
    std::vector<std::thread> closers;
    for (int t = 0; t < threads; ++t)
        closers.emplace_back([&, t] {
            for (int i = t; i < count; i += threads)
                ::close(held[i]);
        });
    for (std::thread& closer : closers)
        closer.join();
    const double close = MsSince(start);
    std::printf("%d files: open+read %.1f, O_TMPFILE+write %.1f, syncfs %.1f, linkat+rename "
                "%.1f, close old (%d threads) %.1f, total %.1f ms\n",
                count, read, write, sync, rename, threads, close,
                read + write + sync + rename + close);
    return 0;
}
