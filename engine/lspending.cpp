// Nothing left to stand in for: lspending.hpp only gathers the headers.
#include "engine/lspending.hpp"
