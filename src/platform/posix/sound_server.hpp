// Whether a sound server is there to play on, found without waiting on anything for long.
#pragma once

namespace platform {

// Whether a PulseAudio server (PipeWire's PulseAudio service included) takes connections:
// the servers PULSE_SERVER names, or else the user's own and the system-wide one. Waits at
// most about half a second, for a server named by a network address.
bool sound_server_answers();

}  // namespace platform
