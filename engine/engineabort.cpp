// Error ends of the pattern calculation (see engineabort.hpp).
#include "engine/engineabort.hpp"

#include <string>

#include "control/listing.hpp"
#include "control/messages.hpp"
#include "platform/recio.hpp"

void engineabort(std::string_view line)
{
    listline(" " + std::string(line));
    recio::stopwith(" Error");
}

void mmpsistop()
{
    msgreport(kMsgFatal, "ERROR IN MMPSI", 1);
    recio::stopwith(" Error"); // not reached: a fatal message stops the run
}
