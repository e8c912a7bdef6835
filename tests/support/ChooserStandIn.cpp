// A stand-in for the desktop's file dialog, zenity or kdialog after the name it is copied under.
// It answers --version (held back while the test asks) with what the test left beside it, and
// ends as the test says: with a status, killed, not at all, or leaving a helper holding its
// output. Otherwise it keeps what it was started with beside itself (its process id, arguments,
// working folder and environment); then, once the test lets it, it prints the answer the test
// left beside it and ends, as the dialog does when a file is picked (leaving a helper holding its
// output where the test says so), or as the test says: with a status, killed, or leaving a helper
// holding its output that prints the answer a while later (as a wrapper filtering the dialog's
// output does); or, with nothing left, it waits until it is killed. A picked path is printed as zenity prints it,
// through GLib in the locale it was given: before version 4 converted to UTF-8 from the file name encoding ("(null)"
// when that fails), then to the locale's character set, with "?" for what that lacks; from 4 on (or where the test says
// so, whatever --version tells) as its own bytes. What it leaves holding on holds as long as the test says, and no
// longer.

#include <glib.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace
{
std::string folder;

std::string besideMe (const char* name)
{
    return folder + "/" + name;
}

bool read (const char* name, std::string& bytes)
{
    std::ifstream in (besideMe (name), std::ios::binary);
    if (! in)
        return false;
    bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return true;
}

bool exists (const char* name)
{
    return access (besideMe (name).c_str(), F_OK) == 0;
}

/** Written whole under another name, then renamed: the test reads it while this runs. */
void write (const char* name, const std::string& bytes)
{
    const auto path = besideMe (name);
    {
        std::ofstream out (path + ".part", std::ios::binary);
        out << bytes;
    }
    std::rename ((path + ".part").c_str(), path.c_str());
}

/** Adds a process id to a list the test reads while others add to it: one short append each. */
void list (const char* name, pid_t pid)
{
    const auto line = std::to_string (pid) + "\n";
    const int fd = open (besideMe (name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0)
    {
        [[maybe_unused]] const auto written = ::write (fd, line.data(), line.size());
        close (fd);
    }
}

std::string version()
{
    std::string v;
    return read ("version", v) ? v : std::string ("3.44.0\n");
}

/** How long what is left holding on holds, in milliseconds (the test's choice; else a minute). */
long holdMs()
{
    std::string ms;
    return read ("holds-ms", ms) ? std::atol (ms.c_str()) : 60000L;
}

/** Sleeps for the hold, or until the test removes `released` where one is named; listed as held
    out when the hold ran its whole time. */
void hold (const char* released = nullptr)
{
    for (long i = 0, n = holdMs() / 10; i < n; ++i)
    {
        if (released != nullptr && ! exists (released))
            return;
        usleep (10000);
    }
    list ("held-out", getpid());
}

/** Starts a helper that holds this process's standard output (and nothing else of it) for the
    hold, as a program that hands work to a process of its own does, having first done `first`;
    it is listed before this goes on. */
void leaveHelper (void (*first)() = nullptr)
{
    std::fflush (stdout);
    const pid_t helper = fork();
    if (helper == 0)
    {
        const int null = open ("/dev/null", O_RDWR);
        dup2 (null, STDIN_FILENO);
        dup2 (null, STDERR_FILENO);
        if (syscall (SYS_close_range, 3U, ~0U, 0U) != 0)
            for (int fd = 3; fd < 65536; ++fd)
                close (fd);
        if (first != nullptr)
            first();
        hold();
        _exit (0);
    }
    if (helper > 0)
        list ("helpers", helper);
}

/** Prints the answer the test left, a path picked as zenity of this version prints it; false
    when it left none. */
bool printAnswer()
{
    std::string answer;
    if (read ("printed", answer))
    {
        std::fwrite (answer.data(), 1, answer.size(), stdout);
        return true;
    }
    if (! read ("picked", answer))
        return false;
    std::setlocale (LC_ALL, "");
    if (exists ("prints-as-zenity-4") || std::atoi (version().c_str()) >= 4)
    {
        g_print ("%s\n", answer.c_str());
    }
    else
    {
        gchar* text = g_filename_to_utf8 (answer.c_str(), -1, nullptr, nullptr, nullptr);
        g_print ("%s", text);
        g_print ("\n");
        g_free (text);
    }
    return true;
}

long passOnDelayMs = 0;

/** In the helper a dialog left: prints the answer once the delay is over. */
void passOnAnswer()
{
    usleep ((useconds_t) passOnDelayMs * 1000);
    printAnswer();
    std::fflush (stdout);
}

/** Ends as `ending` says: "exit N", "killed", "holds" (until killed, or the hold is over),
    "helper" (exits with 0, leaving a helper holding its output), "passes on after N" (exits with
    0 having printed nothing, leaving a helper holding its output that prints the answer N ms
    later). */
int endAs (const std::string& ending)
{
    std::fflush (stdout);
    const std::string passesOn = "passes on after ";
    if (ending.rfind (passesOn, 0) == 0)
    {
        passOnDelayMs = std::atol (ending.c_str() + passesOn.size());
        leaveHelper (passOnAnswer);
        return 0;
    }
    if (ending.rfind ("exit ", 0) == 0)
        return std::atoi (ending.c_str() + 5);
    if (ending == "killed")
        raise (SIGKILL);
    if (ending == "holds")
        hold();
    if (ending == "helper")
        leaveHelper();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    char self[4096];
    const auto length = readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (length <= 0)
        return 3;
    folder.assign (self, (size_t) length);
    folder.erase (folder.rfind ('/'));

    if (argc > 1 && std::string (argv[1]) == "--version")
    {
        list ("version-runs", getpid());
        // Held back while the test says so, a minute at the most.
        for (int i = 0; i < 6000 && exists ("hold-version"); ++i)
            usleep (10000);
        write ("version-answered", "");
        std::fputs (version().c_str(), stdout);
        std::string ending;
        return endAs (read ("version-ends", ending) ? ending : "exit 0");
    }

    std::string args, environment;
    for (int i = 1; i < argc; ++i)
        args += std::string (argv[i]) + "\n";
    for (char** e = environ; *e != nullptr; ++e)
        environment += std::string (*e) + "\n";
    char cwd[4096];
    write ("args", args);
    write ("environ", environment);
    write ("cwd", getcwd (cwd, sizeof (cwd)) != nullptr ? std::string (cwd) + "\n" : std::string());
    write ("pid", std::to_string (getpid()) + "\n");

    hold ("hold-answer");
    std::string ending;
    const bool endingGiven = read ("dialog-ends", ending);
    if (! endingGiven)
        ending = exists ("answer-leaves-helper") ? "helper" : "exit 0";
    // A helper passing the answer on prints it, not the dialog.
    if (ending.rfind ("passes on after ", 0) == 0)
        return endAs (ending);
    if (! printAnswer() && ! endingGiven)
        for (;;)
            pause();
    return endAs (ending);
}
