// Instance of the refined-group words.
#include "engine/lsgroups.hpp"

LsGroups lsgroups;
