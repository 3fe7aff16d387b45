// Deleting a user dictionary.
#pragma once

// Deletes the user dictionary chosen from the catalogue, file and line (its backup in BAK
// stays). Whatever went wrong is reported behind "Błędy:"; nothing follows the label after a
// deletion. Returns after a key.
void delete_user_dictionary();
