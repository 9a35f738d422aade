// Error ends of the pattern calculation (see engineabort.hpp). The listing
// is unit 6 (standard output until a listing file is opened on it).
#include "engine/engineabort.hpp"

#include <string>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"

void engineabort(std::string_view line)
{
    listline(" " + std::string(line));
    bsfflush(); // the lists stored so far stay readable
    listline("");
    listline("");
    listline(" Vardel ends in error");
    recio::stopwith(" Error");
}

void mmpsistop()
{
    msgreport(kMsgFatal, "ERROR IN MMPSI", 1);
    recio::stopwith(" Error"); // not reached: a fatal message stops the run
}
