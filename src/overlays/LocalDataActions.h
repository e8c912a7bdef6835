#pragma once

#include "editor/OwnedFileChooser.h"
#include "editor/OwnedMessageBoxes.h"
#include "localdata/KX_LocalDataPackage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the older settings dialog does with the maker's local-data folder: export it as a zip
    package, import one in its place, delete it after two questions, open it in the file
    manager, and make sure it can be written when the dialog is built. The file work is
    KX_LocalDataPackage's; every outcome, failures included, is told to the user.

    Questions, file choices, alerts and the file manager are asynchronous and go through
    replaceable services, so tests answer them through their callbacks. An answer that arrives
    after the owning component has gone is ignored. Message thread only. */
class LocalDataActions
{
public:
    struct Alert
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title, message, button;
        /** The component the alert is placed over; none for a few of them. */
        juce::Component* owner = nullptr;
        /** Where the platform's box lives: the actions' own, so it closes with them. */
        OwnedMessageBoxes* holder = nullptr;
    };

    struct Question
    {
        juce::String title, message, yesButton, cancelButton;
        juce::Component* owner = nullptr;
        /** Where the platform's box lives: the actions' own, so it closes with them. */
        OwnedMessageBoxes* holder = nullptr;
    };

    struct FileRequest
    {
        juce::String title;
        /** A file to write (warning before an overwrite), else one to read. */
        bool saving = false;
        /** Where the platform's chooser lives: the actions' own, so it closes with them. */
        OwnedFileChooser* holder = nullptr;
    };

    struct Services
    {
        /** Asks a yes/cancel question; the answer is true for yes. */
        std::function<void (const Question&, std::function<void (bool)>)> ask;
        /** Shows an alert without waiting. */
        std::function<void (const Alert&)> alert;
        /** Asks for a "*.zip" file, starting on the desktop; the callback gets the chooser's answer. */
        std::function<void (const FileRequest&, OwnedFileChooser::Chosen)> chooseFile;
        /** Opens a folder in the desktop's file manager. */
        std::function<void (const juce::File&)> openFolder;
        /** Shows a file or folder in the desktop's file manager. */
        std::function<void (const juce::File&)> reveal;

        /** The platform's asynchronous alert windows, native file chooser and file manager. */
        static Services platform();
    };

    /** The services every new instance starts with: the platform's, unless a test replaced them
        (a dialog checks the folder while it is built, before its own services can be set). */
    static Services& defaultServices();

    /** owner: the component the questions and most alerts belong to; it must outlive this. */
    explicit LocalDataActions (juce::Component& owner,
                               const juce::File& folder = KX_LocalDataPackage::getDefaultFolder());

    /** Refuses without local data; otherwise asks for a target and writes the package there. */
    void exportData();
    /** Asks for a package and replaces the folder with it. */
    void importData();
    /** Asks twice, then deletes the folder. */
    void deleteData();
    /** Opens the folder in the file manager. */
    void openFolder();
    /** Makes the folder writable for its owner if it is not; when a file still cannot be created
        in it, tells the user and shows the folder. */
    void checkWriteAccess();

    const KX_LocalDataPackage& getPackage() const noexcept { return package; }
    KX_LocalDataPackage& getPackage() noexcept { return package; }

    Services services;

private:
    enum class Operation
    {
        exporting,
        importing,
        deleting
    };

    /** details: what the outcome names and why, if anything. */
    Alert describe (KX_LocalDataPackage::Outcome outcome, Operation operation,
                    const KX_LocalDataPackage::Details& details = {}) const;
    /** Asks for a file, then runs the operation on it and tells the outcome. */
    void withChosenFile (FileRequest request, Operation operation);
    /** The services' question and alert, with their boxes held here. */
    void ask (Question question, std::function<void (bool)> answer);
    void tell (Alert alert);

    juce::Component& owner;
    KX_LocalDataPackage package;
    OwnedFileChooser fileChooser;
    OwnedMessageBoxes boxes;
};
