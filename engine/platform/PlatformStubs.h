#pragma once

#include "engine/platform/graphics/Color.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class KURL;

// Small platform answers the handset gives neutrally (implemented by the port).
Color focusRingColor();
double userIdleTime();
void systemBeep();
// Host names are not resolved ahead: the request manager resolves each at its request.
void prefetchDNS(const String& hostname);
// A keygen element sends nothing: the handset makes no keys.
String signedPublicKeyAndChallengeString(unsigned keySizeIndex, const String& challenge, const KURL&);
void getSupportedKeySizes(Vector<String>&);
bool historyContains(const UChar* characters, unsigned length);
// The file chooser's label at a width: the chosen file's name when there is exactly one.
String fileChooserBasenameForWidth(const Vector<String>& chosenFiles, int width);

} // namespace WebCore
