// Installs the file (9), language (15), utility (31), input (41), device (45), graphics (57),
// image codec (131), resource (143) and system message (151) groups on a Platform.
#pragma once

namespace krtsim {

class Platform;

void installFileGraphicsGroups(Platform&);

} // namespace krtsim
