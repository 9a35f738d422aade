// Error end of the pattern calculation (see engineabort.hpp). The listing
// is unit 6 (standard output until a listing file is opened on it).
#include "engine/engineabort.hpp"

#include <string>

#include "control/listing.hpp"
#include "platform/recio.hpp"

void engineabort(std::string_view line)
{
    listline(" " + std::string(line));
    listline(" Vardel ends in error");
    recio::stopwith("ERROR");
}
