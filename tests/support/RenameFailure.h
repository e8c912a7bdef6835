#pragma once

// A rename() that fails as a full disk, an I/O error or another filesystem makes it fail, without
// root, or that waits on the test first. A test program that compiles RenameFailure.cpp replaces the C library's
// rename() for the code it links, JUCE included; a module it loads keeps the C library's.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/resource.h>

namespace orvel::test
{
/** While it lives, the next rename() onto `target` fails with `error`, once; every other rename
    goes through. With `fileSizeLimit`, every file the process writes is limited to that many
    bytes from the moment the rename fails until this is destroyed (see FileSizeLimit). Only one
    may live at a time. */
class RenameFailure
{
public:
    RenameFailure (const juce::File& target, int error, std::optional<rlim_t> fileSizeLimit = {});
    ~RenameFailure();

    RenameFailure (const RenameFailure&) = delete;
    RenameFailure& operator= (const RenameFailure&) = delete;

    /** The renames onto the target so far, the failed one included. */
    int attempts() const;
};

/** While it lives, every rename() onto `target` first runs `before`, in the renaming thread, then
    goes through: a writer held there stands between its read of the file and its replacement.
    Only one RenameHook or RenameFailure may live at a time. */
class RenameHook
{
public:
    RenameHook (const juce::File& target, std::function<void()> before);
    ~RenameHook();

    RenameHook (const RenameHook&) = delete;
    RenameHook& operator= (const RenameHook&) = delete;
};

/** A save's rename over the earlier file refused: by a full disk or an I/O error, alone or with a
    full disk from then on, so that a copy made in its place would run short; or as across
    filesystems, where a whole copy, or the rename tried again after a copy that ran short,
    replaces the file whole. */
struct RefusedRename
{
    int error;
    bool thenFullDisk;
    bool replaced;

    juce::String describe() const
    {
        return "rename failing with " + juce::String (std::strerror (error)) +
               (thenFullDisk ? ", then a full disk" : "");
    }
};

inline constexpr RefusedRename refusedRenames[] = {{ENOSPC, false, false}, {EIO, false, false}, {ENOSPC, true, false},
                                                   {EIO, true, false},     {EXDEV, true, true}, {EXDEV, false, true}};
} // namespace orvel::test
