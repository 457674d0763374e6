/*
 * Answers a handful of engine hooks, most of them with a fixed result after a call to
 * notImplemented(). Only the visited-link lookup and the file chooser label work from their
 * arguments.
 */
#include "engine/platform/FileSystem.h"
#include "engine/platform/LocalizedStrings.h"
#include "engine/platform/PlatformStubs.h"
#include "engine/page/PageGroup.h"
#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

Color focusRingColor()
{
    notImplemented();
    return Color(0xFF7DADD9);
}

double userIdleTime()
{
    notImplemented();
    return 0;
}

void systemBeep() { notImplemented(); }

void prefetchDNS(const String&) { notImplemented(); }

String signedPublicKeyAndChallengeString(unsigned, const String&, const KURL&)
{
    notImplemented();
    return String("");
}

void getSupportedKeySizes(Vector<String>&) { notImplemented(); }

// The length bounds the text, so the characters need no terminating zero.
bool historyContains(const UChar* characters, unsigned length)
{
    return PageGroup::shared().isLinkVisited(String(characters, length));
}

String fileChooserBasenameForWidth(const Vector<String>& chosenFiles, int width)
{
    if (width <= 0)
        return String("");
    // This test also guards the index: element 0 is read only when exactly one file was chosen.
    if (chosenFiles.size() == 1)
        return pathGetFileName(chosenFiles[0]);
    return fileButtonNoFileSelectedLabel();
}

} // namespace WebCore
