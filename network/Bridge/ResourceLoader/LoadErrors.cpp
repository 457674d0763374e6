/*
 * Translates HTTP statuses and request manager codes into the engine's own error numbers. The two
 * entry points are independent and keep no state: one computes its result from the status, the
 * other searches a constant table. Both return a general number for input they don't recognise, so
 * callers need no check of their own.
 */
#include "network/Bridge/ResourceLoader/LoadErrors.h"

namespace WebCore {

namespace LoadErrors {

    int fromHTTPStatus(int status)
    {
        if (status == 204)
            return 73;
        // Each range maps by a fixed offset, and the two results adjoin: 400 to 415 give 51 to 66,
        // 500 to 505 give 67 to 72.
        if (status >= 400 && status <= 415)
            return status - 349;
        if (status >= 500 && status <= 505)
            return status - 433;
        return 50;
    }

    struct CodeRun {
        int first;
        int last;
        int error; // the error of the first code; runs of several codes count up from it
        bool counts;
    };

    // The runs don't overlap, so their order has no effect on the result. Keep it so when adding
    // one, because the first match wins.
    static const CodeRun codeRuns[] = {
        { 1, 1, 151, false },
        { 19, 19, 151, false },
        { 2, 2, 153, false },
        { 20, 20, 153, false },
        { 3, 3, 156, false },
        { 21, 21, 156, false },
        { 4, 4, 155, false },
        { 12, 12, 155, false },
        { 22, 22, 155, false },
        { 5, 5, 154, false },
        { 23, 23, 154, false },
        { 7, 7, 157, false },
        { 24, 24, 157, false },
        { 8, 8, 160, false },
        { 32, 32, 160, false },
        { 9, 9, 206, false },
        { 11, 11, 206, false },
        { 17, 17, 41, false },
        { 18, 18, 170, false },
        { 25, 25, 158, false },
        { 26, 26, 159, false },
        { 40, 41, 159, false },
        { 52, 52, 159, false },
        { 27, 27, 162, false },
        { 29, 29, 161, false },
        { 30, 30, 164, false },
        { 31, 31, 152, false },
        { 33, 33, 163, false },
        { 34, 38, 165, true },
        { 55, 74, 21, true },
        { 75, 75, 43, false },
        { 76, 76, 44, false },
        { 78, 78, 45, false },
        { 118, 118, 34, false },
        { 121, 121, 205, false },
        { 128, 128, 209, false },
        { 130, 130, 207, false },
    };

    int fromRequestManager(int code)
    {
        for (const CodeRun& run : codeRuns) {
            // In a counting run the distance from its start is added: code 57 in the run 55 to 74
            // gives 21 + 57 - 55 = 23. Codes 40 and 41 share 159.
            if (code >= run.first && code <= run.last)
                return run.counts ? run.error + code - run.first : run.error;
        }
        return 200;
    }

} // namespace LoadErrors

} // namespace WebCore
