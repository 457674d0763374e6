// The module's registration of the higher layers' entries with the platform layer. The module
// entry DllBaseInit calls it; so do test sessions that attach the platform layer without the
// module, so that both run the same entries.
#pragma once

void QVBalRegisterModuleEntries();
