/*
 * Gets the current directory without throwing; a failure leaves an empty name and its code in
 * curdirresult.
 */
#include "dialogs/dirhelp.hpp"

#include <filesystem>
#include <system_error>

void getcurdir(std::string& name, int& outlen)
{
    std::error_code ec;
    name = std::filesystem::current_path(ec).string();
    curdirresult = ec.value();
    if (ec) name.clear();
    outlen = static_cast<int>(name.size());
}
