#include "params/BoundedFileRead.h"

#include <gtest/gtest.h>

#include <functional>

// The reader's own edges: the size limit is inclusive, and only a path where nothing can be counts
// as missing. What is no regular file, and failing opens, are covered through the settings files'
// readers and writers.
TEST (BoundedFileRead, TheLimitIsInclusiveAndOnlyAnAbsentPathIsMissing)
{
    const auto folder = juce::File::createTempFile ("bounded-read");
    ASSERT_TRUE (folder.createDirectory());
    constexpr std::size_t limit = 16;
    const auto file = folder.getChildFile ("file");

    struct Case
    {
        const char* what;
        std::function<juce::File()> put;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", [&] { return file.replaceWithText ("") ? file : juce::File(); }, "read: "},
        {"at the limit", [&] { return file.replaceWithText ("0123456789abcdef") ? file : juce::File(); },
         "read: 0123456789abcdef"},
        {"one byte over", [&] { return file.replaceWithText ("0123456789abcdefg") ? file : juce::File(); },
         "refused: larger than 16 bytes"},
        {"absent", [&] { return folder.getChildFile ("absent"); }, "missing"},
        // A plain file where a folder should be: nothing can be there, so nothing can be lost.
        {"below a plain file", [&] { return file.replaceWithText ("x") ? file.getChildFile ("below") : juce::File(); },
         "missing"},
    };
    for (const auto& c : cases)
    {
        const auto path = c.put();
        ASSERT_NE (path, juce::File()) << c.what;
        const BoundedFileRead read (path, limit);
        const auto got = read.isMissing() ? juce::String ("missing")
                         : read.wasRead() ? "read: " + read.getBytes().toString()
                                          : "refused: " + read.getProblem();
        EXPECT_EQ (got, c.expected) << c.what;
        EXPECT_TRUE (read.wasRead() || read.getBytes().isEmpty()) << c.what;
    }
    folder.deleteRecursively();
}
