// JUCE's child processes started inside a host that has run out of something: threads (an address
// space or a count of processes at its limit), descriptors, or the right to signal through a
// process file descriptor in a sandbox. Whatever it has run out of, the plug-in never ends the
// host, holds it up, or writes into its streams. Each case runs in a process of the test's own,
// so the test program itself is never starved.

#include "HostChildren.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvel::test;

namespace
{
/** Prints its id, then runs until its parent, this process, has gone: a child that outlives
    whatever the test does to it, and never this process. */
juce::StringArray runsWhileItsParentDoes()
{
    return shell ("echo $$; while kill -0 $PPID 2> /dev/null; do sleep 0.05; done");
}

/** Whether a thread can be made now. */
bool canMakeAThread()
{
    pthread_t thread;
    if (::pthread_create (
            &thread, nullptr, [] (void*) -> void* { return nullptr; }, nullptr) != 0)
        return false;
    ::pthread_join (thread, nullptr);
    return true;
}

//==============================================================================
/** A limit under which no thread can be made: set, and lifted again. */
struct ThreadLimit
{
    const char* name; // as the test's name ends
    int resource;
    bool asAnUnprivilegedUser; // root is not bound by a count of processes
};

constexpr ThreadLimit threadLimits[] = {{"AddressSpace", RLIMIT_AS, false},
                                        {"ProcessesOfAnUnprivilegedUser", RLIMIT_NPROC, true}};

/** The size of this process's address space now, in bytes. */
rlim_t addressSpaceInUse()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto kilobytes = status.fromFirstOccurrenceOf ("VmSize:", false, false).trim().getLargeIntValue();
    return (rlim_t) kilobytes * 1024;
}

/** Lowers the limit so that no thread can be made; "" when none can, else why not. */
juce::String setThreadLimit (const ThreadLimit& limit, rlimit& previous)
{
    if (::getrlimit (limit.resource, &previous) != 0)
        return "getrlimit: " + errorText();
    rlimit lowered = previous;
    // Room for a little memory, none for a thread's stack.
    lowered.rlim_cur = limit.resource == RLIMIT_AS ? addressSpaceInUse() + 2 * 1024 * 1024 : 0;
    if (::setrlimit (limit.resource, &lowered) != 0)
        return "setrlimit: " + errorText();
    if (canMakeAThread())
    {
        ::setrlimit (limit.resource, &previous);
        return "a thread could still be made under the limit";
    }
    return {};
}

/** A ChildProcess goes while its child runs and no thread can be made; once threads can be made
    again, the next one that goes hands its child over, and both children are waited for once they
    end. The problems it found, or "clean". */
juce::StringArray outliveAThreadThatCannotBeMade (const ThreadLimit& limit)
{
    ChildVerdict verdict;
    auto child = std::make_unique<juce::ChildProcess>();
    if (! child->start (runsWhileItsParentDoes()))
        return {"the child did not start"};
    const int pid = readPid (*child);

    rlimit previous{};
    if (const auto why = setThreadLimit (limit, previous); why.isNotEmpty())
        return {"the limit could not be set: " + why};
    child.reset();
    ::setrlimit (limit.resource, &previous);

    auto next = std::make_unique<juce::ChildProcess>();
    verdict.check (next->start (runsWhileItsParentDoes()), "the next child did not start");
    const int nextPid = readPid (*next);
    next.reset();

    for (const int each : {pid, nextPid})
    {
        verdict.check (each > 0, "a child did not tell its id");
        // Not waited for yet by anybody: the id is still the child's.
        ::kill (each, SIGTERM);
        verdict.check (waitUntil ([each] { return ! isChildOfOurs (each); }),
                       "child " + juce::String (each) + " is left in state " +
                           juce::String::charToString (statusOf (each).state));
    }
    return {verdict.problems.isEmpty() ? "clean" : verdict.problems.joinIntoString ("; ")};
}

/** Why the limit cannot be tried here, or "" when it can. */
std::string whyNoThreadLimitCanBeTried (const ThreadLimit& limit)
{
#if defined(__SANITIZE_ADDRESS__)
    if (limit.resource == RLIMIT_AS)
        return "AddressSanitizer reserves more address space than any limit that lets it run";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    if (limit.resource == RLIMIT_AS)
        return "AddressSanitizer reserves more address space than any limit that lets it run";
#endif
#endif
    if (limit.asAnUnprivilegedUser && ! unprivilegedUser())
        return "there is no unprivileged user to run as";
    return "";
}

int outliveTheThreadLimit (const ThreadLimit& limit)
{
    const auto run = [&limit] { return outliveAThreadThatCannotBeMade (limit); };
    juce::StringArray told;
    if (limit.asAnUnprivilegedUser)
    {
        told = runUnprivileged (*unprivilegedUser(), run);
    }
    else
    {
        // In a process of its own as well, as runUnprivileged runs it.
        const auto outcomes = runInChildProcesses ({run});
        told = outcomes[0].finished ? outcomes[0].lines : juce::StringArray{};
    }
    if (told.isEmpty())
        return ChildVerdict::stop ("the process was ended when its ChildProcess went");
    ChildVerdict verdict;
    verdict.check (told.joinIntoString ("\n") == "clean", told.joinIntoString ("\n"));
    return verdict.tell();
}

class NoThreadCanBeMade : public testing::TestWithParam<ThreadLimit>
{
};
} // namespace

TEST_P (NoThreadCanBeMade, AChildProcessGoingThenNeverEndsTheHost)
{
    if (const auto why = whyNoThreadLimitCanBeTried (GetParam()); ! why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (outliveTheThreadLimit (GetParam())), testing::ExitedWithCode (0), "clean");
}

INSTANTIATE_TEST_SUITE_P (HostChildProcessLimits, NoThreadCanBeMade, testing::ValuesIn (threadLimits),
                          [] (const testing::TestParamInfo<ThreadLimit>& info)
                          { return std::string (info.param.name); });

//==============================================================================
namespace
{
/** Where the process of the test below tells the id of the child it leaves running. */
juce::File leftChildFile (int testProcess)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("orvel-left-child-" + juce::String (testProcess));
}

/** Hands a running child over while the descriptor table is full, so no wake-up pipe can be made
    for its waiter; then another, with the table full again, which ends after. That one is waited for,
    and the process ends at exit() with the first child still running, whose id it leaves in
    leftChildFile for the test to find it alive. */
[[noreturn]] void exitWithAChildHandedOverAtAFullTable()
{
    // Registered before the first hand-over, so it runs after the children's waiter has gone
    // with the static objects: it ends the process there, before the handlers registered before
    // it (a leak checker's, which needs descriptors of its own).
    static int exitCode = 1;
    std::atexit ([] { std::_Exit (exitCode); });

    ChildVerdict verdict;
    auto running = std::make_unique<juce::ChildProcess>();
    const auto endsAtMost = juce::String (2 * waitLimitMs() / 1000 + 1);
    // Bounded by itself too, so that an exit() that waits for it shows, and then ends.
    verdict.check (running->start (shell ("echo $$; exec sleep " + endsAtMost)), "the running child did not start");
    const int runningPid = readPid (*running);
    {
        FullDescriptorTable full (0);
        verdict.check (full.ok, "the descriptor table could not be filled: " + errorText());
        running.reset();
    }

    // Runs when it is handed over, and ends once released.
    const auto release = juce::File::createTempFile ("release");
    auto ending = std::make_unique<juce::ChildProcess>();
    verdict.check (ending->start (shell ("echo $$; while [ ! -e '" + release.getFullPathName() +
                                         "' ] && kill -0 $PPID; do sleep 0.01; done")),
                   "the ending child did not start");
    const int endingPid = readPid (*ending);
    {
        FullDescriptorTable full (0);
        ending.reset();
    }
    release.create();
    verdict.check (endingPid > 0 && waitUntil ([endingPid] { return ! isChildOfOurs (endingPid); }),
                   "a child handed over later is left in state " +
                       juce::String::charToString (statusOf (endingPid).state) + " while the first one runs");
    release.deleteFile();

    leftChildFile ((int) ::getppid()).replaceWithText (juce::String (runningPid));
    exitCode = verdict.tell();
    removeDeathTestHome();
    // The table full once more as the process ends, its static objects going with it: the waiter
    // is stopped all the same.
    FullDescriptorTable full (0);
    std::exit (exitCode);
}
} // namespace

TEST (HostChildProcessLimits, AWaiterWithoutAWakeUpPipeNeverHoldsTheHost)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto left = leftChildFile ((int) ::getpid());
    left.deleteFile();
    EXPECT_EXIT (exitWithAChildHandedOverAtAFullTable(), testing::ExitedWithCode (0), "clean");

    // exit() left the running child as it was, and did not wait for it to end.
    const int pid = left.loadFileAsString().getIntValue();
    ASSERT_GT (pid, 0) << "the process did not tell the id of its running child";
    EXPECT_NE (statusOf (pid).state, 0) << "the process's exit() waited for a child it had handed over";
    EXPECT_NE (statusOf (pid).state, 'Z');
    ::kill (pid, SIGKILL);
    left.deleteFile();
}

//==============================================================================
namespace
{
/** The standard streams of this process go to a file of its own while it lives. */
class CapturedStreams
{
public:
    CapturedStreams()
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        savedOut = ::dup (STDOUT_FILENO);
        savedError = ::dup (STDERR_FILENO);
        ok = fd >= 0 && savedOut >= 0 && savedError >= 0 && ::dup2 (fd, STDOUT_FILENO) >= 0 &&
             ::dup2 (fd, STDERR_FILENO) >= 0;
        ::close (fd);
    }

    ~CapturedStreams()
    {
        ::dup2 (savedOut, STDOUT_FILENO);
        ::dup2 (savedError, STDERR_FILENO);
        ::close (savedOut);
        ::close (savedError);
        file.deleteFile();
    }

    juce::String written() const { return file.loadFileAsString(); }

    bool ok = false;

private:
    const juce::File file = juce::File::createTempFile ("streams");
    int savedOut = -1, savedError = -1;
};

/** Puts a read-only file over /dev/null, for this process only, so that it cannot be opened for
    writing even by root; "" when done, else why not. */
juce::String makeTheNullDeviceUnopenable (const juce::File& file)
{
    file.create();
    if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "no private mount namespace: " + errorText();
    if (::mount (file.getFullPathName().toRawUTF8(), "/dev/null", nullptr, MS_BIND, nullptr) != 0 ||
        ::mount (nullptr, "/dev/null", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return "a read-only file could not be put over /dev/null: " + errorText();
    return {};
}

/** A child that wants neither of its output streams writes to each, once with two descriptors
    free (the output pipe's, as a host's table may be), once with /dev/null unopenable. Nothing
    reaches this process's streams, and a child whose streams could not be set up ends with 127. */
int startChildrenThatCannotOpenTheirStreamsEasily()
{
    ChildVerdict verdict;
    const auto writesToBoth = shell ("echo out; echo error >&2");
    {
        CapturedStreams streams;
        verdict.check (streams.ok, "the streams could not be captured: " + errorText());
        {
            FullDescriptorTable full (2);
            verdict.check (full.ok, "the descriptor table could not be filled: " + errorText());
            juce::ChildProcess child;
            verdict.check (child.start (writesToBoth, 0), "two descriptors free: the child did not start");
            full.empty();
            verdict.check (child.waitForProcessToFinish (waitLimitMs()), "two descriptors free: the child never ended");
            verdict.check (child.getExitCode() == 0,
                           "two descriptors free: the child ended with " + juce::String (child.getExitCode()));
        }
        verdict.check (streams.written().isEmpty(), "two descriptors free: \"" + streams.written() + "\" was written");
    }

    const auto standIn = juce::File::createTempFile ("not-a-device");
    if (const auto why = makeTheNullDeviceUnopenable (standIn); why.isNotEmpty())
    {
        std::fprintf (stderr, "not tried with /dev/null unopenable: %s\n", why.toRawUTF8());
    }
    else
    {
        CapturedStreams streams;
        juce::ChildProcess child;
        verdict.check (child.start (writesToBoth, 0), "/dev/null unopenable: the child did not start");
        verdict.check (child.waitForProcessToFinish (waitLimitMs()), "/dev/null unopenable: the child never ended");
        verdict.check (child.getExitCode() == 127,
                       "/dev/null unopenable: the child ended with " + juce::String (child.getExitCode()));
        verdict.check (streams.written().isEmpty(), "/dev/null unopenable: \"" + streams.written() + "\" was written");
    }
    ::umount ("/dev/null");
    standIn.deleteFile();
    return verdict.tell();
}
} // namespace

TEST (HostChildProcessLimits, AChildThatCannotSetUpItsStreamsWritesNothingIntoTheHosts)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (startChildrenThatCannotOpenTheirStreamsEasily()), testing::ExitedWithCode (0),
                 "clean");
}

//==============================================================================
namespace
{
/** Makes every pidfd_send_signal of this process and its children fail with EPERM, as a sandbox
    that allows pidfd_open may; "" when done, else why not. */
juce::String refuseSignalsThroughPidFds()
{
#if defined(SYS_pidfd_send_signal) && defined(__x86_64__)
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_send_signal, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{(unsigned short) std::size (filter), filter};
    if (::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return "PR_SET_NO_NEW_PRIVS: " + errorText();
    if (::syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
        return "a seccomp filter is refused here: " + errorText();
    const int own = (int) ::syscall (SYS_pidfd_open, ::getpid(), 0);
    if (own < 0)
        return "pidfd_open is not offered here: " + errorText();
    const bool refused = ::syscall (SYS_pidfd_send_signal, own, 0, nullptr, 0) != 0 && errno == EPERM;
    ::close (own);
    return refused ? "" : "the filter did not refuse pidfd_send_signal";
#else
    return "no seccomp filter for pidfd_send_signal is written for this system";
#endif
}

/** Why a sandbox that refuses signals through process file descriptors cannot be made here, or
    "" when it can; tried in a process of its own. */
std::string whyNoSandboxRefusesPidFdSignals()
{
    const auto outcomes = runInChildProcesses ({[] { return juce::StringArray{refuseSignalsThroughPidFds()}; }});
    if (! outcomes[0].finished)
        return "a process to try a seccomp filter in could not be run";
    return outcomes[0].lines.joinIntoString ("\n").toStdString();
}

/** In a sandbox that refuses pidfd_send_signal, kill() a running child: it ends, is waited for, and
    kill() says it did. */
int killInASandboxThatRefusesPidFdSignals()
{
    if (const auto why = refuseSignalsThroughPidFds(); why.isNotEmpty())
        return ChildVerdict::stop (why);
    ChildVerdict verdict;
    juce::ChildProcess child;
    if (! child.start (runsWhileItsParentDoes()))
        return ChildVerdict::stop ("the child did not start");
    const int pid = readPid (child);
    verdict.check (child.kill(), "kill() said it failed");
    verdict.check (child.waitForProcessToFinish (waitLimitMs()), "the child runs on after kill()");
    verdict.check (child.getExitCode() == 128 + SIGKILL,
                   "the child ended with " + juce::String (child.getExitCode()) + ", not of SIGKILL");
    verdict.check (waitUntil ([pid] { return ! isChildOfOurs (pid); }),
                   "the child is left in state " + juce::String::charToString (statusOf (pid).state));
    return verdict.tell();
}
} // namespace

TEST (HostChildProcessLimits, KillReachesTheChildWhereASandboxRefusesSignalsThroughPidFds)
{
    if (const auto why = whyNoSandboxRefusesPidFdSignals(); ! why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (killInASandboxThatRefusesPidFdSignals()), testing::ExitedWithCode (0), "clean");
}
