#pragma once

// Finding entries to change: by English word or Polish meaning, then the chosen entry is
// deleted (`usun`) or modified. Returns to the dictionary menu on ESC.
void szukam(bool usun);
