// What the canvas reads of an element's background: the style engine's own declaration.
#pragma once

#include "vyk/htmlcss/ElementBackground.h"
