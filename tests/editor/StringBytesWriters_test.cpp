// JUCE's writers of a String write the bytes it holds, UTF-8 or not, and their readers give the
// same bytes back. A String's byte count is the bytes it holds: a writer that counted them but
// copied re-encoded decoded characters (fewer for bytes that are not valid UTF-8: a stray 0x80
// decodes to a null) wrote heap bytes nothing had filled, or NULs, and one that counted decoded
// characters but wrote the held bytes cut the text, which in a zip misplaced the next entry.

#include "HeldBytes.h"
#include "MessageLoop.h"
#include "OtherXClient.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvel::test;

namespace
{
struct Row
{
    const char* what;
    std::string bytes;
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"a stray continuation byte", "Fran\x80\xc3\xa7ois"},
        {"an overlong null", "n\xc0\x80ois"},
        {"a Latin-1 letter", "Sicherung M\xe4rz"},
        {"a lone 0xaf", "x\xaf"},
        {"a sequence cut short at the end", "Backup \xf0\x9f\x98"},
        {"valid UTF-8", "M\xc3\xa4rz 5\xe2\x82\xac"},
    };
    return table;
}

std::string bytesOf (const juce::MemoryOutputStream& out)
{
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::string bytesOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** What var::writeToStream writes for a String holding these bytes: its size, the string marker,
    the bytes and their null. */
std::string varStreamOf (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeCompressedInt ((int) bytes.size() + 2);
    out.writeByte (5);
    return bytesOf (out) + bytes + '\0';
}

juce::MemoryInputStream inputOf (const juce::MemoryOutputStream& out)
{
    return juce::MemoryInputStream (out.getData(), out.getDataSize(), false);
}
} // namespace

// copyToUTF8() fills the buffers of the var stream, the clipboard's answer and a WAV file's texts.
TEST (StringBytesWriters, ACopyIsTheBytesCutAfterTheLastWholeCharacterThatFits)
{
    for (const auto& row : rows())
        EXPECT_EQ (heldBytes (row.bytes).copyToUTF8 (nullptr, 0), row.bytes.size() + 1)
            << row.what << ": the size asked for";

    struct Cut
    {
        const char* what;
        std::string bytes;
        size_t bufferSize;
        std::string copied;
    };
    for (const auto& cut : {Cut{"whole", "M\xc3\xa4rz 5\xe2\x82\xac", 12, "M\xc3\xa4rz 5\xe2\x82\xac"},
                            Cut{"a character not split", "M\xc3\xa4rz 5\xe2\x82\xac", 10, "M\xc3\xa4rz 5"},
                            Cut{"a stray byte on its own", "Fran\x80\xc3\xa7ois", 8, "Fran\x80\xc3\xa7"},
                            Cut{"a sequence cut short as one", "Backup \xf0\x9f\x98", 10, "Backup "}})
    {
        std::string buffer (cut.bufferSize + 4, 'x');
        EXPECT_EQ (heldBytes (cut.bytes).copyToUTF8 (buffer.data(), cut.bufferSize), cut.copied.size() + 1) << cut.what;
        EXPECT_EQ (buffer.substr (0, cut.copied.size() + 1), cut.copied + '\0') << cut.what;
        EXPECT_EQ (buffer.substr (cut.bufferSize), "xxxx") << cut.what << ": nothing past the buffer";
    }
}

TEST (StringBytesWriters, AVarStreamCarriesTheBytesAndReadsThemBack)
{
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.what);
        juce::MemoryOutputStream out;
        juce::var (heldBytes (row.bytes)).writeToStream (out);
        EXPECT_EQ (bytesOf (out), varStreamOf (row.bytes));

        auto in = inputOf (out);
        const auto back = juce::var::readFromStream (in);
        EXPECT_TRUE (back.isString());
        EXPECT_EQ (back.toString().toStdString(), row.bytes);
        EXPECT_TRUE (in.isExhausted());
    }
}

TEST (StringBytesWriters, AValueTreeStreamCarriesTypeNameAndValueAndReadsThemBack)
{
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.what);
        const juce::Identifier name (heldBytes (row.bytes));
        juce::ValueTree tree (name);
        tree.setProperty (name, heldBytes (row.bytes), nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);

        // The type and the property's name as null-terminated bytes, one property, no child.
        juce::MemoryOutputStream counts;
        counts.writeCompressedInt (1);
        const auto one = bytesOf (counts);
        counts.reset();
        counts.writeCompressedInt (0);
        const auto none = bytesOf (counts);
        EXPECT_EQ (bytesOf (out), row.bytes + '\0' + one + row.bytes + '\0' + varStreamOf (row.bytes) + none);

        auto in = inputOf (out);
        const auto back = juce::ValueTree::readFromStream (in);
        EXPECT_EQ (back.getType().toString().toStdString(), row.bytes);
        ASSERT_EQ (back.getNumProperties(), 1);
        EXPECT_EQ (back.getPropertyName (0).toString().toStdString(), row.bytes);
        EXPECT_EQ (back.getProperty (back.getPropertyName (0)).toString().toStdString(), row.bytes);
        EXPECT_TRUE (in.isExhausted());
    }
}

TEST (StringBytesWriters, AStreamTakesTheBytesByOperatorAndAsAString)
{
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.what);
        juce::MemoryOutputStream text;
        text << heldBytes (row.bytes);
        EXPECT_EQ (bytesOf (text), row.bytes) << "<<";
        EXPECT_EQ (text.toUTF8().toStdString(), row.bytes) << "<<";

        juce::MemoryOutputStream string;
        string.writeString (heldBytes (row.bytes));
        EXPECT_EQ (bytesOf (string), row.bytes + '\0') << "writeString";
        auto in = inputOf (string);
        EXPECT_EQ (in.readString().toStdString(), row.bytes) << "writeString";
        EXPECT_TRUE (in.isExhausted());
    }
}

// The entry's name is stored as its length and its bytes: written shorter than its length, it
// took the start of the entry's data, and the central directory's record of it the next record.
TEST (StringBytesWriters, AZipEntryIsNamedByTheBytesAndTheNextEntryFollowsIt)
{
    const std::string secondName = "second.txt";
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.what);
        const std::vector<std::pair<std::string, std::string>> entries{{row.bytes, "first entry's data"},
                                                                       {secondName, "second entry's data"}};
        juce::ZipFile::Builder builder;
        for (const auto& [name, data] : entries)
            builder.addEntry (new juce::MemoryInputStream (data.data(), data.size(), true), 0, heldBytes (name),
                              juce::Time (2026, 0, 1, 12, 0));
        juce::MemoryOutputStream out;
        ASSERT_TRUE (builder.writeToStream (out, nullptr));

        // The local header: the name's length at 26, the name at 30.
        const auto archive = bytesOf (out);
        ASSERT_GT (archive.size(), 30 + row.bytes.size());
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (archive.data() + 26), row.bytes.size());
        EXPECT_EQ (archive.substr (30, row.bytes.size()), row.bytes);

        juce::ZipFile zip (new juce::MemoryInputStream (out.getData(), out.getDataSize(), false), true);
        ASSERT_EQ (zip.getNumEntries(), (int) entries.size());
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            EXPECT_EQ (zip.getEntry (i)->filename.toStdString(), entries[(size_t) i].first) << i;
            const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
            ASSERT_NE (stream, nullptr) << i;
            juce::MemoryBlock data;
            stream->readIntoMemoryBlock (data);
            EXPECT_EQ (bytesOf (data), entries[(size_t) i].second) << i;
        }
    }
}

TEST (StringBytesWriters, AWavFileKeepsTheBytesOfItsBroadcastTexts)
{
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.what);
        juce::StringPairArray metadata;
        metadata.set (juce::WavAudioFormat::bwavDescription, heldBytes (row.bytes));
        metadata.set (juce::WavAudioFormat::bwavCodingHistory, heldBytes (row.bytes));
        juce::WavAudioFormat wav;
        juce::MemoryBlock file;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (file, false), 44100.0, 1, 16, metadata, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> silence (1, 16);
            silence.clear();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples()));
        }

        const std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (file, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavDescription].toStdString(), row.bytes);
        EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavCodingHistory].toStdString(), row.bytes);
    }
}

// Another program pasting asks the owner of the clipboard for it; JUCE answers from its event loop.
TEST (StringBytesWriters, TheClipboardAnswersAnotherProgramWithTheBytes)
{
    OtherXClient other;
    ASSERT_TRUE (other.isConnected());
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.what);
        juce::SystemClipboard::copyTextToClipboard (heldBytes (row.bytes));
        // A round trip of JUCE's own connection: the server knows the new owner before it is asked.
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard().toStdString(), row.bytes);

        other.askForSelection ("CLIPBOARD", "UTF8_STRING");
        OtherXClient::SelectionAnswer answer;
        ASSERT_TRUE (runMessageLoopUntil (
            [&]
            {
                answer = other.selectionAnswer();
                return answer.answered;
            }));
        ASSERT_FALSE (answer.refused);
        EXPECT_EQ (answer.type, "UTF8_STRING");
        EXPECT_EQ (answer.format, 8);
        EXPECT_EQ (answer.bytes, row.bytes);
    }
}
