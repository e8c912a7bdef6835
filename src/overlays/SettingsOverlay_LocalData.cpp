#include "overlays/SettingsOverlay.h"

// The Local Data view's operations on the maker's settings folder, and the check that the folder
// can be written when the dialog is built.

void SettingsOverlay::exportLocalData() {}

void SettingsOverlay::importLocalData() {}

void SettingsOverlay::deleteLocalData() {}

void SettingsOverlay::openLocalDataFolder() {}

void SettingsOverlay::checkWriteAccess() {}
