/*
 * Both directory calls use the std::error_code overloads, so a failure throws no filesystem
 * exception; curdir then yields an empty name.
 */
#include "base/sysdir.hpp"

#include <filesystem>
#include <system_error>

void chdirto(std::string_view dir)
{
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::path(std::string(dir)), ec);
}

void curdir(std::string& name)
{
    std::error_code ec;
    name = std::filesystem::current_path(ec).string();
}

void drivelist(std::vector<std::string>& items, int& count)
{
    items.assign(1, "  /");
    count = 1;
}
