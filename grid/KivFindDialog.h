// The grid's find dialog is the package's modeless find dialog
// (controls/KivDialogs.h): the grid creates one, and its find command reads
// the dialog's text and options each time the user presses the find button.
#pragma once

#include "controls/KivDialogs.h"
