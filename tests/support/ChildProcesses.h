#pragma once

// Parts of a test run in processes of their own, forked from the test: as another process of the
// product running at the same time (two hosts, or a host that runs each plug-in apart).

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace orvel::test
{
/** What a child process told, and whether it ran its body to the end (exit status 0). */
struct ChildOutcome
{
    juce::StringArray lines;
    bool finished = false;
};

/** Runs each body in a child process of its own and gives back what each one returned, in the
    order of bodies. The children begin their bodies together, once every one of them exists. A
    child leaves without running this process's exit handlers or destructors. */
inline std::vector<ChildOutcome> runInChildProcesses (const std::vector<std::function<juce::StringArray()>>& bodies)
{
    std::vector<ChildOutcome> outcomes (bodies.size());
    int start[2];
    if (::pipe (start) != 0)
        return outcomes;
    std::vector<int> readEnds, children;
    for (const auto& body : bodies)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            break;
        const pid_t pid = ::fork();
        if (pid < 0)
        {
            ::close (fds[0]);
            ::close (fds[1]);
            break;
        }
        if (pid == 0)
        {
            ::close (start[1]);
            char go = 0;
            while (::read (start[0], &go, 1) < 0 && errno == EINTR)
            {
            }
            const auto text = body().joinIntoString ("\n");
            const auto* bytes = text.toRawUTF8();
            auto left = std::strlen (bytes);
            while (left > 0)
            {
                const auto done = ::write (fds[1], bytes, left);
                if (done <= 0 && errno != EINTR)
                    std::_Exit (1);
                if (done > 0)
                {
                    bytes += done;
                    left -= (size_t) done;
                }
            }
            std::_Exit (0);
        }
        ::close (fds[1]);
        readEnds.push_back (fds[0]);
        children.push_back (pid);
    }
    ::close (start[0]);
    const std::string go (children.size(), 'g');
    [[maybe_unused]] const auto released = ::write (start[1], go.data(), go.size());
    ::close (start[1]);

    for (size_t i = 0; i < children.size(); ++i)
    {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read (readEnds[i], buffer, sizeof (buffer))) != 0;)
            if (got > 0)
                text.append (buffer, (size_t) got);
            else if (errno != EINTR)
                break;
        ::close (readEnds[i]);
        int status = 0;
        while (::waitpid (children[i], &status, 0) < 0 && errno == EINTR)
        {
        }
        outcomes[i].finished = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        outcomes[i].lines = juce::StringArray::fromLines (juce::String::fromUTF8 (text.data(), (int) text.size()));
    }
    return outcomes;
}
} // namespace orvel::test
