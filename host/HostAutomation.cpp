/*
 * Lays out the files for an unattended run, then switches the control to automation mode and hands
 * back the start page's URL. The files come first, so a failed copy leaves the control untouched.
 */
#include "host/HostAutomation.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qvbhost {

std::string startAutomation(WebControl::IControl& control, const std::string& list, const std::string& root)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(root) / "User/Br/QVB";
    std::filesystem::create_directories(folder / "Automation", error);
    // Each run starts a result file of its own; the driver appends to it.
    std::filesystem::remove(folder / "AutomationResult.txt", error);
    std::filesystem::copy_file(list, folder / "UrlList.txt", std::filesystem::copy_options::overwrite_existing, error);
    std::ofstream start(folder / "Automation/ConformanceTest.html", std::ios::trunc);
    start << "<html><body>automation</body></html>";
    start.close();
    // The copy overwrites whatever the earlier calls left in error, so this tests the list and the
    // start page.
    if (error || !start) {
        std::fprintf(stderr, "qvb: cannot copy the URL list %s into %s\n", list.c_str(), folder.c_str());
        return {};
    }
    control.setAutomationMode(1, 0, nullptr);
    return "file:///User/Br/QVB/Automation/ConformanceTest.html";
}

} // namespace qvbhost
