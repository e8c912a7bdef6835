# Debian's JUCE 7.0.5 stays the source of JUCE, but the project compiles a copy of its modules
# made in the build folder, with the patches in cmake/patches applied. The copy is made again
# whenever the Debian package or a patch changes, or a patched file of the copy was changed by
# hand, and only then; a patch that no longer applies stops the configuration with the reason.
#
# Patches:
#   juce-vst3-input-mapping-by-reference.patch: the VST3 wrapper copied a channel mapping (a
#   vector) per input bus in every process call; it reads it in place instead, so the host's
#   process call allocates nothing.
#   juce-file-output-complete-writes.patch: a file stream's write cut short by a full disk stored
#   part of the data and still reported success (a save then replaced the user's file with a
#   truncated one); it writes the rest, retries when interrupted, and a write that fails or
#   stores nothing fails the stream.
#   juce-file-replace-by-rename.patch: a failed rename() fell back to deleting the target and
#   copying over it, so a rename refused by a full disk or an I/O error cut or lost the user's
#   file while the save reported success; a file is now replaced by a rename or not at all (only
#   a file on another filesystem is copied, beside the target, checked and synced, then renamed
#   in), a full disk, an I/O error or a read-only filesystem is not retried, and the failure's
#   cause stays in errno for the caller.
#   juce-x11-parent-position-per-window.patch: XWindowSystem kept one parent screen position for
#   every embedded window of the process, written by whichever it measured last; each peer now
#   keeps its own, so with several editors open in one host, hover, value labels and tips appear
#   in the editor under the mouse, not in another.
#   juce-x11-click-through-windows.patch: a window made with windowIgnoresMouseClicks took the
#   clicks all the same (the X server handed them to the root window); it now gets an empty input
#   shape (X Shape extension, from libXext at run time) when it is made, so a tip over part of a
#   control lets a click or a drag through to the control.
#   juce-x11-embedded-windows-never-cover.patch: a peer checking a point counted the process's
#   other embedded windows as covering it at the place each last measured; an embedded window is
#   told nothing when its host window moves, so an editor moved away left the one beneath deaf to
#   the pointer where it had been, and took that one's wheel. Embedded windows are passed over
#   there: between host windows the X server has already picked the one under the pointer.
#   juce-vst3-run-loop-one-registration-per-editor.patch: closing one editor erased every
#   registration of its run loop, not its own only; in a host that hands all plug-in windows one
#   run loop, the module then left it, and every other open editor of the product took no input
#   and did not repaint until an editor was opened again. One registration goes per editor now.
#   juce-x11-to-behind-order.patch: a window sent behind another went in front of it (the pair
#   was handed to XRestackWindows the wrong way round), so when a second modal window opened, the
#   restacking of JUCE's modal windows put the dialog over the older alert box, which then held
#   the dialog's clicks unseen; and openbox ignores the sibling of a restack request, putting the
#   window at the very bottom. The new order is made of raises (the window, the one it goes
#   behind, this process's windows above that one, and last the newer modal windows, from JUCE's
#   own modal order, as the server's order lags behind a window manager), which every window
#   manager carries out. Without a window manager a raise comes back as an event that JUCE took
#   for the user's bringing a window forward, which asked for the raises again, for good (the
#   message thread hung); the events of the process's own raises are told apart by their serial.
#   juce-file-chooser-boxes-go-with-the-dialog.patch: JUCE's file chooser dialog box handed its
#   "File already exists" question (and its new-folder boxes) to the modal manager, so a chooser
#   closed with its editor left the question behind, modal, holding every other editor's clicks
#   and wheel until someone answered it; the dialog now holds the box it shows, which goes with
#   it, unanswered.
#   juce-x11-trap-errors-of-vanishing-windows.patch: inside a plug-in the X errors of JUCE's
#   requests went to the host's error handler, which may end the host (a window manager's frame
#   destroyed as the settings window closed made the focus-out's parent query fail). Each request
#   about a window another client may destroy at any moment now runs inside an error trap (XSync,
#   then whether an error came), and its callers take a failed one as the window gone. The errors
#   are caught on JUCE's own connection (XESetWireToError on every error code, set when JUCE opens
#   its display), so none of that display reaches the host's handler; the process-wide handler is
#   never set, since a host's toolkit sets and restores it around its own requests on any thread,
#   and the two swapping it out of order made the handlers recurse or lost the host's.
#   juce-x11-events-queued-by-round-trips-are-dispatched.patch: a round trip on JUCE's display
#   outside its event callback (a paint looking for its completion, a pointer or window query, an
#   error trap's sync) read the events that came before the reply into Xlib's queue, where the run
#   loop, waiting for the socket, did not see them: a click was acted on only when the next event
#   came, such as the pointer's next move. The run loop now dispatches the X events Xlib holds
#   after each callback it runs.
#   juce-string-invalid-utf8-within-bounds.patch: bytes that are not valid UTF-8 (a name in a
#   hand-made local-data package) took a String past its buffer: CharPointer_UTF8's operator++
#   stepped over bytes that do not continue a sequence, the terminating null among them, its
#   operator-- over a stray continuation byte and the character before it (addTokens() then
#   copied a token of negative size), and a String made from a UTF-8 pointer was sized by decoded
#   characters but copied as bytes, which an overlong null cut short. Both steps now go as
#   getAndAdvance() does, and such a copy is sized by its bytes.
#   juce-string-utf8-compared-by-bytes.patch: two UTF-8 texts were compared by decoded
#   characters, which end at a null that a stray 0x80 or an overlong 0xc0 0x80 also decodes to, so
#   below a home holding such a byte a settings file and its temporary file compared equal:
#   replaceFileIn() took them for one file, skipped the rename and said done, and the save was
#   lost. A comparison of two UTF-8 texts (equality, order, prefix, search, suffix) and
#   File::getRelativePathFrom() now go by bytes, which orders valid UTF-8 as its characters; a
#   count of characters goes as operator++ steps, a String of a text's first characters copies
#   their bytes rather than decoding and encoding them again into another name, and an ASCII
#   character is found only where its own byte is (a stray 0xaf, read as "/", cut the last byte
#   off a home "/home/x\xaf" as a trailing separator, so the settings went to "/home/x").
#   juce-directory-iterator-lists-dot-names.patch: the directory iterator passed over every name of
#   dots alone ("...", "...."), not only "." and "..", so an export left such files out while it
#   said done, and a deletion left them behind.
#   juce-x11-pointer-events-carry-their-own-buttons.patch: a pointer move read after a query of
#   the pointer (the realtime modifiers, which the editor's timers ask for) took the mouse buttons
#   held at the time of the query, which can be ahead of the events not yet read: a busy process
#   that read the moves onto the settings' close cross together with the press there began a drag
#   of the title bar where the pointer had been, and the press counted as part of it, so the cross
#   took no click. Each pointer event now takes its buttons from its own state.
#   juce-linux-file-chooser-answer-by-bytes.patch: the path zenity or kdialog printed was read as
#   text, taken as Windows-1252 when it is not valid UTF-8 (a picked "Backup 5\x80" came back as
#   "Backup 5€"), and any answer was joined to the working folder, so zenity's "(null)" for a path
#   that is not valid UTF-8 had an export write "(null)" in the starting folder, and an import
#   read it, both saying done. The answer is read as its bytes, and one that is no full path, or
#   one of kdialog holding the U+FFFD Qt puts for bytes that are not text, comes as a URL that is
#   no local file, which the product tells the user of. zenity before 4 prints the path converted
#   to UTF-8 from the file name encoding and then to its locale's character set, with "?" for what
#   that lacks (under LANG=C "März" came back as "M?rz", another folder); it now runs with a UTF-8
#   character type and the file name encodings GLib would take in the host's environment named,
#   and its answer is converted back once to the first of them; zenity 4's answer is the path's
#   own bytes. zenity no longer gets its starting folder by a change of the process's working
#   folder, nor its window and locale by a change of the process's environment: both are the
#   host's. The version and the answer are read as they come, never waited for on the message
#   thread (a --version that never ended, or a helper holding a child's output, froze the host);
#   a version is known only from a --version that succeeded, and where it is not known an answer
#   the two readings would take for different files is refused rather than guessed. CHARSET
#   holding "UTF-8" counts as UTF-8 as GLib takes it; the dialog's programs are found on PATH
#   without starting "which", env where the system keeps it when PATH lacks it, and a dialog
#   that could not be started or ended with an error is told by FileChooser::hasDialogFailed().
#   An answer is taken only from a dialog that exited by itself with 0 having printed a whole
#   line, waited for in the timer up to two seconds after the exit (a helper passing it on); exit
#   1 is a cancel; a dialog killed amid its answer, or any other end, has failed. "@locale" with a
#   CHARSET list converts back from the encoding zenity's GLib takes from it.
#   juce-string-utf8-byte-count-as-held.patch: String::getNumBytesAsUTF8() counted the bytes of
#   decoded characters, which a stray 0x80 ends as a null, so a caller copying that many bytes cut
#   the text: URL (File) made "/t/Fran\x80ois/b.zip" "file:///t/Fran/b.zip", and JUCE's own file
#   chooser, which hands over its answer as such a URL, answered with a file of another folder. It
#   now counts the bytes the text holds, and the writers that pair the count with the text write
#   those bytes: copyToUTF8() encoded the decoded characters again, fewer bytes for such text, so
#   a var's or a ValueTree's stream carried heap bytes nothing wrote and the X11 clipboard answered
#   "Fran\x80çois" as "Fran" and six NULs; it copies the bytes held, cut after the last whole
#   character that fits. operator<< of a String to a stream wrote as many bytes as the decoded
#   characters take, so a zip entry named by such text (its name's length stored as the bytes
#   held) was misnamed and swallowed the next entry; it writes the bytes held.
#   juce-child-process-touches-only-its-own.patch: a child process's pipe was closed twice once its
#   output had been read (fclose of the FILE* made of it, then close of the same number), which
#   closed a descriptor another thread of the host had been handed in between; the child took every
#   descriptor of the host's along; kill() signalled by a process id that a host reaping its own
#   children may already have freed for another process; it threw away the exit code of a child
#   that had ended by itself, a child a signal ended gave exit code 0, and a child that nobody
#   waited for (a ChildProcess let go, Process::openDocument's shell) stayed a defunct process
#   under the host. Each descriptor is closed once, the child closes those above 2 it inherited,
#   it is held and signalled by a process file descriptor where the kernel offers one, a killed or
#   signalled child gives 128 and the signal, kill() waits a bounded time, a thread of JUCE's own
#   waits for the children let go once they end, and openDocument's program is started through a
#   shell made by posix_spawn() (no copy of a large host's page tables) that ends at once, and
#   returns false where it could not be started. Out of threads or descriptors, a child let go is
#   kept for a later waiter rather than ending the host, the waiter never waits without a bound,
#   a probe that failed for want of a descriptor is asked again, a child that cannot set up its
#   streams ends with 127, and a signal refused through the descriptor goes by the child's id.
#   readAvailableProcessOutput() reads without waiting.
#   juce-x11-settings-queries-leave-no-defunct-process.patch: a gsettings or dconf query past its
#   200 ms wait was let go running and stayed defunct under the host; it is killed and waited for,
#   and the answer of one that ended is read without waiting for a helper holding its output.

set(ORVEL_JUCE_PATCHES
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-input-mapping-by-reference.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-file-output-complete-writes.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-file-replace-by-rename.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-parent-position-per-window.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-click-through-windows.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-embedded-windows-never-cover.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-run-loop-one-registration-per-editor.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-to-behind-order.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-file-chooser-boxes-go-with-the-dialog.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-trap-errors-of-vanishing-windows.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-events-queued-by-round-trips-are-dispatched.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-string-invalid-utf8-within-bounds.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-string-utf8-compared-by-bytes.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-directory-iterator-lists-dot-names.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-pointer-events-carry-their-own-buttons.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-child-process-touches-only-its-own.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-linux-file-chooser-answer-by-bytes.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-string-utf8-byte-count-as-held.patch"
    "${PROJECT_SOURCE_DIR}/cmake/patches/juce-x11-settings-queries-leave-no-defunct-process.patch")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVEL_JUCE_PATCHES})

find_file(ORVEL_DEBIAN_JUCE_CONFIG JUCEConfig.cmake
    PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5" "/usr/lib/cmake/JUCE-7.0.5"
    NO_DEFAULT_PATH)
if(NOT ORVEL_DEBIAN_JUCE_CONFIG)
    message(FATAL_ERROR "JUCE 7.0.5 was not found: install Debian's juce-modules-source (scripts/install-deps.sh).")
endif()
get_filename_component(ORVEL_DEBIAN_JUCE_CMAKE_DIR "${ORVEL_DEBIAN_JUCE_CONFIG}" DIRECTORY)

file(READ "${ORVEL_DEBIAN_JUCE_CONFIG}" orvel_juce_config)
string(REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" orvel_match "${orvel_juce_config}")
set(orvel_debian_modules "${CMAKE_MATCH_1}")
if(NOT orvel_match OR NOT IS_DIRECTORY "${orvel_debian_modules}/juce_core")
    message(FATAL_ERROR "Debian's JUCE configuration (${ORVEL_DEBIAN_JUCE_CONFIG}) names no modules folder.")
endif()

find_program(ORVEL_PATCH_PROGRAM patch REQUIRED)

# What the copy was made from: the package's version and the patches' contents.
set(orvel_juce_root "${CMAKE_BINARY_DIR}/juce-patched")
set(orvel_juce_modules "${orvel_juce_root}/modules")
execute_process(COMMAND dpkg-query -W -f=\${Version} juce-modules-source
    OUTPUT_VARIABLE orvel_juce_stamp ERROR_QUIET)
file(SHA256 "${orvel_debian_modules}/juce_audio_processors/format_types/juce_VST3Common.h" orvel_hash)
string(APPEND orvel_juce_stamp " ${orvel_debian_modules} ${orvel_hash}")
foreach(patch IN LISTS ORVEL_JUCE_PATCHES)
    file(SHA256 "${patch}" orvel_hash)
    string(APPEND orvel_juce_stamp " ${orvel_hash}")
endforeach()

# The files the patches change, and what they hold once patched: a copy changed since it was made
# is made again. Checked by content, as a patch whose context a later one changes no longer
# reads as applied on its own.
set(orvel_patched_files)
foreach(patch IN LISTS ORVEL_JUCE_PATCHES)
    file(STRINGS "${patch}" orvel_targets REGEX "^\\+\\+\\+ b/")
    foreach(target IN LISTS orvel_targets)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]+).*$" "\\1" target "${target}")
        list(APPEND orvel_patched_files "${target}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES orvel_patched_files)
function(orvel_hash_patched_files result)
    set(hashes "")
    foreach(f IN LISTS orvel_patched_files)
        set(hash "missing")
        if(EXISTS "${orvel_juce_modules}/${f}")
            file(SHA256 "${orvel_juce_modules}/${f}" hash)
        endif()
        string(APPEND hashes "${f} ${hash}\n")
    endforeach()
    set(${result} "${hashes}" PARENT_SCOPE)
endfunction()

set(orvel_juce_fresh TRUE)
if(EXISTS "${orvel_juce_root}/stamp" AND EXISTS "${orvel_juce_root}/patched-files")
    file(READ "${orvel_juce_root}/stamp" orvel_previous_stamp)
    file(READ "${orvel_juce_root}/patched-files" orvel_previous_hashes)
    orvel_hash_patched_files(orvel_hashes)
    if(orvel_previous_stamp STREQUAL orvel_juce_stamp AND orvel_previous_hashes STREQUAL orvel_hashes)
        set(orvel_juce_fresh FALSE)
    endif()
endif()

if(orvel_juce_fresh)
    message(STATUS "Copying Debian's JUCE modules to ${orvel_juce_modules} and patching them")
    file(REMOVE_RECURSE "${orvel_juce_root}")
    file(MAKE_DIRECTORY "${orvel_juce_root}")
    file(COPY "${orvel_debian_modules}/" DESTINATION "${orvel_juce_modules}")
    # The copy keeps the package's old file times: a file that a patch no longer changes would
    # look older than the objects built from its patched text, and those would be kept.
    file(GLOB_RECURSE orvel_juce_files "${orvel_juce_modules}/*")
    file(TOUCH_NOCREATE ${orvel_juce_files})
    foreach(patch IN LISTS ORVEL_JUCE_PATCHES)
        execute_process(COMMAND "${ORVEL_PATCH_PROGRAM}" -p1 --forward --dry-run -i "${patch}"
            WORKING_DIRECTORY "${orvel_juce_modules}" RESULT_VARIABLE orvel_result
            OUTPUT_VARIABLE orvel_output ERROR_VARIABLE orvel_output)
        if(NOT orvel_result EQUAL 0)
            file(REMOVE_RECURSE "${orvel_juce_root}")
            message(FATAL_ERROR "The JUCE patch ${patch} no longer applies to Debian's JUCE modules "
                                "(${orvel_debian_modules}):\n${orvel_output}")
        endif()
        execute_process(COMMAND "${ORVEL_PATCH_PROGRAM}" -p1 --forward --silent -i "${patch}"
            WORKING_DIRECTORY "${orvel_juce_modules}" RESULT_VARIABLE orvel_result)
        if(NOT orvel_result EQUAL 0)
            file(REMOVE_RECURSE "${orvel_juce_root}")
            message(FATAL_ERROR "Applying the JUCE patch ${patch} failed.")
        endif()
    endforeach()
    orvel_hash_patched_files(orvel_hashes)
    file(WRITE "${orvel_juce_root}/patched-files" "${orvel_hashes}")
    file(WRITE "${orvel_juce_root}/stamp" "${orvel_juce_stamp}")
endif()

# Debian's package configuration, pointed at the copy; its helper files stay where they are.
string(REPLACE "${orvel_debian_modules}" "${orvel_juce_modules}" orvel_juce_config "${orvel_juce_config}")
string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${ORVEL_DEBIAN_JUCE_CMAKE_DIR}" orvel_juce_config "${orvel_juce_config}")
file(WRITE "${orvel_juce_root}/JUCEConfig.cmake" "${orvel_juce_config}")
include("${orvel_juce_root}/JUCEConfig.cmake")
