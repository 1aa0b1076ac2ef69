// The common controls in one include: the month calendar, the progress bar
// and the page control with its tab sheets.
#pragma once

#include "platform/controls/MonthCal.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/ProgressBar.h"
