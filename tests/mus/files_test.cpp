// The mus command's inputs and outputs as Unix tools handle them: "-", pipes,
// devices, FIFOs, symbolic and hard links, modes, the input as its own
// output, and the temporary file when a signal ends the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "command.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// The note file "A4=1 B4=2" builds to.
const std::string TwoNotes = std::string("\x03\x0b\x00\x01\x00\x04\x01\x00\x02\x00", 10);

class MusFiles : public testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override
    {
        writeText("a.txt", "A4=1 B4=2");
        writeText("old.MUS", "older contents, longer than the new");
    }
};

TEST_F(MusFiles, OutputsAreWrittenThroughWhatStandsAtTheirPath)
{
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_symlink("old.MUS", "link.MUS");
    fs::create_symlink("made.MUS", "dangling.MUS");
    fs::create_hard_link("old.MUS", "second-name.MUS");
    fs::create_symlink("/proc/self/fd/1", "stdout-link");
    struct Case {
        const char* what;
        std::string command;
        std::string check;  // a bash test that must hold afterwards
        std::string out;    // standard output
    };
    // clang-format off
    const Case cases[] = {
        {"-o - is standard output", "$MUS build a.txt -o -", "[ ! -e ./- ]", TwoNotes},
        // A link of our own to what /dev/stdout names: a fault here must not harm the system's.
        {"a link to standard output writes the pipe", "$MUS build a.txt -o stdout-link | cat", "[ -L stdout-link ]",
         TwoNotes},
        {"a FIFO is written through", "cat fifo > got & $MUS build a.txt -o fifo; wait",
         "[ -p fifo ] && cmp -s got <(printf '\\3\\13\\0\\1\\0\\4\\1\\0\\2\\0')", ""},
        {"a symbolic link is followed", "$MUS build a.txt -o link.MUS",
         "[ -L link.MUS ] && [ \"$(readlink link.MUS)\" = old.MUS ] && [ $(stat -c %s old.MUS) = 10 ]", ""},
        {"a dangling link makes its target", "$MUS build a.txt -o dangling.MUS",
         "[ -L dangling.MUS ] && [ $(stat -c %s made.MUS) = 10 ]", ""},
        {"hard links keep sharing the contents", "$MUS build a.txt -o old.MUS",
         "[ $(stat -c %h old.MUS) = 2 ] && [ $(stat -c %i old.MUS) = $(stat -c %i second-name.MUS) ] && "
         "[ $(stat -c %s second-name.MUS) = 10 ]", ""},
        {"a replaced file keeps its mode", "touch m.MUS; chmod 640 m.MUS; $MUS build a.txt -o m.MUS",
         "[ $(stat -c %a m.MUS) = 640 ] && [ $(stat -c %s m.MUS) = 10 ]", ""},
        // Only root can give a file away; as anyone else the owner is ours anyway.
        {"a replaced file keeps its owner",
         "touch o.MUS; [ $(id -u) != 0 ] || chown 4321:4322 o.MUS; owner=$(stat -c %u:%g o.MUS); "
         "$MUS build a.txt -o o.MUS",
         "[ $(stat -c %u:%g o.MUS) = $owner ] && [ $(stat -c %s o.MUS) = 10 ]", ""},
        {"a new file takes the umask", "umask 027; $MUS build a.txt -o new.MUS", "[ $(stat -c %a new.MUS) = 640 ]", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        Outcome run = bash(c.command + " && " + c.check);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        for (const std::string& name : entries())
            EXPECT_NE(name.rfind(".mus-", 0), 0u) << c.what << ": " << name << " left behind";
    }
}

TEST_F(MusFiles, InputsAreReadToTheirEnd)
{
    ASSERT_EQ(bash("$MUS build a.txt -o a.MUS").status, 0);
    std::string dump = bash("$MUS dump a.MUS").out;
    ASSERT_NE(dump, "");
    struct Case {
        const char* what;
        std::string command;
    };
    const Case cases[] = {
        {"- is standard input", "cat a.MUS | $MUS dump -"},
        {"/dev/stdin from a pipe", "cat a.MUS | $MUS dump /dev/stdin"},
        {"a process substitution", "$MUS dump <(cat a.MUS)"},
        {"text from standard input, to standard output", "cat a.txt | $MUS build - -o - | $MUS dump -"},
        {"/dev/fd/0 from a pipe", "$MUS build a.txt -o - | $MUS dump /dev/fd/0"},
    };
    for (const Case& c : cases) {
        Outcome run = bash(c.command);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, dump) << c.what;
    }
}

TEST_F(MusFiles, TooManyRecordsAreRefusedWithoutReadingTheRest)
{
    // Endless inputs: refused once past the records the viewer loads.
    const char* const commands[] = {"$MUS dump /dev/zero", "cat /dev/zero | $MUS dump -",
                                    "$MUS wav /dev/zero -o out.wav"};
    for (const char* command : commands) {
        Outcome run = bash(std::string("timeout 20 ") + command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find(": more than 10922 records; the viewer loads at most 10922\n"), std::string::npos)
            << command << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists("out.wav"));
}

TEST_F(MusFiles, AnOutputThatIsTheInputIsRefusedAndNothingIsTouched)
{
    ASSERT_EQ(bash("$MUS build a.txt -o a.MUS").status, 0);
    fs::create_symlink("a.MUS", "link.MUS");
    fs::create_hard_link("a.txt", "b.txt");
    const char* const commands[] = {
        "$MUS wav a.MUS -o a.MUS",      "$MUS build a.txt -o a.txt",      "$MUS build a.txt -o b.txt",
        "$MUS wav link.MUS -o a.MUS",   "$MUS wav a.MUS -o link.MUS",     "$MUS build - -o a.txt < a.txt",
        "$MUS import a.MUS -o ./a.MUS", "$MUS build a.txt -o - >> a.txt",
    };
    const auto before = entries();
    const std::string text = slurp("a.txt"), notes = slurp("a.MUS");
    for (const char* command : commands) {
        Outcome run = bash(command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find(": is the input file; nothing was written\n"), std::string::npos)
            << command << ": " << run.err;
        EXPECT_EQ(slurp("a.txt"), text) << command;
        EXPECT_EQ(slurp("a.MUS"), notes) << command;
        EXPECT_EQ(entries(), before) << command;
    }
}

// A signal while a long WAV is written removes its temporary file and ends
// the program by that signal, as the caller expects to see.
TEST_F(MusFiles, SignalsRemoveTheTemporaryFileAndEndTheProgram)
{
    // 200 records of 65.5 s: over a gigabyte of WAV, far more than is written before the signal.
    std::string source;
    for (int i = 0; i < 200; ++i)
        source += "A4=65535 ";
    writeText("long.txt", source);
    ASSERT_EQ(bash("$MUS build long.txt -o long.MUS").status, 0);
    const auto before = entries();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(MUS_BINARY, "mus", "wav", "long.MUS", "-o", "long.wav", nullptr);
            _exit(127);
        }
        bool started = false;
        for (int i = 0; i < 10000 && !started; ++i) {
            for (const std::string& name : entries())
                started = started || name.rfind(".mus-", 0) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(started) << strsignal(signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": " << status;
        EXPECT_EQ(entries(), before) << strsignal(signal);
    }
}

// Where the shell's `> OUT` would write, mus writes too, and fails where it fails.
TEST_F(MusFiles, OutputsFailWhereTheShellFailsAndWriteWhereItWrites)
{
    const std::string longName(251, 'n');  // with ".MUS", NAME_MAX (255) bytes
    struct Case {
        const char* what;
        std::string command;
        int status;
        std::string err;    // a part of the message
        std::string check;  // a bash test that must hold afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a loop of links fails", "ln -s B A; ln -s A B; $MUS build a.txt -o A", 1,
         "mus: A: cannot write: Too many levels of symbolic links\n", "[ -L A ] && [ -L B ]"},
        {"a path through a file fails", "$MUS build a.txt -o old.MUS/x", 1, "mus: old.MUS/x: cannot write: Not a directory\n",
         "[ -f old.MUS ]"},
        {"a name of NAME_MAX bytes is written", "$MUS build a.txt -o " + longName + ".MUS", 0, "",
         "[ $(stat -c %s " + longName + ".MUS) = 10 ]"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Outcome run = bash(c.command);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(bash(c.check).status, 0) << c.what;
        for (const std::string& name : entries())
            EXPECT_NE(name.rfind(".mus-", 0), 0u) << c.what << ": " << name << " left behind";
    }
}

// A folder that takes no new file: the existing output is rewritten in place,
// as `echo > rod/out.MUS` would; a new one fails as the shell's would. Root
// writes anywhere, so the tool runs as nobody then.
TEST_F(MusFiles, AnOutputInAReadOnlyFolderIsRewrittenInPlace)
{
    std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    ASSERT_EQ(bash("mkdir rod && echo old > rod/out.MUS && chmod 666 rod/out.MUS && chmod 555 rod && chmod 755 . "
                   "&& chmod 644 a.txt")
                  .status,
              0);
    Outcome run = bash(as + "$MUS build a.txt -o rod/out.MUS");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slurp("rod/out.MUS"), TwoNotes);
    run = bash(as + "$MUS build a.txt -o rod/new.MUS");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mus: rod/new.MUS: cannot write: Permission denied\n");
    EXPECT_EQ(bash("ls -A rod").out, "out.MUS\n");
    bash("chmod 755 rod");
}

// A file with a second name is rewritten in place: the new contents whole
// first, then room for them, and only then over the old, so a full file
// system leaves the old contents under both names.
TEST_F(MusFiles, AHardLinkedOutputOnAFullFileSystemKeepsItsOldContents)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system takes root";
    fs::create_directory("small");
    if (bash("mount -t tmpfs -o size=64k tmpfs small").status != 0)
        GTEST_SKIP() << "no tmpfs to mount here";
    bash("echo old > small/out.wav && ln small/out.wav small/out2.wav");
    Outcome run = bash("$MUS wav " SAMPLES_DIR "/FRERE.MUS -o small/out.wav");
    std::string first = slurp("small/out.wav"), second = slurp("small/out2.wav");
    std::string listing = bash("ls -A small").out;
    bash("umount small");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mus: small/out.wav: cannot write: No space left on device\n");
    EXPECT_EQ(first, "old\n");
    EXPECT_EQ(second, "old\n");
    EXPECT_EQ(listing, "out.wav\nout2.wav\n");
}

// A file past the size limit (ulimit -f) fails its write with a message, and
// leaves no temporary file.
TEST_F(MusFiles, AWritePastTheFileSizeLimitFailsWithAMessage)
{
    const auto before = entries();
    Outcome run = bash("ulimit -f 100; $MUS wav " SAMPLES_DIR "/FRERE.MUS -o frere.wav");  // 3 MB
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mus: frere.wav: cannot write: File too large\n");
    EXPECT_EQ(entries(), before);
}

// An in-place rewrite either ends with the new contents whole or leaves the
// old: a signal at any moment of it, and a second writer at the same time,
// never leave a mixture.
class MusRewrite : public MusFiles {
protected:
    void SetUp() override
    {
        MusFiles::SetUp();
        std::string source;
        for (int i = 0; i < 6; ++i)
            source += "A4=65535 B4=10 ";
        writeText("long.txt", source);
        ASSERT_EQ(bash("$MUS build long.txt -o long.MUS && $MUS wav long.MUS -o new.wav && "
                       "$MUS build a.txt -o a.MUS && $MUS wav a.MUS -o short.wav")
                      .status,
                  0);
        fresh = slurp("new.wav");
        shortWav = slurp("short.wav");
        old = std::string(fresh.size() + 4096, 'o');
    }
    std::string fresh, shortWav;
    std::string old;  // longer than the new, and not a WAV of this piece anywhere
};

// Whether the writer holds the file open: it opens its output before it
// makes the new contents aside, and leaves the old untouched until it copies.
bool holdsOpen(pid_t pid, const fs::path& file)
{
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(fd.path(), unreadable) == file)
            return true;
    }
    return false;
}

// Each kind of moment is found by what the writer has done, and the writer is
// held there (SIGSTOP) while the signal is sent, so every build and machine
// hits every kind, however fast it writes: before it has started, while it
// makes the new contents aside, and while it copies them over the old.
TEST_F(MusRewrite, ASignalAtAnyMomentLeavesTheOldOrTheNew)
{
    enum class Moment { AtOnce, MakingTheNew, CopyingOverTheOld };
    struct Case {
        const char* what;
        Moment moment;
        bool leavesTheNew;
    };
    const Case cases[] = {
        {"at once", Moment::AtOnce, false},
        {"while it makes the new contents aside", Moment::MakingTheNew, false},
        {"while it copies them over the old", Moment::CopyingOverTheOld, true},
    };
    for (const Case& c : cases) {
        bool hit = false;
        // A busy machine may let the writer run past the moment: it is taken again.
        for (int round = 0; round < 5 && !hit; ++round) {
            writeText("out.wav", old);
            fs::remove("out2.wav");
            fs::create_hard_link("out.wav", "out2.wav");
            const fs::path target = fs::canonical("out.wav");
            int watch = open("out2.wav", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(watch, 0);
            auto untouchedAt = [&](off_t at) {
                char byte = 0;
                return pread(watch, &byte, 1, at) == 1 && byte == 'o';
            };
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                execl(MUS_BINARY, "mus", "wav", "long.MUS", "-o", "out.wav", nullptr);
                _exit(127);
            }
            int status = 0;
            bool ended = false;  // and reaped: its number may be another's by now
            hit = c.moment == Moment::AtOnce;
            if (!hit) {
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                auto goesOn = [&] {
                    ended = ended || waitpid(pid, &status, WNOHANG) == pid;
                    return !ended && std::chrono::steady_clock::now() < deadline;
                };
                while (goesOn() && !holdsOpen(pid, target))
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                if (c.moment == Moment::CopyingOverTheOld)
                    while (goesOn() && untouchedAt(0)) {
                    }
                if (!ended) {
                    kill(pid, SIGSTOP);
                    waitpid(pid, &status, WUNTRACED);
                    ended = !WIFSTOPPED(status);
                }
                // Where it stands now: the old contents whole, or the new begun
                // and not yet at their end.
                bool begun = !untouchedAt(0), finished = !untouchedAt(off_t(fresh.size()) - 1);
                hit = !ended &&
                      (c.moment == Moment::MakingTheNew ? !begun && holdsOpen(pid, target) : begun && !finished);
            }
            if (!ended) {
                kill(pid, SIGINT);
                kill(pid, SIGCONT);
                waitpid(pid, &status, 0);
            }
            close(watch);
            std::string got = slurp("out2.wav");
            EXPECT_TRUE(got == old || got == fresh) << c.what << ": " << got.size() << " bytes, mixed";
            if (hit) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << c.what << ": " << status;
                EXPECT_EQ(got == fresh, c.leavesTheNew) << c.what << ": " << (got == fresh ? "the new" : "the old");
            }
        }
        EXPECT_TRUE(hit) << "the writer never stopped " << c.what;
    }
}

// Five rounds, each a test case of its own: which writer ends last is chance.
class MusRewriteRace : public MusRewrite, public testing::WithParamInterface<int> {};

TEST_P(MusRewriteRace, TwoWritersAtOnceLeaveOneWhole)
{
    writeText("out.wav", old);
    fs::create_hard_link("out.wav", "out2.wav");
    Outcome run = bash("$MUS wav long.MUS -o out.wav & $MUS wav a.MUS -o out2.wav & wait");
    std::string got = slurp("out.wav");
    EXPECT_TRUE(got == fresh || got == shortWav) << got.size() << " bytes, mixed";
    EXPECT_EQ(fs::hard_link_count("out.wav"), 2u);
}

INSTANTIATE_TEST_SUITE_P(MusFiles, MusRewriteRace, testing::Range(0, 5));

}  // namespace
