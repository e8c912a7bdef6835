// Linked into every program of a build made with ORVEL_SANITIZE (cmake/OrvelSanitize.cmake). The
// sanitizers ask for these options before they read their environment variables, so every
// program, and every program a test starts, reads the project's suppressions by itself; options
// given in LSAN_OPTIONS or UBSAN_OPTIONS come on top and can override them.

extern "C"
{
    const char* __lsan_default_options()
    {
        return "suppressions=" ORVEL_SANITIZER_DIR "/lsan.supp";
    }

    const char* __ubsan_default_options()
    {
        // JUCE's sources are built to recover, so that a finding there can be suppressed; any
        // other stops the program as a finding in the project's own code does.
        return "suppressions=" ORVEL_SANITIZER_DIR "/ubsan.supp:halt_on_error=1:print_stacktrace=1";
    }
}
