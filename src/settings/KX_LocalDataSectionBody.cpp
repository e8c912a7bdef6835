/*
 * Builds the local-data section: a title row with delete and open-folder buttons, the instructions
 * text, and export and import blocks, each with a heading, a description and a button. resized
 * lays these out top to bottom at the look-and-feel's scale. Deleting first asks through
 * askQuestion, exporting first checks the package with findLocalData, and exporting and importing
 * then go through chooseFile. Every delayed callback holds a SafePointer and does nothing once the
 * section is gone. Each result goes through describe, which maps the package outcome and the
 * operation to the icon, title and message handed to showReport.
 */
#include "settings/KX_LocalDataSectionBody.h"

#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_Fonts.h"
#include "settings/KX_SettingsStyle.h"

namespace
{
constexpr juce::juce_wchar trashGlyph = 0xf1f8;
constexpr juce::juce_wchar openFolderGlyph = 0xf07c;

using Outcome = KX_LocalDataPackage::Outcome;
} // namespace

// The four replaceable members get their defaults here. Questions and reports use the owned
// message boxes, files use the owned chooser starting on the desktop with a *.zip filter, and
// folders open through startAsProcess.
KX_LocalDataSectionBody::KX_LocalDataSectionBody (KX_SettingsLF* lookAndFeel, const juce::File& folder)
    : askQuestion (
          [this] (const juce::String& title, const juce::String& message, std::function<void (bool)> answer)
          {
              // The answer is true only when the box reports result 1; any other result counts as
              // no.
              boxes.show (juce::MessageBoxIconType::QuestionIcon, title, message, {"Yes", "Cancel"}, nullptr,
                          [answer = std::move (answer)] (int result) { answer (result == 1); });
          }),
      showReport ([this] (const Report& report) { boxes.show (report.icon, report.title, report.message, {"OK"}); }),
      chooseFile (
          [this] (bool saving, OwnedFileChooser::Chosen chosen)
          {
              // The saving flag picks the title and is passed on to the chooser unchanged.
              fileChooser.open (saving ? "File to be exported" : "Select local data package",
                                juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.zip", saving,
                                std::move (chosen));
          }),
      openInFileManager ([] (const juce::File& f) { f.startAsProcess(); }), settingsLookAndFeel (lookAndFeel),
      package (folder)
{
    kx_prepareHeading (*this, title, "Local Data Management", settingsLookAndFeel);

    // The product name is appended at run time, so the sentence ends with it; the "**" pair makes
    // "all" bold through the instructions markup.
    instructions.text = "Your preferences and presets are saved on this machine in the form of configuration files. "
                        "The local data manager allows browsing, exporting and importing this data.\n\n"
                        "Important: These operations affect **all** QLN plugins, not just " +
                        juce::String (QuillonAudioProcessor::productName);
    addAndMakeVisible (instructions);

    // Each setup holds a reference to a member button, so the loop configures the real buttons and
    // not copies.
    struct ButtonSetup
    {
        juce::TextButton& button;
        juce::String text;
        const char* tooltip;
        std::function<void()> action;
    };
    for (auto& b : {ButtonSetup{deleteButton, juce::String::charToString (trashGlyph),
                                "Delete local data for all plugins. This includes all preferences and user presets.",
                                [this] { clearLocalData(); }},
                    ButtonSetup{openFolderButton, juce::String::charToString (openFolderGlyph),
                                "View the local data directory in Finder/Explorer.", [this] { openFolder(); }},
                    ButtonSetup{exportButton, "Export Zip", "", [this] { exportZip(); }},
                    ButtonSetup{importButton, "Import Zip", "", [this] { importZip(); }}})
    {
        b.button.setLookAndFeel (settingsLookAndFeel);
        b.button.setButtonText (b.text);
        b.button.setTooltip (b.tooltip);
        // The action lambdas capture only this, which is safe to use because the buttons are
        // members and die with the section.
        b.button.onClick = b.action;
    }

    kx_prepareHeading (*this, exportHeading, "Local Data Export", settingsLookAndFeel);
    kx_prepareHeading (*this, importHeading, "Local Data Import", settingsLookAndFeel);
    exportDescription.setText ("Creates a zip file containing your Quillon specific local data: preferences and "
                               "presets.",
                               false);
    importDescription.setText ("Imports a zipped local data package. This operation overwrites any previously "
                               "present local data.",
                               false);
    for (auto* d : {&exportDescription, &importDescription})
    {
        // The settings' own style: the dialog window's fills every text field white, which hid
        // the theme's white text.
        d->setLookAndFeel (settingsLookAndFeel);
        // Word-wrapped multi-line text with no scrollbars, border or indents, so the descriptions
        // sit flush with the headings and buttons.
        d->setMultiLine (true, true);
        d->setScrollbarsShown (false);
        d->setBorder (juce::BorderSize<int> (0));
        d->setIndents (0, 0);
    }

    // Children in their order of the layout, from top to bottom.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &deleteButton, &openFolderButton, &exportDescription, &exportButton, &importDescription, &importButton})
        addAndMakeVisible (c);
}

// Clears the look-and-feel of every child before the children are destroyed, so none keeps
// pointing at settingsLookAndFeel past this section.
KX_LocalDataSectionBody::~KX_LocalDataSectionBody()
{
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

// Design sizes are multiplied by the scale. At s = 1.5 a row is 33 px, a gap 12, half a gap 6, an
// icon square 42 and a description 45, and the instructions get 144.
void KX_LocalDataSectionBody::resized()
{
    const float s = kx_scaleOf (settingsLookAndFeel);
    const int row = (int) (22.0f * s);
    const int gap = (int) (8.0f * s);
    const int half = gap / 2;
    const int icon = (int) (28.0f * s);
    const int description = (int) (30.0f * s);

    auto area = getLocalBounds();
    // The top row fills from the right: open-folder first, then a fixed 2 px gap, then delete,
    // then a scaled gap, and the title takes whatever width remains.
    auto top = area.removeFromTop (row);
    openFolderButton.setBounds (top.removeFromRight (icon));
    top.removeFromRight (2);
    deleteButton.setBounds (top.removeFromRight (icon));
    top.removeFromRight (gap);
    title.setBounds (top);

    area.removeFromTop (half);
    instructions.setBounds (area.removeFromTop ((int) (96.0f * s)));
    area.removeFromTop (gap);
    exportHeading.setBounds (area.removeFromTop (row));
    area.removeFromTop (half);
    exportDescription.setBounds (area.removeFromTop (description));
    area.removeFromTop (half);
    exportButton.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap);
    importHeading.setBounds (area.removeFromTop (row));
    area.removeFromTop (half);
    importDescription.setBounds (area.removeFromTop (description));
    area.removeFromTop (half);
    importButton.setBounds (area.removeFromTop (row));
}

void KX_LocalDataSectionBody::setTheme (const KX_SettingsTheme& t)
{
    theme = t;
    const float s = kx_scaleOf (settingsLookAndFeel);
    for (auto* label : {&title, &exportHeading, &importHeading})
        kx_themeLabel (*label, theme, s);
    instructions.regularFont = KX_Fonts::getRegular (13.0f * s);
    instructions.boldFont = KX_Fonts::getBold (13.0f * s);
    instructions.colour = theme.text;
    instructions.repaint();
    kx_themeTextEditor (exportDescription, theme, s);
    kx_themeTextEditor (importDescription, theme, s);
    for (auto* b : {&deleteButton, &openFolderButton, &exportButton, &importButton})
        kx_themeTextButton (*b, theme);
    repaint();
}

// Does nothing when the folder is not a directory or when openInFileManager has been cleared.
void KX_LocalDataSectionBody::openFolder()
{
    if (package.getFolder().isDirectory() && openInFileManager)
        openInFileManager (package.getFolder());
}

void KX_LocalDataSectionBody::clearLocalData()
{
    const auto message = "You are about to delete all settings and presets associated with the user \"" +
                         juce::SystemStats::getFullUserName() + "\".\n\nDo you really want to proceed?";
    // The answer arrives later. If the section is deleted first, the SafePointer becomes null and
    // the callback returns without touching anything.
    juce::Component::SafePointer<KX_LocalDataSectionBody> self (this);
    askQuestion ("Deletion of local data", message,
                 [self] (bool yes)
                 {
                     if (self == nullptr || ! yes)
                         return;
                     // Deletion runs only after a yes, and the report reads the package's details
                     // for this same outcome.
                     const auto outcome = self->package.deleteAll();
                     self->showReport (describe (outcome, Operation::deleting, self->package.getOutcomeDetails()));
                 });
}

void KX_LocalDataSectionBody::exportZip()
{
    // Export checks for local data before opening any chooser, so a missing or invalid folder is
    // reported without asking for a file.
    if (const auto outcome = package.findLocalData(); outcome != Outcome::done)
        showReport (describe (outcome, Operation::exporting, package.getOutcomeDetails()));
    else
        withChosenFile (true, Operation::exporting);
}

void KX_LocalDataSectionBody::importZip()
{
    withChosenFile (false, Operation::importing);
}

// Used only with exporting or importing; deleting takes its own path through askQuestion.
void KX_LocalDataSectionBody::withChosenFile (bool saving, Operation operation)
{
    juce::Component::SafePointer<KX_LocalDataSectionBody> self (this);
    chooseFile (saving,
                [self, operation] (const OwnedFileChooser::Answer& answer)
                {
                    if (self == nullptr)
                        return;
                    // When both flags are set, failed wins; neither case reaches the package, so
                    // the report gets no details.
                    if (answer.unnamed || answer.failed)
                    {
                        self->showReport (
                            describe (answer.failed ? Outcome::chooserFailed : Outcome::unnamedPlace, operation));
                        return;
                    }
                    // An empty File is a cancelled choice and ends silently, without a report.
                    if (answer.file == juce::File())
                        return;
                    auto& p = self->package;
                    // Importing reads the chosen file; every other operation writes the package to
                    // it.
                    const auto outcome =
                        operation == Operation::importing ? p.importFrom (answer.file) : p.exportTo (answer.file);
                    self->showReport (describe (outcome, operation, p.getOutcomeDetails()));
                });
}

// Maps an outcome and operation to a report, and done is the only outcome shown with the info
// icon. Some messages are fixed text, while others come from KX_LocalDataPackage::explain with the
// details. For example, tooLarge is titled "Deletion failed" while deleting and "Export failed"
// while exporting.
KX_LocalDataSectionBody::Report KX_LocalDataSectionBody::describe (Outcome outcome, Operation operation,
                                                                   const KX_LocalDataPackage::Details& details)
{
    const auto warning = juce::MessageBoxIconType::WarningIcon;
    const auto info = juce::MessageBoxIconType::InfoIcon;
    switch (outcome)
    {
    case Outcome::done:
        if (operation == Operation::importing)
            return {info, "Local data import complete",
                    "The local data package has been imported. Reload the plugin to apply."};
        if (operation == Operation::deleting)
            return {info, "Local data deleted", "Local data has been deleted."};
        // Exporting is the remaining operation for a done outcome.
        return {info, "Local data export complete", "The local data package has been exported."};
    case Outcome::noLocalData:
        return {warning, "Cannot find local data", "Error: invalid local data structure."};
    case Outcome::targetInsideData:
        return {warning, "Export failed",
                "The package cannot be saved inside the local data folder. Please choose another place."};
    case Outcome::cannotWrite:
        return {warning, "Export failed",
                "The local data package could not be written there. An existing file was left unchanged."};
    case Outcome::packageInsideData:
        return {warning, "Import failed",
                "The package lies inside the local data folder. Please move it to another place first."};
    case Outcome::unsafeEntry:
        return {warning, "Invalid local data package",
                "The package contains links or paths outside its folder and was not imported. Your local data "
                "is unchanged."};
    case Outcome::invalidPackage:
        return {warning, "Invalid local data package", "The file does not appear to be a valid local data package."};
    case Outcome::tooLarge:
    case Outcome::linkCycle:
    case Outcome::specialFile:
    case Outcome::cannotRead:
    case Outcome::unsupportedName:
    case Outcome::unreadableSettingsFile:
        return {warning, operation == Operation::deleting ? "Deletion failed" : "Export failed",
                KX_LocalDataPackage::explain (outcome, details)};
    case Outcome::cannotUnpack:
        return {warning, "Opening file failed", KX_LocalDataPackage::explain (outcome, details)};
    case Outcome::cannotReplace:
        return {warning, "Import failed",
                "The local data could not be replaced. Your previous local data has been kept."};
    case Outcome::cannotRestore:
        return {warning, "Import failed", KX_LocalDataPackage::explain (outcome, details)};
    case Outcome::unnamedPlace:
    case Outcome::chooserFailed:
        return {warning, operation == Operation::importing ? "Import failed" : "Export failed",
                KX_LocalDataPackage::explain (outcome, details)};
    case Outcome::cannotDelete:
        return {warning, "Deletion failed", "Some of the local data could not be deleted."};
    case Outcome::settingsBusy:
    {
        // settingsBusy is the one outcome whose title follows all three operations.
        const auto* title = operation == Operation::deleting    ? "Deletion failed"
                            : operation == Operation::exporting ? "Export failed"
                                                                : "Import failed";
        return {warning, title, KX_LocalDataPackage::explain (outcome, details)};
    }
    }
    // Reached only when the switch has no case for the outcome; the result is a warning with an
    // empty title and message.
    return {warning, {}, {}};
}
