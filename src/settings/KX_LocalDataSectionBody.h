#pragma once

#include "editor/OwnedFileChooser.h"
#include "editor/OwnedMessageBoxes.h"
#include "localdata/KX_LocalDataPackage.h"
#include "settings/KX_InstructionsText.h"
#include "settings/KX_SettingsLF.h"
#include "settings/KX_StaticTextEditor.h"

#include <functional>

/** The "Local Data" section: opens the maker's local-data folder in the file manager, deletes
    it after a question, and exports or imports it as a zip package (KX_LocalDataPackage).
    Every question, file choice and report is asynchronous and goes through a replaceable
    member, so tests answer them through their callbacks. Message thread only. */
class KX_LocalDataSectionBody : public juce::Component
{
public:
    explicit KX_LocalDataSectionBody (KX_SettingsLF* lookAndFeel,
                                      const juce::File& folder = KX_LocalDataPackage::getDefaultFolder());
    ~KX_LocalDataSectionBody() override;

    void resized() override;
    void setTheme (const KX_SettingsTheme& theme);
    const KX_SettingsTheme& getTheme() const noexcept { return theme; }

    /** Asks, then deletes the folder and reports the result. */
    void clearLocalData();
    /** Asks for a target file, then writes the package and reports the result. */
    void exportZip();
    /** Asks for a package, then replaces the folder with it and reports the result. */
    void importZip();
    /** Opens the folder in the file manager when it exists. */
    void openFolder();

    struct Report
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
    };
    enum class Operation
    {
        exporting,
        importing,
        deleting
    };
    /** What the user is told about the outcome of an operation; details: what it names and why. */
    static Report describe (KX_LocalDataPackage::Outcome outcome, Operation operation,
                            const KX_LocalDataPackage::Details& details = {});

    /** Asks a yes/cancel question; the answer is true for yes. The platform's box, the default,
        belongs to this section and closes, unanswered, with it. */
    std::function<void (const juce::String& title, const juce::String& message, std::function<void (bool)> answer)>
        askQuestion;
    /** Shows a report without waiting; the platform's box, the default, closes with this section. */
    std::function<void (const Report&)> showReport;
    /** Asks for a file to write (saving) or to read; the callback gets the chooser's answer.
        The platform's chooser, the default, belongs to this section and closes with it. */
    std::function<void (bool saving, OwnedFileChooser::Chosen chosen)> chooseFile;
    /** Opens a folder in the desktop's file manager. */
    std::function<void (const juce::File&)> openInFileManager;

    const KX_LocalDataPackage& getPackage() const noexcept { return package; }
    KX_LocalDataPackage& getPackage() noexcept { return package; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getOpenFolderButton() noexcept { return openFolderButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    juce::TextButton& getImportButton() noexcept { return importButton; }
    KX_InstructionsText& getInstructions() noexcept { return instructions; }

private:
    /** Asks for a file, then runs the operation on it and reports; nothing on cancel or when
        the section is gone by then. */
    void withChosenFile (bool saving, Operation operation);

    KX_SettingsLF* settingsLookAndFeel = nullptr;
    KX_LocalDataPackage package;
    juce::Label title;
    KX_InstructionsText instructions;
    juce::TextButton deleteButton, openFolderButton;
    juce::Label exportHeading;
    KX_StaticTextEditor exportDescription;
    juce::TextButton exportButton;
    juce::Label importHeading;
    KX_StaticTextEditor importDescription;
    juce::TextButton importButton;
    KX_SettingsTheme theme;
    OwnedFileChooser fileChooser;
    OwnedMessageBoxes boxes;
};
