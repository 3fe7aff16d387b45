#pragma once

// The entry listing: every entry of a chosen dictionary as a numbered row with its status.
void list_entries();
