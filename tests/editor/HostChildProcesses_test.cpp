// JUCE's child processes as the plug-in starts them inside a host's process (the file chooser's
// zenity, JUCE's own gsettings query, a document opened): the host's other threads open and close
// files all the while, its descriptors must not reach a child, a child's end is told as it
// happened, the host may reap every child itself, and no child is left defunct under a host that
// runs for days.

#include "HostChildren.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvel::test;

namespace
{
/** A folder of a test's own, with executable scripts written into it; removed with it. */
struct ScriptFolder
{
    ScriptFolder() { folder.createDirectory(); }
    ~ScriptFolder() { folder.deleteRecursively(); }

    juce::File script (const char* name, const juce::String& body) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n");
        file.setExecutePermission (true);
        return file;
    }

    const juce::File folder = juce::File::createTempFile ("child-processes");
};

//==============================================================================
/** On a thread of its own, opens a file of its own again and again, as a host's threads open
    theirs, and looks at each descriptor until it closes it itself: one that was closed under it,
    or whose number another file took meanwhile, is told. */
class DescriptorWatcher
{
public:
    DescriptorWatcher()
    {
        own.replaceWithText ("the watcher's own file");
        struct stat st
        {
        };
        ::stat (own.getFullPathName().toRawUTF8(), &st);
        ownDevice = st.st_dev;
        ownInode = st.st_ino;
        thread = std::thread ([this] { watch(); });
    }

    ~DescriptorWatcher()
    {
        stop();
        own.deleteFile();
    }

    bool hasFoundAProblem() const { return found; }

    /** Stops it; what went wrong, "" when nothing did. */
    juce::String stop()
    {
        stopped = true;
        if (thread.joinable())
            thread.join();
        return problem;
    }

    /** How many descriptors it opened and closed itself. */
    int rounds() const { return done; }

private:
    void watch()
    {
        const auto path = own.getFullPathName().toStdString();
        while (! stopped)
        {
            const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return tell ("the watcher could not open its file: " + errorText());
            // A few looks while it holds it, as a thread reading it would make.
            for (int look = 0; look < 3; ++look)
                if (! isOwn (fd))
                    return tell ("the watcher's descriptor " + juce::String (fd) + " was closed or replaced under it");
            if (::close (fd) != 0)
                return tell ("the watcher's own close of descriptor " + juce::String (fd) + " failed: " + errorText());
            ++done;
        }
    }

    bool isOwn (int fd) const
    {
        struct stat st
        {
        };
        return ::fstat (fd, &st) == 0 && st.st_dev == ownDevice && st.st_ino == ownInode;
    }

    void tell (const juce::String& what)
    {
        problem = what;
        found = true;
    }

    const juce::File own = juce::File::createTempFile ("watched");
    dev_t ownDevice = 0;
    ino_t ownInode = 0;
    std::atomic<bool> stopped{false}, found{false};
    std::atomic<int> done{0};
    juce::String problem;
    std::thread thread;
};

/** Runs a thousand short children, each read to its end and let go, while a watcher thread
    opens and closes descriptors of its own; stops at the first problem. */
int runChildrenBesideAWatcher()
{
    constexpr int children = 1000;
    ChildVerdict verdict;
    DescriptorWatcher watcher;
    int run = 0;
    for (; run < children && ! watcher.hasFoundAProblem(); ++run)
    {
        juce::ChildProcess child;
        if (! child.start ("echo x"))
            return ChildVerdict::stop ("child " + juce::String (run) + " did not start");
        if (const auto output = child.readAllProcessOutput(); output != "x\n")
        {
            verdict.check (false, "child " + juce::String (run) + " printed \"" + output + "\"");
            break;
        }
    }
    const auto problem = watcher.stop();
    verdict.check (problem.isEmpty(), problem + ", after " + juce::String (run) + " children");
    verdict.check (watcher.rounds() > 0, "the watcher never closed a descriptor of its own");
    return verdict.tell();
}
} // namespace

TEST (HostChildProcesses, NoDescriptorOfAnotherThreadIsClosedUnderIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (runChildrenBesideAWatcher()), testing::ExitedWithCode (0), "clean");
}

//==============================================================================
TEST (HostChildProcesses, AChildHoldsNoneOfTheHostsDescriptors)
{
    ScriptFolder scripts;
    const auto listing = scripts.folder.getChildFile ("descriptors");
    // Lists the descriptors of the script's own shell: ls is a process apart, so its own are not.
    const auto lister =
        scripts.script ("list-descriptors", "ls -l /proc/$$/fd > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
    const auto readListing = [&]
    {
        waitUntil ([&] { return listing.existsAsFile(); });
        const auto text = listing.loadFileAsString();
        listing.deleteFile();
        return text;
    };
    struct Launch
    {
        const char* how;
        std::function<juce::String()> listDescriptors;
    };
    const Launch launches[] = {{"ChildProcess",
                                []
                                {
                                    juce::ChildProcess child;
                                    child.start (shell ("ls -l /proc/$$/fd"));
                                    return child.readAllProcessOutput();
                                }},
                               {"File::startAsProcess",
                                [&]
                                {
                                    lister.startAsProcess (listing.getFullPathName());
                                    return readListing();
                                }},
                               {"Process::openDocument", [&]
                                {
                                    juce::Process::openDocument (lister.getFullPathName(), listing.getFullPathName());
                                    return readListing();
                                }}};

    // Opened as a host's code may open a file, without O_CLOEXEC.
    const auto hostsFile = scripts.folder.getChildFile ("hosts-file");
    hostsFile.replaceWithText ("the host's");
    const int hostsDescriptor = ::open (hostsFile.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (hostsDescriptor, 0) << errorText();
    const auto hosts = ownDescriptors();

    for (const auto& launch : launches)
    {
        SCOPED_TRACE (launch.how);
        const auto text = launch.listDescriptors();
        const auto childs = descriptorsListed (text);
        ASSERT_TRUE (childs.count (0) && childs.count (1) && childs.count (2)) << "no listing: " << text;
        // What it was given as its input and outputs it may hold again under other numbers.
        const juce::StringArray given{childs.at (0), childs.at (1), childs.at (2)};
        juce::StringArray held;
        for (const auto& [number, target] : childs)
            for (const auto& [hostsNumber, hostsTarget] : hosts)
                if (number > 2 && hostsNumber > 2 && target == hostsTarget && ! given.contains (target))
                    held.addIfNotAlreadyThere (juce::String (number) + " -> " + target);
        EXPECT_FALSE (text.contains (hostsFile.getFullPathName())) << text;
        EXPECT_EQ (held.joinIntoString (", "), "") << "the host's descriptors held by the child";
    }
    ::close (hostsDescriptor);
}

//==============================================================================
TEST (HostChildProcesses, TheExitCodeTellsHowTheChildEnded)
{
    ScriptFolder scripts;
    const auto release = scripts.folder.getChildFile ("release");
    struct Ending
    {
        const char* how;
        juce::StringArray command; // one that begins with `echo $$` tells its process id
        bool tellsPid;
        bool heldPastAShortWait; // still runs at a 100 ms wait, ends once released
        bool endsItself;         // has ended, and not been waited for, before what follows
        bool killed;
        juce::uint32 code;
    };
    const Ending endings[] = {
        {"exited 3, then kill()", shell ("echo $$; exit 3"), true, false, true, true, 3},
        {"its program not found, then kill()", {"orvel-no-such-program"}, false, false, true, true, 255},
        {"running at waitForProcessToFinish (100), exited 3, then kill()",
         shell ("echo $$; while [ ! -e '" + release.getFullPathName() + "' ]; do sleep 0.01; done; exit 3"), true, true,
         true, true, 3},
        {"died of SIGSEGV", shell ("ulimit -c 0; kill -SEGV $$"), false, false, false, false, 128 + SIGSEGV},
        {"running, kill()", shell ("echo $$; exec sleep 60"), true, false, false, true, 128 + SIGKILL},
    };
    for (const auto& e : endings)
    {
        SCOPED_TRACE (e.how);
        release.deleteFile();
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (e.command, juce::ChildProcess::wantStdOut));
        const int pid = e.tellsPid ? readPid (child) : 0;
        ASSERT_TRUE (! e.tellsPid || pid > 0);
        if (e.heldPastAShortWait)
        {
            ASSERT_FALSE (child.waitForProcessToFinish (100)) << "it was to be held";
            release.create();
        }
        if (e.endsItself && pid > 0)
        {
            ASSERT_TRUE (waitUntil ([&] { return statusOf (pid).state == 'Z'; })) << "it never ended";
        }
        else if (e.endsItself)
        {
            child.readAllProcessOutput(); // the end of its output: it has exited
        }
        if (e.killed)
        {
            child.kill();
        }
        else
        {
            ASSERT_TRUE (child.waitForProcessToFinish (waitLimitMs()));
        }
        EXPECT_EQ (child.getExitCode(), e.code);
        if (pid > 0)
        {
            EXPECT_TRUE (waitUntil ([&] { return ! isChildOfOurs (pid); })) << "left in state " << statusOf (pid).state;
        }
    }
}

//==============================================================================
TEST (HostChildProcesses, KillNeverReachesAProcessThatTookTheIdTheHostFreed)
{
    if (const auto why = whyNoFreedIdCanBeHandedOn(); ! why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (killAfterTheHostReapedInANamespaceOfItsOwn (false)), testing::ExitedWithCode (0),
                 "clean");
}

//==============================================================================
namespace
{
/** A ChildProcess let go at each point of its child's life, and a script started as a document
    is opened; 0 when each child, once ended, was waited for. */
int letChildrenGo()
{
    ChildVerdict verdict;
    const auto endsAndIsWaitedFor = [&] (int pid, const juce::String& when)
    {
        if (pid <= 0)
            return verdict.check (false, when + ": the child did not tell its id");
        const bool waitedFor = waitUntil ([&] { return ! isChildOfOurs (pid); });
        verdict.check (waitedFor,
                       when + ": its child is left in state " + juce::String::charToString (statusOf (pid).state));
    };

    {
        auto child = std::make_unique<juce::ChildProcess>();
        child->start (shell ("echo $$; exec sleep 0.5"));
        const int pid = readPid (*child);
        verdict.check (statusOf (pid).state != 'Z', "the child ended before its ChildProcess went");
        child.reset();
        endsAndIsWaitedFor (pid, "destroyed while its child runs");
    }
    {
        auto child = std::make_unique<juce::ChildProcess>();
        child->start (shell ("echo $$"));
        const int pid = child->readAllProcessOutput().getIntValue();
        child.reset();
        endsAndIsWaitedFor (pid, "destroyed after readAllProcessOutput()");
    }
    {
        juce::ChildProcess child;
        child.start (shell ("echo $$; exec sleep 60"));
        const int pid = readPid (child);
        child.kill();
        endsAndIsWaitedFor (pid, "kill()");
    }
    {
        ScriptFolder scripts;
        const auto ran = scripts.folder.getChildFile ("ran");
        const auto script = scripts.script ("opened", "echo ran > '" + ran.getFullPathName() + "'\n");
        const auto before = childrenOfOurs();
        const auto newChildren = [&]
        {
            auto children = childrenOfOurs();
            children.removeValuesIn (before);
            return children;
        };
        verdict.check (script.startAsProcess(), "File::startAsProcess: it did not start");
        waitUntil ([&] { return ran.existsAsFile() && newChildren().isEmpty(); });
        verdict.check (ran.existsAsFile(), "File::startAsProcess: the script did not run");
        juce::StringArray left;
        for (const int pid : newChildren())
            left.add (juce::String (pid) + " in state " + juce::String::charToString (statusOf (pid).state));
        verdict.check (left.isEmpty(), "File::startAsProcess: children left: " + left.joinIntoString (", "));
    }
    return verdict.tell();
}
} // namespace

TEST (HostChildProcesses, NoChildIsLeftDefunct)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a process of its own: every child of the process is looked at.
    EXPECT_EXIT (exitDeathTestChild (letChildrenGo()), testing::ExitedWithCode (0), "clean");
}

//==============================================================================
namespace
{
constexpr const char* gsettings = "/usr/bin/gsettings";

/** Why a stand-in cannot be put over gsettings in a mount namespace of a process's own here, or
    "" when it can; tried in a process of its own, by system calls only. */
std::string whyGsettingsCannotBeStoodInFor()
{
    if (! juce::File (gsettings).existsAsFile())
        return std::string (gsettings) + " is not installed";
    const pid_t probe = ::fork();
    if (probe == 0)
        ::_exit (
            ::unshare (CLONE_NEWNS) == 0 && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
    int status = 0;
    if (probe < 0 || ::waitpid (probe, &status, 0) != probe || ! WIFEXITED (status))
        return "a process to try a mount namespace in could not be run";
    return WEXITSTATUS (status) == 0 ? "" : "a private mount namespace is refused here";
}

/** Puts over gsettings, for this process only, a stand-in that marks its start and answers only
    after a second, then makes JUCE's X11 code ask it (the desktop's theme, asked as the Desktop is
    made); 0 when every stand-in, once ended, was waited for. */
int askAStandInGsettings()
{
    ScriptFolder scripts;
    const auto started = scripts.folder.getChildFile ("started");
    const auto standIn = scripts.script ("gsettings", "echo \"$$ $*\" >> '" + started.getFullPathName() +
                                                          "'\nsleep 1\necho \"'Adwaita'\"\n");
    // On this thread, the message thread, which starts JUCE's children.
    if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return ChildVerdict::stop ("no private mount namespace: " + errorText());
    if (::mount (standIn.getFullPathName().toRawUTF8(), gsettings, nullptr, MS_BIND, nullptr) != 0)
        return ChildVerdict::stop ("the stand-in could not be put over gsettings: " + errorText());

    juce::Desktop::getInstance();

    if (! waitUntil ([&] { return started.existsAsFile(); }))
        return ChildVerdict::stop ("JUCE did not run gsettings (the stand-in never started)");
    ChildVerdict verdict;
    for (const auto& line : juce::StringArray::fromLines (started.loadFileAsString().trim()))
    {
        const int pid = line.getIntValue();
        const bool waitedFor = waitUntil ([&] { return ! isChildOfOurs (pid); });
        verdict.check (waitedFor, "gsettings " + line.fromFirstOccurrenceOf (" ", false, false) + " is left in state " +
                                      juce::String::charToString (statusOf (pid).state));
    }
    return verdict.tell();
}
} // namespace

TEST (HostChildProcesses, JucesGsettingsQueryLeavesNoDefunctChild)
{
    if (const auto why = whyGsettingsCannotBeStoodInFor(); ! why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (askAStandInGsettings()), testing::ExitedWithCode (0), "clean");
}

//==============================================================================
namespace
{
/** A user id of the test's own, which no other process runs as, so that its processes are
    counted: in a process forked from the test, the one process of that user. */
UnprivilegedUser userOfItsOwn()
{
    const auto id = (uid_t) (0x3fff0000 + ::getpid() % 0x10000);
    return {id, (gid_t) id};
}

/** Sets how many processes this process's user may run (the soft limit, which a user may raise
    again up to the hard one). */
bool limitProcesses (rlim_t most)
{
    rlimit limit{};
    if (::getrlimit (RLIMIT_NPROC, &limit) != 0)
        return false;
    limit.rlim_cur = std::min (most, limit.rlim_max);
    return ::setrlimit (RLIMIT_NPROC, &limit) == 0;
}

/** Whether a process can be made now: one is made, and ends at once. */
bool canMakeAProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit (0);
    if (pid > 0)
        ::waitpid (pid, nullptr, 0);
    return pid > 0;
}

/** A document opened while the host may run only so many processes (RLIMIT_NPROC): none
    beside itself, one (the shell that starts the program, but not the program's own), or as
    many as it needs; and with SIGCHLD ignored, so that the host keeps no exit status to read. */
struct ProcessLimit
{
    const char* how;
    rlim_t processes; // 0: as many as it needs
    bool sigchldIgnored;
    bool starts;
};

const ProcessLimit processLimits[] = {
    {"no process can be made", 1, false, false},
    {"the shell can be made, but not the program's process", 2, false, false},
    {"the shell can be made, but not the program's process; SIGCHLD ignored", 2, true, false},
    {"as many processes as it needs", 0, false, true},
    {"as many processes as it needs; SIGCHLD ignored", 0, true, true},
};

juce::String toldOf (const ProcessLimit& limit, bool started, bool ran)
{
    return juce::String (limit.how) + ": " + (started ? "started" : "not started") + (ran ? ", ran" : "");
}

/** Opens the script (which writes "ran" into the file it is given) under each process limit, in a
    process that is the only one of its user; what each gave, or "skip: " and why it could not
    be arranged. */
juce::StringArray openUnderProcessLimits (const juce::File& script, const juce::File& ran)
{
    rlimit original{};
    ::getrlimit (RLIMIT_NPROC, &original);
    if (! limitProcesses (1) || canMakeAProcess())
        return {"skip: RLIMIT_NPROC is not enforced for this user here"};
    if (! limitProcesses (2) || ! canMakeAProcess())
        return {"skip: other processes run as the test's own user " + juce::String (::getuid())};

    juce::StringArray told;
    for (const auto& limit : processLimits)
    {
        ran.deleteFile();
        ::signal (SIGCHLD, limit.sigchldIgnored ? SIG_IGN : SIG_DFL);
        limitProcesses (limit.processes > 0 ? limit.processes : original.rlim_cur);
        const bool started = juce::Process::openDocument (script.getFullPathName(), ran.getFullPathName());
        limitProcesses (original.rlim_cur);
        ::signal (SIGCHLD, SIG_DFL);
        const bool didRun = started && waitUntil ([&] { return ran.loadFileAsString().trim() == "ran"; });
        told.add (toldOf (limit, started, didRun));
    }
    return told;
}
} // namespace

TEST (HostChildProcesses, OpenDocumentSaysWhetherItsProgramWasStarted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as a user of the test's own whose processes can be counted";
    ScriptFolder scripts;
    const auto user = userOfItsOwn();
    FolderHandedTo handed (scripts.folder, user);
    ASSERT_TRUE (handed.ok);
    const auto ran = scripts.folder.getChildFile ("ran");
    const auto script = scripts.script ("opened", "echo ran > \"$1.part\" && mv \"$1.part\" \"$1\"\n");

    const auto told = runUnprivileged (user, [&] { return openUnderProcessLimits (script, ran); });
    ASSERT_FALSE (told.isEmpty()) << "the process running as user " << user.uid << " told nothing";
    if (told[0].startsWith ("skip: "))
        GTEST_SKIP() << told[0].substring (6);
    juce::StringArray expected;
    for (const auto& limit : processLimits)
        expected.add (toldOf (limit, limit.starts, limit.starts));
    EXPECT_EQ (told.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

//==============================================================================
TEST (HostChildProcesses, TheOpenedProgramGetsNoneOfTheHostsIgnoredSignals)
{
    ScriptFolder scripts;
    const auto listing = scripts.folder.getChildFile ("ignored");
    const auto lister =
        scripts.script ("list-ignored", "grep '^SigIgn:' /proc/$$/status > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
    // A shell unblocks every signal as it starts, but keeps those it was started ignoring.
    const int ignored[] = {SIGUSR1, SIGPIPE, SIGHUP, SIGTERM};

    // In a process of its own, whose signals are the host's.
    const auto told = runInChildProcesses (
                          {[&]
                           {
                               for (const int signal : ignored)
                                   ::signal (signal, SIG_IGN);
                               if (! juce::Process::openDocument (lister.getFullPathName(), listing.getFullPathName()))
                                   return juce::StringArray{"not started"};
                               waitUntil ([&] { return listing.existsAsFile(); });
                               return juce::StringArray{listing.loadFileAsString().trim()};
                           }})[0]
                          .lines;

    ASSERT_TRUE (told[0].startsWith ("SigIgn:")) << told.joinIntoString ("\n");
    const auto mask = (juce::uint64) told[0].fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
    for (const int signal : ignored)
        EXPECT_FALSE ((mask >> (signal - 1)) & 1u) << "signal " << signal << " is ignored in the program";
}
