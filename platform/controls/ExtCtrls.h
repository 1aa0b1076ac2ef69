// The extra controls in one include: panels, bevels, shapes, images, paint
// boxes, splitters and radio groups.
#pragma once

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Shapes.h"
#include "platform/controls/Splitter.h"
