// The mus command's inputs and outputs as Unix tools handle them: "-", pipes,
// devices, FIFOs, symbolic and hard links, modes, the input as its own
// output, and the temporary file when a signal ends the program.
#include <gtest/gtest.h>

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

// Runs a bash command line in the current directory, with $MUS the tool.
Outcome bash(const std::string& line)
{
    std::string script = "MUS='" MUS_BINARY "'; " + line;
    writeText("command.sh", script);
    int status = std::system("bash command.sh >stdout.txt 2>stderr.txt");
    Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp("stdout.txt"), slurp("stderr.txt")};
    for (const char* name : {"command.sh", "stdout.txt", "stderr.txt"})
        fs::remove(name);
    return run;
}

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
            EXPECT_EQ(name.find(".MUS."), std::string::npos) << c.what << ": " << name << " left behind";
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
    const char* const commands[] = {"$MUS dump /dev/zero", "yes | $MUS dump -", "$MUS wav /dev/zero -o out.wav"};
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
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(MUS_BINARY, "mus", "wav", "long.MUS", "-o", "long.wav", nullptr);
            _exit(127);
        }
        bool started = false;
        for (int i = 0; i < 10000 && !started; ++i) {
            for (const std::string& name : entries())
                started = started || name.rfind("long.wav.", 0) == 0;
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

}  // namespace
