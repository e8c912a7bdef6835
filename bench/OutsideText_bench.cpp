// Outside text read whole, from the first byte to the product's own reading of it: the host
// state, a settings file and the user's help file, each the worst of its kind that its size
// limit lets through, and the largest state the product itself writes. One cold read per case
// (JUCE pools every name it meets, so a second read of the same names costs far less); the aim
// is about a second at most.

#include "HostedProcessor.h"
#include "overlays/DynamicHelpOverlay.h"
#include "overlays/NameField.h"
#include "params/ParamManager.h"
#include "params/SettingsFileContent.h"

#include <functional>

namespace
{
using orvel::bench::scratchHome;

/** Distinct names of one length, each sorting before the one made before it: JUCE keeps the
    names it meets in a sorted array, and this order puts every new one at its front. */
juce::String descendingName (int k, int count)
{
    juce::String name ("z");
    for (int left = count - 1 - k, digits = 4; digits > 0; --digits, left /= 26)
        name += (juce::juce_wchar) ('a' + left % 26);
    return name;
}

/** Text of at most limit bytes: head, then items made by item(k) while they fit, then tail. */
juce::String filled (const juce::String& head, const std::function<juce::String (int)>& item, const juce::String& tail,
                     std::size_t limit, int count = 0)
{
    juce::MemoryOutputStream out;
    out << head;
    const auto room = limit - (std::size_t) tail.getNumBytesAsUTF8();
    for (int k = 0;; ++k)
    {
        const auto next = item (k);
        if (out.getDataSize() + (std::size_t) next.getNumBytesAsUTF8() > room || (count > 0 && k >= count))
            break;
        out << next;
    }
    out << tail;
    return out.toUTF8();
}

/** How many items of the given width fit into limit: the count descendingName is made for. */
int fitting (std::size_t limit, int width)
{
    return (int) (limit / (std::size_t) width);
}

enum Shape
{
    entities,
    distinctNames,
    stepPairs,
    stepStrings,
    sectionKeys,
    shapeCount
};
const char* shapeNames[] = {"entities", "distinct names", "undo step pairs", "undo step strings", "settings section"};

/** The worst text of a shape, of at most limit bytes, under the root tag. */
juce::String worstXml (int shape, const juce::String& root, std::size_t limit)
{
    const auto head = "<" + root + ">";
    const auto tail = "</" + root + ">";
    switch (shape)
    {
    case entities:
        // JUCE builds an attribute value one entity at a time.
        return filled (
            head + "<x v=\"", [] (int) { return juce::String ("&amp;"); }, "\"/>" + tail, limit);
    case distinctNames:
    {
        const int count = fitting (limit, 9);
        return filled (
            head + "<x", [count] (int k) { return " " + descendingName (k, count) + "=\"\""; }, "/>" + tail, limit,
            count);
    }
    case stepPairs:
        // As many pairs claimed as there are attributes: each pair looked up by name.
        return filled (
            head + "<undo active_count=\"1\"><ui op=\"8\" n=\"" + juce::String (limit / 13) + "\"",
            [] (int) { return juce::String (" a=\"\""); }, "/></undo>" + tail, limit);
    case stepStrings:
        return filled (
            head + "<undo active_count=\"1\"><ui op=\"9\"><sp", [] (int) { return juce::String (" a=\"\""); },
            "/></ui></undo>" + tail, limit);
    case sectionKeys:
        // The section every instance reads a key of at its start, the key not there.
        return filled (
            head + "<rendering", [] (int) { return juce::String (" a=\"\""); }, "/>" + tail, limit);
    default:
        return {};
    }
}

/** The bytes setStateInformation reads: copyXmlToBinary's header, then the text. */
juce::MemoryBlock stateBlock (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Names the previous case left in JUCE's pool out of it, so that each case reads cold. */
void emptyNamePool()
{
    juce::StringPool::getGlobalPool().garbageCollect();
}

juce::File scratchFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-bench-" + name);
}

/** The largest state the product writes: every slot renamed to a name as long as the name field
    takes and holding values of its own, A and B apart, and the undo history full of steps that
    each hold a whole preset. */
juce::MemoryBlock largestState()
{
    OrvelProcessor p;
    auto& pm = p.getParamManager();
    auto& undo = p.getUberParamManager().undoInfo;
    const auto name = juce::String::repeatedString ("(", orvel::overlays::maxNameLength);
    // Values whose shortest exact text is long.
    const auto awkward = [&pm] (int j, int salt)
    {
        const auto* param = pm[j];
        const double span = param->getMaxValue() - param->getMinValue();
        return param->getMinValue() + span * (1.0 / 3.0 + salt * 1.0e-9);
    };
    for (int slot = 0; slot < pm.getNumPresets(); ++slot)
    {
        pm.setCurrentPreset (slot, false);
        for (int j = 0; j < pm.getNumParams(); ++j)
            pm[j]->setLogicalValue (awkward (j, slot), true);
        pm.syncPresetFromParameters (true);
        pm.setPresetName (slot, name);
    }
    pm.setAB (true);
    for (int j = 0; j < pm.getNumParams(); ++j)
        pm[j]->setLogicalValue (awkward (j, -1), true);
    std::vector<double> values ((size_t) pm.getNumParams());
    for (int step = 0; step < undo.getCapacity(); ++step)
    {
        for (int j = 0; j < pm.getNumParams(); ++j)
            values[(size_t) j] = awkward (j, step + 1000);
        undo.pushResetPreset (name, values.data(), pm.getStringParameters());
    }
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Loads block into p as the host's state once per iteration, each from a cold name pool. */
void loadEachCold (benchmark::State& state, OrvelProcessor& p, const juce::MemoryBlock& block)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        emptyNamePool();
        state.ResumeTiming();
        p.setStateInformation (block.getData(), (int) block.getSize());
    }
}

void BM_LargestStateWritten (benchmark::State& state)
{
    const auto block = largestState();
    OrvelProcessor p;
    loadEachCold (state, p, block);
    state.counters["KB"] = (double) block.getSize() / 1024.0;
    state.counters["undo_steps"] = p.getUberParamManager().undoInfo.getUndoItemsCount();
}

void BM_WorstState (benchmark::State& state)
{
    const int shape = (int) state.range (0);
    const auto text = worstXml (shape, "Orvel", (std::size_t) OrvelProcessor::maxStateBytes);
    const auto block = stateBlock (text);
    OrvelProcessor p;
    loadEachCold (state, p, block);
    state.SetLabel (shapeNames[shape]);
    state.counters["KB"] = (double) block.getSize() / 1024.0;
}

void BM_WorstSettingsFile (benchmark::State& state)
{
    const int shape = (int) state.range (0);
    const auto file = scratchFile ("settings.conf");
    file.replaceWithText (worstXml (shape, "Quillon", SettingsFileContent::maxBytes));
    juce::String value;
    for (auto _ : state)
    {
        state.PauseTiming();
        emptyNamePool();
        state.ResumeTiming();
        const auto content = SettingsFileContent::read (file);
        if (content.getRoot() == nullptr)
            state.SkipWithError ("the file was refused");
        else
            ParamManager::getConfigValueByHash_xml (*content.getRoot(), juce::String ("rendering").hashCode(),
                                                    juce::String ("always_highest_quality").hashCode(), value);
    }
    state.SetLabel (shapeNames[shape]);
    state.counters["KB"] = (double) file.getSize() / 1024.0;
    file.deleteFile();
}

void BM_WorstHelpFile (benchmark::State& state)
{
    const auto limit = DynamicHelpOverlay::maxUserFileBytes;
    const int count = fitting (limit, 10);
    const auto file = scratchFile ("help.json");
    file.replaceWithText (filled (
        "{\"help\":{", [count] (int k) { return "\"" + descendingName (k, count) + "\":0,"; }, "\"z\":0}}", limit,
        count));
    for (auto _ : state)
    {
        state.PauseTiming();
        emptyNamePool();
        state.ResumeTiming();
        juce::var parsed;
        if (DynamicHelpOverlay::readUserHelp (file, parsed).failed())
            state.SkipWithError ("the file was refused");
    }
    state.counters["KB"] = (double) file.getSize() / 1024.0;
    file.deleteFile();
}
} // namespace

BENCHMARK (BM_LargestStateWritten)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WorstState)
    ->DenseRange (0, stepStrings)
    ->ArgName ("shape")
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WorstSettingsFile)
    ->Arg (entities)
    ->Arg (distinctNames)
    ->Arg (sectionKeys)
    ->ArgName ("shape")
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WorstHelpFile)->Iterations (1)->Unit (benchmark::kMillisecond);
