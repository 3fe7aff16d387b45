#pragma once

// The options screen. Runs until ESC and returns whether the settings were saved on leaving.
bool Opcje();
