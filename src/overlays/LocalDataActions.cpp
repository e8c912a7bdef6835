/*
 * Exports, imports and deletes the local data folder for an editor. Each action gets an outcome
 * from KX_LocalDataPackage, which describe turns into an alert. Every dialog goes through
 * Services, whose platform set is shared by a static, and is held by the object's own boxes or
 * fileChooser. The flows are asynchronous: each callback checks a SafePointer to the owner
 * component, so a closed editor ends a flow without a message. Deletion needs two confirmations.
 */
#include "overlays/LocalDataActions.h"

#include "overlays/ConfigFolderAccess.h"
#include "processor/QuillonAudioProcessor.h"

namespace
{
using Outcome = KX_LocalDataPackage::Outcome;

// An empty button label would become "OK" in alertWithAlertWindow.
const juce::String okButton ("Ok");

// A result of 1 counts as yes and any other result as no.
void askWithAlertWindow (const LocalDataActions::Question& q, std::function<void (bool)> answer)
{
    jassert (q.holder != nullptr);
    // Without a holder nothing is shown and answer is never called, so the flow stops.
    if (q.holder != nullptr)
        q.holder->show (juce::MessageBoxIconType::QuestionIcon, q.title, q.message, {q.yesButton, q.cancelButton},
                        q.owner, [answer = std::move (answer)] (int result) { answer (result == 1); });
}

void alertWithAlertWindow (const LocalDataActions::Alert& a)
{
    jassert (a.holder != nullptr);
    if (a.holder != nullptr)
        a.holder->show (a.icon, a.title, a.message, {a.button.isEmpty() ? "OK" : a.button}, a.owner);
}

void chooseWithPlatformDialog (const LocalDataActions::FileRequest& request, OwnedFileChooser::Chosen chosen)
{
    jassert (request.holder != nullptr);
    // The chooser starts on the desktop and filters for zip files; request.saving picks a save
    // dialog over an open one.
    if (request.holder != nullptr)
        request.holder->open (request.title, juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.zip",
                              request.saving, std::move (chosen));
}
} // namespace

LocalDataActions::Services LocalDataActions::Services::platform()
{
    return {askWithAlertWindow, alertWithAlertWindow, chooseWithPlatformDialog,
            [] (const juce::File& f) { f.startAsProcess(); }, [] (const juce::File& f) { f.revealToUser(); }};
}

LocalDataActions::Services& LocalDataActions::defaultServices()
{
    // Built on first use; constructors take their services from here, so a change made to it
    // before an object is built reaches that object.
    static Services services = Services::platform();
    return services;
}

LocalDataActions::LocalDataActions (juce::Component& ownerIn, const juce::File& folder)
    : services (defaultServices()), owner (ownerIn), package (folder)
{
}

void LocalDataActions::exportData()
{
    // Export checks for local data first, so no chooser opens when there is nothing to export.
    if (const auto outcome = package.findLocalData(); outcome != Outcome::done)
        tell (describe (outcome, Operation::exporting, package.getOutcomeDetails()));
    else
        withChosenFile ({"File to be exported", true}, Operation::exporting);
}

void LocalDataActions::importData()
{
    withChosenFile ({"Select local data package to be imported", false}, Operation::importing);
}

void LocalDataActions::withChosenFile (FileRequest request, Operation operation)
{
    // The request arrives by value so the chooser held by this object can be set in it.
    request.holder = &fileChooser;
    juce::Component::SafePointer<juce::Component> guard (&owner);
    services.chooseFile (
        request,
        [this, guard, operation] (const OwnedFileChooser::Answer& answer)
        {
            // The host may have closed the editor while the chooser was open.
            if (guard == nullptr)
                return;
            if (answer.unnamed || answer.failed)
            {
                tell (describe (answer.failed ? Outcome::chooserFailed : Outcome::unnamedPlace, operation));
                return;
            }
            // A default file with neither flag set ends the flow without a message.
            if (answer.file == juce::File())
                return;
            // The same operation also picks the alert texts in describe.
            const auto outcome =
                operation == Operation::importing ? package.importFrom (answer.file) : package.exportTo (answer.file);
            tell (describe (outcome, operation, package.getOutcomeDetails()));
        });
}

void LocalDataActions::deleteData()
{
    const Question first{"Deletion of local data",
                         "You are about to delete all settings and presets associated with the user \"" +
                             juce::SystemStats::getFullUserName() + "\".\n\nDo you really want to proceed?",
                         "Yes", "Cancel", &owner};
    // Copied into the first callback, which runs after deleteData has returned.
    const Question second{"Confirm deletion of local data", "You are absolutely sure?", "Yes, totally!", "Cancel",
                          &owner};
    juce::Component::SafePointer<juce::Component> guard (&owner);
    ask (first,
         [this, guard, second] (bool yes)
         {
             if (guard == nullptr || ! yes)
                 return;
             // The second question is asked only after a yes to the first, and the guard is
             // checked again because the editor may close between them.
             ask (second,
                  [this, guard] (bool sure)
                  {
                      if (guard == nullptr || ! sure)
                          return;
                      const auto outcome = package.deleteAll();
                      tell (describe (outcome, Operation::deleting, package.getOutcomeDetails()));
                  });
         });
}

void LocalDataActions::ask (Question question, std::function<void (bool)> answer)
{
    // ask and tell set the holder so every box lives in this object's boxes.
    question.holder = &boxes;
    services.ask (question, std::move (answer));
}

void LocalDataActions::tell (Alert alert)
{
    alert.holder = &boxes;
    services.alert (alert);
}

void LocalDataActions::openFolder()
{
    services.openFolder (package.getFolder());
}

void LocalDataActions::checkWriteAccess()
{
    const auto& folder = package.getFolder();
    if (ConfigFolderAccess::ensureWritable (folder))
        return;
    // This alert and the deletion ones below pass no owner component, unlike describe's alert
    // helper.
    tell ({juce::MessageBoxIconType::WarningIcon, QuillonAudioProcessor::productName,
           "Can't get write access to config directory: " + folder.getFullPathName() + "\n" +
               "Please verify the access rights for your computer user.",
           "OK", nullptr});
    // The folder is revealed right after the alert is requested, without waiting for it.
    services.reveal (folder);
}

// Example: cannotRead while deleting gives "Deletion failed" with the package's explanation; for
// any other operation it gives "Export failed".
LocalDataActions::Alert LocalDataActions::describe (Outcome outcome, Operation operation,
                                                    const KX_LocalDataPackage::Details& details) const
{
    auto alert = [this] (const juce::String& title, const juce::String& message) {
        return Alert{juce::MessageBoxIconType::NoIcon, title, message, okButton, &owner};
    };

    switch (outcome)
    {
    case Outcome::done:
        if (operation == Operation::importing)
            return alert ("Local data import complete",
                          "The local data package has been imported. Note that the previous local data can be "
                          "recovered by clicking the \"revert\" button.");
        if (operation == Operation::deleting)
            return {juce::MessageBoxIconType::NoIcon, "Local data deleted", "Local data has been deleted.", okButton,
                    nullptr};
        return alert ("Local data export complete", "The local data package has been exported.");
    case Outcome::noLocalData:
        return alert ("Can't find local data", "Error: Invalid local data structure.");
    case Outcome::targetInsideData:
        return alert ("Export failed",
                      "The package cannot be saved inside the local data folder. Please choose another place.");
    case Outcome::cannotWrite:
        return alert ("Export failed",
                      "The local data package could not be written there. An existing file was left unchanged.");
    case Outcome::packageInsideData:
        return alert ("Import failed",
                      "The package lies inside the local data folder. Please move it to another place first.");
    case Outcome::unsafeEntry:
        return alert ("Invalid local data package",
                      "The package contains links or paths outside its folder and was not imported. Your local "
                      "data is unchanged.");
    case Outcome::invalidPackage:
        return alert ("Invalid local data package",
                      "The file doesn't appear to be a valid local data package. Only packages created via the "
                      "export function can be imported.");
    case Outcome::cannotRead:
        if (operation == Operation::deleting)
            return {juce::MessageBoxIconType::NoIcon, "Deletion failed",
                    KX_LocalDataPackage::explain (outcome, details), okButton, nullptr};
        return alert ("Export failed", KX_LocalDataPackage::explain (outcome, details));
    case Outcome::tooLarge:
    case Outcome::linkCycle:
    case Outcome::specialFile:
    case Outcome::unsupportedName:
    case Outcome::unreadableSettingsFile:
        return alert ("Export failed", KX_LocalDataPackage::explain (outcome, details));
    case Outcome::cannotUnpack:
        return alert ("Opening file failed", KX_LocalDataPackage::explain (outcome, details));
    case Outcome::cannotReplace:
        return alert ("Import failed", "The local data could not be replaced. Your previous local data has been kept.");
    case Outcome::cannotRestore:
        return alert ("Import failed", KX_LocalDataPackage::explain (outcome, details));
    case Outcome::unnamedPlace:
    case Outcome::chooserFailed:
        // These come from the chooser in withChosenFile, so the title follows the operation that
        // opened it.
        return alert (operation == Operation::importing ? "Import failed" : "Export failed",
                      KX_LocalDataPackage::explain (outcome, details));
    case Outcome::cannotDelete:
        return {juce::MessageBoxIconType::NoIcon, "Deletion failed", "Some of the local data could not be deleted.",
                okButton, nullptr};
    case Outcome::settingsBusy:
        if (operation == Operation::deleting)
            return {juce::MessageBoxIconType::NoIcon, "Deletion failed",
                    KX_LocalDataPackage::explain (outcome, details), okButton, nullptr};
        return alert (operation == Operation::exporting ? "Export failed" : "Import failed",
                      KX_LocalDataPackage::explain (outcome, details));
    }
    // A value outside the cases above gives an alert with empty title and message.
    return alert ({}, {});
}
