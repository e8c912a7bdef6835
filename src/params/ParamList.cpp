/*
 * Owns a fixed-size vector of Parameter pointers and moves their values between the parameters and
 * XML, one child per saved parameter named after its internal name. operator[] hands out the
 * shared read-only placeholder for an index that is out of range or still empty, so callers never
 * get null. Settings files go through changeSettingsFile, which takes the settings lock, makes the
 * maker's folder, reads the old file when updating and lets a callback fill the root. It then
 * hands the root to writeSettingsFile, which writes a temporary file and renames it over the
 * target. loadState (fileName) creates a missing file through makeSettingsFile, which merges with
 * whatever another process stored meanwhile.
 */
#include "params/ParamList.h"

#include "params/SettingsFileContent.h"
#include "params/SettingsFileLock.h"

#include <cerrno>
#include <cstring>

namespace
{
// The root element of every settings file and the maker's folder.
const char* const settingsRootTag = "Quillon";
const char* const makerFolderName = "Quillon";
} // namespace

// Only the encoding and the wrap width are set here; every other TextFormat field keeps the value
// the juce base class gives it.
ParamList::ParamListTextFormat::ParamListTextFormat()
{
    customEncoding = "UTF-8";
    lineWrapLength = 255;
}

const ParamList::ParamListTextFormat ParamList::WRITE_TO_FILE_PARAMS;

// The single shared placeholder that both operator[] overloads return for an index they cannot
// serve, so a caller always receives a usable object.
Parameter ParamList::fake_parameter{"invalid", "", "", 0.0, 1.0, 0.0, 0, "", 0};

// One caller's write into the placeholder must not reach the next caller with a bad index.
static const bool fakeParameterIsReadOnly = (ParamList::fake_parameter.makeReadOnly(), true);

// A negative count becomes zero, so parameters.size() equals count and paramIndexValid matches the
// vector's bounds; every slot starts null until addParameter fills it.
ParamList::ParamList (int countIn) : parameters ((size_t) std::max (0, countIn), nullptr), count (std::max (0, countIn))
{
}

// Deletes each owned parameter; slots that were never filled hold null, and deleting null does
// nothing.
ParamList::~ParamList()
{
    for (auto* p : parameters)
        delete p;
}

void ParamList::addParameter (int index, Parameter* p)
{
    if (! paramIndexValid (index))
        return;

    auto*& slot = parameters[(size_t) index];
    // Adding the same pointer again must not free it: the old occupant is deleted only when it is
    // a different object from p.
    if (slot != p)
        delete slot;
    slot = p;
}

// Continuous parameters are taken to be those with zero steps. When a null slot stops the loop,
// the entries before it have already received their snap values, but committed stays false.
void ParamList::commit()
{
    for (auto* p : parameters)
    {
        if (p == nullptr)
            return;
        if (p->getStepsCount() == 0)
            p->setAutoSnapValues();
    }
    committed = true;
}

// Forwards to the const overload, so the range and null checks are written once and both overloads
// behave alike.
Parameter* ParamList::operator[] (int index)
{
    return std::as_const (*this)[index];
}

Parameter* ParamList::operator[] (int index) const
{
    if (! paramIndexValid (index) || parameters[(size_t) index] == nullptr)
        return &fake_parameter;
    return parameters[(size_t) index];
}

// The rate itself is not used: only the sample-rate-dependent parameters are flagged as changed
// for all readers.
void ParamList::setSampleRate (double)
{
    for (auto* p : parameters)
        if (p != nullptr && (p->getFlags() & Parameter::sampleRateDependent) != 0)
            p->forceChanged (Parameter::allReaders);
}

void ParamList::forceChanged (juce::uint32 mask)
{
    for (auto* p : parameters)
        if (p != nullptr)
            p->forceChanged (mask);
}

void ParamList::saveState (juce::XmlElement& root) const
{
    for (const auto* p : parameters)
        if (isSaved (p))
            saveValue (*p, root);
}

bool ParamList::isSaved (const Parameter* p)
{
    return p != nullptr && (p->getFlags() & Parameter::notSaved) == 0;
}

// Only the text children of an existing entry are replaced, so its attributes and nested elements
// stay as they were.
void ParamList::saveValue (const Parameter& p, juce::XmlElement& root)
{
    const auto tag = p.getInternalName();
    auto* child = root.getChildByName (tag);
    if (child == nullptr)
        child = root.createNewChildElement (tag);
    else
        child->deleteAllTextElements();
    child->addTextElement (p.getValueText());
}

void ParamList::loadState (const juce::XmlElement& root)
{
    for (auto* p : parameters)
        if (p != nullptr)
            if (const auto* child = root.getChildByName (p->getInternalName()))
                p->setValueText (child->getAllSubText());
}

juce::Result ParamList::saveState (const juce::String& fileName, bool update) const
{
    // The lambda writes into whatever root changeSettingsFile supplies, so with update the other
    // children of an existing file survive.
    return changeSettingsFile (fileName, update, [this] (juce::XmlElement& root) { saveState (root); });
}

juce::Result ParamList::changeSettingsFile (const juce::String& fileName, bool update,
                                            const std::function<void (juce::XmlElement&)>& change, bool askedFor)
{
    // Taken before the folder is made: a deletion of the folder by another process must not
    // come between the two.
    const SettingsFileLock lock (SettingsFileLock::getDefaultMakerFolder(),
                                 askedFor ? SettingsFileLock::Wait::bounded : SettingsFileLock::Wait::none);
    // A save nobody asked for fails at once when the lock is held elsewhere, and one the user
    // asked for fails after the bounded wait; nothing is touched in either case.
    if (! lock.mayWrite())
        return juce::Result::fail (SettingsFileLock::busyReason);
    // An empty file name gives the path of the folder itself.
    if (const auto made = createFolder (juce::File (getConfigFileFullPath ({}))); made.failed())
        return made;

    const juce::File file (getConfigFileFullPath (fileName));

    if (update)
    {
        // A blank file holds nothing worth keeping; one that cannot be read or parsed may hold
        // settings of the user's or of the maker's other products and must not be overwritten.
        const auto content = SettingsFileContent::read (file);
        if (content.isUnreadable())
            return content.refusal();

        // A blank file, or one whose root has another tag, falls through to the fresh root below
        // and is replaced by it.
        if (auto* root = content.getRoot(); root != nullptr && root->hasTagName (settingsRootTag))
        {
            change (*root);
            return writeSettingsFile (*root, file);
        }
    }

    // Without update the file is written from a new root holding only what change puts there.
    juce::XmlElement root (settingsRootTag);
    change (root);
    return writeSettingsFile (root, file);
}

juce::Result ParamList::writeSettingsFile (const juce::XmlElement& root, const juce::File& file)
{
    // As XmlElement::writeTo (File) writes, byte for byte, but keeping the reason of a failure.
    juce::MemoryOutputStream text;
    root.writeTo (text, WRITE_TO_FILE_PARAMS);
    // Checked before anything touches the disk, so an oversized result leaves the old file as it
    // was.
    if (text.getDataSize() > SettingsFileContent::maxBytes)
        return juce::Result::fail ("The file \"" + file.getFullPathName() + "\" would be larger than " +
                                   juce::String ((juce::uint64) SettingsFileContent::maxBytes) +
                                   " bytes, more than can be read back, so it was kept as it is");

    juce::TemporaryFile temporary (file);
    {
        // The stream is scoped so that it is closed before the rename below.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return out.getStatus();
        out.write (text.getData(), text.getDataSize());
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }

    // Cleared so a value left over from an earlier call is not reported as the reason; when the
    // rename fails without setting errno, the generic message is used instead.
    errno = 0;
    if (temporary.overwriteTargetFileWithTemporary())
        return juce::Result::ok();
    const int error = errno;
    return juce::Result::fail (error != 0 ? juce::String (std::strerror (error))
                                          : juce::String ("The file could not be replaced"));
}

// For "Host_temp3f2a.conf" the tail is "3f2a" with no "_", so it is hex and the name matches. For
// "Host2_temp7b1_2.conf" the hex part is "7b1", ending in a digit, and "2" is a number, so it
// matches too. Only lowercase hex digits are accepted, and a leading dot is stripped first.
bool ParamList::isTemporarySettingsFile (const juce::String& fileName)
{
    // juce::TemporaryFile names it "<name>_temp" + hex digits + the target's extension, with a
    // leading dot when hidden; when that name is taken it appends a number, after "_" when the
    // name ends in a digit.
    const juce::String extension (".conf");
    auto name = fileName.startsWithChar ('.') ? fileName.substring (1) : fileName;
    if (! name.endsWith (extension))
        return false;
    name = name.dropLastCharacters (extension.length());
    const int at = name.lastIndexOf ("_temp");
    if (at < 0)
        return false;
    // 5 is the length of "_temp".
    const auto tail = name.substring (at + 5);
    const auto hex = tail.upToFirstOccurrenceOf ("_", false, false);
    const auto number = tail.fromFirstOccurrenceOf ("_", false, false);
    const auto isHex = [] (const juce::String& s) { return s.isNotEmpty() && s.containsOnly ("0123456789abcdef"); };
    if (! tail.containsChar ('_'))
        return isHex (hex);
    // A tail such as "3fa_2" is rejected: a number suffix is counted only after a hex part that
    // ends in a digit.
    return isHex (hex) && juce::CharacterFunctions::isDigit (hex.getLastCharacter()) && number.isNotEmpty() &&
           number.containsOnly ("0123456789");
}

juce::Result ParamList::createFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return juce::Result::ok();
    const auto made = folder.createDirectory();
    // Tested again after createDirectory, so a folder that another process made at the same moment
    // counts as success even when this call reported a failure.
    if (folder.isDirectory())
        return juce::Result::ok();
    return made.failed() ? made : juce::Result::fail ("The folder could not be made");
}

bool ParamList::loadState (const juce::String& fileName, juce::Result* made)
{
    const auto content = SettingsFileContent::read (juce::File (getConfigFileFullPath (fileName)));
    // made is written only when the file was missing.
    if (! content.exists())
    {
        const auto written = makeSettingsFile (fileName);
        if (made != nullptr)
            *made = written;
    }
    else if (auto* root = content.getRoot(); root != nullptr && root->hasTagName (settingsRootTag))
        loadState (*root);
    return ! content.isUnreadable();
}

juce::Result ParamList::makeSettingsFile (const juce::String& fileName)
{
    // Another process may have made the file since it was found missing: only the entries it
    // lacks are written, and those it holds are taken.
    return changeSettingsFile (
        fileName, true,
        [this] (juce::XmlElement& root)
        {
            loadState (root);
            // On a fresh root the loadState above finds nothing, so every saved parameter is
            // written.
            for (const auto* p : parameters)
                if (isSaved (p) && root.getChildByName (p->getInternalName()) == nullptr)
                    saveValue (*p, root);
        },
        false);
}

bool ParamList::isSettingsFileUnreadable (const juce::String& fileName)
{
    return SettingsFileContent::read (juce::File (getConfigFileFullPath (fileName))).isUnreadable();
}

juce::String ParamList::getConfigFileFullPath (const juce::String& fileName)
{
    // The maker's folder sits directly inside the user's application data directory.
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() +
                        getSeparatorString() + makerFolderName;
    return fileName.isEmpty() ? folder : folder + getSeparatorString() + fileName;
}

juce::String ParamList::getSeparatorString()
{
    return juce::File::getSeparatorString();
}
