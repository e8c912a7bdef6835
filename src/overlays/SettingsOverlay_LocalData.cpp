#include "overlays/SettingsOverlay.h"

// The Local Data view's operations on the maker's settings folder, and the check that the folder
// can be written when the dialog is built.

void SettingsOverlay::exportLocalData()
{
    localData.exportData();
}

void SettingsOverlay::importLocalData()
{
    localData.importData();
}

void SettingsOverlay::deleteLocalData()
{
    localData.deleteData();
}

void SettingsOverlay::openLocalDataFolder()
{
    localData.openFolder();
}

void SettingsOverlay::checkWriteAccess()
{
    localData.checkWriteAccess();
}
