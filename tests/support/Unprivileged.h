#pragma once

// Parts of a test run as a user without privileges, so that the rights of files and folders
// apply: in a child process that drops to "nobody" when the tests run as root (as in CI).

#include "ChildProcesses.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::test
{
struct UnprivilegedUser
{
    uid_t uid;
    gid_t gid;
};

/** "nobody" when the tests run as root, else the user they run as; none when root has no
    "nobody" to run as. */
inline std::optional<UnprivilegedUser> unprivilegedUser()
{
    if (::geteuid() != 0)
        return UnprivilegedUser{::geteuid(), ::getegid()};
    if (const auto* nobody = ::getpwnam ("nobody"))
        return UnprivilegedUser{nobody->pw_uid, nobody->pw_gid};
    return std::nullopt;
}

/** Runs body as user, and gives back its lines: here when the tests run as a user, else in a
    child process that drops to the user. Empty when the child failed. */
inline juce::StringArray runUnprivileged (const UnprivilegedUser& user, const std::function<juce::StringArray()>& body)
{
    if (::geteuid() != 0)
        return body();
    const auto outcomes = runInChildProcesses ({[&user, &body]
                                                {
                                                    if (::setgroups (0, nullptr) != 0 || ::setgid (user.gid) != 0 ||
                                                        ::setuid (user.uid) != 0 || ::setuid (0) == 0)
                                                        std::_Exit (1);
                                                    return body();
                                                }});
    return outcomes[0].finished ? outcomes[0].lines : juce::StringArray{};
}

/** While it lives, folder (made when missing) belongs to user, and every folder above it up to
    the home folder can be passed through by anyone: the test's home is made private to root. */
class FolderHandedTo
{
public:
    FolderHandedTo (const juce::File& f, const UnprivilegedUser& user) : folder (f)
    {
        ok = folder.createDirectory().wasOk();
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        for (auto above = folder.getParentDirectory(); ok && (above == home || above.isAChildOf (home));
             above = above.getParentDirectory())
        {
            struct stat st;
            ok = ::stat (above.getFullPathName().toRawUTF8(), &st) == 0 &&
                 ::chmod (above.getFullPathName().toRawUTF8(), (st.st_mode & 07777) | 0111) == 0;
            if (ok)
                opened.emplace_back (above, st.st_mode & 07777);
        }
        ok = ok && ::lchown (folder.getFullPathName().toRawUTF8(), user.uid, user.gid) == 0;
    }

    ~FolderHandedTo()
    {
        ::lchown (folder.getFullPathName().toRawUTF8(), ::geteuid(), ::getegid());
        for (const auto& [above, mode] : opened)
            ::chmod (above.getFullPathName().toRawUTF8(), mode);
    }

    FolderHandedTo (const FolderHandedTo&) = delete;
    FolderHandedTo& operator= (const FolderHandedTo&) = delete;

    bool ok = false;

private:
    juce::File folder;
    std::vector<std::pair<juce::File, mode_t>> opened;
};
} // namespace orvel::test
