// The module's life inside the host's process: what load and unload do to the
// state that each layer below owns.
#pragma once

// Takes the host locations (when the program is the host) and starts with
// empty tables.
void loadModule();
// Forgets every entry without freeing an image: at unload the host's images
// are left to the host.
void unloadModule();
