// The main of every test executable: a fresh temporary HOME (the settings folder lives
// under it, so the developer's own is never touched), an X error handler, JUCE's message
// thread, then the tests.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>
#include <string>

void installXErrorHandler();

int main (int argc, char** argv)
{
    installXErrorHandler();

    char home[] = "/tmp/orvel-test-home-XXXXXX";
    if (mkdtemp (home) == nullptr)
        return 1;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
