// The records of a multi-start under many writers at once, as the tasks
// of a job array on many nodes write them: processes (fork), also in PID
// namespaces of their own where every writer has the same process id;
// a reader gathering all the while; a task of another problem refused by
// the starts file; a journal still held by a stopped task's previous
// instance waited for. POSIX only (fork, flock).
#include "tamri/cobyla.hpp"

#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct scratch_folder {
    fs::path path;
    scratch_folder()
        : path(fs::temp_directory_path() /
               ("tamri-writers-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~scratch_folder() { fs::remove_all(path); }
};

const std::vector<std::vector<double>> starts = {{0.5, 0.5}, {-1.25, 1.0}, {2.0, -0.75}};

tamri::multistart_identity identity()
{
    tamri::multistart_identity id;
    id.x0 = {0.5, 0.5};
    id.lower = {-3.0, -2.0};
    id.upper = {3.0, 2.0};
    id.seed = 2026;
    return id;
}

tamri::solution run_of(int start)
{
    tamri::solution s;
    s.x = {0.1 * start, -0.2 * start};
    s.f = -1.0 - start;
    s.violation = 0.0;
    s.evaluations = 40 + start;
    s.message = "converged";
    return s;
}

// What one task writes: the starts file, then its start's record.
int one_task(const std::string &folder, int start)
{
    try {
        tamri::write_multistart_starts(folder, starts, 1e-6, identity());
        tamri::write_multistart_run(folder, start, starts[static_cast<std::size_t>(start - 1)],
                                    run_of(start));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "writer %d: %s\n", static_cast<int>(::getpid()), e.what());
        return 1;
    }
}

// writers processes, released at once through a pipe; each in a PID
// namespace of its own when asked (its writer then has process id 1).
// Returns how many failed; a reader gathers the folder until all end and
// counts what it could not read.
struct round_outcome {
    int failed_writers = 0;
    int failed_reads = 0;
    int reads = 0;
};

round_outcome race(const std::string &folder, int writers, bool own_pid_namespace)
{
    int go[2];
    if (::pipe(go) != 0)
        throw std::runtime_error("pipe");
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = ::fork();
        if (child < 0)
            throw std::runtime_error("fork");
        if (child == 0) {
            ::close(go[1]);
            char byte;
            if (::read(go[0], &byte, 1) < 0)
                ::_exit(2);
            if (own_pid_namespace) {
                if (::unshare(CLONE_NEWPID) != 0)
                    ::_exit(3);
                const pid_t inner = ::fork();  // the namespace's process 1
                if (inner == 0)
                    ::_exit(one_task(folder, 1 + w % 3));
                int status = 0;
                ::waitpid(inner, &status, 0);
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
            }
            ::_exit(one_task(folder, 1 + w % 3));
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);  // every child reads end-of-file: they start together

    round_outcome out;
    std::atomic<bool> writing{true};
    std::thread reader([&] {
        while (writing.load()) {
            if (!fs::exists(fs::path(folder) / "starts.txt"))
                continue;
            ++out.reads;
            try {
                tamri::gather_multistart(folder);
            } catch (const std::exception &e) {
                if (++out.failed_reads == 1)
                    std::fprintf(stderr, "reader: %s\n", e.what());
            }
        }
    });
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++out.failed_writers;
    }
    writing = false;
    reader.join();
    return out;
}

bool can_make_pid_namespaces()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWPID) == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void expect_whole_folder(const fs::path &folder)
{
    const tamri::gathered_multistart g = tamri::gather_multistart(folder.string());
    EXPECT_EQ(g.count, 3);
    EXPECT_TRUE(g.unfinished.empty());
    ASSERT_EQ(g.runs.size(), 3u);
    for (const auto &r : g.runs)
        EXPECT_EQ(r.run.evaluations, 40 + r.start);
    // No writer's temporary file is left behind.
    for (const auto &entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
            << entry.path();
}

TEST(MultistartWriters, SixtyFourProcessesAndAReader)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        scratch_folder dir;
        const round_outcome r = race(dir.path.string(), 64, false);
        EXPECT_EQ(r.failed_writers, 0);
        EXPECT_EQ(r.failed_reads, 0) << "of " << r.reads << " reads";
        expect_whole_folder(dir.path);
    }
}

TEST(MultistartWriters, SixtyFourProcessesWithTheSameProcessId)
{
    if (!can_make_pid_namespaces())
        GTEST_SKIP() << "PID namespaces need CAP_SYS_ADMIN here";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        scratch_folder dir;
        const round_outcome r = race(dir.path.string(), 64, true);
        EXPECT_EQ(r.failed_writers, 0);
        EXPECT_EQ(r.failed_reads, 0) << "of " << r.reads << " reads";
        expect_whole_folder(dir.path);
    }
}

std::string text_of(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MultistartWriters, AnotherProblemIsRefusedByTheStartsFile)
{
    scratch_folder dir;
    const std::string folder = dir.path.string();
    tamri::write_multistart_starts(folder, starts, 1e-6, identity());
    const std::string first = text_of(dir.path / "starts.txt");
    // The same multi-start again, and one of an older writer's records
    // (no x0, bounds or seed), are the folder's.
    EXPECT_NO_THROW(tamri::write_multistart_starts(folder, starts, 1e-6, identity()));
    EXPECT_NO_THROW(tamri::write_multistart_starts(folder, starts, 1e-6));

    struct foreign {
        const char *differs;
        std::vector<std::vector<double>> starts;
        double tol_con;
        tamri::multistart_identity id;
    };
    auto with = [](auto change) {
        tamri::multistart_identity id = identity();
        change(id);
        return id;
    };
    const foreign cases[] = {
        {"start.2", {{0.5, 0.5}, {-1.25, 1.5}, {2.0, -0.75}}, 1e-6, identity()},
        {"count", {{0.5, 0.5}, {-1.25, 1.0}}, 1e-6, identity()},
        {"n", {{0.5, 0.5, 0.0}, {-1.25, 1.0, 0.0}, {2.0, -0.75, 0.0}}, 1e-6, tamri::multistart_identity()},
        {"tolcon", starts, 1e-8, identity()},
        {"lb", starts, 1e-6, with([](auto &id) { id.lower[1] = -2.5; })},
        {"ub", starts, 1e-6, with([](auto &id) { id.upper[0] = std::numeric_limits<double>::infinity(); })},
        {"seed", starts, 1e-6, with([](auto &id) { id.seed = 7; })},
        {"x0", starts, 1e-6, with([](auto &id) { id.x0[0] = 0.25; })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.differs);
        try {
            tamri::write_multistart_starts(folder, c.starts, c.tol_con, c.id);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("starts.txt holds the starts of another multi-start (its " +
                                std::string(c.differs) + " differs"),
                      std::string::npos)
                << what;
            EXPECT_NE(what.find("a folder of its own"), std::string::npos) << what;
        }
        EXPECT_EQ(text_of(dir.path / "starts.txt"), first) << "the folder's file is kept";
    }
}

TEST(MultistartWriters, ARecordEqualToTheOneThereIsLeftAsItIs)
{
    scratch_folder dir;
    const fs::path path = dir.path / "start-1.result";
    tamri::write_multistart_record(path.string(), "tamri-multistart-run 1\nend\n");
    const auto inode = [&] {
        struct stat st;
        ::stat(path.c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    tamri::write_multistart_record(path.string(), "tamri-multistart-run 1\nend\n");
    EXPECT_EQ(inode(), before);
    tamri::write_multistart_record(path.string(), "tamri-multistart-run 1\nstart 1\nend\n");
    EXPECT_NE(inode(), before);
    EXPECT_EQ(text_of(path), "tamri-multistart-run 1\nstart 1\nend\n");
}

// A process that holds the journal's lock as a run does, until it is told
// to let go (its pipe closes).
struct lock_holder {
    pid_t pid = -1;
    int release = -1;
    explicit lock_holder(const std::string &path)
    {
        int held[2], go[2];
        if (::pipe(held) != 0 || ::pipe(go) != 0)
            throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            char byte = 1;
            if (::write(held[1], &byte, 1) != 1)
                ::_exit(1);
            ::close(go[1]);
            while (::read(go[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(go[0]);
        release = go[1];
        char byte;
        if (::read(held[0], &byte, 1) != 1)
            throw std::runtime_error("the holder did not take the lock");
        ::close(held[0]);
    }
    void let_go()
    {
        if (release >= 0)
            ::close(release);
        release = -1;
    }
    ~lock_holder()
    {
        let_go();
        int status;
        ::waitpid(pid, &status, 0);
    }
};

TEST(MultistartWriters, AJournalStillHeldIsWaitedFor)
{
    scratch_folder dir;
    const std::string path = (dir.path / "start-1.journal").string();
    EXPECT_TRUE(tamri::wait_for_journal(path, 0.0)) << "no journal yet";
    {
        lock_holder previous(path);
        EXPECT_FALSE(tamri::wait_for_journal(path, 0.3)) << "held all along";
        std::thread ends([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            previous.let_go();
        });
        EXPECT_TRUE(tamri::wait_for_journal(path, 120.0)) << "let go while waited for";
        ends.join();
    }
    EXPECT_TRUE(tamri::wait_for_journal(path, 0.0));
}

}  // namespace
