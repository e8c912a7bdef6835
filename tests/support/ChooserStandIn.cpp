// A stand-in for the desktop's file dialog, zenity or kdialog after the name it is copied under.
// It answers --version (held back while the test asks). Otherwise it keeps what it was started
// with beside itself (its process id, arguments, working folder and
// environment); then it prints the answer the test left beside it and ends, as the dialog does
// when a file is picked, or, with none left, waits until it is killed. A picked path is printed as
// zenity prints it, through GLib in the locale it was given: before version 4 converted to UTF-8
// from the file name encoding ("(null)" when that fails), then to the locale's character set, with
// "?" for what that lacks; from 4 on as its own bytes.

#include <glib.h>

#include <unistd.h>

#include <clocale>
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

std::string version()
{
    std::string v;
    return read ("version", v) ? v : std::string ("3.44.0\n");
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
        // Held back while the test says so, a minute at the most.
        for (int i = 0; i < 6000 && access (besideMe ("hold-version").c_str(), F_OK) == 0; ++i)
            usleep (10000);
        write ("version-answered", "");
        std::fputs (version().c_str(), stdout);
        return 0;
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

    std::string answer;
    if (read ("printed", answer))
    {
        std::fwrite (answer.data(), 1, answer.size(), stdout);
        return 0;
    }
    if (read ("picked", answer))
    {
        std::setlocale (LC_ALL, "");
        if (std::atoi (version().c_str()) >= 4)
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
        return 0;
    }
    for (;;)
        pause();
}
