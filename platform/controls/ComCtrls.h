// The common controls in one include: the month calendar, the progress bar,
// the page control with its tab sheets and the up-down.
#pragma once

#include "platform/controls/MonthCal.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/UpDown.h"
