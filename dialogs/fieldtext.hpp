#pragma once
// The texts of the dialogs' fields belong to the toolkit's form.
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
